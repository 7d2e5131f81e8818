/*
 * Runs a worker thread through its ways of ending: the callable answers false, the owner stops it
 * and waits, or the owner lets go without waiting. The callables report back through atomics,
 * semaphores and captured locals. The semaphores tell the test thread how far the worker has come,
 * so anything a callable captures and uses must outlive its last call.
 */
#include "base/threads/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "base/threads/PSemaphore.h"
#include "base/threads/SystemTime.h"

namespace {

// Has to be called on the thread whose name is wanted, since /proc/thread-self resolves to the
// caller. getline drops the trailing newline, and the result is empty if the file can't be read.
std::string CurrentThreadName() {
    std::ifstream comm("/proc/thread-self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

TEST(WorkerThread, EndsAfterTheCallAnsweringFalse) {
    // StopAndWait must return whether the worker has already ended by itself or is just
    // ending; the pause lets the second round find it ended.
    for (int64_t pause : {int64_t{0}, int64_t{50000}}) {
        std::atomic<int> calls{0};
        PSemaphore third;
        WorkerThread worker(
            [&](WorkerThread::WorkerThreadToken*) {
                // Calls 1 and 2 ask for another round. The third releases before it returns, so
                // with pause 0 StopAndWait may still meet it running.
                if (++calls < 3) return true;
                third.Release(1);
                return false;
            },
            "counter", false);
        third.Acquire();
        SleepMicroseconds(pause);
        worker.StopAndWait();
        EXPECT_EQ(calls.load(), 3);
        // Already stopped: nothing more happens.
        worker.StopAndWait();
        worker.Stop();
    }
}

TEST(WorkerThread, StopAndWaitWaitsForTheRunningCall) {
    std::atomic<int> calls{0};
    std::atomic<bool> finished{false};
    PSemaphore entered, gate;
    WorkerThread worker(
        [&](WorkerThread::WorkerThreadToken*) {
            ++calls;
            entered.Release(1);
            gate.Acquire();
            finished = true;
            // Answers true, so only the stop request prevents a second call, which would block at
            // the gate because that is released just once.
            return true;
        },
        nullptr, true);
    entered.Acquire();

    std::atomic<bool> returned{false};
    std::thread stopper([&] {
        worker.StopAndWait();
        returned = true;
    });
    SleepMicroseconds(50000);
    EXPECT_FALSE(returned.load());
    gate.Release(1);
    stopper.join();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(calls.load(), 1);
}

TEST(WorkerThread, StopLetsGoWithoutWaitingAndTheCallableSeesTheStop) {
    PSemaphore running, sawStop;
    {
        WorkerThread worker(
            [&](WorkerThread::WorkerThreadToken* token) {
                running.Release(1);
                // A long step that ends early when asked to.
                while (!token->StopRequested()) SleepMicroseconds(1000);
                sawStop.Release(1);
                return true;
            },
            "longstep", false);
        // Without this wait the worker could be let go before its first call, and sawStop would
        // then never be released.
        running.Acquire();
    }
    // The worker object is gone; the thread ends on its own through the shared state.
    sawStop.Acquire();
}

TEST(WorkerThread, RunsUnderItsNameOrTheDefault) {
    struct Case {
        const char* name;
        const char* expected;
    };
    for (const Case& c :
         {Case{"", "worker_thread"}, Case{nullptr, "worker_thread"}, Case{"meter", "meter"}}) {
        std::string seen;
        PSemaphore done;
        WorkerThread worker(
            [&](WorkerThread::WorkerThreadToken*) {
                seen = CurrentThreadName();
                done.Release(1);
                return false;
            },
            c.name, false);
        done.Acquire();
        worker.StopAndWait();
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(WorkerThread, OwnerMayLetGoBeforeTheThreadStarts) {
    std::atomic<int> ended{0};
    for (int i = 0; i < 200; ++i) {
        if (i % 2 == 0) {
            // The callable touches no locals, so it may still run after this round's worker object
            // is gone.
            WorkerThread worker([&](WorkerThread::WorkerThreadToken*) { return false; }, "quick",
                                false);
        } else {
            WorkerThread worker(
                [&](WorkerThread::WorkerThreadToken*) {
                    ++ended;
                    return false;
                },
                "quick", false);
            worker.StopAndWait();
        }
    }
    // Only the 100 odd rounds count, each at most once. A stop may come before the first call, so
    // fewer is also right.
    EXPECT_LE(ended.load(), 100);
}
