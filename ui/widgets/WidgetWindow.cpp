#include "ui/widgets/WidgetWindow.h"

#include <algorithm>
#include <mutex>

#include "base/threads/SystemTime.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {
std::mutex gPauseLock;
std::function<void(UIWindowBase*, int64_t)> gPause;
// Polls (10 ms each) of a held button before the first repeat, before the second, and at
// least between later ones.
constexpr int32_t kFirstRepeatPolls = 40;
constexpr int32_t kSecondRepeatPolls = 20;
constexpr int32_t kFastestRepeatPolls = 5;
constexpr int32_t kPoll = 10000;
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

void RepeatWhileHeld(UIWindowBase* window, const std::function<void()>& step) {
    int32_t polls = kFirstRepeatPolls;
    window->TrackMouseRepeat([&](PPoint) -> int {
        step();
        const int32_t wait = polls;
        polls = polls == kFirstRepeatPolls ? kSecondRepeatPolls
                                           : std::max(polls - 1, kFastestRepeatPolls);
        return wait * kPoll;
    });
}
