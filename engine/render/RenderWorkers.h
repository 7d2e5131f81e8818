#pragma once
// RenderWorkers: the threads that render a block's voices beside the render thread. The
// render thread hands out a numbered batch of jobs (Run), takes part in it itself and
// returns once every job is done, so the caller can go on with the results at once.
//
// Each thread of a batch owns a run of neighbouring jobs, the same run batch after batch
// while the batches look alike, so that a voice keeps rendering on one core and its
// records stay in that core's cache; a thread that runs out takes jobs from the end of
// another's run, so a thread that starts late or runs slow is evened out.
//
// Workers start with the pool at the render thread's priority (where the system allows
// it) and stay until it goes. Between batches they spin a little, since the next sub-block
// follows within microseconds, then sleep on a futex until the next batch; a worker that
// a batch left out sleeps at once, and a batch wakes only the workers it uses. Handing
// out, claiming and joining take no lock and allocate nothing.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class PThread;

class RenderWorkers {
public:
    using Job = void (*)(void* context, int32_t index);
    static constexpr int32_t kMaxThreads = 64;

    // threads: how many threads render, the caller of Run counted (1 to kMaxThreads), so
    // threads - 1 workers start. A worker the system refuses is left out.
    explicit RenderWorkers(int32_t threads);
    ~RenderWorkers();
    RenderWorkers(const RenderWorkers&) = delete;
    RenderWorkers& operator=(const RenderWorkers&) = delete;

    // The threads that may render: the caller and the workers that started.
    int32_t Capacity() const { return static_cast<int32_t>(workers_.size()) + 1; }
    // How many of them a batch uses; set from any thread, taken at the next Run.
    int32_t ActiveThreads() const { return active_.load(std::memory_order_relaxed); }
    void SetActiveThreads(int32_t threads);

    // Calls job(context, i) once for every i in [0, count) on the active threads, the
    // caller among them, and returns when all calls have returned. One batch runs at a
    // time: a caller that finds another's batch under way (a sound rendered to a file
    // while the render thread plays) runs its jobs itself rather than wait. Answers how
    // many threads the batch was handed to, the caller counted.
    int32_t Run(int32_t count, Job job, void* context);
    // The same on at most `threads` of the active threads (the caller counted): 1 runs
    // every job on the caller. The caller owns the first run of jobs, worker k the
    // (k + 2)-th.
    int32_t Run(int32_t count, Job job, void* context, int32_t threads);

private:
    struct Worker {
        RenderWorkers* owner = nullptr;
        int32_t index = 0;
        std::unique_ptr<PThread> thread;
    };
    // One thread's run of a batch: jobs [next, end), next in the low half, end in the high
    // one. Its owner takes from the front, the others from the back. A cache line each, so
    // that claiming one's own jobs touches no line another thread is claiming from.
    struct alignas(64) Share {
        std::atomic<uint64_t> jobs{0};
    };

    static uint32_t WorkerMain(void* worker);
    void WorkerLoop(int32_t index);
    // Runs the jobs of share `own` from its front, then those left in the other shares from
    // their backs, until none is left.
    void RunJobs(int32_t own);
    void RunJob(uint32_t index);
    void WaitForBatch();

    std::vector<std::unique_ptr<Worker>> workers_;
    std::unique_ptr<Share[]> shares_;

    // Read by the workers while they wait for a batch.
    // Bumped for every batch; sleeping workers wait on it.
    alignas(64) std::atomic<uint32_t> generation_{0};
    // Threads the current batch has (the caller counted); worker k takes part when k + 1
    // is below it.
    std::atomic<int32_t> sharesInUse_{0};
    std::atomic<bool> stop_{false};
    // Written before a batch is published and read only after a job of it was claimed.
    Job job_ = nullptr;
    void* context_ = nullptr;

    // Written as jobs end. Jobs not yet finished; the caller sleeps on it when the batch
    // outlasts its spin.
    alignas(64) std::atomic<uint32_t> remaining_{0};
    std::atomic<uint32_t> callerWaiting_{0};

    // The caller's and the sleepers' own.
    alignas(64) std::atomic<int32_t> active_{1};
    // A batch is under way.
    std::atomic<bool> busy_{false};
    // The wake bits (WakeBit) of the workers that sleep or are about to.
    std::atomic<uint32_t> sleeping_{0};
};
