#pragma once
// PThread: a thread created suspended, with its priority given on the framework's scale.
// Operations answer with status codes; nothing throws.

#include <cstdint>
#include <functional>

#include "platform/Thread.h"

// Thread id of a thread that was not created.
constexpr uint32_t kThreadIdNone = 0x80001101u;

// Status and result codes.
constexpr int32_t kThreadFailed = -1;
constexpr int32_t kThreadNoEntry = static_cast<int32_t>(0x80000006u);
constexpr int32_t kThreadNotCreated = static_cast<int32_t>(0x80001102u);
constexpr int32_t kThreadNotSuspended = static_cast<int32_t>(0x80001103u);
constexpr int32_t kThreadGone = static_cast<int32_t>(0x80000011u);
constexpr int32_t kThreadKilled = static_cast<int32_t>(0x80000012u);

using ThreadEntry = uint32_t (*)(void* argument);

class PThread {
public:
    // Created suspended with the mapped priority. A priority the system does not grant
    // (no real-time or raising rights) falls back to normal and the thread is still made.
    PThread(const char* name, ThreadEntry entry, int32_t priority, void* argument);
    // The thread owns the callable; it runs at normal priority and exits with 0.
    explicit PThread(std::function<void()> body);
    // Copies only the id and the status: the copy cannot control the thread.
    PThread(const PThread& other);
    PThread& operator=(const PThread&) = delete;
    // Does not stop the thread. A thread that was never resumed ends without running.
    ~PThread() = default;

    uint32_t GetThreadId() const { return thread_id_; }
    int32_t GetStatus() const { return status_; }

    int32_t Resume();
    // Only a thread that has not started running can be held again; a running thread
    // answers kThreadFailed and goes on.
    int32_t Suspend();
    // Ends a thread that has not started running (exit code 1). A running thread is not
    // torn down from outside (kThreadFailed); stopping it is the owner's cooperative job.
    int32_t Kill();
    // Resumes the thread, then waits for its end and stores its exit code when asked.
    int32_t WaitForExit(uint32_t* exit_code = nullptr);

private:
    void Adopt(platform::ThreadHandle handle);
    platform::ThreadHandle UsableHandle() const;

    uint32_t thread_id_ = kThreadIdNone;
    platform::ThreadHandle handle_;
    uint32_t owner_process_id_ = 0;
    int32_t status_ = kThreadNotCreated;
};

uint32_t CurrentThreadId();

// Names the calling thread for debuggers and system monitors.
void SetCurrentThreadName(const char* name);

// Platform priority for a framework priority: -2 lowest, -1 below normal, 0 normal,
// 1 above normal, 2 highest, 15 time critical.
int32_t ThreadPriorityToNative(int32_t priority);

// A handle usable in the calling process, or null. Threads of another process cannot be
// controlled here, so only the owner process gets one.
platform::ThreadHandle DuplicateThreadHandle(uint32_t process_id,
                                             const platform::ThreadHandle& handle);
