// The render workers run every job of a batch exactly once and return only when all are
// done, for any number of threads and jobs, batch after batch, whoever hands them out; a
// batch runs on no more threads than it asks for, every thread it asks for joins it, asleep
// or not, and the jobs of a thread that is held up are run by the others.

#include "engine/render/RenderWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Tally {
    std::vector<std::atomic<int32_t>> calls;
    std::atomic<int32_t> finished{0};
    explicit Tally(int32_t n) : calls(static_cast<size_t>(n)) {}
};

// Unequal work per job, so that jobs end out of order and late ones are still joined.
void CountJob(void* context, int32_t index) {
    auto* tally = static_cast<Tally*>(context);
    volatile int32_t sink = 0;
    for (int32_t i = 0; i < (index % 5) * 2000; ++i) sink = sink + i;
    tally->calls[static_cast<size_t>(index)].fetch_add(1);
    tally->finished.fetch_add(1);
}

TEST(RenderWorkers, EveryJobRunsOnceAndTheBatchIsJoined) {
    const struct {
        int32_t threads;
        int32_t active;
    } pools[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {8, 3}};
    for (const auto& pool : pools) {
        RenderWorkers workers(pool.threads);
        workers.SetActiveThreads(pool.active);
        for (int32_t jobs : {0, 1, 2, 7, 64}) {
            for (int32_t batch = 0; batch < 50; ++batch) {
                Tally tally(jobs);
                workers.Run(jobs, CountJob, &tally);
                ASSERT_EQ(tally.finished.load(), jobs) << pool.threads << " threads, " << jobs;
                for (int32_t i = 0; i < jobs; ++i) {
                    ASSERT_EQ(tally.calls[static_cast<size_t>(i)].load(), 1)
                        << pool.threads << " threads, job " << i << " of " << jobs;
                }
            }
        }
    }
}

TEST(RenderWorkers, BatchesFromTwoThreadsAtOnceEachRunEveryJob) {
    RenderWorkers workers(4);
    constexpr int32_t kJobs = 24;
    auto runBatches = [&workers](std::atomic<int32_t>* failures) {
        for (int32_t batch = 0; batch < 200; ++batch) {
            Tally tally(kJobs);
            workers.Run(kJobs, CountJob, &tally);
            for (int32_t i = 0; i < kJobs; ++i) {
                if (tally.calls[static_cast<size_t>(i)].load() != 1) failures->fetch_add(1);
            }
        }
    };
    std::atomic<int32_t> failures{0};
    std::thread other(runBatches, &failures);
    runBatches(&failures);
    other.join();
    EXPECT_EQ(failures.load(), 0);
}

// Records which threads ran the batch's jobs.
struct ThreadsSeen {
    std::mutex mutex;
    std::set<std::thread::id> ids;
    std::atomic<int32_t> calls{0};
};

void NoteThread(void* context, int32_t) {
    auto* seen = static_cast<ThreadsSeen*>(context);
    // Long enough that the helpers woken for the batch get to claim some of it.
    volatile int32_t sink = 0;
    for (int32_t i = 0; i < 20000; ++i) sink = sink + i;
    std::lock_guard<std::mutex> lock(seen->mutex);
    seen->ids.insert(std::this_thread::get_id());
    seen->calls.fetch_add(1);
}

TEST(RenderWorkers, ABatchUsesNoMoreThreadsThanItAsksFor) {
    RenderWorkers workers(6);
    const struct {
        int32_t active;
        int32_t asked;
        size_t most;
    } cases[] = {{6, 1, 1}, {6, 0, 1}, {6, 2, 2}, {6, 4, 4}, {3, 5, 3}, {6, 9, 6}};
    for (const auto& c : cases) {
        workers.SetActiveThreads(c.active);
        for (int32_t batch = 0; batch < 20; ++batch) {
            ThreadsSeen seen;
            workers.Run(24, NoteThread, &seen, c.asked);
            ASSERT_EQ(seen.calls.load(), 24) << c.asked;
            EXPECT_LE(seen.ids.size(), c.most) << c.active << " active, " << c.asked << " asked";
            // One thread: every job on the caller.
            if (c.most == 1) {
                EXPECT_EQ(*seen.ids.begin(), std::this_thread::get_id());
            }
        }
    }
}

