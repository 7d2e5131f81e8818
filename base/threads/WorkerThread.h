#pragma once
// WorkerThread: runs a callable again and again on a thread of its own until the callable
// answers false or the owner stops it. Owner and thread share a reference-counted state, so
// whichever lets go last frees it; after Stop or destruction the thread never touches the
// WorkerThread object.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/strings/PString.h"

class WorkerThread {
public:
    struct WorkerThreadToken;
    // Answers true to be called again.
    using Body = std::function<bool(WorkerThreadToken* token)>;

    struct WorkerThreadToken {
        WorkerThread* owner = nullptr;
        std::mutex mutex;
        uint8_t stop = 0;
        // 1: the thread must not signal the owner when it ends.
        uint8_t detached = 1;
        Body callable;
        std::atomic<int32_t> references{0};
        // Set by the thread, under the mutex, once it has left its loop.
        bool ended = false;
        // The thread's own copy: the owner may be gone before the thread starts.
        PString name;

        // For a callable that wants to end a long step early.
        bool StopRequested();
    };

    // Starts the thread at priority 7 (lowPriority) or 10. An empty name runs as
    // "worker_thread".
    WorkerThread(Body callable, const char* name, bool lowPriority);
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // As Stop: does not wait; the callable may still be running when this returns.
    ~WorkerThread();

    // Asks the thread to stop and lets go of it without waiting.
    void Stop();
    // Asks the thread to stop and waits until it has left its loop (at once when it has
    // already ended by itself).
    void StopAndWait();

    const PString& Name() const { return name_; }

private:
    static uint32_t ThreadMain(void* argument);
    static void Release(WorkerThreadToken* state);

    WorkerThreadToken* state_ = nullptr;
    std::mutex doneMutex_;
    std::condition_variable doneCondition_;
    int32_t doneCount_ = 0;
    bool doneFlag_ = false;
    PString name_;
};
