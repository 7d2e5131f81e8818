// The window lock around element code: presses, releases, motion and the wheel reach their
// elements with the window locked, whichever thread delivers them, and every wait inside
// element code (a modal mouse loop's sleep, a pop-up menu shown by the main thread, a
// widget loop's pause) lets the lock go and takes it again as deep as it was, so that
// another thread keeps rendering meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/threads/SystemTime.h"
#include "tests/support/ui/FontEngine.h"
#include "tests/support/ui/HeadlessMenuShower.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIMenuRunner.h"
#include "ui/widgets/UIMenuTracker.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// Draws the window over and over on its own thread and counts the frames.
class Renderer {
public:
    explicit Renderer(HeadlessWindow& window)
        : thread_([this, &window] {
              while (!stop_.load()) {
                  window.Invalidate(window.Bounds(), 0, nullptr);
                  if (window.Draw()) frames_.fetch_add(1);
                  std::this_thread::yield();
              }
          }) {}
    ~Renderer() {
        stop_.store(true);
        thread_.join();
    }
    int64_t Frames() const { return frames_.load(); }
    // True once the renderer has drawn this many more frames; false after a long wait
    // (it would wait for ever if the window stayed locked).
    bool DrawsMore(int64_t frames) const {
        const int64_t target = Frames() + frames;
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (Frames() < target)
            if (std::chrono::steady_clock::now() > end)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        return true;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> frames_{0};
    std::thread thread_;
};

// An element that hands its mouse input to the test and keeps a value that it draws.
class Knob : public UIElement {
public:
    explicit Knob(PRect frame)
        : UIElement(frame, "knob",
                    UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_WILL_DRAW,
                    0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0) {}
    std::function<void(Knob*, PPoint)> onDown, onUp, onMoved, onWheel;
    void MouseDown(PPoint p, int, int, int) override {
        if (onDown) onDown(this, p);
    }
    void MouseUp(PPoint p) override {
        if (onUp) onUp(this, p);
    }
    void MouseMoved(PPoint p, UITransitMode, PMessage*) override {
        if (onMoved) onMoved(this, p);
    }
    void MouseWheel(PPoint p, float, int) override {
        if (onWheel) onWheel(this, p);
    }
    // What rendering reads: a data race if changed without the window lock.
    void Render(PBufferWindow* buffer) override {
        drawn = value;
        buffer->FillRect(Frame(), 0, 0xff000000u | static_cast<uint32_t>(value & 0xff));
    }
    int value = 0;
    int drawn = 0;
};

class WindowLockWaits : public FontEngineTest {
protected:
    void SetUp() override {
        FontEngineTest::SetUp();
        window = std::make_unique<Showing>();
        knob = new Knob(PRect(0, 0, 100, 100));
        window->SetRoot(knob);
        knob->SetFrame(PRect(0, 0, 100, 100));
        window->ShowWindow();
    }
    void TearDown() override {
        window.reset();
        FontEngineTest::TearDown();
    }
    void Settle() {
        while (!window->MouseEventsIdle()) SleepMicroseconds(500);
    }

