/*
 * Drives a timer manager whose callbacks run on its own thread while the test adds, disables,
 * restarts and removes timers through queued commands. A command takes effect later, so the tests
 * use Sync, WaitUntil or a semaphore released by the callback before they read results. Exact due
 * times are checked on TestClock, while tests on the real clock use generous bounds. After the
 * callback and its optional user data, AddTimer takes the id, first delay, interval, repeat count
 * and uniqueness flag, with times in microseconds.
 */
#include "base/threads/TimerManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "base/threads/PSemaphore.h"
#include "base/threads/SystemTime.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(10);
constexpr auto kStep = std::chrono::milliseconds(1);

bool Listed(TimerManager& manager, int32_t id) {
    // A null second argument asks just whether the id is listed, without fetching the record.
    return manager.FindTimer(id, nullptr);
}

// Lets the thread run a few more passes.
void SomePasses(TimerManager& manager) {
    // Five sleeps of 5 ms span several intervals of the 5 ms timers, long enough for an unwanted
    // extra call to show.
    for (int i = 0; i < 5; ++i) {
        SleepMicroseconds(5000);
        manager.Sync();
    }
}

}  // namespace

TEST(TimerManager, NearestPowerOfTwo) {
    const int32_t cases[][2] = {{-5, 1},
                                {0, 1},
                                {1, 1},
                                {2, 2},
                                {3, 4},
                                {6, 8},
                                {12, 16},
                                {13, 16},
                                {62, 64},
                                {96, 128},
                                {1 << 30, 1 << 30},
                                {INT32_MAX, 1 << 30}};
    // Values halfway between two powers go up: 3 gives 4 and 96 gives 128. Anything below 1 gives
    // 1, and INT32_MAX stays at 1 << 30 because the next power does not fit in int32_t.
    for (const auto& c : cases) EXPECT_EQ(NearestPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(TimerManager, TickFollowsTheShortestPeriods) {
    struct Case {
        int64_t firstDelay;
        int64_t interval;
        int64_t withDelays;
        int64_t withoutDelays;
    };
    const Case cases[] = {
        {60000000, 500000, 64000, 64000}, {60000000, 64000, 64000, 64000},
        {60000000, 5000, 1000, 1000},     {60000000, 16000000, 1024000, 1024000},
        {3000000, 0, 256000, 1024000},    {4000000, 0, 512000, 1024000},
        {2048000, 0, 1024000, 1024000},   {20000000, 2000, 2000, 2000},
        {60000000, 0, 1024000, 1024000},
    };
    for (const Case& c : cases) {
        TimerManager manager(false);
        manager.AddTimer([](int32_t) { return true; }, 1, c.firstDelay, c.interval, 0, false);
        // The add is queued, so the tick is read only once the timer is in the list.
        ASSERT_TRUE(WaitUntil([&] { return Listed(manager, 1); }, kPatience, kStep));
        // With true the first delay counts as well: a delay of 3000000 without an interval gives
        // 256000, while false ignores it and gives 1024000, the largest tick in the table.
        EXPECT_EQ(manager.GetTick(true), c.withDelays) << c.interval;
        EXPECT_EQ(manager.GetTick(false), c.withoutDelays) << c.interval;
        manager.RemoveTimer(1);
    }
}

namespace {

// A clock that moves only when the test moves it; Sync then runs what fell due.
struct TestClock {
    // Atomic because the test writes it while the manager's thread reads it. The reader keeps a
    // pointer to this object, so the clock has to be declared before the manager and outlive it.
    std::atomic<int64_t> now{1000000};
    TimerClock Reader() {
        return [this] { return now.load(); };
    }
};

}  // namespace

// Due times on the manager's clock are met exactly: nothing runs before its time, and one
// Sync after the clock reached it runs it once, seeing that time.
TEST(TimerManager, TimersRunWhenTheirDueTimeHasCome) {
    TestClock clock;
    TimerManager manager(false, clock.Reader());
    std::vector<int64_t> oneShot, periodic;
    std::mutex seen;
    const int64_t start = clock.now.load();
    manager.AddTimer(
        [&](int32_t) {
            // Callbacks run on the timer thread, so the vectors are guarded against the test's
            // reads.
            std::lock_guard<std::mutex> hold(seen);
            oneShot.push_back(clock.now.load());
            return true;
        },
        1, 50000, 0, 0, false);
    manager.AddTimer(
        [&](int32_t) {
            std::lock_guard<std::mutex> hold(seen);
            periodic.push_back(clock.now.load());
            return true;
        },
        2, 64000, 64000, 0, false);
    struct Step {
        int64_t at;  // since the start
        size_t oneShots, periodics;
    };
    // Pairs one microsecond before a due time with the due time itself: nothing at 49999, one call
    // at 50000. The last step jumps 808000, more than twelve intervals of 64000, and still adds a
    // single call.
    const Step steps[] = {{0, 0, 0},      {49999, 0, 0},  {50000, 1, 0},
                          {63999, 1, 0},  {64000, 1, 1},  {127999, 1, 1},
                          {128000, 1, 2}, {192000, 1, 3}, {1000000, 1, 4}};
    for (const Step& step : steps) {
        // The clock has to move before Sync, which then makes the pass that sees the new time.
        clock.now = start + step.at;
        manager.Sync();
        std::lock_guard<std::mutex> hold(seen);
        EXPECT_EQ(oneShot.size(), step.oneShots) << step.at;
        EXPECT_EQ(periodic.size(), step.periodics) << step.at;
    }
    EXPECT_EQ(oneShot, (std::vector<int64_t>{start + 50000}));
    // A late pass runs a periodic timer once, and its next call is an interval from then.
    EXPECT_EQ(periodic, (std::vector<int64_t>{start + 64000, start + 128000, start + 192000,
                                              start + 1000000}));
    // A one-shot timer leaves the list by itself after its call.
    EXPECT_FALSE(Listed(manager, 1));
}

// The thread sleeps until the nearest due time: no passes while the only timer is far
// off, none while nothing is armed, and a queued command wakes it at once.
TEST(TimerManager, AnIdleManagerDoesNotWake) {
    TimerManager manager(true);
    manager.AddTimer([](int32_t) { return true; }, 1, 60000000, 500000, 0, false);
    // The add causes a pass of its own, so it has to be finished before the baseline is read.
    manager.Sync();
    ASSERT_TRUE(Listed(manager, 1));
    const int64_t passes = manager.CountPasses();
    SleepMicroseconds(300000);
    EXPECT_EQ(manager.CountPasses(), passes) << "woke with nothing due";
    manager.DisableTimer(1);
    manager.Sync();
    // Disabling the timer wakes the thread as well, hence a new baseline after the Sync.
    const int64_t disabled = manager.CountPasses();
    SleepMicroseconds(300000);
    EXPECT_EQ(manager.CountPasses(), disabled) << "woke with nothing armed";

    // On a clock that never moves, only the command's wake-up can run the new timer.
    TestClock clock;
    TimerManager still(true, clock.Reader());
    still.Sync();
    PSemaphore ran;
    still.AddTimer(
        [&](int32_t) {
            ran.Release(1);
            return true;
        },
        2, 0, 0, 0, false);
    // This wait has no time limit, so a lost wake-up shows as a hang and not as a failed check.
    ran.Acquire();
}

TEST(TimerManager, PeriodicTimerRunsUntilItAnswersFalse) {
    TimerManager manager(false);
    std::vector<int32_t> counts;
    std::vector<int64_t> times;
    PSemaphore fifth;
    manager.AddTimer(
        [&](int32_t calls) {
            counts.push_back(calls);
            times.push_back(SystemTimeMicroseconds());
            // The argument is the number of earlier calls, starting at 0, so answering false at 4
            // ends the timer after five calls.
            if (calls < 4) return true;
            fifth.Release(1);
            return false;
        },
        3, 0, 64000, 0, false);
    fifth.Acquire();
    ASSERT_TRUE(WaitUntil([&] { return !Listed(manager, 3); }, kPatience, kStep));
    SomePasses(manager);
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // About 64 ms apart; only a generous lower bound is checked.
    EXPECT_GE(times[4] - times[0], 200000);
}

TEST(TimerManager, RepeatCountsAndIdleTimers) {
    TimerManager manager(false);
    std::atomic<int> three{0}, once{0};
    PSemaphore onceRan;
    manager.AddTimer(
        [&](int32_t) {
            ++three;
            return true;
        },
        1, 0, 5000, 3, false);
    manager.AddTimer(
        [&](int32_t) {
            ++once;
            onceRan.Release(1);
            return true;
        },
        2, 0, 5000, -1, false);

    // A repeat count of 3 runs the timer three times and then removes it. A count of -1 runs it
    // once and leaves it listed but idle, and 0 sets no limit.
    ASSERT_TRUE(
        WaitUntil([&] { return three.load() == 3 && !Listed(manager, 1); }, kPatience, kStep));
    onceRan.Acquire();
    SomePasses(manager);
    EXPECT_EQ(three.load(), 3);
    EXPECT_EQ(once.load(), 1);
    // Idle but still listed, until restarted.
    EXPECT_TRUE(Listed(manager, 2));
    // A restart gives the idle timer one more call, after which it is idle again.
    manager.RestartTimer(2);
    onceRan.Acquire();
    SomePasses(manager);
    EXPECT_EQ(once.load(), 2);
    EXPECT_TRUE(Listed(manager, 2));
}

TEST(TimerManager, DisabledOneShotRunsOnceAfterRestart) {
    TimerManager manager(false);
    std::atomic<int> calls{0};
    std::atomic<int64_t> ranAt{0};
    PSemaphore ran;
    timer_data* timer = manager.AddTimer(
        [&](int32_t) {
            ++calls;
            ranAt = SystemTimeMicroseconds();
            ran.Release(1);
            return true;
        },
        4, 30000, 0, 0, false);
    // Queued right after the add, well before the 30 ms delay can run out.
    manager.DisableTimer(timer);
    ASSERT_TRUE(WaitUntil([&] { return Listed(manager, 4); }, kPatience, kStep));
    // Twice the first delay, so a timer that was still armed would have run by now.
    SleepMicroseconds(60000);
    manager.Sync();
    EXPECT_EQ(calls.load(), 0);

    int64_t restarted = SystemTimeMicroseconds();
    manager.RestartTimer(timer);
    ran.Acquire();
    // A restart begins the full delay anew instead of counting the time spent disabled; 2 ms are
    // allowed for rounding.
    EXPECT_GE(ranAt.load() - restarted, 30000 - 2000);
    ASSERT_TRUE(WaitUntil([&] { return !Listed(manager, 4); }, kPatience, kStep));
    EXPECT_EQ(calls.load(), 1);
}

TEST(TimerManager, UniqueTimerWithTakenIdNeverRuns) {
    TimerManager manager(false);
    std::atomic<int> first{0}, second{0};
    manager.AddTimer(
        [&](int32_t) {
            ++first;
            return true;
        },
        7, 0, 2000, 0, true);
    manager.AddTimer(
        [&](int32_t) {
            ++second;
            return true;
        },
        7, 0, 2000, 0, true);
    // Waiting for three calls of the first timer gives the second, with the same interval, ample
    // time to run if it had been accepted.
    ASSERT_TRUE(WaitUntil([&] { return first.load() >= 3; }, kPatience, kStep));
    EXPECT_EQ(second.load(), 0);
    timer_data* found = nullptr;
    EXPECT_TRUE(manager.FindTimer(7, &found));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, 7);
    // The refused record is freed at once; the sanitizer's leak check sees any that is not.
}

TEST(TimerManager, RemoveByIdAndAll) {
    TimerManager manager(false);
    // Without the uniqueness flag an id may be listed twice, and the delay of 60 s keeps the
    // callbacks out of the test.
    for (int32_t id : {1, 2, 2, 3})
        manager.AddTimer([](int32_t) { return true; }, id, 60000000, 0, 0, false);
    ASSERT_TRUE(
        WaitUntil([&] { return Listed(manager, 1) && Listed(manager, 3); }, kPatience, kStep));
    // Removing by id takes both timers numbered 2, and -1 below removes whatever is left.
    manager.RemoveTimer(2);
    ASSERT_TRUE(WaitUntil([&] { return !Listed(manager, 2); }, kPatience, kStep));
    EXPECT_TRUE(Listed(manager, 1));
    manager.RemoveTimer(-1);
    ASSERT_TRUE(
        WaitUntil([&] { return !Listed(manager, 1) && !Listed(manager, 3); }, kPatience, kStep));
}

namespace {

struct CallbackProbe {
    std::atomic<int> calls{0};
    PSemaphore ran;
};

bool CountCall(void* userData, int32_t) {
    // The pointer comes back as it was given to AddTimer, so it must really point to a
    // CallbackProbe that is still alive.
    auto* probe = static_cast<CallbackProbe*>(userData);
    ++probe->calls;
    probe->ran.Release(1);
    return true;
}

}  // namespace

TEST(TimerManager, PlainCallbackGetsItsUserData) {
    TimerManager manager(false);
    CallbackProbe probe;
    manager.AddTimer(&CountCall, &probe, 9, 0, 2000, 2, false);
    // One Acquire for each of the two calls that the repeat count allows.
    probe.ran.Acquire();
    probe.ran.Acquire();
    ASSERT_TRUE(WaitUntil([&] { return !Listed(manager, 9); }, kPatience, kStep));
    EXPECT_EQ(probe.calls.load(), 2);
}

TEST(TimerManager, CallbacksQueueCommandsForThemselves) {
    TimerManager manager(false);
    std::atomic<int> calls{0};
    PSemaphore done;
    // The first call may come before AddTimer has returned the handle: it waits for it.
    PSemaphore published;
    std::atomic<timer_data*> self{nullptr};
    self = manager.AddTimer(
        [&](int32_t count) {
            ++calls;
            if (count == 0) {
                published.Acquire();
                manager.SetInterval(self.load(), 3000);
            }
            if (count == 2) {
                // The callback returns true even on this third call, so it is the queued removal
                // that ends the timer, after exactly three calls.
                manager.RemoveTimer(self.load());
                done.Release(1);
            }
            return true;
        },
        5, 0, 4000, 0, false);
    published.Release(1);
    done.Acquire();
    ASSERT_TRUE(WaitUntil([&] { return !Listed(manager, 5); }, kPatience, kStep));
    SomePasses(manager);
    EXPECT_EQ(calls.load(), 3);
}

TEST(TimerManager, IdleHandlerMayEndTheManager) {
    PSemaphore asked, ending;
    std::atomic<int> ran{0};
    // On the heap because the manager deletes itself once the idle handler answers true. The
    // pointer must not be used after that.
    auto* manager = new TimerManager(false);
    manager->SetIdleHandler([&](TimerManager*) {
        // Until the timer has run, the handler refuses to end the manager, which leaves it alive
        // for the AddTimer below.
        if (ran.load() == 0) {
            asked.Release(1);
            return false;
        }
        ending.Release(1);
        return true;
    });
    // Asked while empty, and kept while the handler answers false.
    asked.Acquire();
    manager->AddTimer(
        [&](int32_t) {
            ++ran;
            return false;
        },
        1, 0, 0, 0, false);
    // Once the timer has run and gone the manager ends and frees itself (the sanitizer's
    // leak check confirms the latter).
    ending.Acquire();
    EXPECT_EQ(ran.load(), 1);
    // The handler's release of the semaphore may still be finishing on the timer thread.
    SleepMicroseconds(20000);
}

TEST(TimerManager, DestructionFreesTimersAndPendingAdds) {
    std::atomic<int> calls{0};
    {
        TimerManager manager(false);
        for (int i = 0; i < 50; ++i) {
            // The manager is destroyed right after the loop, so some adds may still be queued.
            // Neither those nor the listed timers may be called on the way out.
            manager.AddTimer(
                [&](int32_t) {
                    ++calls;
                    return true;
                },
                i, 60000000, 1000000, 0, false);
        }
    }
    EXPECT_EQ(calls.load(), 0);
}
