/*
 * Moves a job to the heap and runs it on a new thread, which then deletes it; if the start fails,
 * the starter deletes it and returns false.
 */
#include "editor/context/AsyncJob.h"

#include <memory>
#include <utility>

#include "base/threads/PThread.h"

namespace {

uint32_t RunJob(void* argument) {
    std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(argument));
    // An empty std::function is skipped, since calling it would throw.
    if (*job) (*job)();
    return 0;
}

}  // namespace

bool StartAsyncJob(std::function<void()> job, int32_t priority) {
    auto* held = new std::function<void()>(std::move(job));
    PThread thread("async", &RunJob, priority, held);
    if (thread.GetStatus() < 0 || thread.Resume() != 0) {
        // Never resumed: the thread did not take the job.
        thread.Kill();
        delete held;
        return false;
    }
    return true;
}
