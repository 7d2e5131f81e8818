#include "program/ProgramWindow.h"

#include <atomic>

#include "app/ApplicationHandler.h"
#include "base/messaging/PApplication.h"
#include "base/strings/PString.h"
#include "ui/core/platform/SDLEventLoop.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIWindowSDL.h"

namespace {

constexpr uint32_t kMainWindowFlags = 0x20003F;
const PRect kMainWindowFrame(50, 50, 1250, 850);

// Made on the main thread; ends by its close button (on its own thread) or at the end of
// the run (on the main thread), whichever comes first.
std::atomic<UIWindowSDL*> gWindow{nullptr};

void OpenWindow(PApplication* app) {
    InstallSDLEventLoop();
    // Made by the loop on the main thread, once it runs.
    app->RunOnMainThread([app] {
        PString title = PString::Format("%s v%s", kProgramName, kProgramVersion);
        UIWindowSDL* window = CreateUIWindow(kMainWindowFrame, "editorwindow", title.String(), kLookDocument,
                                             static_cast<int>(kMainWindowFlags), app);
        window->SetQuitHandler([app](UIWindowBase*) {
            // Closed by the user: the program quits the way a quit request of the system does.
            if (gWindow.exchange(nullptr) != nullptr) app->PostMessage(kWhatQuitProgram);
        });
        gWindow.store(window);
        window->Run();
    });
}

void CloseWindow() {
    if (UIWindowSDL* window = gWindow.exchange(nullptr)) window->Quit();
}

}  // namespace

ProgramWindowHooks ProgramWindow() {
    ProgramWindowHooks hooks;
    hooks.open = &OpenWindow;
    hooks.close = &CloseWindow;
    return hooks;
}