// Each job waits, up to a bound, until `expected` jobs are under way at once: a batch of
// one job per thread finishes in time only when every thread it asked for joins it.
struct Rendezvous {
    int32_t expected = 0;
    std::atomic<int32_t> arrived{0};
    std::atomic<int32_t> missed{0};
    ThreadsSeen seen;
};

void MeetTheOthers(void* context, int32_t) {
    auto* meeting = static_cast<Rendezvous*>(context);
    meeting->arrived.fetch_add(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (meeting->arrived.load() < meeting->expected) {
        if (std::chrono::steady_clock::now() > until) {
            meeting->missed.fetch_add(1);
            break;
        }
        std::this_thread::yield();
    }
    std::lock_guard<std::mutex> lock(meeting->seen.mutex);
    meeting->seen.ids.insert(std::this_thread::get_id());
}

TEST(RenderWorkers, EveryThreadABatchAsksForJoinsItAsleepOrNot) {
    RenderWorkers workers(6);
    const int32_t capacity = workers.Capacity();
    for (int32_t asked : {2, 4, capacity, 3}) {
        if (asked > capacity) continue;
        // Straight after another batch the workers still spin; a while later they sleep.
        for (bool asleep : {false, true}) {
            if (asleep) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Rendezvous meeting;
            meeting.expected = asked;
            workers.Run(asked, MeetTheOthers, &meeting, asked);
            EXPECT_EQ(meeting.missed.load(), 0) << asked << " threads, asleep " << asleep;
            EXPECT_EQ(meeting.seen.ids.size(), static_cast<size_t>(asked)) << asked;
        }
    }
}

// Job `held` waits, up to a bound, until every other job has ended.
struct HeldUp {
    int32_t held = 0;
    int32_t count = 0;
    std::atomic<int32_t> ended{0};
    std::atomic<int32_t> missed{0};
};

void WaitForTheRest(void* context, int32_t index) {
    auto* batch = static_cast<HeldUp*>(context);
    if (index == batch->held) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (batch->ended.load() < batch->count - 1) {
            if (std::chrono::steady_clock::now() > until) {
                batch->missed.fetch_add(1);
                break;
            }
            std::this_thread::yield();
        }
        return;
    }
    batch->ended.fetch_add(1);
}

TEST(RenderWorkers, TheJobsOfAThreadHeldUpAreRunByTheOthers) {
    // Whichever thread owns the held job, the jobs after it in its run (and before it) must
    // be taken by the others, or the batch never ends.
    const struct {
        int32_t threads;
        int32_t count;
        int32_t held;
    } cases[] = {{2, 8, 4}, {2, 8, 0}, {4, 16, 4}, {4, 16, 15}, {3, 7, 2}};
    for (const auto& c : cases) {
        RenderWorkers workers(c.threads);
        for (int32_t batch = 0; batch < 20; ++batch) {
            HeldUp held;
            held.held = c.held;
            held.count = c.count;
            workers.Run(c.count, WaitForTheRest, &held);
            ASSERT_EQ(held.missed.load(), 0) << c.threads << " threads, job " << c.held;
            ASSERT_EQ(held.ended.load(), c.count - 1);
        }
    }
}

TEST(RenderWorkers, TheActiveCountStaysWithinThePool) {
    RenderWorkers workers(3);
    ASSERT_EQ(workers.Capacity(), 3);
    EXPECT_EQ(workers.ActiveThreads(), 3);
    const struct {
        int32_t asked;
        int32_t active;
    } cases[] = {{1, 1}, {2, 2}, {0, 1}, {-4, 1}, {9, 3}};
    for (const auto& c : cases) {
        workers.SetActiveThreads(c.asked);
        EXPECT_EQ(workers.ActiveThreads(), c.active) << c.asked;
    }
    EXPECT_EQ(RenderWorkers(0).Capacity(), 1);
    EXPECT_LE(RenderWorkers(RenderWorkers::kMaxThreads + 5).Capacity(), RenderWorkers::kMaxThreads);
}

}  // namespace
