// The main thread's SDL loop waits for events instead of polling: how long it may wait (a
// table over the due times it looks after, and the due times of a window on its fake
// clock), and that every request another thread makes ends a wait at once. The loop test
// lifts the wait's limit, so a lost wake-up hangs the test (and ctest's timeout fails it)
// instead of passing a second late. The window tests need an X server (scripts/test starts
// Xvfb) and skip without DISPLAY.
#include "ui/core/platform/SDLEventLoop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/messaging/EventLoop.h"
#include "base/messaging/PApplication.h"
#include "base/threads/PSemaphore.h"
#include "base/threads/SystemTime.h"
#include "platform/SdlVideo.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/platform/SDLMainThread.h"
#include "ui/core/platform/SDLWaitTimeout.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIWindowSDL.h"

namespace {

// A due time on some clock: due and that clock's now, in microseconds.
struct Due {
    int64_t due;
    int64_t now;
};

TEST(SDLWaitTimeout, WaitsUntilTheNearestDueTimeRoundedUpAndAtMostTheLimit) {
    struct Case {
        const char* what;
        int limit;
        std::vector<Due> dues;
        int expected;
    };
    const Case cases[] = {
        {"nothing due: the limit", 1000, {}, 1000},
        {"nothing due without a limit: indefinitely", -1, {}, -1},
        {"a stopped timer is nothing due", 1000, {{-1, 5000}}, 1000},
        {"the next animation frame", 1000, {{16666, 0}}, 17},
        {"the nearest of several, each on its own clock",
         -1,
         {{2048000, 0}, {9016666, 9000000}, {40000, 30000}},
         10},
        {"a whole number of milliseconds stays", 1000, {{5000, 0}}, 5},
        {"a part of a millisecond waits a whole one, not none", 1000, {{3000500, 3000000}}, 1},
        {"due now: no wait", 1000, {{7000, 7000}}, 0},
        {"overdue: no wait", 1000, {{7000, 9000}, {16666, 0}}, 0},
        {"beyond the limit: the limit", 1000, {{5000000, 0}}, 1000},
        {"beyond the limit when there is none: the due time", -1, {{5000000, 0}}, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDLWaitTimeout wait(c.limit);
        for (const Due& d : c.dues) wait.DueAt(d.due, d.now);
        EXPECT_EQ(wait.Milliseconds(), c.expected);
    }
}

std::vector<std::string> gFailures;

void RecordFailure(const char* title, const char* text) {
    gFailures.push_back(std::string(title) + ": " + text);
}

// Counts its layouts and renders, and releases a semaphore for each, and one for each
// help check over it; it fills the window and has help.
class Probe : public UIElement {
public:
    Probe()
        : UIElement(PRect(0, 0, 10, 10), nullptr, UI_WILL_DRAW | UI_SHOW_HELP_TEXT, 1, UI_UNBOUNDED,
                    1, UI_UNBOUNDED, 0, 0) {
        SetHelpText("Resonance");
    }
    void Render(PBufferWindow* b) override {
        b->FillRect(Frame(), 0, 0xFF204060);
        rendered.Release(1);
    }
    bool LayoutChildren(float w, float h) override {
        laidOut.Release(1);
        return UIElement::LayoutChildren(w, h);
    }
    void UpdateHelpText(PPoint where) override {
        helpChecked.Release(1);
        UIElement::UpdateHelpText(where);
    }
    PSemaphore rendered, laidOut, helpChecked;
};

// Active without a window manager, so that its help timer asks for the help check.
class ProbeWindow : public UIWindowSDL {
public:
    ProbeWindow()
        : UIWindowSDL(PRect(40, 40, 240, 190), "test", "SDL loop test", kLookDocument, 0, nullptr,
                      nullptr),
          probe(new Probe()) {
        SetRoot(probe);
        PerformPendingLayouts();
    }
    bool IsActive() override { return true; }
    Probe* probe;
};

class SDLEventLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == 0)
            GTEST_SKIP() << "DISPLAY is not set: no X server for window tests";
        ASSERT_EQ(platform::InitVideo(), 0) << SDL_GetError();
        // Out of the way of the test's window: the X server's pointer sends no motion.
        SDL_WarpMouseGlobal(1270, 1010);
        platform::SetSoftwareRenderer(true);
        SetSDLMainThread();
        UIWindowSDL::SetFailureReporter(&RecordFailure);
        gFailures.clear();
    }
    void TearDown() override {
        SetSDLWaitLimit(kSDLWaitLimitMilliseconds);
        UIWindowBase::SetHelpDelay(2);
        InstallToolkitHooks(ToolkitHooks{});
        UIWindowSDL::SetFailureReporter(nullptr);
        platform::QuitVideo();
    }
};

