#include "program/ProgramWindow.h"

#include <atomic>
#include <chrono>
#include <memory>

#include "app/ApplicationHandler.h"
#include "app/OrvexApp.h"
#include "base/messaging/PApplication.h"
#include "base/messaging/PMessage.h"
#include "base/strings/PString.h"
#include "base/threads/PSemaphore.h"
#include "program/ProgramWindowFrame.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/platform/SDLEventLoop.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIMouseCursor.h"
#include "ui/core/platform/UIWindowSDL.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/dialogs/UIMessageRoute.h"

namespace {

constexpr uint32_t kMainWindowFlags = 0x20003F;
// How long the quit waits for windows still ending; a window that hangs does not hold it.
constexpr std::chrono::milliseconds kWindowsEndWithin{5000};

// Made on the main thread; ends by its close button (on its own thread) or at the end of
// the run (on the main thread), whichever comes first.
std::atomic<UIWindowSDL*> gWindow{nullptr};
// The start-up messages (and later message boxes) go into the window while it is there.
std::unique_ptr<UIMessageRoute> gMessages;
// The application whose main thread makes the window; null when no window was asked for.
std::atomic<PApplication*> gWindowApp{nullptr};

// The main window never ends itself: a close asks the program to quit, and the program ends
// the window from the main thread, which waits for the window's thread. A window that quit
// on its own thread could still be tearing down while the process exits.
bool AskProgramToQuit(void* app, PMessage*) {
    static_cast<PApplication*>(app)->PostMessage(kWhatQuitProgram);
    return false;
}

void OpenWindow(PApplication* app) {
    PFontEngine::AcquireInstance();
    PFontEngine::Instance()->LoadBuiltInFaces();
    PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
    // Texts name icons inline (the search field's magnifier, say).
    InstallIconsInTextLayouts();
    gMessages = std::make_unique<UIMessageRoute>();
    InstallSDLEventLoop();
    gWindowApp.store(app);
    // The settings the last quit stored, read before the application's start-up reads
    // them: the window opens in the colour theme and at the frame they hold.
    PMessage stored;
    PApplication::PeekSettingsFile(app->DefaultSettingsFilePath().String(), &stored);
    UIColorManager::Instance()->LoadFromSettings(&stored);
    const PRect storedFrame = OrvexApp::StoredWindowFrame(stored);
    // Made by the loop on the main thread, once it runs.
    app->RunOnMainThread([app, storedFrame] {
        const PRect frame = HeldToDisplay(storedFrame, GetDisplayBounds(nullptr));
        PString title = PString::Format("%s v%s", kProgramName, kProgramVersion);
        UIWindowSDL* window = CreateUIWindow(frame, "editorwindow", title.String(), kLookDocument,
                                             static_cast<int>(kMainWindowFlags), app);
        window->SetQuitHandler([app](UIWindowBase*) {
            gMessages->WindowGone();
            // Closed by the user: the program quits the way a quit request of the system does.
            if (gWindow.exchange(nullptr) != nullptr) app->PostMessage(kWhatQuitProgram);
        });
        window->AddMessageHandler(kWhatQuitRequest, &AskProgramToQuit, app);
        window->SetIcon(GetEmbeddedImage(IconCode("LOGO")));
        gWindow.store(window);
        // Run sizes the window to its root: the root keeps the size the window was made at.
        const PRect made = window->Bounds();
        window->SetInitialSize(made.Width(), made.Height());
        // Before the window runs, so that no close can have ended it meanwhile.
        if (window->HasSDLWindow()) {
            // Panels are placed within the root's frame: it takes the window's size first.
            window->PerformPendingLayouts();
            gMessages->WindowMade(window);
        } else {
            gMessages->WindowGone();
        }
        window->Run();
    });
}

void CloseWindow() {
    gWindowApp.store(nullptr);
    gMessages->WindowGone();
    if (UIWindowSDL* window = gWindow.exchange(nullptr)) window->Quit();
    // The main window's end closed the modules' own windows, which end on their threads:
    // they let go of their fonts and SDL windows before the fonts and SDL go.
    ServeEndingWindows(kWindowsEndWithin);
    gMessages.reset();
    PFontEngine::ReleaseInstance();
}

// Runs the call on the main thread of the application that makes the window and waits for
// it; false without one. Main-thread calls run in order, so the window is made by then.
template <typename Call>
bool OnWindowThread(Call call) {
    PApplication* app = gWindowApp.load();
    if (app == nullptr) return false;
    PSemaphore done;
    app->RunOnMainThread(call, 0, &done);
    done.Acquire();
    return true;
}

}  // namespace

UIWindowBase* ProgramWindowOnceMade(float* displayWidth) {
    PApplication* app = gWindowApp.load();
    if (app == nullptr) return nullptr;
    // Main-thread calls run in order: this one runs after the one that makes the window.
    float width = 0;
    OnWindowThread([&width] { width = GetDisplayBounds(nullptr).Width(); });
    if (displayWidth != nullptr) *displayWidth = width;
    return gWindow.load();
}

bool ProgramWindowFrame(PRect* frame) {
    bool found = false;
    OnWindowThread([frame, &found] {
        UIWindowSDL* window = gWindow.load();
        if (window == nullptr || !window->HasSDLWindow()) return;
        // The frame the window is made at when the program starts again.
        *frame = window->PlacementFrame();
        found = true;
    });
    return found;
}

ProgramWindowHooks ProgramWindow() {
    ProgramWindowHooks hooks;
    hooks.open = &OpenWindow;
    hooks.close = &CloseWindow;
    return hooks;
}
