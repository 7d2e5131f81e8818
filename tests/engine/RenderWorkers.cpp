// The render workers run every job of a batch exactly once and return only when all are
// done, for any number of threads and jobs, batch after batch, whoever hands them out, and
// a batch runs on no more threads than it asks for.

#include "engine/render/RenderWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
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
