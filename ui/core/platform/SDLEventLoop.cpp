/*
 * Drives the windows from SDL's event queue, either in a loop of its own (RunSDLEventLoop) or one
 * pump at a time for a host (PumpSDLEvents). Both poll and dispatch events, run main-thread calls,
 * tick timers, rearm the wake-ups and then present, in that order. DispatchSDLEvent offers an
 * event to shown menus first, then to the window it names. Other threads reach the loop through
 * PushWake, which queues an SDL user event. A lost renderer ends polling early and leads to a full
 * upload.
 */
#include "ui/core/platform/SDLEventLoop.h"

#include <SDL.h>

#include <atomic>

#include "base/messaging/EventLoop.h"
#include "base/messaging/LooperThreads.h"
#include "base/messaging/PApplication.h"
#include "base/threads/SystemTime.h"
#include "ui/core/platform/SDLMainThread.h"
#include "ui/core/platform/SDLWaitTimeout.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIMenuShowerSDL.h"
#include "ui/core/platform/UIMouseCursor.h"
#include "ui/core/platform/UIWindowSDL.h"

namespace {

std::atomic<int> gWaitLimit{kSDLWaitLimitMilliseconds};
// Carries a full upload from one pump to a later one; PumpSDLEvents clears it when it takes the
// request.
std::atomic<bool> gFullUploadRequested{false};
std::atomic<int> gPumpDepth{0};

using ExternalHandler = void (*)(SDL_Event*);

// The window an event belongs to; false for events that belong to none (broadcast).
bool WindowIdOf(const SDL_Event& e, uint32_t* id) {
    // The id must be read through the union member that fits the type: a drop event, for one,
    // stores its windowID after a pointer.
    const uint32_t type = e.type;
    if (type == SDL_MOUSEMOTION || type == kMotionEventAlias) {
        *id = e.motion.windowID;
    } else if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
               type == kButtonDownEventAlias || type == kButtonUpEventAlias) {
        *id = e.button.windowID;
    } else if (type == SDL_MOUSEWHEEL || type == kWheelEventAlias) {
        *id = e.wheel.windowID;
    } else if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
        *id = e.key.windowID;
    } else if (type == SDL_TEXTEDITING) {
        *id = e.edit.windowID;
    } else if (type == SDL_TEXTINPUT) {
        *id = e.text.windowID;
    } else if (type == SDL_WINDOWEVENT) {
        *id = e.window.windowID;
    } else if (type >= SDL_DROPFILE && type <= SDL_DROPCOMPLETE) {
        *id = e.drop.windowID;
    } else if (type == SDLRequestEventType()) {
        *id = e.user.windowID;
    } else {
        return false;
    }
    return true;
}

void Broadcast(SDL_Event* event) {
    ForEachSDLWindow([event](UIWindowSDL* window) { window->OnSDLEvent(*event); });
}

bool IsRenderReset(uint32_t type) {
    return type == SDL_RENDER_TARGETS_RESET || type == SDL_RENDER_DEVICE_RESET;
}

// Reads every pending event; false when the application stopped meanwhile. A render reset
// ends the polling and asks for a full upload.
bool PollEvents(PApplication* app, bool standalone, bool* fullUpload) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Tested for each event, because handling the previous one may have stopped the
        // application; the event just read is then discarded.
        if (!app->IsGuiLoopRunning()) return false;
        if (event.type == SDL_QUIT) {
            // Only the standalone loop records the quit request on the application; under a host
            // the quit message is all that is sent.
            if (standalone) app->SetQuitRequested(true);
            app->PostMessage(kWhatQuitProgram);
            continue;
        }
        if (IsRenderReset(event.type)) {
            *fullUpload = true;
            // Events still queued wait for the next poll, so the caller presents before handling
            // more. The flag is only ever set here; clearing it is the caller's job.
            break;
        }
        DispatchSDLEvent(&event);
        // Drained after every event, so a long run of events does not hold up main-thread calls.
        app->DrainMainThreadCalls();
    }
    return true;
}

bool PushWake(const ToolkitUserEvent& event) {
    // Without SDL's video subsystem nothing is pushed, and false tells the caller so.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return PushSDLRequest(event.windowId, event.code);
}

}  // namespace

void DispatchSDLEvent(SDL_Event* event) {
    // A shown menu sees every event first and keeps those that are its own.
    bool taken = false;
    ForEachSDLWindow([&](UIWindowSDL* window) {
        UIMenuShowerSDL* shower = window->MenuShower();
        // Once one shower has taken the event, the remaining ones are not asked.
        if (!taken && shower != nullptr && shower->IsShowing()) taken = shower->HandleEvent(*event);
    });
    if (taken) return;
    uint32_t id = 0;
    if (!WindowIdOf(*event, &id) || id == kAllWindowsId) {
        Broadcast(event);
        return;
    }
    // A create request names no window yet, so it must be caught before the lookup by id, which
    // could not find one.
    if (id == kNoWindowId && event->type == SDLRequestEventType() &&
        event->user.code == kRequestCreate) {
        UIWindowSDL::CreateFromRequest(event->user);
        return;
    }
    UIWindowSDL* window = nullptr;
    {
        // Held for the lookup only; OnSDLEvent runs after this lock is released.
        std::lock_guard<std::recursive_mutex> hold(SDLWindowListMutex());
        window = FindSDLWindow(id);
    }
    if (window != nullptr) {
        window->OnSDLEvent(*event);
        return;
    }
    // Not one of the toolkit's windows: SDL may still know the id, and then the handler stored on
    // that window gets the event. An id unknown to SDL gives null, and the event is dropped.
    SDL_Window* foreign = SDL_GetWindowFromID(id);
    auto handler =
        foreign != nullptr
            ? reinterpret_cast<ExternalHandler>(SDL_GetWindowData(foreign, "EventHandler"))
            : nullptr;
    if (handler != nullptr) handler(event);
}

