#pragma once
// Counting semaphore on a mutex and a condition variable. A taker waits until the count
// is positive and a first release has happened.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class Semaphore {
public:
    Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Acquire();
    // False when nothing could be taken within the given microseconds.
    bool AcquireFor(int64_t microseconds);
    void Release(int32_t n);

private:
    bool Available() const { return signalled_ && count_ > 0; }

    std::mutex mutex_;
    std::condition_variable available_;
    int32_t count_ = 0;
    bool signalled_ = false;
};

}  // namespace platform
