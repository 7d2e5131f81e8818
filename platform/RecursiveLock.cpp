/*
 * Lock and Unlock keep the holder's thread id beside a recursive mutex.
 */
#include "platform/RecursiveLock.h"

#include "platform/Thread.h"

namespace platform {

void RecursiveLock::Lock() {
    mutex_.lock();
    holder_.store(CurrentThreadId(), std::memory_order_relaxed);
    ++depth_;
}

bool RecursiveLock::Unlock() {
    if (!IsHeldByCaller()) return false;
    // Cleared before unlocking; afterwards it could erase the next holder's id.
    if (--depth_ == 0) holder_.store(0, std::memory_order_relaxed);
    mutex_.unlock();
    return true;
}

bool RecursiveLock::IsHeldByCaller() const {
    return holder_.load(std::memory_order_relaxed) == CurrentThreadId();
}

}  // namespace platform
