/*
 * Fills float tables with the harmonic amplitudes of a waveform, replacing what the table held.
 * Each filler calls Reset first and stops if the table is empty, then derives a scale from the
 * harmonics it will use and writes those entries. Harmonics that a filter or the doubling skips
 * keep the zero that Reset gave them. The sums and the writes must go over the same harmonics, or
 * the entries no longer add up to the requested total.
 */
#include "synth/dsp/HarmonicTables.h"

#include <cmath>
#include <cstring>

#include "synth/dsp/HarmonicSums.h"

using namespace harmonics;

namespace {

// n zeroed entries; false (table empty) for n <= 0.
bool Reset(TArray<float>& table, int32_t n) {
    // The false result must stop the caller: FillSineHarmonics, for one, writes entry 0 without a
    // further check.
    if (n <= 0) {
        table.SetCount(0);
        return false;
    }
    table.AllocateZeroed(n);
    table.SetCount(n);
    std::memset(table.Data(), 0, sizeof(float) * static_cast<size_t>(n));
    return true;
}

// Writes value(k) at every harmonic k <= n that passes the filter.
template <typename Filter, typename Value>
void Write(TArray<float>& table, int32_t n, Filter filter, Value value) {
    for (int32_t k = 1; k <= n; ++k) {
        if (filter(k)) table.Data()[k - 1] = static_cast<float>(value(k));
    }
}

// Harmonics first, 2 first, 4 first ... up to n.
template <typename Visit>
void ForEachDoubling(int32_t first, int32_t n, Visit visit) {
    // The counter has 64 bits because doubling can pass the 32-bit range: for n = 2147483647 the
    // step after 2^30 is 2^31. The value passed on never exceeds n, so the cast fits.
    for (int64_t k = first; k <= n; k *= 2) visit(static_cast<int32_t>(k));
}

// The first pass sums the weights, the second shares out the total. From first = 1 with n = 4,
// damping 1 and total 1, s is 1.75 and the table reads 0.571, 0.286, 0, 0.143. If first exceeds n,
// both passes are empty and the table stays zero.
void FillDoublings(TArray<float>& table, int32_t n, int32_t first, float damping, float total) {
    if (!Reset(table, n)) return;
    double s = 0.0;
    ForEachDoubling(first, n, [&](int32_t k) { s += std::pow(double(k), -double(damping)); });
    ForEachDoubling(first, n, [&](int32_t k) {
        table.Data()[k - 1] =
            static_cast<float>(total / (std::pow(double(k), double(damping)) * s));
    });
}

template <typename Filter>
void FillDamped(TArray<float>& table, int32_t n, float damping, bool alternate, float total,
                Filter filter, int32_t negativeResidue) {
    if (!Reset(table, n)) return;
    auto term = [damping](int32_t k) { return std::pow(double(k), -double(damping)); };
    // The true sum is used for positive damping only. Otherwise n / 2 stands in for the count, so
    // damping 0, n = 5 and the odd filter give three entries of total / 2.5, or 1.2 x total.
    double t = damping > 0.0f ? total / SumOver(n, filter, term) : total / Half(n);
    Write(table, n, filter, [&](int32_t k) {
        // The sign is applied after scaling and does not enter the sum, so with positive damping
        // it is the magnitudes that add up to the total.
        double sign = alternate && k % 4 == negativeResidue ? -1.0 : 1.0;
        return sign * t * term(k);
    });
}

auto All = [](int32_t) { return true; };
auto Even = [](int32_t k) { return !IsOdd(k); };

}  // namespace

void FillSineHarmonics(TArray<float>& table, int32_t n, float x) {
    if (!Reset(table, n)) return;
    table.Data()[0] = x;
}

void FillSquareHarmonics(TArray<float>& table, int32_t n, float total) {
    if (!Reset(table, n)) return;
    double s = SumOver(n, IsOdd, [](int32_t k) { return 1.0 / k; });
    Write(table, n, IsOdd, [&](int32_t k) { return total / (k * s); });
}

void FillSawHarmonics(TArray<float>& table, int32_t n, float x) {
    if (!Reset(table, n)) return;
    double s = SumOver(n, All, [](int32_t k) { return 0.5 / k; });
    // Negative throughout, the same amounts as MixSawDownHarmonics: n = 2 and x = 1 give s = 0.75
    // and the entries -0.667 and -0.333.
    Write(table, n, All, [&](int32_t k) { return (x / s) * -0.5 / k; });
}

void FillTriangleHarmonics(TArray<float>& table, int32_t n, float total) {
    if (!Reset(table, n)) return;
    double s2 = SumOver(n, IsOdd, [](int32_t k) { return 1.0 / (double(k) * k); });
    double t = total / s2;
    Write(table, n, IsOdd, [&](int32_t k) { return (k % 4 == 1 ? t : -t) / (double(k) * k); });
}

void FillEvenHarmonics(TArray<float>& table, int32_t n, float x) {
    if (!Reset(table, n)) return;
    // Half(n) cannot be 0 here because Reset has already turned away n of 0 or less.
    Write(table, n, Even, [&](int32_t) { return x / Half(n); });
}

void FillOddHarmonics(TArray<float>& table, int32_t n, float x) {
    if (!Reset(table, n)) return;
    Write(table, n, IsOdd, [&](int32_t) { return x / Half(n); });
}

void FillOctaveHarmonics(TArray<float>& table, int32_t n, float damping, float total) {
    FillDoublings(table, n, 1, damping, total);
}

void FillFifthHarmonics(TArray<float>& table, int32_t n, float damping, float total) {
    FillDoublings(table, n, 3, damping, total);
}

void FillEvenDampedHarmonics(TArray<float>& table, int32_t n, float damping, bool alternate,
                             float total) {
    FillDamped(table, n, damping, alternate, total, Even, 0);
}

void FillOddDampedHarmonics(TArray<float>& table, int32_t n, float damping, bool alternate,
                            float total) {
    FillDamped(table, n, damping, alternate, total, IsOdd, 3);
}
