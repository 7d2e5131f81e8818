// Harmonic spectra of the standard waveforms: what a new set starts with and what old
// chunks that name a generator are rebuilt with. Harmonic k has frequency value k.

#include <cmath>
#include <numbers>

#include "synth/partials/Partials.h"

namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

void Partials::FlipNegativeAmplitudes() {
    for (int32_t i = 0; i < count; ++i) {
        float& amplitude = FieldOf(i, kAmplitude);
        if (amplitude < 0.0f) {
            amplitude = -amplitude;
            float& phase = FieldOf(i, kPhase);
            phase = phase > 0.5f ? phase - 0.5f : phase + 0.5f;
        }
    }
}

// Belongs at the end of each generator, after any flip, so that the gain is computed from the
// final amplitudes.
void Partials::FinishGenerated() {
    ClearUnusedTail(true);
    UpdateGain();
}

void Partials::MakeSine(int32_t n) {
    Clear();
    AddPartial(1.0f, 1.0f, 0.0f);
    // The upper harmonics are added silent, so they exist for later edits. The fundamental is
    // added even when n is 0.
    for (int32_t k = 2; k <= n; ++k) AddPartial(static_cast<float>(k), 0.0f, 0.0f);
    FinishGenerated();
}

void Partials::MakeSquare(int32_t n) {
    Clear();
    // Each pass adds an odd harmonic and a silent even one, so an odd n is rounded down: 7 gives 6
    // partials.
    for (int32_t i = 0; i < n / 2; ++i) {
        int32_t k = 2 * i + 1;
        AddPartial(static_cast<float>(k), 1.0f / static_cast<float>(k), 0.0f);
        AddPartial(static_cast<float>(k + 1), 0.0f, 0.0f);
    }
    FinishGenerated();
}

void Partials::MakeAsymmetricSquare(int32_t n, float duty) {
    Clear();
    for (int32_t k = 1; k <= n; ++k) {
        // At duty 0.5 harmonic 1 gets about 0.637, harmonic 2 practically 0, and harmonic 3 about
        // -0.212, which the flip turns into 0.212 with its phase moved from 0.25 to 0.75.
        double a = (2.0 / kPi) / k * std::sin(kPi * k * duty);
        AddPartial(static_cast<float>(k), static_cast<float>(a), 0.25f);
    }
    FlipNegativeAmplitudes();
    FinishGenerated();
}

void Partials::MakeSawUp(int32_t n) {
    Clear();
    for (int32_t k = 1; k <= n; ++k) {
        AddPartial(static_cast<float>(k), 0.5f / static_cast<float>(k), 0.0f);
    }
    FinishGenerated();
}

void Partials::MakeSawDown(int32_t n) {
    Clear();
    for (int32_t k = 1; k <= n; ++k) {
        AddPartial(static_cast<float>(k), -0.5f / static_cast<float>(k), 0.0f);
    }
    // Every term is negative here, so all harmonics end with amplitude 0.5 / k at phase 0.5.
    FlipNegativeAmplitudes();
    FinishGenerated();
}

void Partials::MakeAlternatingTriangle(int32_t n) {
    Clear();
    for (int32_t i = 0; i < n / 2; ++i) {
        int32_t k = 2 * i + 1;
        // The sign alternates over the odd harmonics: 1, -1/9, 1/25. After the flip the negative
        // ones sit at phase 0.5.
        float sign = (i & 1) == 0 ? 1.0f : -1.0f;
        // k * k in a wide type: 32 bits overflow from k = 46341.
        AddPartial(static_cast<float>(k), sign / static_cast<float>(double(k) * k), 0.0f);
        AddPartial(static_cast<float>(k + 1), 0.0f, 0.0f);
    }
    FlipNegativeAmplitudes();
    FinishGenerated();
}

void Partials::MakeAsymmetricTriangle(int32_t n, float asymmetry) {
    Clear();
    double s = asymmetry;
    for (int32_t k = 1; k <= n; ++k) {
        double sign = (k & 1) != 0 ? -1.0 : 1.0;
        // Both s and s - 1 are divisors, so asymmetry must be neither 0 nor 1. At 2 the sine is 1,
        // 0, -1 for k = 1, 2, 3, giving -1, about 0 and 1/9 before the flip.
        double a = sign * std::sin(kPi * k * (s - 1.0) / s) / (double(k) * k * (s - 1.0));
        AddPartial(static_cast<float>(k), static_cast<float>(a), 0.0f);
    }
    FlipNegativeAmplitudes();
    FinishGenerated();
}

void Partials::MakeSemicircle(int32_t n) {
    Clear();
    for (int32_t i = 0; i < n / 2; ++i) {
        int32_t k = 2 * i + 1;
        // About 0.811 for k = 1 and 0.090 for k = 3.
        double a = 8.0 / (kPi * kPi * double(k) * k);
        AddPartial(static_cast<float>(k), static_cast<float>(a), 0.0f);
        AddPartial(static_cast<float>(k + 1), 0.0f, 0.0f);
    }
    FlipNegativeAmplitudes();
    FinishGenerated();
}

void Partials::MakeCubicSeries(int32_t n) {
    Clear();
    for (int32_t k = 1; k <= n; ++k) {
        double sign = (k & 1) != 0 ? -1.0 : 1.0;
        double kk = k;
        // The terms for k = 1, 2 and 3 are about -7.74, 8.37 and -6.14, stored with their signs.
        double a = sign * (2.0 * kPi * kPi * kk * kk - 12.0) / (kk * kk * kk);
        AddPartial(static_cast<float>(k), static_cast<float>(a), 0.0f);
    }
    FinishGenerated();
}
