// Window animations stepped against a fake clock, and the animation thread on a real one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

#include "tests/support/ui/HeadlessWindow.h"

namespace {

// Steps a headless window's animations on a clock that the test moves by hand, so elapsed times,
// opacities and positions can be predicted. The fixture switches the animation thread off, and
// StepTo does its work: it sets the time, takes the window lock and calls RunAnimations. Callback
// animations and layer animations both go through these steps. The last test does without the
// fixture and lets the window's own thread do the stepping.
class Animations : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the first animation: a running thread would take steps between those of
        // the test and spoil the recorded times.
        window.SetAnimationThreadEnabled(false);
        window.SetClock([this] { return now; });
    }
    // One step as the animation thread takes it: with the window lock held.
    void StepTo(bigtime_t time) {
        now = time;
        // A failed assertion here leaves StepTo alone; the calling test goes on.
        ASSERT_TRUE(window.LockWindow());
        window.RunAnimations();
        window.UnlockWindow();
    }

    // Declared before the window, whose clock reads it, so that it is destroyed after the window.
    bigtime_t now = 1'000'000;
    HeadlessWindow window{50, 50};
};

TEST_F(Animations, OpenEndedRunsUntilItDeclines) {
    std::vector<bigtime_t> seen;
    window.AddAnimation(0, [&](bigtime_t elapsed) {
        seen.push_back(elapsed);
        // The call is recorded before the comparison, so the third call declines and steps four
        // and five find nothing to run.
        return seen.size() < 3;
    });
    for (int i = 1; i <= 5; ++i) StepTo(1'000'000 + i * UIWindowBase::kAnimationPeriod);
    EXPECT_EQ(seen, (std::vector<bigtime_t>{16666, 33332, 49998}));
    EXPECT_EQ(window.CountAnimations(), 0u);
}

