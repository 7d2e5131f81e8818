#include "engine/render/RenderWorkers.h"

#include <algorithm>

#include "base/threads/PThread.h"
#include "platform/Futex.h"
#include "synth/bank/SharedTables.h"

namespace {

// The audio render thread's priority: time critical where the process may have it.
constexpr int32_t kWorkerPriority = 120;
// Rounds of the spin before sleeping: some tens of microseconds, which covers the gap
// between two sub-blocks of a block but not the wait for the next device block.
constexpr int32_t kSpinRounds = 4000;

constexpr uint64_t kNextJob = uint64_t{1} << 32;

}  // namespace

RenderWorkers::RenderWorkers(int32_t threads) {
    const int32_t wanted = std::clamp(threads, 1, kMaxThreads) - 1;
    workers_.reserve(static_cast<size_t>(wanted));
    for (int32_t i = 0; i < wanted; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->owner = this;
        worker->index = static_cast<int32_t>(workers_.size());
        worker->thread =
            std::make_unique<PThread>("VoiceRenderer", WorkerMain, kWorkerPriority, worker.get());
        if (worker->thread->GetStatus() != 0 || worker->thread->Resume() != 0) continue;
        workers_.push_back(std::move(worker));
    }
    SetActiveThreads(Capacity());
}

RenderWorkers::~RenderWorkers() {
    stop_.store(true);
    generation_.fetch_add(1);
    platform::FutexWakeAll(&generation_);
    for (auto& worker : workers_) worker->thread->WaitForExit();
}

void RenderWorkers::SetActiveThreads(int32_t threads) {
    active_.store(std::clamp(threads, 1, Capacity()), std::memory_order_relaxed);
}

uint32_t RenderWorkers::WorkerMain(void* argument) {
    auto* worker = static_cast<Worker*>(argument);
    // The same float mode as the render thread, so voices sound the same wherever they run.
    SetRenderThreadFloatMode();
    worker->owner->WorkerLoop(worker->index);
    return 0;
}

void RenderWorkers::WorkerLoop(int32_t index) {
    // The generation the pool had when the worker was made: a batch, or the stop, that
    // came before the thread got going is still seen as new.
    uint32_t seen = 0;
    bool spin = true;
    for (;;) {
        int32_t spins = 0;
        uint32_t now = 0;
        while ((now = generation_.load(std::memory_order_acquire)) == seen) {
            if (spin && ++spins < kSpinRounds) {
                platform::CpuRelax();
                continue;
            }
            // Counted as a sleeper before the last look, so that Run either sees the count
            // and wakes it or published its batch before that look.
            sleepers_.fetch_add(1);
            if (generation_.load() == seen) platform::FutexWait(&generation_, seen);
            sleepers_.fetch_sub(1);
            spins = 0;
        }
        seen = now;
        if (stop_.load(std::memory_order_acquire)) return;
        // A worker the batch leaves out sleeps at once until the next batch: a sound whose
        // work pays for fewer threads leaves it out again, and its spin would only take a
        // core from the threads that work.
        spin = index < helpers_.load(std::memory_order_relaxed);
        if (spin) RunJobs();
    }
}

void RenderWorkers::RunJobs() {
    for (;;) {
        uint64_t ticket = ticket_.load(std::memory_order_acquire);
        uint32_t job = 0;
        do {
            job = static_cast<uint32_t>(ticket >> 32);
            if (job >= static_cast<uint32_t>(ticket)) return;
        } while (!ticket_.compare_exchange_weak(
            ticket, ticket + kNextJob, std::memory_order_acq_rel, std::memory_order_acquire));
        // A claimed job keeps its batch current: the next one cannot start before it ends.
        job_(context_, static_cast<int32_t>(job));
        if (remaining_.fetch_sub(1) == 1 && callerWaiting_.load() != 0) {
            platform::FutexWakeAll(&remaining_);
        }
    }
}

void RenderWorkers::Run(int32_t count, Job job, void* context) {
    Run(count, job, context, ActiveThreads());
}

void RenderWorkers::Run(int32_t count, Job job, void* context, int32_t threads) {
    if (count <= 0 || job == nullptr) return;
    const int32_t helpers = std::min({ActiveThreads() - 1, threads - 1, count - 1, Capacity() - 1});
    if (helpers <= 0 || busy_.exchange(true, std::memory_order_acquire)) {
        for (int32_t i = 0; i < count; ++i) job(context, i);
        return;
    }
    job_ = job;
    context_ = context;
    remaining_.store(static_cast<uint32_t>(count), std::memory_order_relaxed);
    helpers_.store(helpers, std::memory_order_relaxed);
    ticket_.store(static_cast<uint32_t>(count), std::memory_order_release);
    generation_.fetch_add(1);
    // One call wakes every sleeper: waking only the helpers, one call each, was measured
    // slower, since each wake costs the caller a system call before it starts on its jobs.
    if (sleepers_.load() > 0) platform::FutexWakeAll(&generation_);
    RunJobs();
    WaitForBatch();
    busy_.store(false, std::memory_order_release);
}

void RenderWorkers::WaitForBatch() {
    int32_t spins = 0;
    for (;;) {
        if (remaining_.load(std::memory_order_acquire) == 0) return;
        if (++spins < kSpinRounds) {
            platform::CpuRelax();
            continue;
        }
        callerWaiting_.store(1);
        const uint32_t left = remaining_.load();
        if (left != 0) platform::FutexWait(&remaining_, left);
        callerWaiting_.store(0, std::memory_order_relaxed);
        spins = 0;
    }
}
