#include "app/ProgramEventLoop.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/messaging/EventLoop.h"
#include "base/messaging/PApplication.h"
#include "base/threads/SystemTime.h"
#include "platform/SdlVideo.h"

namespace {

// SDL turns SIGINT and SIGTERM into quit events only when its queue is read: with nothing
// else to do the loop reads it this often.
constexpr int64_t kSignalCheckMicroseconds = 250000;

// Without a window SDL cannot sleep until an event arrives (it would poll every
// millisecond), so the loop sleeps here and every wake-up pushed to SDL's queue also ends
// this wait.
struct Wakes {
    std::mutex mutex;
    std::condition_variable arrived;
    bool pending = false;
};

Wakes& LoopWakes() {
    static Wakes wakes;
    return wakes;
}

// Until a wake-up, the next due main-thread call or the next signal check.
void WaitForWork(PApplication* app) {
    int64_t wait = kSignalCheckMicroseconds;
    const int64_t due = app->NextMainThreadCallDue();
    if (due >= 0) wait = std::clamp<int64_t>(due - SystemTimeMicroseconds(), 0, wait);
    Wakes& wakes = LoopWakes();
    std::unique_lock<std::mutex> hold(wakes.mutex);
    wakes.arrived.wait_for(hold, std::chrono::microseconds(wait),
                           [&wakes] { return wakes.pending; });
    wakes.pending = false;
}

void RunSdlLoop() {
    const uint32_t wakeType = ToolkitUserEventType.load();
    for (;;) {
        PApplication* app = PApplication::Current();
        if (app == nullptr || !app->IsGuiLoopRunning()) return;
        // A wake-up pushed from here on ends the next wait at once.
        for (;;) {
            platform::VideoEventKind kind = platform::WaitVideoEvent(0, wakeType, nullptr);
            if (kind == platform::VideoEventKind::kNone) break;
            if (kind == platform::VideoEventKind::kQuit) app->PostMessage(kWhatQuitProgram);
        }
        // Calls not yet due get their turn without a new wake-up.
        app->DrainMainThreadCalls();
        WaitForWork(app);
    }
}

bool PushSdlEvent(const ToolkitUserEvent& event) {
    const bool queued =
        platform::PushUserEvent(event.type, event.code, event.windowId, event.timestamp);
    Wakes& wakes = LoopWakes();
    {
        std::lock_guard<std::mutex> hold(wakes.mutex);
        wakes.pending = true;
    }
    wakes.arrived.notify_one();
    return queued;
}

}  // namespace

void InstallProgramEventLoop() {
    if (!platform::IsVideoRunning()) return;
    uint32_t type = platform::RegisterUserEventType();
    if (type == 0) return;
    ToolkitUserEventType.store(type);
    ToolkitHooks hooks;
    hooks.runEventLoop = &RunSdlLoop;
    hooks.pushUserEvent = &PushSdlEvent;
    InstallToolkitHooks(hooks);
}
