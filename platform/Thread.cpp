/*
 * Starts a pthread that parks at a gate, which the holder of its handle can open, close or cancel
 * until the thread has gone through. After that, only waiting and priority changes remain. The
 * handle and the running thread share one ThreadState, so either may end first. Its `mutex` and
 * `changed` carry the gate handshake, while `join_mutex` guards the pthread handle for joining,
 * detaching and scheduling.
 */
#include "platform/Thread.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/SdlThreadState.h"
#include "platform/Utf.h"

namespace platform {

// kClosed and kOpen may alternate until the thread has gone through; kCancelled is final.
enum class Gate { kClosed, kOpen, kCancelled };

struct ThreadState {
    std::mutex mutex;
    std::condition_variable changed;
    Gate gate = Gate::kClosed;
    // Set by the thread itself as it leaves the gate. While the gate is open and this is still
    // false, Suspend or Kill can take the release back.
    bool started = false;
    // CreateSuspended waits for this before it hands out the Thread, and `id` does not change
    // afterwards, which is why Id() reads it without a lock.
    bool id_known = false;
    uint32_t id = 0;
    std::function<uint32_t()> body;
    char name[16] = {};

    pthread_t thread{};
    // Held across pthread_join, so it cannot be `mutex`: the thread being waited for needs that
    // one to leave the gate.
    std::mutex join_mutex;
    bool joined = false;
    uint32_t exit_code = 0;
};

namespace {

// Below the threads of a JACK server at its default priority (10: the server's own
// threads; its clients' process threads run at 5) and above every thread of normal
// scheduling. A render thread that outranked the cycles could keep them off the cores and
// make the server play a port's previous buffer again.
constexpr int kFifoPriority = 4;

thread_local uint32_t t_thread_id = 0;

void ForgetThreadIdInChild() {
    t_thread_id = 0;
}

// Copies at most 15 bytes without cutting a UTF-8 sequence.
void CopyThreadName(const char* name, char (&out)[16]) {
    // Linux refuses a name longer than 15 bytes plus terminator instead of shortening it.
    const size_t n = Utf8CutLength(name, sizeof(out) - 1);
    std::memcpy(out, name, n);
    out[n] = 0;
}

void* ThreadStart(void* argument) {
    auto* holder = static_cast<std::shared_ptr<ThreadState>*>(argument);
    // This copy keeps the state alive when the Thread is destroyed first; the heap holder only
    // carried it across pthread_create.
    std::shared_ptr<ThreadState> state = std::move(*holder);
    delete holder;
    if (state->name[0]) pthread_setname_np(pthread_self(), state->name);

    std::function<uint32_t()> body;
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->id = CurrentThreadId();
        state->id_known = true;
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->gate != Gate::kClosed; });
        if (state->gate == Gate::kCancelled) return reinterpret_cast<void*>(uintptr_t{1});
        state->started = true;
        // Moved out so that whatever the body captured is destroyed when this function returns,
        // not when the last owner of the state goes.
        body = std::move(state->body);
    }
    // Window and device code may call into SDL on this thread.
    ReleaseSdlThreadStateAtExit();
    uint32_t code = body ? body() : 0;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(code));
}

int ProcessNice() {
    // -1 is a valid nice value, so only errno tells a failure, and it must be cleared first.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    return errno == 0 ? nice : 0;
}

int NiceOffset(int32_t level) {
    switch (level) {
        case kThreadPriorityLowest:
            return 10;
        case kThreadPriorityBelowNormal:
            return 5;
        case kThreadPriorityAboveNormal:
            return -5;
        case kThreadPriorityHighest:
            return -10;
        default:
            return 0;
    }
}

bool TrySchedFifo(pthread_t thread) {
    sched_param param{};
    param.sched_priority = std::min(kFifoPriority, sched_get_priority_max(SCHED_FIFO));
    if (pthread_setschedparam(thread, SCHED_FIFO, &param) == 0) return true;
    // An unprivileged process may still have a real-time allowance below our choice.
    rlimit limit{};
    // With an allowance of 2, for example, the second try asks for 2; an unlimited one still gives
    // 4.
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur < 1) return false;
    param.sched_priority = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, kFifoPriority));
    return pthread_setschedparam(thread, SCHED_FIFO, &param) == 0;
}

}  // namespace

