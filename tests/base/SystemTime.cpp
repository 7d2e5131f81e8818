/*
 * Checks the microsecond clock, the sleep functions built on the same unit, the elapsed-seconds
 * counter and the atomic counter functions. Sleeps are measured with the steady clock, so their
 * bounds do not depend on the clock under test.
 */
#include "base/threads/SystemTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "base/threads/AtomicCounter.h"

using Clock = std::chrono::steady_clock;

TEST(SystemTime, MicrosecondsSince1601NeverGoBack) {
    // 1 January 2020 in microseconds since 1601.
    constexpr int64_t k2020 = 13222310400LL * 1000000;
    int64_t previous = SystemTimeMicroseconds();
    EXPECT_GT(previous, k2020);
    for (int i = 0; i < 100000; ++i) {
        int64_t now = SystemTimeMicroseconds();
        // Equal readings are allowed, since two calls can fall within the same microsecond.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(SystemTime, SleepsWholeMillisecondsAndNeverNegative) {
    auto start = Clock::now();
    EXPECT_EQ(SleepMicroseconds(2500), 0);
    // The sleep is cut to whole milliseconds, 2500 / 1000 = 2, so the bound is 2 ms and not 2.5.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2));

    // Below one millisecond and negative durations do not block. A sleep that took the
    // size of an hour in the past would last an hour: far past the bound, which no busy
    // machine reaches by holding the thread back.
    constexpr int64_t kHour = int64_t{3600} * 1000000;
    start = Clock::now();
    EXPECT_EQ(SleepMicroseconds(999), 0);
    EXPECT_EQ(SleepMicroseconds(-kHour), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));

    int64_t target = SystemTimeMicroseconds() + 3000;
    EXPECT_EQ(SleepUntilMicroseconds(target), 0);
    EXPECT_GE(SystemTimeMicroseconds(), target - 1000) << "sleeps (target - now) / 1000 ms";
    start = Clock::now();
    EXPECT_EQ(SleepUntil(SystemTimeMicroseconds() - kHour), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
}

TEST(SystemTime, ElapsedSecondsStartsAtZeroAndResets) {
    ResetElapsedSeconds();
    EXPECT_EQ(ElapsedSeconds(), 0.0);
    // The sleep follows the first read, so the 2 ms bound holds whether counting starts at the
    // reset or at that read.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    double later = ElapsedSeconds();
    EXPECT_GE(later, 0.002);
    EXPECT_GE(ElapsedSeconds(), later);
    ResetElapsedSeconds();
    EXPECT_EQ(ElapsedSeconds(), 0.0);
}

TEST(AtomicCounter, IncrementsAndDecrementsAcrossThreads) {
    uint32_t counter = 0;
    // Both functions return the new value: 0 - 1 wraps to 0xFFFFFFFF, and adding 1 wraps back to
    // 0.
    EXPECT_EQ(AtomicDecrement(&counter), 0xFFFFFFFFu);
    EXPECT_EQ(AtomicIncrement(&counter), 0u);
    EXPECT_EQ(AtomicIncrement(nullptr), 0u);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&counter, t] {
            for (int i = 0; i < 10000; ++i) {
                if (t % 2) {
                    AtomicIncrement(&counter);
                } else {
                    AtomicIncrement(&counter);
                    AtomicIncrement(&counter);
                    AtomicDecrement(&counter);
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    // Both kinds of thread add a net 1 per round, so 4 threads of 10000 rounds give 40000. The
    // plain read is valid because the threads have been joined.
    EXPECT_EQ(counter, 40000u);
}
