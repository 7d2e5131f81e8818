#pragma once
// JobQueue<Job>: runs small jobs in order on a worker thread of its own, started when the
// first job arrives or when the owner asks for it (Start). A job is a plain value; the owner
// supplies one handler that the worker calls for each job, and may supply a selector or predicates
// that pick the next job.
//
// The handler, selector and predicates are set right after construction, before the first
// job. The queue lock is held only while a job is appended or taken out, never while the
// handler runs. The shared state is reference counted: the owner and the running worker
// each hold one reference.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "base/containers/TArray.h"
#include "base/strings/PString.h"
#include "base/threads/PLock.h"
#include "base/threads/PSemaphore.h"
#include "base/threads/PThread.h"
#include "base/threads/SystemTime.h"
#include "platform/DebugOutput.h"

template <typename Job>
class JobQueue {
public:
    // False makes the worker end; later jobs stay queued and are never handled.
    using Handler = std::function<bool(const Job& job)>;
    // True: this job may run now.
    using Predicate = std::function<bool(const Job& job)>;
    // The index of the job to run next.
    using Selector = int32_t (*)(TArray<Job>& jobs);

    static constexpr int64_t kDefaultStopTimeout = 2000000;
    static constexpr int64_t kStopPollStep = 50000;

    struct State {
        // True until the worker is started and again once stopping was asked for.
        std::atomic<bool> stopped{true};
        PSemaphore work;
        PSemaphore exit;
        PLock queueLock;
        PString threadName;
        Selector selector = nullptr;
        Handler handler;
        Predicate first;
        Predicate second;
        TArray<Job> jobs;
        std::atomic<bool> busy{false};
        bool started = false;
        std::atomic<int32_t> references{1};
        std::atomic<std::thread::id> worker{};
    };

    // A null or empty name runs the worker as "processorthread". Without a thread no
    // worker is ever created and jobs are only collected.
    explicit JobQueue(const char* threadName = nullptr, int64_t stopTimeout = kDefaultStopTimeout,
                      bool lowerPriority = false, bool useThread = true)
        : state_(new State), stopTimeout_(stopTimeout), lowerPriority_(lowerPriority) {
        state_->threadName = PString(threadName);
        if (!useThread) state_->started = true;
    }

    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Stops taking jobs and waits for a handler that is still running to return, so the
    // handler never runs on into a freed owner. Queued jobs are dropped. Deleted from inside
    // its own handler, the queue cannot wait for itself: the worker ends once that handler
    // returns, and the state goes with the worker's reference.
    ~JobQueue() {
        State* state = state_;
        state_ = nullptr;
        if (state->worker.load() == std::this_thread::get_id()) {
            state->stopped.store(true);
        } else if (!state->stopped.exchange(true)) {
            state->work.Release(1);
            int64_t steps = stopTimeout_ / kStopPollStep;
            for (int64_t i = 0; i < steps && state->busy.load(); ++i)
                SleepMicroseconds(kStopPollStep);
            if (state->busy.load()) {
                platform::OutputDebugText(
                    "JobQueue: a job is still running after the stop timeout; waiting for it\n");
            }
            state->exit.Acquire();
        }
        ReleaseState(state);
    }

    void SetHandler(Handler handler) { state_->handler = std::move(handler); }
    void SetSelector(Selector selector) { state_->selector = selector; }
    void SetFirstPredicate(Predicate predicate) { state_->first = std::move(predicate); }
    void SetSecondPredicate(Predicate predicate) { state_->second = std::move(predicate); }
    State* GetState() { return state_; }

    int64_t StopTimeout() const { return stopTimeout_; }
    bool LowerPriority() const { return lowerPriority_; }

    // Starts the worker now rather than with the first job: a queue that a real-time
    // thread feeds must not make that thread start a thread.
    void Start() {
        state_->queueLock.Lock();
        StartOnce(state_);
        state_->queueLock.Unlock();
    }

    void AddJob(const Job& job) {
        State* state = state_;
        state->queueLock.Lock();
        StartOnce(state);
        state->jobs.AddItem(job);
        state->queueLock.Unlock();
        state->work.Release(1);
    }