TEST_F(Animations, TimedEndsExactlyOnItsDuration) {
    std::vector<bigtime_t> seen;
    UIAnimation* a = window.AddAnimation(100'000, [&](bigtime_t elapsed) {
        seen.push_back(elapsed);
        return true;
    });
    ASSERT_NE(a, nullptr);
    // The end lies at 1'100'000. The step at 1'130'000 is 130'000 after the start, but the
    // callback gets 100'000 and is dropped although it returned true.
    const bigtime_t times[] = {1'000'000, 1'040'000, 1'090'000, 1'130'000, 1'200'000};
    for (bigtime_t t : times) StepTo(t);
    EXPECT_EQ(seen, (std::vector<bigtime_t>{0, 40'000, 90'000, 100'000}))
        << "last call at the duration, then gone";
    EXPECT_FALSE(window.HasAnimation(a));
}

TEST_F(Animations, LaterStartWaitsForItsTime) {
    int calls = 0;
    window.AddAnimationAt(2'000'000, 50'000, [&](bigtime_t) {
        ++calls;
        return true;
    });
    StepTo(1'500'000);
    // One tick before the start must not call it; the start time itself does.
    StepTo(1'999'999);
    EXPECT_EQ(calls, 0);
    StepTo(2'000'000);
    EXPECT_EQ(calls, 1);
}

bool CountingCallback(void* userData, bigtime_t) {
    ++*static_cast<int*>(userData);
    return true;
}

TEST_F(Animations, IdleAddAndRemoval) {
    int count = 0;
    UIAnimation* first = window.AddAnimationCallbackIfIdle(CountingCallback, 0, &count, nullptr);
    ASSERT_NE(first, nullptr);
    UIAnimation* existing = nullptr;
    // A refused add returns null and hands back the animation that is in the way.
    EXPECT_EQ(window.AddAnimationCallbackIfIdle(CountingCallback, 0, &count, &existing), nullptr);
    EXPECT_EQ(existing, first);
    EXPECT_EQ(window.FirstAnimation(), first);
    StepTo(now + 1);
    EXPECT_EQ(count, 1);
    window.RemoveAnimation(first);
    StepTo(now + 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(window.FirstAnimation(), nullptr);
}

// An element that reports its deletion.
class Watched : public UIElement {
public:
    explicit Watched(bool* deleted)
        : UIElement(PRect(0, 0, 40, 20), nullptr, 0, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0),
          deleted_(deleted) {}
    // The flag belongs to the test body, which ends before the fixture's window does, so the
    // element has to be deleted within the test.
    ~Watched() override { *deleted_ = true; }

private:
    bool* deleted_;
};

TEST_F(Animations, FadingLayerClosesAtTheEnd) {
    bool deleted = false;
    layer_id id = window.AddLayer(new Watched(&deleted), PPoint(), 1, 0, 0, false, 0, 0);
    std::vector<layer_id> closed;
    window.SetLayerCloseHandler(id, [&](layer_id l) { closed.push_back(l); });
    window.AnimateLayer(id, 500'000, true, 1, 0, false, false, PRect(), PRect(), true, true, false);
    StepTo(now + 250'000);
    // A value no fade can reach, so a GetLayer that wrote nothing would fail the check.
    float opacity = -1;
    window.GetLayer(id, nullptr, &opacity, nullptr);
    EXPECT_FLOAT_EQ(opacity, 0.5f);
    // This is 550'000 after the start, past the end. One step has to finish the fade, call the
    // close handler, delete the element and drop the animation.
    StepTo(now + 300'000);
    EXPECT_FALSE(window.HasLayer(id));
    EXPECT_EQ(closed, (std::vector<layer_id>{id}));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(window.CountAnimations(), 0u);
}

TEST_F(Animations, SecondRequestUpdatesTheRunningAnimation) {
    layer_id id = window.AddLayer(nullptr, PPoint(), 0, LAYER_DIMMING, 0, false, 0, 0);
    window.AnimateLayer(id, 100'000, true, 0, 1, false, false, PRect(), PRect(), false, false,
                        false);
    StepTo(now + 50'000);
    // The running fade has reached 0.5 and goes on from there, not from the 0 passed here. Half of
    // the new 200'000 gives 0.35; starting from 0 would give 0.1.
    window.AnimateLayer(id, 200'000, true, 0, 0.2f, false, false, PRect(), PRect(), false, false,
                        false);
    EXPECT_EQ(window.CountAnimations(), 1u);
    StepTo(now + 100'000);
    float opacity = -1;
    window.GetLayer(id, nullptr, &opacity, nullptr);
    EXPECT_FLOAT_EQ(opacity, 0.5f + (0.2f - 0.5f) * 0.5f) << "from the opacity it had reached";
    StepTo(now + 100'000);
    window.GetLayer(id, nullptr, &opacity, nullptr);
    EXPECT_FLOAT_EQ(opacity, 0.2f) << "ends on the target";
}

TEST_F(Animations, EaseOutMoveAndClosingDuringTheAnimation) {
    bool deleted = false;
    layer_id id = window.AddLayer(new Watched(&deleted), PPoint(), 1, 0, 0, false, 0, 0);
    // With false as the third argument progress at half time is 0.75, where the fades above have
    // 0.5. The left edge is then at 75, and the bottom edge, at 20.75 between 20 and 21, becomes
    // 21.
    window.AnimateLayer(id, 100'000, false, 1, 1, true, false, PRect(0, 0, 40, 20),
                        PRect(100, 0, 140, 21), false, false, true);
    StepTo(now + 50'000);
    UIElement* e = window.GetLayer(id, nullptr, nullptr, nullptr);
    EXPECT_EQ(e->Frame().left, 75) << "three quarters of the way at half time";
    EXPECT_EQ(e->Frame().Height(), 21) << "whole pixels, half rounds up";
    // Closing takes the layer's animation along, so the next step has nothing left that could move
    // the element.
    window.CloseLayer(id, true, false);
    EXPECT_EQ(window.CountAnimations(), 0u);
    StepTo(now + 50'000);
    EXPECT_TRUE(deleted);
}

TEST(AnimationThread, StepsUntilDoneAndStopsWithTheWindow) {
    HeadlessWindow window(20, 20);
    std::promise<void> done;
    std::atomic<int> steps{0};
    window.AddAnimation(0, [&](bigtime_t) {
        // The promise may be set once only, a second time throws; hence the test for exactly 3.
        if (++steps == 3) done.set_value();
        return steps < 3;
    });
    EXPECT_TRUE(window.AnimationThreadStarted());
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // An animation that never ends must not keep Quit waiting, even from the lock holder.
    window.AddAnimation(0, [](bigtime_t) { return true; });
    ASSERT_TRUE(window.LockWindow());
    // Steps need the window lock, which this thread holds. A Quit that waited here for the
    // animation thread could wait for a thread that is itself waiting for the lock.
    window.Quit();
    window.UnlockWindow();
    EXPECT_EQ(window.AddAnimation(0, [](bigtime_t) { return true; }), nullptr)
        << "no animations after quitting";
}

}  // namespace
