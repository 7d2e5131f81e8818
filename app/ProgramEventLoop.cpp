#include "app/ProgramEventLoop.h"

#include "base/messaging/EventLoop.h"
#include "base/messaging/PApplication.h"
#include "platform/SdlVideo.h"

namespace {

constexpr int kIdleWaitMilliseconds = 10;

void RunSdlLoop() {
    const uint32_t wakeType = ToolkitUserEventType.load();
    for (;;) {
        PApplication* app = PApplication::Current();
        if (app == nullptr || !app->IsGuiLoopRunning()) return;
        platform::VideoEventKind kind =
            platform::WaitVideoEvent(kIdleWaitMilliseconds, wakeType, nullptr);
        if (kind == platform::VideoEventKind::kQuit) app->PostMessage(kWhatQuitProgram);
        // Calls not yet due get their turn without a new wake-up.
        app->DrainMainThreadCalls();
    }
}

bool PushSdlEvent(const ToolkitUserEvent& event) {
    return platform::PushUserEvent(event.type, event.code, event.windowId, event.timestamp);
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
