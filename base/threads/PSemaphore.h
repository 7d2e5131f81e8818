#pragma once
// PSemaphore: counting semaphore; Acquire waits until a unit is available.

#include <cstdint>

#include "platform/Semaphore.h"

class PSemaphore {
public:
    PSemaphore() = default;
    PSemaphore(const PSemaphore&) = delete;
    PSemaphore& operator=(const PSemaphore&) = delete;

    int32_t Acquire() {
        semaphore_.Acquire();
        return 0;
    }
    // Adds n units and wakes waiters for them.
    void Release(int32_t n) { semaphore_.Release(n); }

private:
    platform::Semaphore semaphore_;
};
