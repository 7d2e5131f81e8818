#include "app/CommandLine.h"
#include "app/ProgramEntry.h"

int main(int argc, char** argv) {
    // The system has split the words already; they are taken as they are.
    return RunProgram(CommandLineFromWords(argc, argv));
}
