#include "base/threads/WorkerThread.h"

#include <utility>

#include "base/threads/PThread.h"

namespace {

constexpr int32_t kNormalPriority = 10;
constexpr int32_t kLowPriority = 7;
constexpr const char* kDefaultName = "worker_thread";

}  // namespace

bool WorkerThread::WorkerThreadToken::StopRequested() {
    std::lock_guard<std::mutex> hold(mutex);
    return stop != 0;
}

WorkerThread::WorkerThread(Body callable, const char* name, bool lowPriority) : name_(name) {
    state_ = new WorkerThreadToken;
    state_->owner = this;
    state_->callable = std::move(callable);
    state_->name = name_.IsEmpty() ? PString(kDefaultName) : name_;
    // One reference for the owner and one taken here for the thread, before it can run, so
    // an owner that lets go at once cannot free the state under a thread still starting.
    state_->references.store(2);

    PThread thread(state_->name.String(), &WorkerThread::ThreadMain,
                   lowPriority ? kLowPriority : kNormalPriority, state_);
    if (thread.GetStatus() != 0 || thread.Resume() != 0) {
        // No thread: nothing will ever signal, so StopAndWait must not wait.
        state_->ended = true;
        Release(state_);
    }
}

WorkerThread::~WorkerThread() {
    Stop();
}

void WorkerThread::Stop() {
    if (state_ == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(state_->mutex);
        state_->detached = 1;
        state_->stop = 1;
    }
    Release(state_);
    state_ = nullptr;
}

void WorkerThread::StopAndWait() {
    if (state_ == nullptr) return;
    bool wait;
    {
        std::lock_guard<std::mutex> hold(state_->mutex);
        state_->stop = 1;
        wait = !state_->ended;
        if (wait) state_->detached = 0;
    }
    if (wait) {
        std::unique_lock<std::mutex> lock(doneMutex_);
        doneCondition_.wait(lock, [this] { return doneCount_ > 0 && doneFlag_; });
        --doneCount_;
        if (doneCount_ == 0) doneFlag_ = false;
    }
    Release(state_);
    state_ = nullptr;
}

void WorkerThread::Release(WorkerThreadToken* state) {
    if (state->references.fetch_sub(1) == 1) delete state;
}

uint32_t WorkerThread::ThreadMain(void* argument) {
    auto* state = static_cast<WorkerThreadToken*>(argument);
    SetCurrentThreadName(state->name.String());

    while (!state->StopRequested()) {
        if (!state->callable || !state->callable(state)) break;
    }

    {
        // Held across the signal: an owner that detaches (Stop) waits here, so once Stop
        // has returned the thread no longer reaches the owner.
        std::lock_guard<std::mutex> hold(state->mutex);
        state->ended = true;
        if (state->detached == 0) {
            WorkerThread* owner = state->owner;
            // Notified under the owner's mutex: once the waiter can see the signal, the
            // thread is done with the owner.
            std::lock_guard<std::mutex> done(owner->doneMutex_);
            ++owner->doneCount_;
            owner->doneFlag_ = true;
            owner->doneCondition_.notify_one();
        }
    }
    Release(state);
    return 0;
}