std::shared_ptr<Thread> Thread::CreateSuspended(std::function<uint32_t()> body, const char* name) {
    auto state = std::make_shared<ThreadState>();
    state->body = std::move(body);
    if (name) CopyThreadName(name, state->name);

    // A thread made by a real-time thread must not inherit its policy.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, SCHED_OTHER);
    sched_param param{};
    pthread_attr_setschedparam(&attr, &param);

    auto* holder = new std::shared_ptr<ThreadState>(state);
    int rc = pthread_create(&state->thread, &attr, ThreadStart, holder);
    // When the explicit policy is refused for lack of rights, default attributes are tried. The
    // holder is still ours, since no thread has taken it.
    if (rc == EPERM) rc = pthread_create(&state->thread, nullptr, ThreadStart, holder);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete holder;
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    state->changed.wait(lock, [&] { return state->id_known; });
    lock.unlock();
    return std::shared_ptr<Thread>(new Thread(std::move(state)));
}

Thread::~Thread() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // An opened gate is left alone, so a thread that was resumed still runs its body after its
        // handle is gone.
        if (!state_->started && state_->gate == Gate::kClosed) {
            state_->gate = Gate::kCancelled;
            state_->changed.notify_all();
        }
    }
    std::lock_guard<std::mutex> lock(state_->join_mutex);
    if (!state_->joined) pthread_detach(state_->thread);
}

uint32_t Thread::Id() const {
    return state_->id;
}

bool Thread::Resume() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->started || state_->gate != Gate::kClosed) return false;
    state_->gate = Gate::kOpen;
    state_->changed.notify_all();
    return true;
}

bool Thread::Suspend() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->started || state_->gate == Gate::kCancelled) return false;
    state_->gate = Gate::kClosed;
    return true;
}

bool Thread::Kill() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->started) return false;
        state_->gate = Gate::kCancelled;
        state_->changed.notify_all();
    }
    return Join(nullptr);
}

bool Thread::Join(uint32_t* exit_code) {
    if (Id() == CurrentThreadId()) return false;
    std::lock_guard<std::mutex> lock(state_->join_mutex);
    // A thread can be joined only once, so the result is kept. A second caller waits on join_mutex
    // and then reads it.
    if (!state_->joined) {
        void* result = nullptr;
        if (pthread_join(state_->thread, &result) != 0) return false;
        state_->joined = true;
        state_->exit_code = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(result));
    }
    if (exit_code) *exit_code = state_->exit_code;
    return true;
}

bool Thread::SetPriority(int32_t level) {
    std::lock_guard<std::mutex> lock(state_->join_mutex);
    // After a join the pthread handle and the kernel id are no longer valid.
    if (state_->joined) return false;
    if (level == kThreadPriorityTimeCritical) return TrySchedFifo(state_->thread);

    int policy = SCHED_OTHER;
    sched_param param{};
    // Nice values have no effect under a real-time policy, so the thread first goes back to normal
    // scheduling, which requires priority 0.
    if (pthread_getschedparam(state_->thread, &policy, &param) == 0 && policy != SCHED_OTHER) {
        param.sched_priority = 0;
        pthread_setschedparam(state_->thread, SCHED_OTHER, &param);
    }
    // Relative to the process: at nice 5, Highest gives -5; at nice 15, Lowest gives 25, clamped
    // to 19.
    int nice = std::clamp(ProcessNice() + NiceOffset(level), -20, 19);
    return setpriority(PRIO_PROCESS, static_cast<id_t>(state_->id), nice) == 0;
}

uint32_t CurrentThreadId() {
    if (t_thread_id == 0) {
        // A forked child keeps the parent's cached id otherwise.
        static const int registered = pthread_atfork(nullptr, nullptr, ForgetThreadIdInChild);
        (void)registered;
        t_thread_id = static_cast<uint32_t>(gettid());
    }
    return t_thread_id;
}

uint32_t CurrentProcessId() {
    return static_cast<uint32_t>(getpid());
}

void SetCurrentThreadName(const char* name) {
    if (!name) return;
    char cut[16];
    CopyThreadName(name, cut);
    pthread_setname_np(pthread_self(), cut);
}

bool CurrentThreadIsRealtime() {
    const int policy = sched_getscheduler(0);
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

int CurrentThreadNice() {
    errno = 0;
    // On Linux, 0 selects the calling thread and not the whole process.
    int nice = getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? nice : 0;
}

}  // namespace platform
