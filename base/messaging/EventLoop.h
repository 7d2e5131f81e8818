#pragma once
// The main thread's event loop, which PApplication::Run hands the main thread to, and the
// user events that wake it. The GUI toolkit installs its window-system loop with
// InstallToolkitHooks; until then a loop without a window system runs, so the application
// also runs headless: it drains the application's main-thread call list whenever it is
// woken (and at least every 10 ms) and returns once the application's GUI-loop-running
// flag is cleared or no application exists.

#include <atomic>
#include <cstdint>

struct ToolkitUserEvent {
    uint32_t type;
    int32_t code;
    uint32_t windowId;
    uint32_t timestamp;
};

struct ToolkitHooks {
    // Runs on the calling (main) thread until the application's loop flag is cleared.
    void (*runEventLoop)() = nullptr;
    // Puts an event into the window system's queue; false when it could not.
    bool (*pushUserEvent)(const ToolkitUserEvent& event) = nullptr;
    // Dispatches pending window-system messages of the calling thread during drag loops.
    void (*pumpPendingMessages)(void* window) = nullptr;
};

// Null members select the built-in loop without a window system.
void InstallToolkitHooks(const ToolkitHooks& hooks);

// The window-system event type of wake-up events; the toolkit stores the type it
// registers. The built-in loop uses 0x8000.
extern std::atomic<uint32_t> ToolkitUserEventType;

void RunEventLoop();
bool PushToolkitUserEvent(const ToolkitUserEvent& event);
// Nothing to do without a window system.
void PumpPendingMessages(void* window);
