// Window animations stepped against a fake clock, and the animation thread on a real one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

#include "tests/support/ui/HeadlessWindow.h"

namespace {

// Takes real time out of the tests: the animation thread is off and the window reads its clock
// from now, so an animation advances only when a test calls StepTo.
class Animations : public ::testing::Test {
protected:
    void SetUp() override {
        window.SetAnimationThreadEnabled(false);
        window.SetClock([this] { return now; });
    }
    // One step as the animation thread takes it: with the window lock held.
    void StepTo(bigtime_t time) {
        // The clock moves before the step, since the step reads the time from it. A failed lock
        // returns from this helper only, and the calling test goes on.
        now = time;
        ASSERT_TRUE(window.LockWindow());
        window.RunAnimations();
        window.UnlockWindow();
    }

    // Declared before the window and so destroyed after it, which keeps the clock's reference
    // valid for the window's whole life.
    bigtime_t now = 1'000'000;
    HeadlessWindow window{50, 50};
};

TEST_F(Animations, OpenEndedRunsUntilItDeclines) {
    std::vector<bigtime_t> seen;
    window.AddAnimation(0, [&](bigtime_t elapsed) {
        seen.push_back(elapsed);
        // The size is taken after the push, so the third call returns false and is the last. Steps
        // four and five find no animation left.
        return seen.size() < 3;
    });
    for (int i = 1; i <= 5; ++i)
        StepTo(1'000'000 + i * UIWindowBase::kAnimationPeriod);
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
    // The step at 1'130'000 comes 130'000 after the start, but the callback is given the duration,
    // 100'000. It returns true throughout, so the end comes from the duration alone, and the last
    // step makes no call.
    const bigtime_t times[] = {1'000'000, 1'040'000, 1'090'000, 1'130'000, 1'200'000};
    for (bigtime_t t : times)
        StepTo(t);
    EXPECT_EQ(seen, (std::vector<bigtime_t>{0, 40'000, 90'000, 100'000})) << "last call at the duration, then gone";
    EXPECT_FALSE(window.HasAnimation(a));
}

TEST_F(Animations, LaterStartWaitsForItsTime) {
    int calls = 0;
    window.AddAnimationAt(2'000'000, 50'000, [&](bigtime_t) {
        ++calls;
        return true;
    });
    StepTo(1'500'000);
    // One tick before the start time still makes no call, and a step exactly on it does.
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
    // A second add while the first is still running creates nothing. It returns null and hands
    // back the running animation through the last argument.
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

TEST(AnimationThread, StepsUntilDoneAndStopsWithTheWindow) {
    HeadlessWindow window(20, 20);
    std::promise<void> done;
    std::atomic<int> steps{0};
    window.AddAnimation(0, [&](bigtime_t) {
        // The promise may be fulfilled only once. The third call sets it and then returns false,
        // so no later call can reach this line with the count at 3.
        if (++steps == 3)
            done.set_value();
        return steps < 3;
    });
    EXPECT_TRUE(window.AnimationThreadStarted());
    // The time limit turns a thread that never steps into a failure instead of a test that hangs.
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // An animation that never ends must not keep Quit waiting, even from the lock holder.
    window.AddAnimation(0, [](bigtime_t) { return true; });
    ASSERT_TRUE(window.LockWindow());
    window.Quit();
    window.UnlockWindow();
    EXPECT_EQ(window.AddAnimation(0, [](bigtime_t) { return true; }), nullptr) << "no animations after quitting";
}

}  // namespace
