/*
 * Follows a thread from creation to exit code. CreateSuspended starts it but holds it at a gate
 * before its body; Resume opens the gate once, and Join waits for the end and hands out the code.
 * Suspend and Kill work only while the thread is still at the gate. The tests prove that a body
 * has or has not run through atomics, and use semaphores where a thread must have reached a
 * certain point.
 */
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "platform/Semaphore.h"

using platform::Thread;
using platform::ThreadHandle;

namespace {

// Gives a wrongly released thread the chance to run before we look.
void LetOthersRun() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Linux shows a thread's name in its comm file. The result is empty when the file cannot be read,
// for example after the thread has ended.
std::string ThreadNameOf(uint32_t tid) {
    std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

TEST(PlatformThread, HeldAtGateUntilResumed) {
    std::atomic<bool> ran{false};
    ThreadHandle t = Thread::CreateSuspended([&] {
        ran = true;
        return 7u;
    });
    ASSERT_TRUE(t);
    // The thread already exists while it is held, so its id is known before the body runs.
    EXPECT_NE(t->Id(), 0u);
    LetOthersRun();
    EXPECT_FALSE(ran);

    EXPECT_TRUE(t->Resume());
    EXPECT_FALSE(t->Resume()) << "a released thread is no longer held";
    uint32_t code = 0;
    ASSERT_TRUE(t->Join(&code));
    EXPECT_TRUE(ran);
    EXPECT_EQ(code, 7u);
    // A second wait returns the same exit code at once.
    code = 0;
    ASSERT_TRUE(t->Join(&code));
    EXPECT_EQ(code, 7u);
}

TEST(PlatformThread, SuspendAndKillOnlyBeforeTheThreadRuns) {
    std::atomic<bool> ran{false};
    ThreadHandle held = Thread::CreateSuspended([&] {
        ran = true;
        return 0u;
    });
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->Suspend());
    EXPECT_TRUE(held->Suspend()) << "holding a held thread again changes nothing";
    // Kill ends a thread at the gate without running its body. Join then still succeeds and
    // reports exit code 1 instead of the body's 0.
    EXPECT_TRUE(held->Kill());
    uint32_t code = 0;
    EXPECT_TRUE(held->Join(&code));
    EXPECT_EQ(code, 1u);
    EXPECT_FALSE(ran);

    platform::Semaphore started, finish;
    ThreadHandle running = Thread::CreateSuspended([&] {
        started.Release(1);
        finish.Acquire();
        return 3u;
    });
    ASSERT_TRUE(running);
    running->Resume();
    // Waits until the body is running, since Suspend and Kill would still succeed at the gate.
    // Finish keeps it there until both have been refused.
    started.Acquire();
    EXPECT_FALSE(running->Suspend());
    EXPECT_FALSE(running->Kill());
    finish.Release(1);
    ASSERT_TRUE(running->Join(&code));
    EXPECT_EQ(code, 3u) << "a refused kill leaves the thread to finish normally";
}

TEST(PlatformThread, DroppingAHeldThreadEndsItWithoutRunning) {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<std::atomic<bool>> alive = ran;
    {
        // The body holds a share of the flag by value, so the flag's use count tells whether the
        // body still exists.
        ThreadHandle t = Thread::CreateSuspended([ran] {
            *ran = true;
            return 0u;
        });
        ASSERT_TRUE(t);
    }
    // With ran given up, flag is one owner and the held body the other, so a count of 1 means the
    // body is gone.
    std::shared_ptr<std::atomic<bool>> flag = ran;
    ran.reset();
    // The thread releases its body (and with it the captured flag) when it ends.
    for (int i = 0; i < 500 && flag.use_count() > 1; ++i) LetOthersRun();
    EXPECT_EQ(flag.use_count(), 1);
    EXPECT_FALSE(*flag);
}

// A thread that waited for its own end would wait for ever, so Join has to return false there.
TEST(PlatformThread, JoinFromTheThreadItselfIsRefused) {
    std::shared_ptr<Thread> self;
    std::atomic<int> result{-1};
    platform::Semaphore handed;
    ThreadHandle t = Thread::CreateSuspended([&] {
        handed.Acquire();
        result = self->Join(nullptr) ? 1 : 0;
        return 0u;
    });
    ASSERT_TRUE(t);
    // Self is set while the thread is held at the gate, and the semaphore orders this write before
    // the body's read.
    self = t;
    handed.Release(1);
    t->Resume();
    ASSERT_TRUE(t->Join(nullptr));
    EXPECT_EQ(result, 0);
    // Drops the extra reference, which the body needed only to reach its own handle.
    self.reset();
}

TEST(PlatformThread, PriorityLevelsApplyOrFallBackButTheThreadRuns) {
    int process_nice = platform::CurrentThreadNice();
    for (int32_t level :
         {platform::kThreadPriorityLowest, platform::kThreadPriorityBelowNormal,
          platform::kThreadPriorityNormal, platform::kThreadPriorityAboveNormal,
          platform::kThreadPriorityHighest, platform::kThreadPriorityTimeCritical}) {
        // 100 lies outside the range of nice values, so a body that did not run cannot pass for
        // one that read its level.
        std::atomic<int> nice{100};
        ThreadHandle t = Thread::CreateSuspended([&] {
            nice = platform::CurrentThreadNice();
            return 5u;
        });
        ASSERT_TRUE(t);
        // Set while the thread is held, so that the body already sees the new level.
        bool applied = t->SetPriority(level);
        t->Resume();
        uint32_t code = 0;
        ASSERT_TRUE(t->Join(&code)) << level;
        EXPECT_EQ(code, 5u) << level;
        // Lowering is always permitted; raising depends on the rights of the process.
        if (level == platform::kThreadPriorityLowest) {
            EXPECT_TRUE(applied);
            // Nice values end at 19: a process at 0 gives 10, one at 15 gives 19 and not 25.
            EXPECT_EQ(nice, std::min(19, process_nice + 10));
        } else if (level == platform::kThreadPriorityBelowNormal) {
            EXPECT_TRUE(applied);
            EXPECT_EQ(nice, std::min(19, process_nice + 5));
        } else if (!applied) {
            // A refused raise must leave the thread at the level it inherited.
            EXPECT_EQ(nice, process_nice) << level;
        }
    }
}

TEST(PlatformThread, IdsAndNames) {
    uint32_t main_id = platform::CurrentThreadId();
    EXPECT_NE(main_id, 0u);
    EXPECT_EQ(platform::CurrentThreadId(), main_id);
    // On Linux the main thread's id equals the process id.
    EXPECT_EQ(platform::CurrentProcessId(), main_id) << "the test runs on the main thread";

    std::atomic<uint32_t> inner{0};
    std::string renamed;
    ThreadHandle t = Thread::CreateSuspended(
        [&] {
            inner = platform::CurrentThreadId();
            // 16 bytes whose cut at 15 would split the two-byte "\xC3\xBC".
            platform::SetCurrentThreadName("timerthread-ab\xC3\xBC");
            // Fourteen letters and a two-byte character make 16 bytes. The character is dropped
            // whole, which leaves 14 bytes of valid UTF-8.
            renamed = ThreadNameOf(platform::CurrentThreadId());
            return 0u;
        },
        "AudioRendererThread");
    ASSERT_TRUE(t);
    // Linux keeps 15 bytes of a name, and it is already in place while the thread is held.
    EXPECT_EQ(ThreadNameOf(t->Id()), "AudioRendererTh");
    t->Resume();
    t->Join(nullptr);
    EXPECT_EQ(inner, t->Id());
    EXPECT_NE(inner, main_id);
    EXPECT_EQ(renamed, "timerthread-ab");
}
