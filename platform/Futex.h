#pragma once
// Sleeping on a 32-bit word until another thread changes it and wakes the sleepers: the
// kernel's futex on Linux, the standard library's atomic wait elsewhere. Neither
// allocates nor takes a lock, so real-time threads may use them.

#include <atomic>
#include <cstdint>

namespace platform {

// Sleeps while *word holds expected; returns at once when it holds something else. May
// also return without a change (a signal, a stray wake): callers check the word again.
void FutexWait(std::atomic<uint32_t>* word, uint32_t expected);

// Wakes every thread sleeping on the word.
void FutexWakeAll(std::atomic<uint32_t>* word);

// The same with a mask of bits: a sleeper gives its bits, and a wake reaches only the
// sleepers that share a bit with the waker's, so that one call wakes just the threads it
// needs. Where the system has no such wait, every sleeper is woken (and checks its word).
void FutexWaitBits(std::atomic<uint32_t>* word, uint32_t expected, uint32_t bits);
void FutexWakeBits(std::atomic<uint32_t>* word, uint32_t bits);

// A hint to the processor inside a spin loop: lets the sibling hardware thread run and
// saves power while the loop waits for another core.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#endif
}

}  // namespace platform
