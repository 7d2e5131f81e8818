#pragma once
// A small radix-2 complex FFT on doubles. It allocates nothing, keeps no state and uses no
// tables: the twiddle factors come from a trigonometric recurrence.
//
// Forward: X[k] = sum x[n] e^(-2 pi i k n / N), unscaled. Inverse: the + sign, divided by N
// only when asked. N must be a power of two (1 included); every entry answers false, and
// touches nothing, for any other size or a null array.

#include <cstdint>

struct ComplexDouble {
    double re;
    double im;
};

// Out of place: the source is only read; source and destination must not overlap.
bool FFTForward(const ComplexDouble* source, ComplexDouble* destination, uint32_t n);
bool FFTForwardInPlace(ComplexDouble* data, uint32_t n);
bool FFTInverse(const ComplexDouble* source, ComplexDouble* destination, uint32_t n, bool scale);
bool FFTInverseInPlace(ComplexDouble* data, uint32_t n, bool scale);

// The steps the four entries are made of; n must already be a valid size.
void FFTBitReverseCopy(const ComplexDouble* source, ComplexDouble* destination, uint32_t n);
void FFTBitReverseInPlace(ComplexDouble* data, uint32_t n);
void FFTButterflies(ComplexDouble* data, uint32_t n, bool inverse);
void FFTScale(ComplexDouble* data, uint32_t n);

// A power of two of at least 1.
constexpr bool IsFFTSize(uint32_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}
