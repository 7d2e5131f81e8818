#include "platform/AtomicPair.h"

#include <atomic>

#include "platform/CpuId.h"

namespace platform {

namespace {

#if defined(__x86_64__)
bool HasCmpxchg16b() {
    static const bool has = [] {
        CpuIdRegisters r;
        return CpuId(1, 0, r) && (r.ecx & (1u << 13)) != 0;
    }();
    return has;
}
#endif

std::atomic_flag g_fallback_lock = ATOMIC_FLAG_INIT;

bool CompareExchangeLocked(WordPair* target, WordPair& expected, WordPair desired) {
    while (g_fallback_lock.test_and_set(std::memory_order_acquire)) {
    }
    bool equal = target->first == expected.first && target->second == expected.second;
    if (equal) {
        *target = desired;
    } else {
        expected = *target;
    }
    g_fallback_lock.clear(std::memory_order_release);
    return equal;
}

}  // namespace

bool CompareExchangePair(WordPair* target, WordPair& expected, WordPair desired) {
#if defined(__x86_64__)
    if (HasCmpxchg16b()) {
        bool equal;
        __asm__ __volatile__("lock cmpxchg16b %1"
                             : "=@ccz"(equal), "+m"(*target), "+a"(expected.first),
                               "+d"(expected.second)
                             : "b"(desired.first), "c"(desired.second)
                             : "memory");
        return equal;
    }
#elif defined(__aarch64__)
    // An exclusive pair load is only known to be one atomic read once the paired store
    // succeeds, so a mismatch stores back what it read.
    for (;;) {
        uint64_t first, second;
        uint32_t failed;
        __asm__ __volatile__("ldaxp %0, %1, %2"
                             : "=&r"(first), "=&r"(second)
                             : "Q"(*target)
                             : "memory");
        const bool equal = first == expected.first && second == expected.second;
        const uint64_t newFirst = equal ? desired.first : first;
        const uint64_t newSecond = equal ? desired.second : second;
        __asm__ __volatile__("stlxp %w0, %2, %3, %1"
                             : "=&r"(failed), "=Q"(*target)
                             : "r"(newFirst), "r"(newSecond)
                             : "memory");
        if (failed == 0) {
            if (!equal) expected = {first, second};
            return equal;
        }
    }
#endif
    return CompareExchangeLocked(target, expected, desired);
}

WordPair LoadPair(WordPair* target) {
    // Either the exchange succeeds (writing back the same value) or it loads the current
    // value atomically; both leave a consistent snapshot in guess.
    WordPair guess;
    CompareExchangePair(target, guess, guess);
    return guess;
}

void StorePair(WordPair* target, WordPair value) {
    WordPair current = LoadPair(target);
    while (!CompareExchangePair(target, current, value)) {
    }
}

}  // namespace platform
