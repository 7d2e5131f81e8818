#pragma once
// The stop signal of a thread that waits in poll(): a non-blocking pipe whose read end sits
// among the descriptors it polls, so a stop request wakes it at once.

#include <atomic>

#include "platform/Thread.h"

namespace platform {

// Opens the pipe; false (and both ends -1) when it cannot be made.
bool OpenWakePipe(int (&wake)[2]);

// Clears the running flag, wakes the thread, waits for it to end and closes the pipe.
void StopPollingThread(std::atomic<bool>& running, int (&wake)[2], ThreadHandle& thread);

}  // namespace platform
