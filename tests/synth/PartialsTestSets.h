#pragma once
// Small sets and envelopes for the kernel tests.

#include <gtest/gtest.h>

#include <initializer_list>

#include "synth/bank/SharedTables.h"
#include "synth/curves/CurvePoint.h"
#include "synth/curves/FreqEnvelope.h"
#include "synth/partials/Partials.h"

// The kernels read the shared tables: built once per test program.
class SharedTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildSharedTables(); }
};

// Envelope modes by what their positions count.
inline constexpr int32_t kHz = FreqEnvelope::kModeFrequency;
inline constexpr int32_t kHarmonics = FreqEnvelope::kModeHarmonics;

struct TestPartial {
    float frequency;
    float amplitude;
    float phase = 0.0f;
};

// The partials in order, targets equal to the current values, output gain left at 0.
inline void FillSet(Partials& set, std::initializer_list<TestPartial> partials) {
    set.Clear();
    for (const TestPartial& p : partials) set.AddPartial(p.frequency, p.amplitude, p.phase);
    for (int32_t i = 0; i < set.count; ++i) {
        set.FieldOf(i, Partials::kTargetAmplitude) = set.FieldOf(i, Partials::kAmplitude);
        set.FieldOf(i, Partials::kTargetFrequency) = set.FieldOf(i, Partials::kFrequency);
    }
}

// n harmonics 1 .. n, amplitude 1, targets set.
inline void FillHarmonics(Partials& set, int32_t n) {
    set.Clear();
    for (int32_t k = 1; k <= n; ++k) set.AddPartial(float(k), 1.0f, 0.0f);
    for (int32_t i = 0; i < set.count; ++i) {
        set.FieldOf(i, Partials::kTargetAmplitude) = 1.0f;
        set.FieldOf(i, Partials::kTargetFrequency) = float(i + 1);
    }
}

inline float Target(const Partials& set, int32_t i) {
    return set.FieldOf(i, Partials::kTargetAmplitude);
}
inline float TargetFrequency(const Partials& set, int32_t i) {
    return set.FieldOf(i, Partials::kTargetFrequency);
}

// A constant curve in the given mode.
inline FreqEnvelope ConstantEnvelope(float value, int32_t mode) {
    FreqEnvelope e;
    e.ResetToConstant(value);
    e.mode = mode;
    return e;
}

// The curve value(x) = x up to x = 1e6, in the given mode.
inline FreqEnvelope IdentityEnvelope(int32_t mode) {
    FreqEnvelope e;
    e.curve.ResetToSinglePoint(0.0f, 0.0f, 1.0f, kCurvePower);
    e.curve.InsertPoint(1e6f, 1e6f, 1.0f, kCurvePower, 0);
    e.mode = mode;
    return e;
}
