/*
 * Puts threads to sleep on an atomic word and wakes them, by futex system calls on Linux and by
 * the atomic's own wait elsewhere. A waker must store the new value before it wakes: the word is
 * compared with expected on the way to sleep, so a change made just before is not missed.
 */
#include "platform/Futex.h"

#include <climits>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

// The atomic's storage is the word itself: the kernel compares and sleeps on it.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

void FutexWait(std::atomic<uint32_t>* word, uint32_t expected) {
#if defined(__linux__)
    // The private forms match sleepers and wakers within one process only.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr,
            nullptr, 0);
#else
    word->wait(expected);
#endif
}

void FutexWakeAll(std::atomic<uint32_t>* word) {
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
            nullptr, 0);
#else
    word->notify_all();
#endif
}

void FutexWaitBits(std::atomic<uint32_t>* word, uint32_t expected, uint32_t bits) {
#if defined(__linux__)
    // The mask must not be 0, which the kernel refuses. A sleeper with bits 1 sleeps through a
    // wake with bits 2 but not through one with 3.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_BITSET_PRIVATE, expected,
            nullptr, nullptr, bits);
#else
    (void)bits;
    word->wait(expected);
#endif
}

void FutexWakeBits(std::atomic<uint32_t>* word, uint32_t bits) {
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_BITSET_PRIVATE, INT_MAX,
            nullptr, nullptr, bits);
#else
    (void)bits;
    word->notify_all();
#endif
}

}  // namespace platform
