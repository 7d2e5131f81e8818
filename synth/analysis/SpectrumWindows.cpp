/*
 * Fills tables with window functions for spectrum analysis. Each maker passes its formula to Fill,
 * which sizes the table and supplies the index and the span M. The windows are symmetric, with the
 * first and last entries at the two ends of the curve.
 */
#include <cmath>

#include "synth/analysis/AudioSpectrum.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Fills n values of f(i, M) with M = n - 1; a table of one value gets f(0, 1).
template <typename F>
void Fill(TArray<float>& table, int32_t n, F f) {
    table.SetCount(0);
    if (n <= 0) return;
    table.SetCount(n);
    // A double span keeps i / m from being an integer division, and 1 for a single value avoids
    // dividing by zero.
    const double m = n > 1 ? n - 1 : 1;
    for (int32_t i = 0; i < n; ++i) table[i] = f(i, m);
}

float Cos(double angle) {
    return std::cos(static_cast<float>(angle));
}

}  // namespace

void MakeBlackmanHarrisWindow(TArray<float>& table, int32_t n) {
    Fill(table, n, [](int32_t i, double m) {
        return 0.35875f - 0.48829f * Cos(2 * kPi * i / m) + 0.14128f * Cos(4 * kPi * i / m) -
               0.01168f * Cos(6 * kPi * i / m);
    });
}

void MakeBlackmanWindow(TArray<float>& table, int32_t n) {
    Fill(table, n, [](int32_t i, double m) {
        return 0.42f - 0.5f * Cos(2 * kPi * i / m) + 0.08f * Cos(4 * kPi * i / m);
    });
}

void MakeHammingWindow(TArray<float>& table, int32_t n) {
    Fill(table, n, [](int32_t i, double m) { return 0.54f - 0.46f * Cos(2 * kPi * i / m); });
}

void MakeHannWindow(TArray<float>& table, int32_t n) {
    Fill(table, n, [](int32_t i, double m) { return (1.0f - Cos(2 * kPi * i / m)) / 2.0f; });
}

void MakeTriangularWindow(TArray<float>& table, int32_t n) {
    Fill(table, n, [](int32_t i, double m) {
        // For n = 5, M is 4 and the values are 0, 0.5, 1, 0.5, 0.
        return static_cast<float>(1.0 - std::fabs((i - m / 2) / (m / 2)));
    });
}

void MakeRectangularWindow(TArray<float>& table, int32_t n) {
    Fill(table, n, [](int32_t, double) { return 1.0f; });
}
