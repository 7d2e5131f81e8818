/*
 * Adds waveform-shaped amounts to harmonics 1 to n of a set. Each public function works out its
 * scale, where it needs one, and passes Mix a lambda that returns the amount for harmonic k. Mix
 * feeds the amounts to the set one by one and finishes the set when asked. Because amounts
 * accumulate, a caller can layer several families and ask for renormalising on the last one.
 */
#include "synth/dsp/HarmonicMixing.h"

#include <cmath>
#include <numbers>

#include "synth/dsp/HarmonicSums.h"

using namespace harmonics;

namespace {

constexpr double kPi = std::numbers::pi;

// Accumulates amount(k) at harmonics 1 .. n, then renormalises when asked.
template <typename Amount>
void Mix(Partials& set, int32_t n, bool renormalise, Amount amount) {
    // For n of 0 or less no amount is requested, so scales that were divided by an empty sum go
    // unused; renormalising still takes place.
    for (int32_t k = 1; k <= n; ++k) {
        set.AddOrAccumulate(static_cast<float>(k), static_cast<float>(amount(k)), 0.0f);
    }
    if (renormalise) {
        // Clearing comes before the gain update, since stale values in unused lanes would enter a
        // gain taken from a sum over whole blocks.
        set.ClearUnusedTail(true);
        set.UpdateGain();
    }
}

}  // namespace

void MixSineHarmonics(Partials& set, int32_t n, float x, bool renormalise) {
    Mix(set, n, renormalise, [x](int32_t k) { return k == 1 ? double{x} : 0.0; });
}

void MixSquareHarmonics(Partials& set, int32_t n, float x, bool renormalise) {
    // For n = 3 and x = 1, s is 1.333, and harmonics 1 and 3 get 0.75 and 0.25.
    double s = SumOver(n, IsOdd, [](int32_t k) { return 1.0 / k; });
    Mix(set, n, renormalise, [x, s](int32_t k) { return IsOdd(k) ? x / (k * s) : 0.0; });
}

void MixSawHarmonics(Partials& set, int32_t n, float x, bool renormalise) {
    double s = SumOver(
        n, [](int32_t) { return true; }, [](int32_t k) { return 0.5 / k; });
    Mix(set, n, renormalise, [x, s](int32_t k) { return (x / s) * 0.5 / k; });
}

void MixSawDownHarmonics(Partials& set, int32_t n, float x, bool renormalise) {
    double s = SumOver(
        n, [](int32_t) { return true; }, [](int32_t k) { return 0.5 / k; });
    Mix(set, n, renormalise, [x, s](int32_t k) { return -(x / s) * 0.5 / k; });
}

void MixTriangleHarmonics(Partials& set, int32_t n, float x, bool renormalise) {
    double s2 = SumOver(n, IsOdd, [](int32_t k) { return 1.0 / (double(k) * k); });
    double t = x / s2;
    // The magnitudes add up to x, not the signed amounts: n = 3 and x = 1 give s2 = 1.111, t = 0.9
    // and the amounts 0.9 and -0.1.
    Mix(set, n, renormalise, [t](int32_t k) {
        if (!IsOdd(k)) return 0.0;
        return (k % 4 == 1 ? t : -t) / (double(k) * k);
    });
}

void MixCubicHarmonics(Partials& set, int32_t n, float x, bool renormalise) {
    // Not normalised, so amounts can exceed x: with x = 1, harmonic 1 gets about -7.74 and
    // harmonic 2 about 8.37.
    Mix(set, n, renormalise, [x](int32_t k) {
        double kk = k;
        double sign = IsOdd(k) ? -1.0 : 1.0;
        return x * sign * (2.0 * kPi * kPi * kk * kk - 12.0) / (kk * kk * kk);
    });
}

void MixEvenHarmonics(Partials& set, int32_t n, float x, bool renormalise) {
    // Half is not rounded, so the total is exactly x just for even n. With n = 5 the two even
    // harmonics get x / 2.5 each, 0.8 x together.
    double a = x / Half(n);
    Mix(set, n, renormalise, [a](int32_t k) { return IsOdd(k) ? 0.0 : a; });
}

void MixOddHarmonics(Partials& set, int32_t n, float x, bool renormalise) {
    double a = x / Half(n);
    Mix(set, n, renormalise, [a](int32_t k) { return IsOdd(k) ? a : 0.0; });
}

void MixOctaveHarmonics(Partials& set, int32_t n, float x, bool renormalise) {
    int32_t digits = 0;
    // Counts binary digits, which equals the number of powers of two up to n: n = 10 has 4 digits,
    // and harmonics 1, 2, 4 and 8 get x / 4 each.
    for (uint32_t v = n > 0 ? static_cast<uint32_t>(n) : 0u; v != 0; v >>= 1) ++digits;
    double a = x / static_cast<double>(digits > 0 ? digits : 1);
    Mix(set, n, renormalise, [a](int32_t k) { return (k & (k - 1)) == 0 ? a : 0.0; });
}

void MixEvenDampedHarmonics(Partials& set, int32_t n, float x, float damping, bool renormalise) {
    auto even = [](int32_t k) { return !IsOdd(k); };
    auto term = [damping](int32_t k) { return std::pow(double(k), -double(damping)); };
    // For n = 1 no even harmonic exists and s is 0, but the lambda divides by s only for even k,
    // which then never occurs.
    double s = SumOver(n, even, term);
    Mix(set, n, renormalise,
        [&](int32_t k) { return even(k) ? x / (std::pow(double(k), double(damping)) * s) : 0.0; });
}

void MixOddDampedHarmonics(Partials& set, int32_t n, float x, float damping, bool renormalise) {
    auto term = [damping](int32_t k) { return std::pow(double(k), -double(damping)); };
    double s = SumOver(n, IsOdd, term);
    Mix(set, n, renormalise,
        [&](int32_t k) { return IsOdd(k) ? x / (std::pow(double(k), double(damping)) * s) : 0.0; });
}
