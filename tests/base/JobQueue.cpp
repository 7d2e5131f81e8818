/*
 * Exercises a job queue that hands jobs to a handler on a worker thread of its own, started by the
 * first job. The tests add jobs from the test thread, or from several, and use semaphores to hold
 * the worker at a known point or to wait until it has handled enough. What the handler recorded is
 * then compared with the expected order, thread or count. Anything a handler refers to must
 * outlive the queue, so it is declared before the queue.
 */
#include "base/threads/JobQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/threads/PSemaphore.h"
#include "base/threads/SystemTime.h"
#include "platform/DebugOutput.h"

namespace {

// Linux lists one directory per thread here. The number is a snapshot: threads left from earlier
// tests may end at any moment and lower it, so callers test for at most, not for equal.
int CountProcessThreads() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++n;
    }
    return n;
}

// The kernel keeps at most 15 characters of a thread's name, which "processorthread" just fills.
// The file describes the calling thread, so this has to run inside the handler.
std::string CurrentThreadName() {
    std::ifstream comm("/proc/thread-self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Collects handled jobs and lets the test wait for a number of them.
struct Log {
    std::mutex lock;
    std::vector<int> jobs;
    std::string threadName;
    PSemaphore handled;

    // The returned handler holds a pointer to this Log, so the Log must stay in place and outlive
    // the queue that uses it.
    JobQueue<int>::Handler Handler() {
        return [this](const int& job) {
            {
                std::lock_guard<std::mutex> hold(lock);
                jobs.push_back(job);
                threadName = CurrentThreadName();
            }
            // Released only after the entry is stored, so a test that has waited for n jobs can
            // read the vector without taking the lock.
            handled.Release(1);
            return true;
        };
    }
    void WaitFor(int n) {
        for (int i = 0; i < n; ++i) handled.Acquire();
    }
};

}  // namespace

TEST(JobQueue, NoThreadBeforeTheFirstJob) {
    int before = CountProcessThreads();
    std::atomic<int> calls{0};
    {
        JobQueue<int> queue("idle");
        queue.SetHandler([&](const int&) {
            ++calls;
            return true;
        });
        EXPECT_LE(CountProcessThreads(), before);
    }
    EXPECT_EQ(calls.load(), 0);
}

TEST(JobQueue, HandlesJobsInArrivalOrderOnItsOwnThread) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // A null name falls back to "processorthread"; a given one becomes the worker's name.
    for (const Case& c : {Case{nullptr, "processorthread"}, Case{"midiccproc", "midiccproc"}}) {
        Log log;
        JobQueue<int> queue(c.name);
        queue.SetHandler(log.Handler());
        for (int i = 0; i < 300; ++i) queue.AddJob(i);
        log.WaitFor(300);
        std::vector<int> expected(300);
        for (int i = 0; i < 300; ++i) expected[i] = i;
        EXPECT_EQ(log.jobs, expected);
        EXPECT_EQ(log.threadName, c.expected);
    }
}

TEST(JobQueue, OnlyTheHandlerRunsOnTheWorker) {
    JobQueue<int> queue("onworker");
    std::atomic<int> inside{-1};
    PSemaphore handled;
    queue.SetHandler([&](const int&) {
        // The start value -1 tells a handler that never ran from one that got the answer false.
        inside.store(queue.RunsOnWorker() ? 1 : 0);
        handled.Release(1);
        return true;
    });
    EXPECT_FALSE(queue.RunsOnWorker());
    queue.AddJob(1);
    handled.Acquire();
    EXPECT_EQ(inside.load(), 1);
    EXPECT_FALSE(queue.RunsOnWorker());

    JobQueue<int> collector("collect", JobQueue<int>::kDefaultStopTimeout, false, false);
    collector.AddJob(1);
    EXPECT_FALSE(collector.RunsOnWorker());
}

TEST(JobQueue, JobsFromManyThreadsAreEachHandledOnce) {
    Log log;
    JobQueue<int> queue("many");
    queue.SetHandler(log.Handler());
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&queue, t] {
            // The number carries its producer: 2003 is the fourth job of producer 2. With 250 jobs
            // each, the ranges cannot meet. Order is only promised within one producer, not
            // between them.
            for (int i = 0; i < 250; ++i) queue.AddJob(t * 1000 + i);
        });
    }
    for (auto& producer : producers) producer.join();
    log.WaitFor(1000);
    std::vector<int> next(4, 0);
    for (int job : log.jobs) {
        // Each producer's jobs keep their order.
        int t = job / 1000;
        EXPECT_EQ(job % 1000, next[t]);
        ++next[t];
    }
    EXPECT_EQ(next, (std::vector<int>{250, 250, 250, 250}));
}