    // Index of the first queued job the predicate accepts, -1 when none.
    int32_t SelectFirstAccepted(const Predicate& predicate) {
        state_->queueLock.Lock();
        int32_t index = FirstAccepted(state_->jobs, predicate);
        state_->queueLock.Unlock();
        return index;
    }

    int32_t CountJobs() {
        state_->queueLock.Lock();
        int32_t count = state_->jobs.Count();
        state_->queueLock.Unlock();
        return count;
    }

    // True on the worker thread, that is inside the handler: there, the owner must not wait
    // for the queue to finish.
    bool RunsOnWorker() const { return state_->worker.load() == std::this_thread::get_id(); }

    bool IsBusy() const { return state_->busy.load(); }
    // No job waits or runs. A handler's own new jobs are queued before it ends, so a queue
    // that answers true has finished everything it was given.
    bool IsIdle() {
        state_->queueLock.Lock();
        bool idle = state_->jobs.Count() == 0 && !state_->busy.load();
        state_->queueLock.Unlock();
        return idle;
    }

private:
    static int32_t FirstAccepted(TArray<Job>& jobs, const Predicate& predicate) {
        if (!predicate) return -1;
        for (int32_t i = 0; i < jobs.Count(); ++i)
            if (predicate(jobs[i])) return i;
        return -1;
    }

    // Called with the queue lock held.
    void StartOnce(State* state) {
        if (state->started) return;
        if (state->stopped.load()) StartWorker(state);
        state->started = true;
    }

    // Called with the queue lock held.
    void StartWorker(State* state) {
        const char* name =
            state->threadName.IsEmpty() ? "processorthread" : state->threadName.String();
        state->stopped.store(false);
        // The worker's reference is taken before it can run.
        state->references.fetch_add(1);
        PThread thread(name, &JobQueue::ThreadMain, lowerPriority_ ? 7 : 10, state);
        if (thread.GetStatus() != 0 || thread.Resume() != 0) {
            // No worker: stay stopped so that destruction does not wait for one.
            state->references.fetch_sub(1);
            state->stopped.store(true);
        }
    }

    static int32_t ChooseJob(State* state) {
        int32_t index = 0;
        if (state->selector != nullptr) {
            index = state->selector(state->jobs);
        } else if (state->first) {
            index = FirstAccepted(state->jobs, state->first);
            if (index < 0) index = FirstAccepted(state->jobs, state->second);
            if (index < 0) index = 0;
        }
        int32_t last = state->jobs.Count() - 1;
        return index < 0 ? 0 : (index > last ? last : index);
    }

    static void RemoveJob(TArray<Job>& jobs, int32_t index) {
        int32_t count = jobs.Count();
        for (int32_t i = index; i + 1 < count; ++i) jobs[i] = jobs[i + 1];
        jobs.SetCount(count - 1);
    }

    static uint32_t ThreadMain(void* argument) {
        auto* state = static_cast<State*>(argument);
        SetCurrentThreadName(state->threadName.IsEmpty() ? "processorthread"
                                                         : state->threadName.String());
        state->worker.store(std::this_thread::get_id());
        while (!state->stopped.load()) {
            state->queueLock.Lock();
            if (state->jobs.Count() == 0) {
                state->queueLock.Unlock();
                state->work.Acquire();
                continue;
            }
            int32_t index = ChooseJob(state);
            Job job = state->jobs[index];
            RemoveJob(state->jobs, index);
            // Busy from the moment the job leaves the list: no one sees the queue empty
            // and idle while a taken job has yet to run.
            state->busy.store(true);
            state->queueLock.Unlock();

            bool goOn = state->handler ? state->handler(job) : true;
            state->busy.store(false);
            if (!goOn) break;
        }
        state->busy.store(false);
        state->worker.store(std::thread::id());
        state->exit.Release(1);
        ReleaseState(state);
        return 0;
    }

    static void ReleaseState(State* state) {
        if (state->references.fetch_sub(1) == 1) delete state;
    }

    State* state_;
    int64_t stopTimeout_;
    bool lowerPriority_;
};