TEST_F(SDLEventLoopTest, TheWaitFollowsAWindowsHelpTimerAndAnimationsOnItsClock) {
    ProbeWindow window;
    ASSERT_TRUE(window.HasSDLWindow());
    window.SetAnimationThreadEnabled(false);
    bigtime_t now = 50000000;
    window.SetClock([&now] { return now; });
    SetSDLWaitLimit(-1);
    EXPECT_EQ(SDLWaitMilliseconds(nullptr), -1) << "an idle window has nothing due";

    UIWindowBase::SetHelpDelay(1);
    window.RestartHelpTimer();
    EXPECT_EQ(SDLWaitMilliseconds(nullptr), UIWindowBase::HelpDelay());
    now += UIWindowBase::HelpDelay() * 1000 - 1500;
    EXPECT_EQ(SDLWaitMilliseconds(nullptr), 2);
    now += 1500;
    EXPECT_EQ(SDLWaitMilliseconds(nullptr), 0) << "the help timer is due";

    UIAnimation* animation = window.AddAnimation(0, [](bigtime_t) { return true; });
    EXPECT_EQ(SDLWaitMilliseconds(nullptr), 0) << "the help timer is nearer than the next frame";
    window.StopHelpTimer();
    EXPECT_EQ(SDLWaitMilliseconds(nullptr), 17) << "a frame period while an animation runs";
    window.RemoveAnimation(animation);
    EXPECT_EQ(SDLWaitMilliseconds(nullptr), -1);
    SetSDLWaitLimit(kSDLWaitLimitMilliseconds);
    EXPECT_EQ(SDLWaitMilliseconds(nullptr), kSDLWaitLimitMilliseconds);
}

TEST_F(SDLEventLoopTest, TheWaitEndsWhenTheApplicationsDelayedCallFallsDue) {
    PApplication app("application/x-vnd-test", false);
    SetSDLWaitLimit(-1);
    EXPECT_EQ(SDLWaitMilliseconds(&app), -1);
    app.RunOnMainThread([] {}, SystemTimeMicroseconds() + 5000000);
    const int wait = SDLWaitMilliseconds(&app);
    EXPECT_GT(wait, 4000);
    EXPECT_LE(wait, 5000);
    app.RunOnMainThread([] {});
    EXPECT_EQ(SDLWaitMilliseconds(&app), 0) << "a call due at once";
}

// The loop runs on this thread with no limit on its wait, as the program's main thread
// runs it; another thread makes each kind of request in turn and goes on only once the
// loop has carried it out. A request whose wake-up were lost (or a due time the wait
// ignored) would leave the loop waiting for ever.
TEST_F(SDLEventLoopTest, EveryRequestFromAnotherThreadEndsAWaitWithoutLimit) {
    SetSDLWaitLimit(-1);
    UIWindowBase::SetHelpDelay(0);
    PApplication app("application/x-vnd-test", true);
    InstallSDLEventLoop();
    auto* window = new ProbeWindow();
    ASSERT_TRUE(window->HasSDLWindow());
    Probe* probe = window->probe;
    const SDL_threadID main = SDL_ThreadID();
    std::atomic<int> offMain{0};

    std::thread requests([&] {
        // The loop's first pass shows the new window.
        probe->rendered.Acquire();
        PSemaphore done;
        app.RunOnMainThread([&] {
            if (SDL_ThreadID() != main) ++offMain;
            done.Release(1);
        });
        done.Acquire();
        window->RunOnMainThread([&] {
            if (SDL_ThreadID() != main) ++offMain;
            done.Release(1);
        });
        done.Acquire();
        // A call that falls due later: its wake-up comes early, the due time ends the wait.
        app.RunOnMainThread([&] { done.Release(1); }, SystemTimeMicroseconds() + 20000);
        done.Acquire();
        // Each invalidation wakes the loop again, not only the first since the last pass.
        for (int i = 0; i < 3; ++i) {
            window->Invalidate(PRect(0, 0, 10, 10), 0, nullptr);
            probe->rendered.Acquire();
        }
        if (window->LockWindow()) {
            window->ScheduleLayout(nullptr, 0, PPoint());
            window->UnlockWindow();
        }
        probe->laidOut.Acquire();
        // As the mouse-event worker restarts it after a press.
        window->RestartHelpTimer();
        probe->helpChecked.Acquire();
        app.Quit();
    });
    app.Run();
    requests.join();
    EXPECT_EQ(offMain.load(), 0);
    EXPECT_TRUE(gFailures.empty());
    delete window;
}

}  // namespace
