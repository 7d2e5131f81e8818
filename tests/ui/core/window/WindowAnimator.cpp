// The animator on its own: steps on a fake clock (timing, snapshots, merging, removal with
// disposal, refusal once closed, whether it runs), and its thread: started by the first animation,
// asleep while there is none, ended by a refused step, by Stop from its own step, and by the
// animator's end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "ui/core/window/UIWindowAnimator.h"

namespace {

// An animator without a thread whose steps the test takes on its own clock.
class Stepped : public ::testing::Test {
protected:
    // The thread is switched off before anything is added, because the first animation would start
    // it. From then on time moves only when a test sets `now`.
    void SetUp() override {
        animator.SetThreadEnabled(false);
        animator.SetClock([this] { return now; });
    }
    void StepTo(bigtime_t time) {
        now = time;
        // Calls Step directly, so the function given to the animator's constructor plays no part
        // in these tests.
        animator.Step();
    }
    // Records the times it is called with; declines after `calls` calls (0: never).
    std::function<bool(bigtime_t)> Recorder(std::vector<bigtime_t>* seen, size_t calls = 0) {
        // The list is held by pointer and must outlive the animation. Each call is recorded before
        // it is counted, so with `calls` at 2 the second call is still seen and then declines.
        return [seen, calls](bigtime_t elapsed) {
            seen->push_back(elapsed);
            return calls == 0 || seen->size() < calls;
        };
    }

