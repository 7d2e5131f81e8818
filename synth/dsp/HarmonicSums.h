#pragma once
// Small helpers over the harmonics k = 1 .. n that the harmonic tables and the harmonic
// mixer share.

#include <cstdint>

namespace harmonics {

inline bool IsOdd(int32_t k) {
    return (k & 1) != 0;
}

// n / 2 as a real.
inline double Half(int32_t n) {
    return static_cast<double>(n) * 0.5;
}

// Sum of term(k) over the harmonics k <= n that pass the filter.
template <typename Filter, typename Term>
double SumOver(int32_t n, Filter filter, Term term) {
    double sum = 0.0;
    for (int32_t k = 1; k <= n; ++k) {
        if (filter(k)) sum += term(k);
    }
    return sum;
}

}  // namespace harmonics
