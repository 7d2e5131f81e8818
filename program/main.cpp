#include "app/CommandLine.h"
#include "app/ProgramEntry.h"
#if defined(VORL_PROGRAM_WINDOW)
#include "program/ProgramEditor.h"
#include "program/ProgramWindow.h"
#endif

int main(int argc, char** argv) {
    ProgramWindowHooks window;
#if defined(VORL_PROGRAM_WINDOW)
    window = ProgramWindow();
    SetAppEditorHooks(ProgramEditorHooks());
#endif
    // The system has split the words already; they are taken as they are.
    return RunProgram(CommandLineFromWords(argc, argv), window);
}
