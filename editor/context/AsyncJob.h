#pragma once
// One-shot background jobs: each runs once on a thread of its own named "async" and the
// caller does not wait for it. A job that changes what a window draws takes that window's
// lock itself.

#include <cstdint>
#include <functional>

// Runs job on a new "async" thread at the framework's priority (<= 5 lowest, 10 normal);
// the thread frees the job when it returns and is never joined. False when no thread
// could be made (the job is then dropped unrun).
bool StartAsyncJob(std::function<void()> job, int32_t priority);
