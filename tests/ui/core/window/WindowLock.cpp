// The window lock on its own: the owner rule in both its forms, recursion, refusal after
// the close (also for a thread already waiting, and for new levels of the holder), and letting go
// of every held lock around a wait and taking it back as deep as before.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/threads/PThread.h"
#include "ui/core/window/UIWindowLock.h"

namespace {

// Runs the function on another thread and returns what it returned.
template <typename F>
bool OnOtherThread(F f) {
    // A plain bool is enough here: the other thread writes it once, and join() orders that write
    // before the read below.
    bool result = false;
    std::thread t([&] { result = f(); });
    t.join();
    return result;
}

TEST(WindowLock, OnlyTheOwnerTakesItInEitherFormAndAnyThreadWithoutOne) {
    UIWindowLock lock;
    EXPECT_TRUE(OnOtherThread([&] {
        bool taken = lock.Lock();
        // The unlock has to run on the thread that took the lock, because an unlock by any other
        // thread changes nothing and the lock would stay held.
        lock.Unlock();
        return taken;
    })) << "no owner: any thread";

    lock.SetOwner(std::this_thread::get_id());
    EXPECT_FALSE(OnOtherThread([&] { return lock.Lock(); }));
    ASSERT_TRUE(lock.Lock());
    lock.Unlock();

    lock.SetOwnerThreadId(CurrentThreadId());
    EXPECT_FALSE(OnOtherThread([&] { return lock.Lock(); }));
    EXPECT_TRUE(lock.Lock()) << "the id form replaced the thread form, and names this thread";
    lock.Unlock();
    EXPECT_FALSE(lock.HeldByCaller());
}

TEST(WindowLock, RecursesAndAnUnlockByANonHolderChangesNothing) {
    UIWindowLock lock;
    ASSERT_TRUE(lock.Lock());
    ASSERT_TRUE(lock.Lock());
    // The lock is two levels deep here. If this foreign unlock counted, the caller's next Unlock
    // would leave none instead of the one level checked below.
    std::thread([&] {
        lock.Unlock();
        EXPECT_FALSE(lock.HeldByCaller());
    }).join();
    lock.Unlock();
    EXPECT_TRUE(lock.HeldByCaller()) << "one level left";
    EXPECT_FALSE(OnOtherThread([&] { return lock.HeldByCaller(); }));
    lock.Unlock();
    EXPECT_FALSE(lock.HeldByCaller());
    EXPECT_TRUE(OnOtherThread([&] {
        bool taken = lock.Lock();
        lock.Unlock();
        return taken;
    }));
}

TEST(WindowLock, CloseRefusesNewcomersAndReleasesAWaiterButNotTheHolder) {
    UIWindowLock lock;
    ASSERT_TRUE(lock.Lock());
    // Set just before the waiter calls Lock, so it doesn't prove that the waiter is already
    // blocked. Either order ends the same way: Lock returns false whether Close comes before the
    // call or during the wait.
    std::atomic<bool> started{false};
    // Starts as true so that the false checked below can only come from Lock's own answer.
    bool waiterTook = true;
    std::thread waiter([&] {
        started = true;
        waiterTook = lock.Lock();
    });
    while (!started) std::this_thread::yield();
    lock.Close();
    waiter.join();
    EXPECT_FALSE(waiterTook);
    EXPECT_TRUE(lock.Closed());
    EXPECT_TRUE(lock.HeldByCaller()) << "the holder keeps what it holds";
    EXPECT_FALSE(lock.Lock()) << "but takes no new level";
    lock.Unlock();
    EXPECT_FALSE(lock.HeldByCaller());
    // Called only after the holder's last Unlock. With no level left there is nobody to wait for,
    // so it returns.
    lock.WaitForHolders();
}

TEST(WindowLock, AWaitLetsGoOfEveryHeldLockAndTakesThemBackAsDeep) {
    UIWindowLock first;
    UIWindowLock second;
    UIWindowLock untouched;
    ASSERT_TRUE(first.Lock());
    ASSERT_TRUE(first.Lock());
    ASSERT_TRUE(second.Lock());
    // Entries come in the order the locks were first taken, one per lock with its depth: first
    // with 2, then second with 1. A lock the caller doesn't hold, such as untouched, gets no
    // entry.
    std::vector<UIWindowLock::Held> held = UIWindowLock::ReleaseAllHeld();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].lock, &first);
    EXPECT_EQ(held[0].depth, 2);
    EXPECT_EQ(held[1].lock, &second);
    EXPECT_EQ(held[1].depth, 1);
    EXPECT_FALSE(first.HeldByCaller());
    EXPECT_TRUE(OnOtherThread([&] {
        bool taken = first.Lock() && second.Lock();
        second.Unlock();
        first.Unlock();
        return taken;
    })) << "others take them during the wait";

    // Closing between release and retake makes RetakeAll skip this entry while it still restores
    // both levels of first.
    second.Close();
    UIWindowLock::RetakeAll(held);
    EXPECT_TRUE(first.HeldByCaller());
    EXPECT_FALSE(second.HeldByCaller()) << "closed meanwhile: not taken again";
    EXPECT_FALSE(untouched.HeldByCaller());
    first.Unlock();
    EXPECT_TRUE(first.HeldByCaller()) << "both levels came back";
    first.Unlock();
    EXPECT_FALSE(first.HeldByCaller());
    EXPECT_TRUE(UIWindowLock::ReleaseAllHeld().empty());
}

}  // namespace
