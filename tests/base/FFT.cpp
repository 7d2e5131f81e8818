/*
 * Compares the FFT functions with independent references: DirectDFT, which sums the definition,
 * for sizes up to 1024, and PlainButterflies, which does the stages in simple order, for larger
 * ones. Random signals use fixed seeds, so a failure repeats. ExpectNear allows for rounding where
 * the methods differ, while SameBits demands identical bytes where the arithmetic must match or a
 * buffer must stay untouched. The inverse is scaled by 1/n only when its last argument is true,
 * and the references are unscaled.
 */
#include "base/math/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Signal = std::vector<ComplexDouble>;

Signal RandomSignal(uint32_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Signal x(n);
    for (ComplexDouble& c : x) c = {value(random), value(random)};
    return x;
}

// The transform by its definition, sign -1 forward and +1 inverse.
Signal DirectDFT(const Signal& x, double sign) {
    const size_t n = x.size();
    Signal out(n, {0.0, 0.0});
    for (size_t k = 0; k < n; ++k) {
        for (size_t j = 0; j < n; ++j) {
            // Taking k * j modulo n keeps the angle below one full turn, which is exact in
            // integers and spares the sine and cosine large arguments. For n = 1024 and k = j =
            // 1023 the product 1046529 becomes 1.
            double angle = sign * 2.0 * M_PI * static_cast<double>((k * j) % n) / n;
            out[k].re += x[j].re * std::cos(angle) - x[j].im * std::sin(angle);
            out[k].im += x[j].re * std::sin(angle) + x[j].im * std::cos(angle);
        }
    }
    return out;
}

void ExpectNear(const Signal& a, const Signal& b, double tolerance) {
    // ASSERT_EQ returns from this helper only, not from the calling test; it stops the loop from
    // reading past the shorter signal.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].re, b[i].re, tolerance) << "index " << i;
        EXPECT_NEAR(a[i].im, b[i].im, tolerance) << "index " << i;
    }
}

bool SameBits(const Signal& a, const Signal& b) {
    // The size is compared first so that memcmp stays inside both arrays. Comparing bytes also
    // tells 0.0 from -0.0, which == would not.
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(ComplexDouble)) == 0;
}

}  // namespace

TEST(FFT, AllFourFormsMatchTheDirectTransformOnRandomData) {
    for (uint32_t n : {1u, 2u, 4u, 8u, 64u, 256u, 1024u}) {
        SCOPED_TRACE(n);
        const Signal x = RandomSignal(n, n);
        const Signal forward = DirectDFT(x, -1.0);
        const Signal backward = DirectDFT(x, +1.0);
        const double tolerance = 1e-9 * n;

        Signal out(n, {7.0, 7.0});
        ASSERT_TRUE(FFTForward(x.data(), out.data(), n));
        ExpectNear(out, forward, tolerance);

        Signal inPlace = x;
        ASSERT_TRUE(FFTForwardInPlace(inPlace.data(), n));
        ExpectNear(inPlace, forward, tolerance);

        ASSERT_TRUE(FFTInverse(x.data(), out.data(), n, false));
        ExpectNear(out, backward, tolerance);

        inPlace = x;
        ASSERT_TRUE(FFTInverseInPlace(inPlace.data(), n, false));
        ExpectNear(inPlace, backward, tolerance);
    }
}

// The stages in their plainest order: one twiddle recurrence over k, all sub-transforms
// for each k. The transform works through large arrays in another order and must give
// exactly the same numbers.
void PlainButterflies(Signal& x, double sign) {
    const uint32_t n = static_cast<uint32_t>(x.size());
    // x must already be in bit-reversed order. Each stage joins pairs of transforms of length h
    // into ones of 2h; with n = 8 and h = 2, k = 0 pairs 0 with 2 and 4 with 6, and k = 1 pairs 1
    // with 3 and 5 with 7.
    for (uint32_t h = 1; h < n; h <<= 1) {
        const double theta = sign * 3.141592653589793 / h;
        // wpr equals cos(theta) - 1 but avoids the loss of digits for small angles. For h = 2
        // forward, wpr and wpi are both about -1, so the factor steps from 1 to -i. Rewriting the
        // formula could change the rounding and break the bit comparison.
        const double wpr = -2.0 * std::sin(theta / 2) * std::sin(theta / 2);
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (uint32_t k = 0; k < h; ++k) {
            for (uint32_t i = k; i < n; i += 2 * h) {
                ComplexDouble& a = x[i];
                ComplexDouble& b = x[i + h];
                const double tr = wr * b.re - wi * b.im;
                const double ti = wr * b.im + wi * b.re;
                // b is written first because it needs a as it was before tr and ti are added.
                b.re = a.re - tr;
                b.im = a.im - ti;
                a.re += tr;
                a.im += ti;
            }
            // The update of wi needs wr from before this step.
            const double oldWr = wr;
            wr = wr + wr * wpr - wi * wpi;
            wi = wi + oldWr * wpi + wi * wpr;
        }
    }
}

