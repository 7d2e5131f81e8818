/*
 * Checks who a PLock admits and when, trying it on the test's own thread and on short-lived
 * helpers. A reservation makes other threads fail at once, while a lock that is merely held makes
 * them wait, so the tests tell a false answer from a delay.
 */
#include "base/threads/PLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/threads/PThread.h"

namespace {

// The join makes the plain bool readable here, and a successful try is undone before the thread
// ends.
bool LockFromOtherThread(PLock& lock) {
    bool locked = false;
    std::thread([&] {
        locked = lock.Lock();
        if (locked) lock.Unlock();
    }).join();
    return locked;
}

}  // namespace

TEST(PLock, ReservedThreadIsTheOnlyOneAdmitted) {
    PLock lock;
    EXPECT_TRUE(LockFromOtherThread(lock));

    lock.SetReservedThread(CurrentThreadId());
    EXPECT_FALSE(LockFromOtherThread(lock)) << "refused at once though nobody holds it";
    ASSERT_TRUE(lock.Lock());
    ASSERT_TRUE(lock.Lock()) << "the owner may lock again";
    lock.Unlock();
    lock.Unlock();

    lock.SetReservedThread(0);
    EXPECT_TRUE(LockFromOtherThread(lock));
}

TEST(PLock, ReservationForAnotherThreadRefusesTheCaller) {
    PLock lock;
    std::atomic<uint32_t> other{0};
    std::thread([&] { other = CurrentThreadId(); }).join();
    // The caller is still running, so its id cannot equal the helper's.
    lock.SetReservedThread(other);
    EXPECT_FALSE(lock.Lock());
    lock.Unlock();  // not held: ignored
    lock.SetReservedThread(0);
    EXPECT_TRUE(lock.Lock());
    lock.Unlock();
}

TEST(PLock, HolderKeepsOthersWaitingUntilFullyUnlocked) {
    PLock lock;
    ASSERT_TRUE(lock.Lock());
    ASSERT_TRUE(lock.Lock());
    std::atomic<bool> entered{false};
    std::thread other([&] {
        if (lock.Lock()) {
            entered = true;
            lock.Unlock();
        }
    });
    // Two locks less one unlock leave one level, so the other thread must still be waiting after
    // the sleep.
    lock.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered) << "one level is still held";
    lock.Unlock();
    other.join();
    EXPECT_TRUE(entered);
}
