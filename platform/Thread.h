#pragma once
// Threads that start held at a gate until resumed, with priorities mapped onto Linux
// scheduling (nice values; SCHED_FIFO for time-critical when the process may use it).
// Time-critical threads take a real-time priority below a JACK server's threads, so that
// rendering never holds off a cycle of the device it renders for.

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// Priority levels in the framework's native numbering.
enum ThreadPriorityLevel : int32_t {
    kThreadPriorityLowest = -2,
    kThreadPriorityBelowNormal = -1,
    kThreadPriorityNormal = 0,
    kThreadPriorityAboveNormal = 1,
    kThreadPriorityHighest = 2,
    kThreadPriorityTimeCritical = 15,
};

struct ThreadState;

class Thread {
public:
    // Starts a thread that waits at its gate until Resume. The name (cut to 15 bytes) is
    // given to the system. Null when the system refuses to create the thread.
    static std::shared_ptr<Thread> CreateSuspended(std::function<uint32_t()> body,
                                                   const char* name = nullptr);

    // A thread that never passed its gate ends without running its body; a running
    // thread is left to finish on its own.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    uint32_t Id() const;

    // True when the thread was held and is now released; false when it was not held.
    bool Resume();
    // Holds the thread at its gate again. Only possible before it has started running:
    // stopping a running thread at an arbitrary point is not safe, so that answers false.
    bool Suspend();
    // Ends a thread that has not started running (exit code 1); false for a running one.
    bool Kill();
    // Waits for the end of the thread. False when called from the thread itself or the
    // wait fails. May be called again; later calls return the same exit code.
    bool Join(uint32_t* exit_code);

    // False when the level cannot be applied (no rights); the thread keeps its
    // priority then.
    bool SetPriority(int32_t level);

private:
    explicit Thread(std::shared_ptr<ThreadState> state) : state_(std::move(state)) {}
    std::shared_ptr<ThreadState> state_;
};

using ThreadHandle = std::shared_ptr<Thread>;

uint32_t CurrentThreadId();
uint32_t CurrentProcessId();

// Names the calling thread (cut to 15 bytes at a character boundary); null is ignored.
void SetCurrentThreadName(const char* name);

// The calling thread's nice value.
int CurrentThreadNice();

// True when the calling thread runs with real-time scheduling (first in, first out, or
// round robin).
bool CurrentThreadIsRealtime();

}  // namespace platform
