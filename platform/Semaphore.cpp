#include "platform/Semaphore.h"

#include <chrono>

namespace platform {

void Semaphore::Acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    available_.wait(lock, [this] { return Available(); });
    --count_;
}

bool Semaphore::AcquireFor(int64_t microseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto timeout = std::chrono::microseconds(microseconds > 0 ? microseconds : 0);
    if (!available_.wait_for(lock, timeout, [this] { return Available(); })) return false;
    --count_;
    return true;
}

void Semaphore::Release(int32_t n) {
    // Signalled under the lock: a waiter may destroy the semaphore as soon as it wakes.
    std::lock_guard<std::mutex> lock(mutex_);
    count_ += n;
    signalled_ = true;
    // Waking a single waiter for several units would leave the others asleep.
    if (n > 1) {
        available_.notify_all();
    } else {
        available_.notify_one();
    }
}

}  // namespace platform
