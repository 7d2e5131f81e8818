/*
 * Exercises the counting semaphore and the recursive lock with real threads and a steady clock.
 * The semaphore's count may go below zero, and a waiter gets a unit only once it is positive. The
 * lock belongs to one thread, counts its levels, and reports an unlock by anyone else as refused.
 */
#include "platform/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/RecursiveLock.h"

using Clock = std::chrono::steady_clock;

TEST(PlatformSemaphore, CountsAndTimesOut) {
    platform::Semaphore s;
    EXPECT_FALSE(s.AcquireFor(0));
    s.Release(2);
    EXPECT_TRUE(s.AcquireFor(0));
    EXPECT_TRUE(s.AcquireFor(0));

    auto start = Clock::now();
    EXPECT_FALSE(s.AcquireFor(30000));
    EXPECT_GE(Clock::now() - start, std::chrono::microseconds(30000))
        << "a timeout does not return before its time";
}

TEST(PlatformSemaphore, ReleaseBeforeAnyUnitIsOnlyAFlag) {
    platform::Semaphore s;
    s.Release(0);
    EXPECT_FALSE(s.AcquireFor(0));
    // The count goes 0, -1, 0, 1 over these releases, so only the last one leaves a unit to take.
    s.Release(-1);
    s.Release(1);
    EXPECT_FALSE(s.AcquireFor(0)) << "a negative release is owed first";
    s.Release(1);
    EXPECT_TRUE(s.AcquireFor(0));
}

TEST(PlatformSemaphore, ReleasingSeveralUnitsWakesAsManyWaiters) {
    platform::Semaphore s;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (s.AcquireFor(60'000'000)) ++woken;
        });
    }
    // Gives the three threads time to fall asleep, so that the release has to wake them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto start = Clock::now();
    s.Release(3);
    for (auto& w : waiters) w.join();
    EXPECT_EQ(woken, 3);
    // Waiters left asleep would only notice the units at their 60 s timeout.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
}

TEST(PlatformRecursiveLock, RecursionAndForeignUnlock) {
    platform::RecursiveLock lock;
    EXPECT_FALSE(lock.Unlock()) << "nothing held";
    lock.Lock();
    lock.Lock();
    EXPECT_TRUE(lock.IsHeldByCaller());

    bool other_unlocked = true;
    bool other_holds = true;
    // Runs on a thread that does not own the lock; the refused unlock must leave both levels with
    // the owner.
    std::thread([&] {
        other_unlocked = lock.Unlock();
        other_holds = lock.IsHeldByCaller();
    }).join();
    EXPECT_FALSE(other_unlocked);
    EXPECT_FALSE(other_holds);

    EXPECT_TRUE(lock.Unlock());
    EXPECT_TRUE(lock.IsHeldByCaller()) << "one level still held";
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsHeldByCaller());
    EXPECT_FALSE(lock.Unlock());

    std::atomic<bool> taken{false};
    // Had a level been left over, this thread would block in Lock and the join would not return.
    std::thread([&] {
        lock.Lock();
        taken = true;
        lock.Unlock();
    }).join();
    EXPECT_TRUE(taken);
}
