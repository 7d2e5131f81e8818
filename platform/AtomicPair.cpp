#include "platform/AtomicPair.h"

#include <atomic>

#include "platform/CpuId.h"

namespace platform {

namespace {

bool HasCmpxchg16b() {
    static const bool has = [] {
        CpuIdRegisters r;
        return CpuId(1, 0, r) && (r.ecx & (1u << 13)) != 0;
    }();
    return has;
}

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
