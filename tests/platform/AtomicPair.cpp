/*
 * Checks that a two-word value is loaded, stored and exchanged as one unit, first on one thread,
 * then with several contending for it. Both tests rely on a failed exchange writing the current
 * value back into the expected pair.
 */
#include "platform/AtomicPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::WordPair;

TEST(AtomicPair, CompareExchangeReplacesOnlyOnMatch) {
    WordPair target{1, 2};
    // Only the second word differs, so a match on the first alone must not count.
    WordPair expected{1, 3};
    EXPECT_FALSE(platform::CompareExchangePair(&target, expected, WordPair{9, 9}));
    EXPECT_EQ(expected.first, 1u);
    EXPECT_EQ(expected.second, 2u) << "a failed exchange loads the current value";
    EXPECT_EQ(target.second, 2u);

    EXPECT_TRUE(platform::CompareExchangePair(&target, expected, WordPair{~0ull, 5}));
    EXPECT_EQ(target.first, ~0ull);
    EXPECT_EQ(target.second, 5u);

    platform::StorePair(&target, WordPair{7, 8});
    WordPair now = platform::LoadPair(&target);
    EXPECT_EQ(now.first, 7u);
    EXPECT_EQ(now.second, 8u);
}

TEST(AtomicPair, ConcurrentUpdatesStayConsistent) {
    // Both words always move together; a torn update would make them differ.
    WordPair counter{0, 0};
    constexpr int kThreads = 4, kSteps = 20000;
    std::vector<std::thread> threads;
    std::atomic<bool> torn{false};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kSteps; ++i) {
                WordPair seen = platform::LoadPair(&counter);
                if (seen.first != seen.second) torn = true;
                // A failed exchange refreshes seen, so the retry adds to the newest value and no
                // step is lost: 4 threads of 20000 steps end at 80000.
                while (!platform::CompareExchangePair(&counter, seen,
                                                      WordPair{seen.first + 1, seen.second + 1})) {
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(counter.first, uint64_t{kThreads} * kSteps);
    EXPECT_EQ(counter.second, uint64_t{kThreads} * kSteps);
}
