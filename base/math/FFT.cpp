#include "base/math/FFT.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kPi = 3.141592653589793;
// Up to this many sub-transforms are merged side by side over the whole array; with more,
// the array is worked through in tiles of kTile values (32 KiB). Both were measured on the
// 8192-point transform (bench/SampleAnalysis.cpp).
constexpr uint32_t kStreams = 4;
constexpr uint32_t kTile = 2048;

// Adds one to r read with its bits mirrored.
inline uint32_t AdvanceReversed(uint32_t r, uint32_t n) {
    uint32_t a = n >> 1;
    while (a != 0 && (r & a) != 0) {
        r &= ~a;
        a >>= 1;
    }
    return r | a;
}

}  // namespace

void FFTBitReverseCopy(const ComplexDouble* source, ComplexDouble* destination, uint32_t n) {
    uint32_t r = 0;
    for (uint32_t i = 0; i < n; ++i) {
        destination[r] = source[i];
        r = AdvanceReversed(r, n);
    }
}

void FFTBitReverseInPlace(ComplexDouble* data, uint32_t n) {
    uint32_t r = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (r > i) std::swap(data[i], data[r]);
        r = AdvanceReversed(r, n);
    }
}

void FFTButterflies(ComplexDouble* data, uint32_t n, bool inverse) {
    const double sign = inverse ? 1.0 : -1.0;
    for (uint32_t h = 1; h < n; h <<= 1) {
        const double theta = sign * kPi / h;
        const double half = std::sin(theta / 2);
        const double wpr = -2.0 * half * half;
        const double wpi = std::sin(theta);
        // The twiddle recurrence is one long dependency chain, so it is run once per k for
        // as many sub-transforms as possible. With many of them, the array is worked through
        // in tiles that stay in the cache; every tile restarts the recurrence from (1, 0)
        // and so sees the same twiddle values.
        const uint32_t span = 2 * h;
        const uint32_t tile = n / span <= kStreams ? n : std::min(n, std::max(span, kTile));
        for (uint32_t start = 0; start < n; start += tile) {
            const uint32_t end = start + tile;
            double wr = 1.0;
            double wi = 0.0;
            for (uint32_t k = 0; k < h; ++k) {
                for (uint32_t i = start + k; i < end; i += span) {
                    ComplexDouble& a = data[i];
                    ComplexDouble& b = data[i + h];
                    const double tr = wr * b.re - wi * b.im;
                    const double ti = wr * b.im + wi * b.re;
                    b.re = a.re - tr;
                    b.im = a.im - ti;
                    a.re += tr;
                    a.im += ti;
                }
                const double oldWr = wr;
                wr = wr + wr * wpr - wi * wpi;
                wi = wi + oldWr * wpi + wi * wpr;
            }
        }
    }
}

void FFTScale(ComplexDouble* data, uint32_t n) {
    const double f = 1.0 / n;
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        data[i].re *= f;
        data[i].im *= f;
        data[i + 1].re *= f;
        data[i + 1].im *= f;
        data[i + 2].re *= f;
        data[i + 2].im *= f;
        data[i + 3].re *= f;
        data[i + 3].im *= f;
    }
    for (; i < n; ++i) {
        data[i].re *= f;
        data[i].im *= f;
    }
}

bool FFTForward(const ComplexDouble* source, ComplexDouble* destination, uint32_t n) {
    if (source == nullptr || destination == nullptr || !IsFFTSize(n)) return false;
    FFTBitReverseCopy(source, destination, n);
    FFTButterflies(destination, n, false);
    return true;
}

bool FFTForwardInPlace(ComplexDouble* data, uint32_t n) {
    if (data == nullptr || !IsFFTSize(n)) return false;
    FFTBitReverseInPlace(data, n);
    FFTButterflies(data, n, false);
    return true;
}

bool FFTInverse(const ComplexDouble* source, ComplexDouble* destination, uint32_t n, bool scale) {
    if (source == nullptr || destination == nullptr || !IsFFTSize(n)) return false;
    FFTBitReverseCopy(source, destination, n);
    FFTButterflies(destination, n, true);
    if (scale) FFTScale(destination, n);
    return true;
}

bool FFTInverseInPlace(ComplexDouble* data, uint32_t n, bool scale) {
    if (data == nullptr || !IsFFTSize(n)) return false;
    FFTBitReverseInPlace(data, n);
    FFTButterflies(data, n, true);
    if (scale) FFTScale(data, n);
    return true;
}
