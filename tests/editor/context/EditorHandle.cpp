/*
 * Checks how an editor pointer is lent to other threads and withdrawn, and how a job is started on
 * a thread of its own. Promises hold the threads at chosen points, so the assertions look at
 * states that would otherwise pass too quickly to see.
 */
#include "editor/context/EditorHandle.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "editor/context/AsyncJob.h"

namespace {

struct Editor {
    int value = 7;
};

TEST(EditorHandle, ClearWaitsForTheHolderAndThenAnswersNothing) {
    Editor editor;
    EditorHandle<Editor> handle(&editor);
    std::promise<void> acquired;
    std::promise<void> proceed;
    std::atomic<bool> holderDone{false};
    std::thread holder([&] {
        EditorHandle<Editor>::Hold hold(&handle);
        ASSERT_TRUE(hold);
        EXPECT_EQ(hold->value, 7);
        acquired.set_value();
        proceed.get_future().wait();
        // Set while hold is still in scope. Clear may return only after the hold ends, so the
        // clearing thread must then read true.
        holderDone = true;
    });
    acquired.get_future().wait();

    std::atomic<bool> cleared{false};
    bool holderDoneWhenCleared = false;
    std::thread clearer([&] {
        handle.Clear();
        holderDoneWhenCleared = holderDone.load();
        cleared = true;
    });
    // Once the editor is withdrawn no new holder gets it, while the old one still holds.
    while (EditorHandle<Editor>::Hold(&handle)) std::this_thread::yield();
    // The holder is still blocked on proceed, so Clear can't have returned, and the refused holds
    // of the loop above leave the count at one.
    EXPECT_FALSE(cleared.load());
    EXPECT_EQ(handle.Holders(), 1);

    proceed.set_value();
    holder.join();
    clearer.join();
    EXPECT_TRUE(holderDoneWhenCleared);
    EXPECT_EQ(handle.Holders(), 0);
    EXPECT_EQ(handle.Acquire(), nullptr);
}

TEST(EditorHandle, ANullHandleHoldsNothing) {
    EditorHandle<Editor>::Hold hold(nullptr);
    EXPECT_FALSE(hold);
}

TEST(AsyncJob, RunsOnceOnItsOwnNamedThreadWithoutTheCallerWaiting) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::string> ran;
    std::atomic<int> runs{0};
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> otherThread{false};
    // The job blocks until release is set below, so a StartAsyncJob that ran it on the calling
    // thread or waited for it would hang here.
    ASSERT_TRUE(StartAsyncJob(
        [&, released] {
            // The caller has returned before the job may finish.
            released.wait();
            runs.fetch_add(1);
            otherThread = std::this_thread::get_id() != caller;
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            // Comes last, so the test thread sees the stores to runs and otherThread once the
            // future delivers the name.
            ran.set_value(name);
        },
        10));
    release.set_value();
    EXPECT_EQ(ran.get_future().get(), "async");
    EXPECT_TRUE(otherThread.load());
    EXPECT_EQ(runs.load(), 1);
}

}  // namespace