    // Declared before the animator so that it outlives the clock function reading it.
    bigtime_t now = 1'000'000;
    UIWindowAnimator animator{[] { return true; }};
};

TEST_F(Stepped, EachStepPassesTheTimeSinceTheStartUntilTheEndOrADecline) {
    struct Case {
        const char* what;
        bigtime_t start, duration;
        size_t declineAfter;
        std::vector<bigtime_t> steps;
        std::vector<bigtime_t> seen;
        bool listedAfter;
    };
    // The timed case ends at 1'100'000: the step at 1'130'000 passes 100'000 instead of 130'000
    // and removes the animation, so 1'200'000 adds nothing. In the later start, the step at
    // exactly 2'000'000 counts as the first call, with 0 elapsed. The last case jumps 8'000'000
    // ahead and still gets a single call with 10'000.
    const Case cases[] = {
        {"open-ended until it declines",
         1'000'000,
         0,
         2,
         {1'010'000, 1'020'000, 1'030'000},
         {10'000, 20'000},
         false},
        {"open-ended runs on", 1'000'000, 0, 0, {1'010'000, 5'000'000}, {10'000, 4'000'000}, true},
        {"timed: the last call gets exactly the duration",
         1'000'000,
         100'000,
         0,
         {1'040'000, 1'090'000, 1'130'000, 1'200'000},
         {40'000, 90'000, 100'000},
         false},
        {"a later start waits for its time",
         2'000'000,
         50'000,
         0,
         {1'500'000, 1'999'999, 2'000'000},
         {0},
         true},
        {"a step long after the end calls once with the duration",
         1'000'000,
         10'000,
         0,
         {9'000'000},
         {10'000},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bigtime_t> seen;
        // Start times are absolute, so it does not matter that `now` still holds the last step of
        // the case before and may move backwards.
        UIAnimation* a = animator.Add(
            UIWindowAnimator::Make(Recorder(&seen, c.declineAfter), c.start, c.duration));
        ASSERT_NE(a, nullptr);
        for (bigtime_t t : c.steps) StepTo(t);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(animator.Has(a), c.listedAfter);
        // An open-ended animation is still listed here and points at this round's `seen`; it has
        // to go before that vector does.
        animator.Clear();
    }
}

bool CountCall(void* data, bigtime_t) {
    ++*static_cast<int*>(data);
    return true;
}

TEST_F(Stepped, CallbacksGetTheirData) {
    int calls = 0;
    // This form of Make takes a plain function and a data pointer, which is handed back on each
    // call.
    animator.Add(UIWindowAnimator::Make(CountCall, &calls, now, 0));
    StepTo(now + 1);
    StepTo(now + 1);
    EXPECT_EQ(calls, 2);
}

TEST_F(Stepped, AnimationsAddedDuringAStepWaitAndThoseRemovedAreNotCalled) {
    std::vector<int> calls;
    UIAnimation* second = nullptr;
    animator.Add(UIWindowAnimator::Make(
        [&](bigtime_t) {
            calls.push_back(1);
            // Only the first call changes the list. `second` is captured by reference, because it
            // gets its value after this callback is made but before the step runs.
            if (calls.size() == 1) {
                // Remove and Add are called from inside Step on the same thread, so the list has
                // to allow both in the middle of its own walk. The removed animation comes later
                // in the walk and must be passed over.
                animator.Remove(second);
                // It starts at the current time and so is due at once; being added during the step
                // is what makes it wait for the next one.
                animator.Add(UIWindowAnimator::Make(
                    [&](bigtime_t) {
                        calls.push_back(3);
                        return true;
                    },
                    now, 0));
            }
            return true;
        },
        now, 0));
    second = animator.Add(UIWindowAnimator::Make(
        [&](bigtime_t) {
            calls.push_back(2);
            return true;
        },
        now, 0));
    StepTo(now + 10);
    EXPECT_EQ(calls, (std::vector<int>{1})) << "the second was removed, the third waits";
    StepTo(now + 10);
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 3}));
}

TEST_F(Stepped, AnAnimationMayRemoveItselfDuringItsStep) {
    UIAnimation* self = nullptr;
    int calls = 0;
    self = animator.Add(UIWindowAnimator::Make(
        [&](bigtime_t) {
            ++calls;
            // Removes the animation whose callback is still running. The true returned afterwards
            // asks to go on, but must not bring it back.
            animator.Remove(self);
            return true;
        },
        now, 0));
    StepTo(now + 1);
    StepTo(now + 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(animator.Count(), 0u);
}

TEST_F(Stepped, AListedAnimationMayTakeANewOneOver) {
    std::vector<bigtime_t> seen;
    UIAnimation* first = animator.Add(UIWindowAnimator::Make(Recorder(&seen), now, 0));
    std::vector<UIAnimation*> asked;
    auto declineAll = [&](UIAnimation& listed) {
        asked.push_back(&listed);
        return false;
    };
    // When every listed animation declines, the new one is added and returned. When one accepts,
    // as further down, the new one is not listed and the accepting one is returned.
    UIAnimation* second =
        animator.AddOrMerge(UIWindowAnimator::Make(Recorder(&seen), now, 0), declineAll);
    ASSERT_NE(second, first);
    EXPECT_EQ(asked, std::vector<UIAnimation*>{first});
    EXPECT_EQ(animator.Count(), 2u);

    asked.clear();
    auto takeSecond = [&](UIAnimation& listed) {
        asked.push_back(&listed);
        // Declines for the first and accepts for the second, so the order of asking and the stop
        // after an acceptance both show in `asked`.
        return &listed == second;
    };
    EXPECT_EQ(animator.AddOrMerge(UIWindowAnimator::Make(Recorder(&seen), now, 0), takeSecond),
              second);
    EXPECT_EQ(asked, (std::vector<UIAnimation*>{first, second}))
        << "in order, up to the one that took it";
    EXPECT_EQ(animator.Count(), 2u);
}

TEST_F(Stepped, OnlyAnIdleAnimatorAddsIfIdle) {
    UIAnimation* existing = nullptr;
    // The data pointer is null, which CountCall would dereference, so this test must not take a
    // step.
    UIAnimation* first =
        animator.AddIfIdle(UIWindowAnimator::Make(CountCall, nullptr, now, 0), &existing);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(existing, nullptr);
    EXPECT_EQ(animator.AddIfIdle(UIWindowAnimator::Make(CountCall, nullptr, now, 0), &existing),
              nullptr);
    // The refused add reports the first listed animation, and the count below shows that the new
    // one was left out.
    EXPECT_EQ(existing, first);
    EXPECT_EQ(animator.First(), first);
    EXPECT_EQ(animator.Count(), 1u);
}

TEST_F(Stepped, RemovalAndClearingLetTheOwnerFreeTheData) {
    int kept = 0, freed = 0;
    int* owned[3] = {new int(1), new int(2), new int(3)};
    for (int* data : owned) animator.Add(UIWindowAnimator::Make(CountCall, data, now, 0));
    animator.Add(UIWindowAnimator::Make(CountCall, &kept, now, 0));
    // The predicate sees each animation's data before removal, which is the owner's chance to free
    // it. It frees one of the three allocated values and leaves three animations listed.
    animator.RemoveIf([&](UIAnimation& a) {
        if (a.userData != owned[1]) return false;
        delete static_cast<int*>(a.userData);
        ++freed;
        return true;
    });
    EXPECT_EQ(animator.Count(), 3u);
    // Clear passes each remaining animation to the function. Two still hold allocated data, making
    // three freed in all; `kept` lives on the stack and must not be deleted.
    animator.Clear([&](UIAnimation& a) {
        if (a.userData != &kept) {
            delete static_cast<int*>(a.userData);
            ++freed;
        }
    });
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(animator.Count(), 0u);
    EXPECT_EQ(animator.First(), nullptr);
}

TEST_F(Stepped, AClosedAnimatorRefusesEveryWayOfAdding) {
    animator.Close();
    int calls = 0;
    EXPECT_EQ(animator.Add(UIWindowAnimator::Make(CountCall, &calls, now, 0)), nullptr);
    EXPECT_EQ(animator.AddIfIdle(UIWindowAnimator::Make(CountCall, &calls, now, 0), nullptr),
              nullptr);
    // The function declines everything, so the null result comes from the closed animator and not
    // from a merge.
    EXPECT_EQ(animator.AddOrMerge(UIWindowAnimator::Make(CountCall, &calls, now, 0),
                                  [](UIAnimation&) { return false; }),
              nullptr);
    EXPECT_EQ(animator.Count(), 0u);
    EXPECT_FALSE(animator.ThreadStarted());
}

TEST_F(Stepped, RunningCountsAStepInProgressWithoutWaitingForIt) {
    EXPECT_FALSE(animator.Running());
    bool runningDuringStep = false, answered = false;
    UIAnimation* a = animator.Add(UIWindowAnimator::Make(
        [&](bigtime_t) {
            // Another thread asks while this step holds the list.
            std::thread([&] {
                runningDuringStep = animator.Running();
                answered = true;
            }).join();
            return false;
        },
        now, 0));
    // A listed animation counts as running even between steps.
    EXPECT_TRUE(animator.Running());
    StepTo(now + 1);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(runningDuringStep);
    EXPECT_FALSE(animator.Has(a));
    EXPECT_FALSE(animator.Running());
}

TEST(AnimatorClock, TheSystemClockUntilOneIsSet) {
    // Now works without any animation or thread, and SetClock replaces its source from the next
    // call on.
    UIWindowAnimator animator{[] { return true; }};
    EXPECT_GT(animator.Now(), 0);
    animator.SetClock([] { return bigtime_t(42); });
    EXPECT_EQ(animator.Now(), 42);
}

// The thread, on the real clock; waits are generous and only bound a hang.
constexpr auto kPatience = std::chrono::seconds(20);

TEST(AnimatorThread, StartsWithTheFirstAnimationAndStepsUntilTheListEmpties) {
    std::atomic<int> steps{0};
    UIWindowAnimator* self = nullptr;
    // The thread calls this function for each round, and the function takes the step itself. It
    // reaches the animator through a pointer, since the animator does not exist yet when the
    // lambda is made.
    UIWindowAnimator animator{[&] {
        ++steps;
        self->Step();
        return true;
    }};
    // Has to be set before the first Add, which starts the thread that uses it.
    self = &animator;
    EXPECT_FALSE(animator.ThreadStarted());
    std::promise<void> done;
    std::atomic<int> calls{0};
    animator.Add(UIWindowAnimator::Make(
        [&](bigtime_t) {
            // Set at exactly 3, as a promise throws when set twice; the same call declines and so
            // empties the list.
            if (++calls == 3) done.set_value();
            return calls < 3;
        },
        animator.Now(), 0));
    EXPECT_TRUE(animator.ThreadStarted());
    ASSERT_EQ(done.get_future().wait_for(kPatience), std::future_status::ready);

    // Idle now: no more steps until another animation arrives and wakes the thread.
    while (animator.Count() != 0) std::this_thread::yield();
    int idleSteps = steps.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(steps.load(), idleSteps + 1) << "at most the step that was under way";
    std::promise<void> woken;
    animator.Add(UIWindowAnimator::Make(
        [&](bigtime_t) {
            // Returning false right after this keeps the promise from being set a second time.
            woken.set_value();
            return false;
        },
        animator.Now(), 0));
    EXPECT_EQ(woken.get_future().wait_for(kPatience), std::future_status::ready);
}

TEST(AnimatorThread, ARefusedStepEndsTheThread) {
    std::atomic<int> steps{0};
    std::promise<void> refused;
    UIWindowAnimator animator{[&] {
        // Counts the rounds and refuses the first one. Step is not called, so the animation stays
        // listed and an empty list cannot be the reason the thread ends.
        if (++steps == 1) refused.set_value();
        return false;
    }};
    animator.Add(UIWindowAnimator::Make([](bigtime_t) { return true; }, animator.Now(), 0));
    ASSERT_EQ(refused.get_future().wait_for(kPatience), std::future_status::ready);
    // Leaves time for a second round, which would show in the count if the refusal were ignored.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(steps.load(), 1);
    // Must also return when the thread has already ended by itself.
    animator.StopAndJoin();
}

TEST(AnimatorThread, AStepMayStopItsOwnThreadAndTheAnimatorsEndJoinsIt) {
    // Promise, counter and pointer stand outside the inner block, so they outlive the animator and
    // the thread that uses them.
    std::promise<void> stopped;
    std::atomic<int> steps{0};
    UIWindowAnimator* self = nullptr;
    {
        UIWindowAnimator animator{[&] {
            if (++steps == 2) {
                // On the thread itself: told to stop, and no waiting for itself.
                self->StopAndJoin();
                stopped.set_value();
            }
            return true;
        }};
        self = &animator;
        animator.Add(UIWindowAnimator::Make([](bigtime_t) { return true; }, animator.Now(), 0));
        ASSERT_EQ(stopped.get_future().wait_for(kPatience), std::future_status::ready);
    }
    // Read after the destructor has joined the thread, so the count is final. The animation is
    // still listed, yet the true returned after the stop starts no third round.
    EXPECT_EQ(steps.load(), 2) << "no step after the stop";
}

TEST(AnimatorThread, TheAnimatorsEndStopsARunningThread) {
    std::promise<void> running;
    std::atomic<int> steps{0};
    {
        UIWindowAnimator animator{[&] {
            // No Step is taken, so the list stays full and the thread has work until the animator
            // is destroyed.
            if (++steps == 1) running.set_value();
            return true;
        }};
        animator.Add(UIWindowAnimator::Make([](bigtime_t) { return true; }, animator.Now(), 0));
        ASSERT_EQ(running.get_future().wait_for(kPatience), std::future_status::ready);
    }
    // The destructor has returned by now. A thread that was still alive would raise the count
    // during the pause below.
    int atEnd = steps.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(steps.load(), atEnd);
}

TEST(AnimatorThread, NoThreadWhileDisabled) {
    UIWindowAnimator animator{[] { return true; }};
    animator.SetThreadEnabled(false);
    // The animation is open-ended and long due on the system clock, so the disabled setting is
    // what keeps the thread from starting.
    animator.Add(UIWindowAnimator::Make([](bigtime_t) { return true; }, 0, 0));
    EXPECT_FALSE(animator.ThreadStarted());
}

}  // namespace
