#pragma once
// Two 64-bit words read and replaced as one unit without a lock (cmpxchg16b on x86-64,
// an exclusive pair load and store on ARM64; a short spin lock on processors without either).

#include <cstdint>

namespace platform {

struct alignas(16) WordPair {
    uint64_t first = 0;
    uint64_t second = 0;
};

// Replaces *target by desired when it equals expected and returns true; otherwise loads
// the current value into expected and returns false.
bool CompareExchangePair(WordPair* target, WordPair& expected, WordPair desired);

// A consistent snapshot of *target.
WordPair LoadPair(WordPair* target);

// Replaces *target by value.
void StorePair(WordPair* target, WordPair value);

}  // namespace platform
