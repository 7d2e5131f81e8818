/*
 * Runs the program from SDL start to SDL stop on the calling thread. Messages are queued before
 * the application runs, so the arguments are posted ahead of the ready message, and the teardown
 * undoes the start in an order that keeps SDL up until its users are gone.
 */
#include "app/ProgramEntry.h"

#include "app/ApplicationHandler.h"
#include "app/CommandLine.h"
#include "app/ProgramEventLoop.h"
#include "base/messaging/EventLoop.h"
#include "base/messaging/PApplication.h"
#include "base/messaging/PMessage.h"
#include "platform/HeapArenas.h"
#include "platform/MessageBox.h"
#include "platform/SdlVideo.h"

bool MakeArgumentsMessage(const CommandLine& commandLine, PMessage* message) {
    if (!commandLine.hasArguments) return false;
    *message = PMessage(kWhatArguments);
    // A program path and one further word give two "argv" strings and an "argc" of 2.
    for (const PString& word : commandLine.words) message->AddString("argv", word.String());
    message->AddInt32("argc", static_cast<int32_t>(commandLine.words.size()));
    return true;
}

int RunProgram(const CommandLine& commandLine, const ProgramWindowHooks& window) {
    platform::UseOneHeapArena();
    if (platform::InitVideo() < 0) {
        PString text =
            PString::Format("SDL Initialization error: %s", platform::VideoError().c_str());
        platform::ShowMessageBox("SDL Initialization error", text.String());
        return kExitVideoFailed;
    }
    InstallProgramEventLoop();

    auto* app = new PApplication("application/x-vnd-app", true);
    app->programPath = commandLine.programPath;
    app->programFolder = commandLine.programFolder;
    app->argumentText = commandLine.argumentText;
    PMessage arguments;
    if (MakeArgumentsMessage(commandLine, &arguments)) app->PostMessage(&arguments);
    app->PostMessage(kWhatReadyToRun);
    // Kept for the teardown, so that close is called only if open was.
    const bool windowed = platform::HasDisplay() && window.open != nullptr;
    if (windowed) window.open(app);

    int result = RunApplication(app);

    if (windowed && window.close != nullptr) window.close();
    delete app;
    // The installed hooks call into SDL, so they are emptied before video stops.
    InstallToolkitHooks(ToolkitHooks{});
    platform::QuitVideo();
    return result;
}
