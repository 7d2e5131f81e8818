#pragma once
// Recursive mutex that knows its holder, so a release by a thread that does not hold it
// is refused instead of corrupting the lock.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform {

class RecursiveLock {
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void Lock();
    // Releases one level; false (and nothing released) when the caller does not hold it.
    bool Unlock();
    bool IsHeldByCaller() const;

private:
    std::recursive_mutex mutex_;
    std::atomic<uint32_t> holder_{0};
    uint32_t depth_ = 0;
};

}  // namespace platform
