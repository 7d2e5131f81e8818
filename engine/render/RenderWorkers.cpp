#include "engine/render/RenderWorkers.h"

#include <algorithm>
#include <chrono>

#include "base/threads/PThread.h"
#include "platform/Futex.h"
#include "synth/bank/SharedTables.h"

namespace {

// The audio render thread's priority: time critical where the process may have it.
constexpr int32_t kWorkerPriority = 120;
// Pauses between two looks at the clock while spinning.
constexpr int32_t kPausesPerLook = 32;

constexpr uint64_t kNextJob = uint64_t{1} << 32;

// Spins until done() holds or the spin time is over; true when done() held. The time
// bound, rather than a count of pauses, keeps the spin as short on processors whose pause
// is brief: it covers the gap between two sub-blocks of a block but not the wait for the
// next device block, and on a busy machine it gives the core back soon.
template <typename Done>
bool SpinUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::nanoseconds(RenderWorkers::kSpinNanoseconds);
    for (;;) {
        for (int32_t i = 0; i < kPausesPerLook; ++i) {
            if (done()) return true;
            platform::CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= until) return done();
    }
}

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
    for (auto& worker : workers_) WakeWorker(*worker);
    for (auto& worker : workers_) worker->thread->WaitForExit();
}

void RenderWorkers::WakeWorker(Worker& worker) {
    // After the generation moved: a worker that counted itself asleep before that either
    // sees the new generation or is woken here.
    if (!worker.asleep.load()) return;
    worker.wake.fetch_add(1);
    platform::FutexWakeAll(&worker.wake);
}

void RenderWorkers::SetActiveThreads(int32_t threads) {
    active_.store(std::clamp(threads, 1, Capacity()), std::memory_order_relaxed);
}

uint32_t RenderWorkers::WorkerMain(void* argument) {
    auto* worker = static_cast<Worker*>(argument);
    // The same float mode as the render thread, so voices sound the same wherever they run.
    SetRenderThreadFloatMode();
    worker->owner->WorkerLoop(*worker);
    return 0;
}

void RenderWorkers::WorkerLoop(Worker& worker) {
    // The generation the pool had when the worker was made: a batch, or the stop, that
    // came before the thread got going is still seen as new.
    uint32_t seen = 0;
    auto moved = [this, &seen] { return generation_.load(std::memory_order_acquire) != seen; };
    for (;;) {
        while (!SpinUntil(moved)) {
            // Counted asleep before the last look, so that Run either sees it asleep and
            // wakes it or published its batch before that look.
            const uint32_t wake = worker.wake.load();
            worker.asleep.store(true);
            if (generation_.load() == seen) platform::FutexWait(&worker.wake, wake);
            worker.asleep.store(false);
        }
        seen = generation_.load(std::memory_order_acquire);
        if (stop_.load(std::memory_order_acquire)) return;
        if (worker.index < helpers_.load(std::memory_order_relaxed)) RunJobs();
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
    for (int32_t i = 0; i < helpers; ++i) WakeWorker(*workers_[static_cast<size_t>(i)]);
    RunJobs();
    WaitForBatch();
    busy_.store(false, std::memory_order_release);
}

void RenderWorkers::WaitForBatch() {
    auto done = [this] { return remaining_.load(std::memory_order_acquire) == 0; };
    while (!SpinUntil(done)) {
        callerWaiting_.store(1);
        const uint32_t left = remaining_.load();
        if (left != 0) platform::FutexWait(&remaining_, left);
        callerWaiting_.store(0, std::memory_order_relaxed);
    }
}
