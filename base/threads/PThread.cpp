/*
 * Wraps a platform thread behind status codes. Both constructors pass a suspended thread to Adopt,
 * which records its id, the creating process and status 0. The control calls first turn away a
 * negative status, then ask UsableHandle for a handle, so a failed creation, a killed thread and a
 * copied object all answer with an error code.
 */
#include "base/threads/PThread.h"

#include <utility>

PThread::PThread(const char* name, ThreadEntry entry, int32_t priority, void* argument) {
    // A refused thread keeps the id kThreadIdNone, and its negative status makes later control
    // calls answer kThreadGone.
    if (!name || !entry) {
        status_ = kThreadNoEntry;
        return;
    }
    Adopt(platform::Thread::CreateSuspended([entry, argument] { return entry(argument); }, name));
    // Without the rights for the level the thread simply keeps normal priority.
    if (handle_) handle_->SetPriority(ThreadPriorityToNative(priority));
}

PThread::PThread(std::function<void()> body) {
    Adopt(platform::Thread::CreateSuspended([body = std::move(body)]() -> uint32_t {
        // Calling an empty std::function would throw, so an empty body just exits with 0.
        if (body) body();
        return 0;
    }));
}

PThread::PThread(const PThread& other) : thread_id_(other.thread_id_), status_(other.status_) {}

void PThread::Adopt(platform::ThreadHandle handle) {
    handle_ = std::move(handle);
    if (!handle_) {
        status_ = kThreadNotCreated;
        return;
    }
    thread_id_ = handle_->Id();
    owner_process_id_ = platform::CurrentProcessId();
    status_ = 0;
}

platform::ThreadHandle PThread::UsableHandle() const {
    if (owner_process_id_ == platform::CurrentProcessId()) return handle_;
    return DuplicateThreadHandle(owner_process_id_, handle_);
}

int32_t PThread::Resume() {
    if (status_ < 0) return kThreadGone;
    platform::ThreadHandle handle = UsableHandle();
    if (!handle) return kThreadFailed;
    return handle->Resume() ? 0 : kThreadNotSuspended;
}

int32_t PThread::Suspend() {
    if (status_ < 0) return kThreadGone;
    platform::ThreadHandle handle = UsableHandle();
    if (!handle) return kThreadFailed;
    return handle->Suspend() ? 0 : kThreadFailed;
}

int32_t PThread::Kill() {
    if (status_ < 0) return kThreadGone;
    platform::ThreadHandle handle = UsableHandle();
    if (!handle || !handle->Kill()) return kThreadFailed;
    // The negative status set here makes later control calls on this object answer kThreadGone.
    handle_.reset();
    status_ = kThreadKilled;
    return 0;
}

int32_t PThread::WaitForExit(uint32_t* exit_code) {
    if (status_ < 0) return kThreadGone;
    platform::ThreadHandle handle = UsableHandle();
    if (!handle) return kThreadFailed;
    // A thread still suspended would never end; the result is ignored because the thread may be
    // running already.
    handle->Resume();
    uint32_t code = 0;
    if (!handle->Join(&code)) return kThreadFailed;
    if (exit_code) *exit_code = code;
    return 0;
}

uint32_t CurrentThreadId() {
    return platform::CurrentThreadId();
}

void SetCurrentThreadName(const char* name) {
    platform::SetCurrentThreadName(name);
}

// Each bound belongs to the level it closes: 7 is below normal, 8 to 10 are normal, 16 to 110 are
// highest.
int32_t ThreadPriorityToNative(int32_t priority) {
    if (priority <= 5) return platform::kThreadPriorityLowest;
    if (priority <= 7) return platform::kThreadPriorityBelowNormal;
    if (priority <= 10) return platform::kThreadPriorityNormal;
    if (priority <= 15) return platform::kThreadPriorityAboveNormal;
    if (priority <= 110) return platform::kThreadPriorityHighest;
    return platform::kThreadPriorityTimeCritical;
}

platform::ThreadHandle DuplicateThreadHandle(uint32_t process_id,
                                             const platform::ThreadHandle& handle) {
    if (!handle || process_id != platform::CurrentProcessId()) return nullptr;
    return handle;
}
