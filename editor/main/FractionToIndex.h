#pragma once
// FractionToIndex: maps a random fraction in [0, 1) onto an index of a list of n items, so
// that a random pick never lands one past the end, even for a fraction that rounds to 1.

#include <cmath>
#include <cstdint>

// 0 for x < 0 (and for a fraction that is no number or a list without items), n - 1 for
// x > 0.999, else the integer part of n x.
inline int32_t FractionToIndex(float x, int32_t n) {
    if (n <= 0 || std::isnan(x) || x < 0.0f) return 0;
    if (x > 0.999f) return n - 1;
    return static_cast<int32_t>(static_cast<double>(n) * static_cast<double>(x));
}