    // Pop-up menus go through the window's shower, as a platform window's do.
    class Showing : public HeadlessWindow {
    public:
        Showing() : HeadlessWindow(100, 100) {}
        UIMenuItem* PopUpMenu(PPoint where, UIPopUp* menu) override {
            return PopUpMenuAndWait(this, where, menu);
        }
    };
    std::unique_ptr<Showing> window;
    Knob* knob = nullptr;
};

TEST_F(WindowLockWaits, EveryMouseDispatchHoldsTheWindowLock) {
    std::vector<std::string> locked;
    auto record = [&](const char* what) {
        return [&locked, what, this](Knob*, PPoint) {
            if (window->IsLockedByCaller()) locked.push_back(what);
        };
    };
    knob->onDown = record("down");
    knob->onUp = record("up");
    knob->onMoved = record("moved");
    knob->onWheel = record("wheel");
    window->PostMouseDown(10, 10, 0, 1, 1);  // on the mouse-event worker
    Settle();
    window->PostMouseUp(10, 10);
    Settle();
    window->MouseMovedAt(20, 20, 0, nullptr);  // on this thread, as the main thread's
    window->MouseWheelAt(20, 20, 0, 1);
    EXPECT_EQ(locked, (std::vector<std::string>{"down", "up", "moved", "wheel"}));
    EXPECT_FALSE(window->IsLockedByCaller());
}

TEST_F(WindowLockWaits, UnlockedWaitLetsEveryLevelGoAndTakesThemAgain) {
    HeadlessWindow other(10, 10);
    ASSERT_TRUE(window->LockWindow());
    ASSERT_TRUE(window->LockWindow());
    ASSERT_TRUE(other.LockWindow());
    {
        UIWindowUnlockedWait unlocked;
        EXPECT_FALSE(window->IsLockedByCaller());
        EXPECT_FALSE(other.IsLockedByCaller());
        // Another thread gets both meanwhile.
        std::thread([&] {
            EXPECT_TRUE(window->LockWindow());
            EXPECT_TRUE(other.LockWindow());
            other.UnlockWindow();
            window->UnlockWindow();
        }).join();
    }
    EXPECT_TRUE(other.IsLockedByCaller());
    other.UnlockWindow();
    EXPECT_FALSE(other.IsLockedByCaller());
    window->UnlockWindow();
    EXPECT_TRUE(window->IsLockedByCaller()) << "two levels came back";
    window->UnlockWindow();
    EXPECT_FALSE(window->IsLockedByCaller());
}

TEST_F(WindowLockWaits, PressOpensAMenuWhileAnotherThreadRenders) {
    HeadlessMenuShower shower(window.get());  // this thread plays the main thread
    UIPopUp menu;
    menu.AddItem(new UIMenuItem("First"));
    UIMenuItem* second = menu.AddItem(new UIMenuItem("Second"));
    std::atomic<UIMenuItem*> chosen{nullptr};
    std::atomic<bool> lockedAfter{false};
    knob->onDown = [&](Knob* k, PPoint p) {
        chosen = menu.Go(p, k->Window(), k);
        lockedAfter = window->IsLockedByCaller();
        k->value = 7;
    };
    Renderer renderer(*window);
    window->PostMouseDown(10, 10, 0, 1, 1);
    UIMenuTracker* tracker = shower.WaitForMenu();
    ASSERT_NE(tracker, nullptr);
    // The press waits for the menu without holding the window.
    EXPECT_TRUE(renderer.DrawsMore(5));
    PRect row = tracker->Level(0)->RowFrame(1);
    PPoint centre((row.left + row.right) / 2, (row.top + row.bottom) / 2);
    tracker->PointerMoved(centre);
    tracker->Released(centre);
    ASSERT_TRUE(shower.Complete());
    Settle();
    EXPECT_EQ(chosen.load(), second);
    EXPECT_TRUE(lockedAfter.load()) << "the press holds the window again after the menu";
    EXPECT_TRUE(renderer.DrawsMore(2));
}

TEST_F(WindowLockWaits, ModalMouseLoopSleepsWithoutTheLockWhileRenderingRuns) {
    // The fake clock and pointer script: each sleep of the loop waits for frames drawn by
    // the other thread meanwhile (which needs the lock), then moves the pointer on.
    bigtime_t now = 1000000;
    window->SetClock([&] { return now; });
    std::vector<PPoint> path = {PPoint(20, 10), PPoint(30, 10), PPoint(40, 10), PPoint(50, 10)};
    size_t next = 0;
    std::unique_ptr<Renderer> renderer;
    std::atomic<int> blockedSleeps{0};
    window->SetSleepFunction([&](bigtime_t us) {
        if (window->IsLockedByCaller() || !renderer->DrawsMore(2)) ++blockedSleeps;
        now += us;
        if (next < path.size())
            window->SetPointer(path[next++]);
        else
            window->SetButtons(0);
    });
    std::vector<int> seen;
    knob->onDown = [&](Knob* k, PPoint) {
        window->TrackMouse(
            [&, k](PPoint p) {
                k->value = static_cast<int>(p.x);  // drawn by the renderer
                seen.push_back(k->value);
            },
            true);
    };
    window->SetPointer(PPoint(10, 10));
    window->SetButtons(1);
    renderer = std::make_unique<Renderer>(*window);
    window->PostMouseDown(10, 10, 0, 1, 1);
    Settle();
    renderer.reset();
    EXPECT_EQ(blockedSleeps.load(), 0);
    EXPECT_EQ(seen, (std::vector<int>{20, 30, 40, 50}));
    EXPECT_EQ(window->TrackingDepth(), 0);
}

TEST_F(WindowLockWaits, WidgetLoopPauseLetsTheWindowGo) {
    std::atomic<bool> lockedInPause{true}, lockedAfter{false};
    SetWidgetLoopPause([&](UIWindowBase* w, int64_t) { lockedInPause = w->IsLockedByCaller(); });
    knob->onDown = [&](Knob* k, PPoint) {
        WidgetLoopPause(k->Window(), 1000);
        lockedAfter = window->IsLockedByCaller();
    };
    window->PostMouseDown(10, 10, 0, 1, 1);
    Settle();
    SetWidgetLoopPause(nullptr);
    EXPECT_FALSE(lockedInPause.load());
    EXPECT_TRUE(lockedAfter.load());
}

}  // namespace