TEST(JobQueue, PredicatesAndSelectorPickTheNextJob) {
    auto even = [](const int& job) { return job % 2 == 0; };
    auto overTen = [](const int& job) { return job > 10; };
    // The first predicate is tried on all waiting jobs, then the second, then the oldest job is
    // taken. From 1, 3, 2, 11, 4, 5 the even ones go first, then 11 if the second is set, then the
    // rest as they came.
    struct Case {
        bool first;
        bool second;
        bool selector;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // The blocking job 0 runs first; the rest wait behind it.
        {true, false, false, {0, 2, 4, 1, 3, 11, 5}},
        {true, true, false, {0, 2, 4, 11, 1, 3, 5}},
        {false, false, false, {0, 1, 3, 2, 11, 4, 5}},
        {false, false, true, {0, 5, 4, 11, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        Log log;
        PSemaphore started, gate;
        JobQueue<int> queue("picker");
        auto record = log.Handler();
        queue.SetHandler([&](const int& job) {
            // Job 0 holds the worker until the other six are queued. Without that the worker could
            // take job 1 before 2 had arrived, and the order would depend on timing.
            if (job == 0) {
                started.Release(1);
                gate.Acquire();
            }
            return record(job);
        });
        if (c.first) queue.SetFirstPredicate(even);
        if (c.second) queue.SetSecondPredicate(overTen);
        if (c.selector) queue.SetSelector([](TArray<int>& jobs) { return jobs.Count() - 1; });
        queue.AddJob(0);
        started.Acquire();
        for (int job : {1, 3, 2, 11, 4, 5}) queue.AddJob(job);
        if (c.first) {
            // The answer is an index into the waiting jobs, and 2 stands third. Job 0 is even too,
            // so the wait on started matters: the worker must have taken it out already.
            EXPECT_EQ(queue.SelectFirstAccepted(even), 2);
            EXPECT_EQ(queue.SelectFirstAccepted([](const int& j) { return j > 99; }), -1);
        }
        gate.Release(1);
        log.WaitFor(7);
        EXPECT_EQ(log.jobs, c.expected);
    }
}

TEST(JobQueue, HandlerAnsweringFalseEndsTheWorker) {
    Log log;
    {
        JobQueue<int> queue("ender");
        auto record = log.Handler();
        queue.SetHandler([&](const int& job) {
            record(job);
            return job != 2;
        });
        for (int job : {1, 2}) queue.AddJob(job);
        log.WaitFor(2);
        for (int job : {3, 4}) queue.AddJob(job);
        // Gives a worker that wrongly went on 20 ms to pick up job 3. Jobs added after the end
        // stay queued and start no new thread.
        SleepMicroseconds(20000);
        EXPECT_EQ(queue.CountJobs(), 2);
    }
    EXPECT_EQ(log.jobs, (std::vector<int>{1, 2}));
}

TEST(JobQueue, WithoutThreadJobsAreOnlyCollected) {
    std::atomic<int> calls{0};
    int before = CountProcessThreads();
    JobQueue<int> queue("nothread", JobQueue<int>::kDefaultStopTimeout, false, false);
    queue.SetHandler([&](const int&) {
        ++calls;
        return true;
    });
    for (int i = 0; i < 5; ++i) queue.AddJob(i);
    EXPECT_EQ(queue.CountJobs(), 5);
    EXPECT_LE(CountProcessThreads(), before);
    EXPECT_EQ(calls.load(), 0);
}

TEST(JobQueue, DestructionWaitsForTheRunningHandlerEvenPastTheStopTimeout) {
    // The handler reaches into its owner after the owner began to go away: the queue must
    // keep the owner alive until the handler has returned.
    struct Owner {
        explicit Owner(int64_t timeout) : queue("busy", timeout) {}
        // Members are destroyed in reverse order, so this vector still exists while the queue's
        // destructor waits for the handler that writes to it.
        std::vector<int> touched;
        JobQueue<int> queue;  // destroyed first
    };
    std::mutex noteLock;
    std::string notes;
    platform::DebugOutputSink previous = platform::SetDebugOutputSink([&](const std::string& text) {
        std::lock_guard<std::mutex> hold(noteLock);
        notes += text;
    });
    for (int64_t timeout : {int64_t{0}, int64_t{60000}}) {
        PSemaphore entered, gate;
        std::atomic<bool> handlerDone{false};
        std::atomic<int> laterJobs{0};
        auto* owner = new Owner(timeout);
        owner->queue.SetHandler([&, owner](const int& job) {
            if (job != 1) {
                ++laterJobs;
                return true;
            }
            entered.Release(1);
            gate.Acquire();
            owner->touched.push_back(job);
            handlerDone = true;
            return true;
        });
        owner->queue.AddJob(1);
        owner->queue.AddJob(2);
        entered.Acquire();

        std::atomic<bool> destroyed{false};
        // The delete blocks until the handler returns, and the handler waits for the gate, so it
        // needs a thread of its own; on the test thread nobody would be left to open the gate.
        std::thread destroyer([&] {
            delete owner;
            destroyed = true;
        });
        SleepMicroseconds(150000);
        EXPECT_FALSE(destroyed.load());
        gate.Release(1);
        destroyer.join();
        EXPECT_TRUE(handlerDone.load());
        // Stopping takes no further jobs.
        EXPECT_EQ(laterJobs.load(), 0);
    }
    // The sink refers to notes and noteLock, so it has to be taken out before they go out of
    // scope.
    platform::SetDebugOutputSink(previous);
    // Past the timeout the wait goes on, and says so.
    EXPECT_NE(notes.find("still running after the stop timeout"), std::string::npos);
}

TEST(JobQueue, HandlerThatDeletesItsOwnQueueReturnsSafelyAndTheWorkerEnds) {
    // Waiting for the running handler would wait for itself: the worker must end after
    // that job instead, still holding what the handler returns into.
    struct Owner {
        JobQueue<int> queue{"selfdelete"};
    };
    PSemaphore done, gate;
    std::atomic<int> handled{0};
    auto* owner = new Owner;
    int before = CountProcessThreads();
    owner->queue.SetHandler([&, owner](const int& job) {
        ++handled;
        if (job == 1) {
            gate.Acquire();  // job 2 is queued by now
            // From here on the handler still reaches done through its captures, so the worker must
            // keep the handler itself alive although the queue that was given it is gone.
            delete owner;
            done.Release(1);
        }
        return true;
    });
    owner->queue.AddJob(1);
    owner->queue.AddJob(2);
    gate.Release(1);
    done.Acquire();
    while (CountProcessThreads() > before) SleepMicroseconds(1000);
    EXPECT_EQ(handled.load(), 1);
}

TEST(JobQueue, CarriesRecordJobs) {
    struct Press {
        int button;
        float x, y;
    };
    std::vector<Press> seen;
    PSemaphore done;
    JobQueue<Press> queue("mouse");
    queue.SetHandler([&](const Press& press) {
        // No lock is needed: only the worker appends, and the test reads after acquiring done once
        // for each job.
        seen.push_back(press);
        done.Release(1);
        return true;
    });
    queue.AddJob({1, 10.5f, 20.0f});
    queue.AddJob({2, 3.0f, 4.0f});
    done.Acquire();
    done.Acquire();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].button, 1);
    EXPECT_EQ(seen[0].x, 10.5f);
    EXPECT_EQ(seen[1].button, 2);
}

TEST(JobQueue, IdleOnlyOnceEveryJobAndTheJobsItQueuedHaveRun) {
    JobQueue<int> queue("idle");
    PSemaphore gate;
    std::atomic<int> handled{0};
    queue.SetHandler([&](const int& job) {
        if (job == 1) {
            gate.Acquire();
            // Job 2 is queued before job 1 returns, so there is no moment between them when the
            // queue looks idle. If there were, the loop below could stop with only one job
            // handled.
            queue.AddJob(2);  // a job that queues the next one, as the preview's chords do
        }
        ++handled;
        return true;
    });
    EXPECT_TRUE(queue.IsIdle());
    queue.AddJob(1);
    EXPECT_FALSE(queue.IsIdle());  // waiting or running, never idle
    gate.Release(1);
    while (!queue.IsIdle()) std::this_thread::yield();
    EXPECT_EQ(handled.load(), 2);
}
