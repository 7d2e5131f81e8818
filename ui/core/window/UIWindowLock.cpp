#include "ui/core/window/UIWindowLock.h"

#include <algorithm>
#include <chrono>

#include "base/threads/PThread.h"

namespace {
// The window locks the thread holds, in the order it took them.
thread_local std::vector<UIWindowLock*> tHeld;
}  // namespace

bool UIWindowLock::OwnerAllows() const {
    std::thread::id owner = owner_.load();
    if (owner != std::thread::id() && owner != std::this_thread::get_id()) return false;
    uint32_t ownerId = ownerId_.load();
    return ownerId == 0 || ownerId == CurrentThreadId();
}

bool UIWindowLock::Lock() {
    if (closed_.load() || !OwnerAllows()) return false;
    // Waiters try, look at the close flag and sleep a little, longer the longer the lock
    // stays taken. (A timed wait would do the same, but ThreadSanitizer does not see a lock
    // taken that way.) A real sleep: only yielding, the waiter of a lock held for a long
    // build of the window took as much of the processor as the builder on a busy machine.
    int64_t wait = kRetryMicroseconds;
    while (!mutex_.try_lock()) {
        if (closed_.load()) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
        wait = std::min(wait * 2, kLongestRetryMicroseconds);
    }
    return Claim();
}

UIWindowLock::Attempt UIWindowLock::TryOnce() {
    if (closed_.load() || !OwnerAllows()) return Attempt::kReserved;
    if (!mutex_.try_lock()) return Attempt::kBusy;
    return Claim() ? Attempt::kTaken : Attempt::kReserved;
}

// With the mutex taken: gives it back when the window closed meanwhile (unless the caller
// held it already), else marks the caller as holder one level deeper.
bool UIWindowLock::Claim() {
    if (closed_.load() && holder_.load() != std::this_thread::get_id()) {
        mutex_.unlock();
        return false;
    }
    holder_.store(std::this_thread::get_id());
    if (depth_.fetch_add(1) == 0) tHeld.push_back(this);
    return true;
}

void UIWindowLock::Unlock() {
    if (!HeldByCaller()) return;
    // The holder is cleared before the mutex goes, so that the next holder's mark stays.
    if (depth_.fetch_sub(1) == 1) {
        holder_.store(std::thread::id());
        tHeld.erase(std::remove(tHeld.begin(), tHeld.end(), this), tHeld.end());
    }
    mutex_.unlock();
}

bool UIWindowLock::HeldByCaller() const {
    return holder_.load() == std::this_thread::get_id() && depth_.load() > 0;
}

void UIWindowLock::SetOwner(std::thread::id owner) {
    ownerId_.store(0);
    owner_.store(owner);
}

void UIWindowLock::SetOwnerThreadId(uint32_t threadId) {
    owner_.store(std::thread::id());
    ownerId_.store(threadId);
}

void UIWindowLock::WaitForHolders() {
    mutex_.lock();
    mutex_.unlock();
}

std::vector<UIWindowLock::Held> UIWindowLock::ReleaseAllHeld() {
    std::vector<Held> held;
    const std::vector<UIWindowLock*> locks = tHeld;
    for (UIWindowLock* lock : locks) {
        int32_t depth = 0;
        while (lock->HeldByCaller()) {
            lock->Unlock();
            ++depth;
        }
        held.push_back({lock, depth});
    }
    return held;
}

void UIWindowLock::RetakeAll(const std::vector<Held>& held) {
    for (const Held& h : held)
        for (int32_t i = 0; i < h.depth; ++i)
            if (!h.lock->Lock()) break;
}
