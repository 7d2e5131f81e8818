#pragma once
// RenderWorkers: the threads that render a block's voices beside the render thread. The
// render thread hands out a numbered batch of jobs (Run), takes part in it itself and
// returns once every job is done, so the caller can go on with the results at once.
//
// Workers start with the pool at the render thread's priority (where the system allows
// it) and stay until it goes. Between batches they spin a little, since the next sub-block
// follows within microseconds, then sleep on a futex until the next batch; a worker that
// a batch left out sleeps at once. Handing out,
// claiming and joining take no lock and allocate nothing; the jobs are claimed one at a
// time, so a slow voice does not hold up the others.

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
    // while the render thread plays) runs its jobs itself rather than wait.
    void Run(int32_t count, Job job, void* context);
    // The same on at most `threads` of the active threads (the caller counted): 1 runs
    // every job on the caller.
    void Run(int32_t count, Job job, void* context, int32_t threads);

private:
    struct Worker {
        RenderWorkers* owner = nullptr;
        int32_t index = 0;
        std::unique_ptr<PThread> thread;
    };

    static uint32_t WorkerMain(void* worker);
    void WorkerLoop(int32_t index);
    // Claims and runs jobs of the current batch until none is left.
    void RunJobs();
    void WaitForBatch();

    std::vector<std::unique_ptr<Worker>> workers_;
    std::atomic<int32_t> active_{1};
    std::atomic<bool> stop_{false};
    // A batch is under way.
    std::atomic<bool> busy_{false};
    // Bumped for every batch; sleeping workers wait on it.
    std::atomic<uint32_t> generation_{0};
    std::atomic<int32_t> sleepers_{0};
    // The next job (high half) and the batch's job count (low half), claimed by exchange.
    std::atomic<uint64_t> ticket_{0};
    // Jobs not yet finished; the caller sleeps on it when the batch outlasts its spin.
    std::atomic<uint32_t> remaining_{0};
    std::atomic<uint32_t> callerWaiting_{0};
    // Workers with a lower index take part in the current batch.
    std::atomic<int32_t> helpers_{0};
    // Written before a batch is published and read only after a job of it was claimed.
    Job job_ = nullptr;
    void* context_ = nullptr;
};
