#pragma once
// Holds a PLock for a scope when it could be taken; a lock reserved for another thread
// refuses, and the scope then runs without it.

#include "base/threads/PLock.h"

class ScopedPLock {
public:
    explicit ScopedPLock(PLock& lock) : lock_(lock), held_(lock.Lock()) {}
    ~ScopedPLock() {
        if (held_) lock_.Unlock();
    }
    ScopedPLock(const ScopedPLock&) = delete;
    ScopedPLock& operator=(const ScopedPLock&) = delete;

private:
    PLock& lock_;
    bool held_;
};
