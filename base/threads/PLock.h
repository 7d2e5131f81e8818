#pragma once
// PLock: recursive lock that can be reserved for one thread. While a thread is reserved,
// every other thread is refused at once instead of waiting.

#include <atomic>
#include <cstdint>

#include "platform/RecursiveLock.h"

class PLock {
public:
    PLock() = default;
    PLock(const PLock&) = delete;
    PLock& operator=(const PLock&) = delete;

    // False, without locking, when another thread is reserved; otherwise locks (the
    // holder may lock again) and returns true.
    bool Lock();
    // Releases one level; ignored when the caller does not hold the lock.
    void Unlock() { lock_.Unlock(); }
    // 0 clears the reservation.
    void SetReservedThread(uint32_t thread_id) { reserved_.store(thread_id); }

private:
    platform::RecursiveLock lock_;
    std::atomic<uint32_t> reserved_{0};
};
