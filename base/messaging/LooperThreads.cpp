/*
 * Keeps a mutex-guarded count of running looper threads; each ending thread wakes the waiters,
 * which compare the count with their limits.
 */
#include "base/messaging/LooperThreads.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex gMutex;
std::condition_variable gEnded;
int32_t gRunning = 0;

}  // namespace

void LooperThreadStarted() {
    std::lock_guard<std::mutex> hold(gMutex);
    ++gRunning;
}

void LooperThreadEnded() {
    std::lock_guard<std::mutex> hold(gMutex);
    --gRunning;
    // Wakes all waiters, since each may wait for a different limit.
    gEnded.notify_all();
}

int32_t CountLooperThreads() {
    std::lock_guard<std::mutex> hold(gMutex);
    return gRunning;
}

bool WaitForLooperThreads(int32_t atMost, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(gMutex);
    return gEnded.wait_for(hold, timeout, [atMost] { return gRunning <= atMost; });
}