void TickSDLWindowTimers() {
    ForEachSDLWindow([](UIWindowSDL* window) { window->HelpTimerTick(); });
}

bool PresentSDLWindows(bool fullUpload) {
    bool presented = false;
    // Present stands to the left of ||, so it runs for every window; the other way round, the
    // first window that presented would keep the rest from being drawn.
    ForEachSDLWindow(
        [&](UIWindowSDL* window) { presented = window->Present(fullUpload) || presented; });
    return presented;
}

void RequestFullUpload() {
    gFullUploadRequested.store(true);
}

void RearmSDLWindowWakes() {
    ForEachSDLWindow([](UIWindowSDL* window) { window->RearmWake(); });
}

int SDLWaitMilliseconds(PApplication* app) {
    // Starts from the limit; the windows and then the application add their due times to the same
    // object.
    SDLWaitTimeout wait(gWaitLimit.load());
    ForEachSDLWindow([&wait](UIWindowSDL* window) { window->AddDueTimes(wait); });
    if (app != nullptr) wait.DueAt(app->NextMainThreadCallDue(), SystemTimeMicroseconds());
    return wait.Milliseconds();
}

void SetSDLWaitLimit(int milliseconds) {
    gWaitLimit.store(milliseconds);
}

void RunSDLEventLoop() {
    // Both calls come before the first event is handled, so thread checks made by handlers already
    // know this thread.
    SetSDLMainThread();
    SetCursorThreadCheck(&IsSDLMainThread);
    bool fullUpload = false;
    for (;;) {
        // Fetched again on each pass, since the application may have gone or stopped during the
        // last one.
        PApplication* app = PApplication::Current();
        if (app == nullptr || !app->IsGuiLoopRunning()) return;
        if (!PollEvents(app, true, &fullUpload)) return;
        // Calls that were not due when their wake-up came get their turn here.
        app->DrainMainThreadCalls();
        TickSDLWindowTimers();
        // What changes from here on pushes an event, so neither a change made while the
        // windows present nor one made just before the wait is lost: the wait ends at once.
        RearmSDLWindowWakes();
        PresentSDLWindows(fullUpload);
        fullUpload = false;
        // Every request (main-thread calls, window requests, a quit) is an SDL event, and
        // so ends the wait; only due times need a timeout. The event stays queued for the
        // next pass.
        SDL_WaitEventTimeout(nullptr, SDLWaitMilliseconds(app));
    }
}

void PumpSDLEvents(PApplication* app) {
    static std::atomic<bool> mainThreadStored{false};
    // Only the first pump records the main thread, so the host must make that call on the thread
    // that owns the windows.
    if (!mainThreadStored.exchange(true)) {
        SetSDLMainThread();
        SetCursorThreadCheck(&IsSDLMainThread);
    }
    if (app == nullptr || !app->IsGuiLoopRunning()) return;
    gPumpDepth.fetch_add(1);
    // The second pass runs only when a full upload was requested. A reset in the first pass sets
    // the flag, the windows present as usual, exchange takes the flag, and the second pass polls
    // the remaining events and uploads everything. A reset during the second pass leaves the flag
    // set for the next pump, so one call never does more than two passes.
    for (int pass = 0; pass < 2; ++pass) {
        bool reset = false;
        if (!PollEvents(app, false, &reset)) break;
        if (reset) gFullUploadRequested.store(true);
        if (pass == 0) TickSDLWindowTimers();
        RearmSDLWindowWakes();
        const bool full = pass > 0;
        PresentSDLWindows(full);
        if (pass > 0 || !gFullUploadRequested.exchange(false)) break;
    }
    gPumpDepth.fetch_sub(1);
}

bool ServeEndingWindows(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    SDL_Event event;
    // Each round waits up to 2 ms for the threads to end, then empties the event queue, because
    // those threads may need an event served here before they can finish.
    while (!WaitForLooperThreads(0, std::chrono::milliseconds(2))) {
        // Checked once per round, so slow event handling can overrun the timeout.
        if (std::chrono::steady_clock::now() >= end) return false;
        while (SDL_PollEvent(&event) == 1) DispatchSDLEvent(&event);
    }
    return true;
}

void InstallSDLEventLoop() {
    uint32_t type = SDLRequestEventType();
    // Without a registered event type there is nothing to wake the loop with, so no hooks are
    // installed.
    if (type == 0) return;
    // Stored before the hooks go in, so the type is already set when they are first used.
    ToolkitUserEventType.store(type);
    ToolkitHooks hooks;
    hooks.runEventLoop = &RunSDLEventLoop;
    hooks.pushUserEvent = &PushWake;
    InstallToolkitHooks(hooks);
}
