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

constexpr uint64_t kLow = 0xFFFFFFFFu;
constexpr uint64_t kEndUnit = uint64_t{1} << 32;

uint64_t PackShare(uint32_t next, uint32_t end) {
    return uint64_t{next} | (uint64_t{end} << 32);
}

// The bit worker k sleeps with: one each for the first 31, the last one shared by the rest.
uint32_t WakeBit(int32_t worker) {
    return uint32_t{1} << std::min(worker, 31);
}

// The bits of workers 0 to count - 1.
uint32_t WakeBitsBelow(int32_t count) {
    if (count <= 0) return 0;
    return count >= 32 ? ~uint32_t{0} : (WakeBit(count - 1) << 1) - 1;
}

// Takes the first job of a share; false when it holds none.
bool TakeFirst(std::atomic<uint64_t>& share, uint32_t* job) {
    uint64_t jobs = share.load(std::memory_order_acquire);
    for (;;) {
        const auto next = static_cast<uint32_t>(jobs & kLow);
        if (next >= static_cast<uint32_t>(jobs >> 32)) return false;
        if (share.compare_exchange_weak(jobs, jobs + 1, std::memory_order_acq_rel,
                                        std::memory_order_acquire)) {
            *job = next;
            return true;
        }
    }
}

// Takes the last job of a share; false when it holds none.
bool TakeLast(std::atomic<uint64_t>& share, uint32_t* job) {
    uint64_t jobs = share.load(std::memory_order_acquire);
    for (;;) {
        const auto end = static_cast<uint32_t>(jobs >> 32);
        if (static_cast<uint32_t>(jobs & kLow) >= end) return false;
        if (share.compare_exchange_weak(jobs, jobs - kEndUnit, std::memory_order_acq_rel,
                                        std::memory_order_acquire)) {
            *job = end - 1;
            return true;
        }
    }
}

}  // namespace

RenderWorkers::RenderWorkers(int32_t threads) {
    const int32_t wanted = std::clamp(threads, 1, kMaxThreads) - 1;
    shares_ = std::make_unique<Share[]>(static_cast<size_t>(wanted) + 1);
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
    const uint32_t bit = WakeBit(index);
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
            // Marked as sleeping before the last look, so that Run either sees the mark and
            // wakes it or published its batch before that look.
            sleeping_.fetch_or(bit);
            if (generation_.load() == seen) platform::FutexWaitBits(&generation_, seen, bit);
            sleeping_.fetch_and(~bit);
            spins = 0;
        }
        seen = now;
        if (stop_.load(std::memory_order_acquire)) return;
        // A worker the batch leaves out sleeps at once until the next batch: a sound whose
        // work pays for fewer threads leaves it out again, and its spin would only take a
        // core from the threads that work.
        spin = index + 1 < sharesInUse_.load(std::memory_order_acquire);
        if (spin) RunJobs(index + 1);
    }
}

void RenderWorkers::RunJob(uint32_t index) {
    // A claimed job keeps its batch current: the next one cannot start before it ends.
    job_(context_, static_cast<int32_t>(index));
    if (remaining_.fetch_sub(1) == 1 && callerWaiting_.load() != 0) {
        platform::FutexWakeAll(&remaining_);
    }
}

void RenderWorkers::RunJobs(int32_t own) {
    const int32_t shares = sharesInUse_.load(std::memory_order_acquire);
    uint32_t job = 0;
    while (TakeFirst(shares_[own].jobs, &job)) RunJob(job);
    for (int32_t k = 1; k < shares; ++k) {
        std::atomic<uint64_t>& other = shares_[(own + k) % shares].jobs;
        while (TakeLast(other, &job)) RunJob(job);
    }
}

int32_t RenderWorkers::Run(int32_t count, Job job, void* context) {
    return Run(count, job, context, ActiveThreads());
}

int32_t RenderWorkers::Run(int32_t count, Job job, void* context, int32_t threads) {
    if (count <= 0 || job == nullptr) return 1;
    const int32_t helpers = std::min({ActiveThreads() - 1, threads - 1, count - 1, Capacity() - 1});
    if (helpers <= 0 || busy_.exchange(true, std::memory_order_acquire)) {
        for (int32_t i = 0; i < count; ++i) job(context, i);
        return 1;
    }
    job_ = job;
    context_ = context;
    remaining_.store(static_cast<uint32_t>(count), std::memory_order_relaxed);
    // Share s holds jobs [count s / shares, count (s + 1) / shares): the same jobs for the
    // same threads as long as the batches look alike. Published by the stores themselves:
    // a thread that claims a job sees the job and the count written above.
    const int32_t shares = helpers + 1;
    for (int32_t s = 0; s < shares; ++s) {
        const auto from = static_cast<uint32_t>(int64_t{count} * s / shares);
        const auto to = static_cast<uint32_t>(int64_t{count} * (s + 1) / shares);
        shares_[s].jobs.store(PackShare(from, to), std::memory_order_release);
    }
    sharesInUse_.store(shares, std::memory_order_release);
    generation_.fetch_add(1);
    // One call wakes the sleepers among the helpers and no other worker.
    const uint32_t asleep = sleeping_.load() & WakeBitsBelow(helpers);
    if (asleep != 0) platform::FutexWakeBits(&generation_, asleep);
    RunJobs(0);
    WaitForBatch();
    busy_.store(false, std::memory_order_release);
    return shares;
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
