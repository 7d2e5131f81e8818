/*
 * Checks the life of a thread object, from creation in a suspended state through its start to its
 * exit code, or to a kill before it ever ran. A thread is built either from an entry function with
 * a name, priority and argument, or from a callable. Resume starts it, and WaitForExit starts it
 * if needed and then waits. Test and worker share atomics or hand over with semaphores, and
 * results in plain variables are read only after the wait.
 */
#include "base/threads/PThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "base/threads/PSemaphore.h"

namespace {

// Gives a thread that should not run the time to show that it does. It is also the pause between
// polls where there is nothing to wait on.
void LetOthersRun() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The worker writes the atomic members while the test may read them. The exit code needs no atomic
// because it is set before the thread is created and only read afterwards.
struct Probe {
    std::atomic<int> runs{0};
    std::atomic<uint32_t> seen_id{0};
    uint32_t exit_code = 0;
};

uint32_t ProbeEntry(void* argument) {
    auto* probe = static_cast<Probe*>(argument);
    probe->seen_id = CurrentThreadId();
    ++probe->runs;
    // This value is what WaitForExit hands back as the exit code.
    return probe->exit_code;
}

}  // namespace

// The cases lie on both sides of each step, for example 10 gives 0 and 11 gives 1, or 110 gives 2
// and 111 gives 15.
TEST(PThread, PriorityScaleMapping) {
    struct Case {
        int32_t priority;
        int32_t native;
    } cases[] = {{-3, -2}, {5, -2}, {6, -1}, {7, -1},  {8, 0},    {10, 0},
                 {11, 1},  {15, 1}, {16, 2}, {110, 2}, {111, 15}, {120, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(ThreadPriorityToNative(c.priority), c.native) << c.priority;
}

TEST(PThread, StartsSuspendedUntilResumed) {
    Probe probe;
    probe.exit_code = 42;
    PThread thread("worker_thread", ProbeEntry, 10, &probe);
    ASSERT_EQ(thread.GetStatus(), 0);
    // The id is already known while the thread is still suspended.
    EXPECT_NE(thread.GetThreadId(), kThreadIdNone);
    LetOthersRun();
    EXPECT_EQ(probe.runs, 0);

    EXPECT_EQ(thread.Resume(), 0);
    // The answer is the same whether the thread is still running or has already ended.
    EXPECT_EQ(thread.Resume(), kThreadNotSuspended);
    uint32_t code = 0;
    EXPECT_EQ(thread.WaitForExit(&code), 0);
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(probe.seen_id, thread.GetThreadId());
    EXPECT_EQ(thread.WaitForExit(nullptr), 0) << "waiting again on an ended thread";
}

TEST(PThread, WaitForExitResumesFirst) {
    Probe probe;
    PThread thread("t", ProbeEntry, 10, &probe);
    // Starts with a value other than 0, so the check below proves that the code was written.
    uint32_t code = 99;
    EXPECT_EQ(thread.WaitForExit(&code), 0);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(probe.runs, 1);
}

// Real-time and raised priorities need rights the process may not have; the thread must
// start and run anyway (the audio renderer uses 120).
TEST(PThread, EveryPriorityStartsEvenWithoutRights) {
    for (int32_t priority : {-3, 5, 7, 10, 15, 16, 110, 111, 120}) {
        Probe probe;
        // The offset keeps the code positive and different for each priority: -3 becomes 997.
        probe.exit_code = static_cast<uint32_t>(priority + 1000);
        PThread thread("AudioRenderer", ProbeEntry, priority, &probe);
        ASSERT_EQ(thread.GetStatus(), 0) << priority;
        uint32_t code = 0;
        EXPECT_EQ(thread.Resume(), 0) << priority;
        EXPECT_EQ(thread.WaitForExit(&code), 0) << priority;
        EXPECT_EQ(code, static_cast<uint32_t>(priority + 1000));
    }
}

TEST(PThread, MissingNameOrEntryCreatesNothing) {
    Probe probe;
    PThread no_name(nullptr, ProbeEntry, 10, &probe);
    PThread no_entry("x", nullptr, 10, &probe);
    // The constructor refuses both objects without throwing. The reason stays in the status, and
    // the operations answer that there is no thread.
    for (PThread* t : {&no_name, &no_entry}) {
        EXPECT_EQ(t->GetStatus(), kThreadNoEntry);
        EXPECT_EQ(t->GetThreadId(), kThreadIdNone);
        EXPECT_EQ(t->Resume(), kThreadGone);
        EXPECT_EQ(t->Suspend(), kThreadGone);
        EXPECT_EQ(t->Kill(), kThreadGone);
        EXPECT_EQ(t->WaitForExit(nullptr), kThreadGone);
    }
    LetOthersRun();
    EXPECT_EQ(probe.runs, 0);
}

TEST(PThread, CallableIsOwnedByTheThread) {
    PSemaphore go;
    std::atomic<int> sum{-1};
    // The numbers are stored in the callable itself, while the semaphore and the sum are only
    // referred to. The semaphore holds the thread back until the object is gone, so a sum of 10
    // shows that the callable outlived it.
    auto thread = std::make_unique<PThread>([&go, &sum, values = std::vector<int>{1, 2, 3, 4}] {
        go.Acquire();
        sum = std::accumulate(values.begin(), values.end(), 0);
    });
    ASSERT_EQ(thread->GetStatus(), 0);
    uint32_t id = thread->GetThreadId();
    EXPECT_NE(id, kThreadIdNone);
    ASSERT_EQ(thread->Resume(), 0);
    PThread copy(*thread);
    // Destroying the object does not stop the thread, nor pull its callable away.
    thread.reset();
    go.Release(1);
    // The only handle went with the object, so the test polls instead of waiting, for about ten
    // seconds at most.
    for (int i = 0; i < 500 && sum < 0; ++i) LetOthersRun();
    EXPECT_EQ(sum, 10);

    EXPECT_EQ(copy.GetThreadId(), id);
    EXPECT_EQ(copy.GetStatus(), 0);
    EXPECT_EQ(copy.Resume(), kThreadFailed) << "a copy has no handle";
    EXPECT_EQ(copy.WaitForExit(nullptr), kThreadFailed);
}

TEST(PThread, CallableExitsWithZero) {
    std::atomic<bool> ran{false};
    PThread thread([&] { ran = true; });
    uint32_t code = 5;
    EXPECT_EQ(thread.WaitForExit(&code), 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(code, 0u);
}

TEST(PThread, SuspendAndKillBeforeRunning) {
    Probe probe;
    PThread thread("t", ProbeEntry, 10, &probe);
    EXPECT_EQ(thread.Suspend(), 0);
    EXPECT_EQ(thread.Suspend(), 0) << "an extra suspension is undone at once";
    // Killing works here because the thread is still suspended and has not entered its function.
    EXPECT_EQ(thread.Kill(), 0);
    EXPECT_EQ(thread.GetStatus(), kThreadKilled);
    EXPECT_EQ(thread.Resume(), kThreadGone);
    EXPECT_EQ(thread.WaitForExit(nullptr), kThreadGone);
    LetOthersRun();
    EXPECT_EQ(probe.runs, 0);
}

TEST(PThread, RunningThreadIsNotSuspendedOrKilledFromOutside) {
    PSemaphore started, finish;
    std::atomic<bool> finished{false};
    PThread thread([&] {
        started.Release(1);
        finish.Acquire();
        finished = true;
    });
    ASSERT_EQ(thread.Resume(), 0);
    // From here on the callable is surely running, and it stays blocked on the second semaphore
    // while Suspend and Kill are tried.
    started.Acquire();
    EXPECT_EQ(thread.Suspend(), kThreadFailed);
    EXPECT_EQ(thread.Kill(), kThreadFailed);
    EXPECT_EQ(thread.GetStatus(), 0);
    // Without this the thread would stay blocked and the wait below would never return.
    finish.Release(1);
    EXPECT_EQ(thread.WaitForExit(nullptr), 0);
    EXPECT_TRUE(finished);
}

TEST(PThread, ThreadNames) {
    // Linux shows the name of a thread in this file only while the thread exists, so the callable
    // reads it itself.
    auto name_of = [](uint32_t tid) {
        std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
        std::string name;
        std::getline(comm, name);
        return name;
    };
    std::string announced;
    PThread thread([&] {
        // The name has 15 characters, the most that Linux keeps for a thread.
        SetCurrentThreadName("processorthread");
        announced = name_of(CurrentThreadId());
    });
    thread.WaitForExit(nullptr);
    EXPECT_EQ(announced, "processorthread");
    SetCurrentThreadName(nullptr);  // ignored
}