TEST(FFT, LargeSizesGiveTheSameNumbersAsThePlainStageOrder) {
    for (uint32_t n : {4096u, 16384u, 65536u}) {
        SCOPED_TRACE(n);
        const Signal x = RandomSignal(n, n + 1);
        for (bool inverse : {false, true}) {
            Signal expected(n);
            FFTBitReverseCopy(x.data(), expected.data(), n);
            PlainButterflies(expected, inverse ? 1.0 : -1.0);
            Signal out(n);
            ASSERT_TRUE(inverse ? FFTInverse(x.data(), out.data(), n, false)
                                : FFTForward(x.data(), out.data(), n));
            EXPECT_TRUE(SameBits(out, expected));
        }
    }
}

TEST(FFT, InverseUndoesForwardOnlyWhenScaled) {
    const uint32_t n = 512;
    const Signal x = RandomSignal(n, 3);
    const Signal before = x;
    Signal spectrum(n);
    Signal back(n);
    ASSERT_TRUE(FFTForward(x.data(), spectrum.data(), n));
    ASSERT_TRUE(FFTInverse(spectrum.data(), back.data(), n, true));
    ExpectNear(back, x, 1e-12);

    Signal unscaled(n);
    Signal times(n);
    ASSERT_TRUE(FFTInverse(spectrum.data(), unscaled.data(), n, false));
    for (uint32_t i = 0; i < n; ++i) times[i] = {x[i].re * n, x[i].im * n};
    // Without scaling the result is 512 times the input, so its rounding error is larger too and
    // the bound is wider than 1e-12.
    ExpectNear(unscaled, times, 1e-9);

    // The sources of the out-of-place forms are only read.
    EXPECT_TRUE(SameBits(x, before));
    Signal spectrumCopy = spectrum;
    ASSERT_TRUE(FFTInverse(spectrum.data(), back.data(), n, false));
    EXPECT_TRUE(SameBits(spectrum, spectrumCopy));
}

TEST(FFT, KnownTransforms) {
    // Two points: (1, 0), (0, 0) gives (1, 0) twice.
    Signal two = {{1.0, 0.0}, {0.0, 0.0}};
    Signal out(2);
    ASSERT_TRUE(FFTForward(two.data(), out.data(), 2));
    ExpectNear(out, {{1.0, 0.0}, {1.0, 0.0}}, 0.0);

    // One point is copied, or left as it is in place.
    Signal one = {{3.0, -2.0}};
    Signal oneOut(1, {0.0, 0.0});
    ASSERT_TRUE(FFTForward(one.data(), oneOut.data(), 1));
    ExpectNear(oneOut, one, 0.0);
    ASSERT_TRUE(FFTInverseInPlace(one.data(), 1, true));
    ExpectNear(one, {{3.0, -2.0}}, 0.0);

    // A cosine of k cycles over n real samples puts n/2 into bins k and n-k.
    const uint32_t n = 128;
    const uint32_t k = 5;
    Signal cosine(n);
    // Whole cycles keep the signal in two bins: the cosine is half the sum of two opposite
    // rotations, each adding 128 / 2 = 64, at bins 5 and 123.
    for (uint32_t i = 0; i < n; ++i) cosine[i] = {std::cos(2.0 * M_PI * k * i / n), 0.0};
    Signal bins(n);
    ASSERT_TRUE(FFTForward(cosine.data(), bins.data(), n));
    for (uint32_t i = 0; i < n; ++i) {
        double expected = (i == k || i == n - k) ? n / 2.0 : 0.0;
        EXPECT_NEAR(bins[i].re, expected, 1e-9) << i;
        EXPECT_NEAR(bins[i].im, 0.0, 1e-9) << i;
    }
}

TEST(FFT, RefusedSizesAndPointersTouchNothing) {
    Signal data(8, {1.0, 2.0});
    Signal out(8, {5.0, 5.0});
    const Signal before = data;
    const Signal outBefore = out;
    // Zero and sizes that are not powers of two are refused. The buffers hold 8 elements, so for
    // 12 and 100 the refusal must come before any access.
    for (uint32_t n : {0u, 3u, 6u, 12u, 100u}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(FFTForward(data.data(), out.data(), n));
        EXPECT_FALSE(FFTInverse(data.data(), out.data(), n, true));
        EXPECT_FALSE(FFTForwardInPlace(data.data(), n));
        EXPECT_FALSE(FFTInverseInPlace(data.data(), n, true));
    }
    EXPECT_FALSE(FFTForward(nullptr, out.data(), 8));
    EXPECT_FALSE(FFTForward(data.data(), nullptr, 8));
    EXPECT_FALSE(FFTInverse(nullptr, out.data(), 8, false));
    EXPECT_FALSE(FFTForwardInPlace(nullptr, 8));
    EXPECT_FALSE(FFTInverseInPlace(nullptr, 8, false));
    EXPECT_TRUE(SameBits(data, before));
    EXPECT_TRUE(SameBits(out, outBefore));
}
