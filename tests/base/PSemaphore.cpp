/*
 * Checks a counting semaphore: units released earlier are taken at once, an acquire without a unit
 * blocks until the next release, and a pair of semaphores lets two threads take turns.
 */
#include "base/threads/PSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(PSemaphore, ReleasedUnitsAreTakenWithoutWaitingAndTheNextWaits) {
    PSemaphore s;
    s.Release(3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Acquire(), 0);

    std::atomic<bool> fourth{false};
    std::thread waiter([&] {
        s.Acquire();
        fourth = true;
    });
    // A waiter that has not started yet also leaves fourth false, so a slow machine cannot make
    // this check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(fourth) << "no unit left: the fourth acquire waits";
    s.Release(1);
    waiter.join();
    EXPECT_TRUE(fourth);
}

TEST(PSemaphore, HandsUnitsBetweenThreads) {
    PSemaphore work, done;
    std::atomic<int> handled{0};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            work.Acquire();
            ++handled;
            done.Release(1);
        }
    });
    for (int i = 0; i < 100; ++i) {
        work.Release(1);
        // Waiting for done before releasing more work holds handled at exactly i + 1.
        done.Acquire();
        EXPECT_EQ(handled, i + 1);
    }
    worker.join();
}
