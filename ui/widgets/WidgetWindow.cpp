#include "ui/widgets/WidgetWindow.h"

#include <mutex>

#include "base/threads/SystemTime.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {
std::mutex gPauseLock;
std::function<void(UIWindowBase*, int64_t)> gPause;
}  // namespace

void WidgetMouse(UIWindowBase* window, PPoint* where, int32_t* buttons) {
    PPoint p;
    int held = 0;
    if (window != nullptr) window->GetMouse(&p, &held);
    if (where != nullptr) *where = p;
    if (buttons != nullptr) *buttons = held;
}

void WidgetLoopPause(UIWindowBase* window, int64_t microseconds) {
    std::function<void(UIWindowBase*, int64_t)> pause;
    {
        std::lock_guard<std::mutex> guard(gPauseLock);
        pause = gPause;
    }
    // The loop holds the window while it acts, but not while it pauses.
    UIWindowUnlockedWait unlocked;
    if (pause)
        pause(window, microseconds);
    else
        SleepMicroseconds(microseconds);
}

void SetWidgetLoopPause(std::function<void(UIWindowBase*, int64_t)> pause) {
    std::lock_guard<std::mutex> guard(gPauseLock);
    gPause = std::move(pause);
}
