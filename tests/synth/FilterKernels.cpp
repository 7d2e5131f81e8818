/*
 * Checks the functions that shape a partial set's target amplitudes (filter shapes, resonance and
 * envelope gain) and those that sum amplitudes or derive the output gain. The shape and resonance
 * tests start from target amplitudes of 1, so the target read back is the gain that was applied.
 * The functions change the set in place and gains build up, so a test refills the set before a
 * case that needs a fresh start. Invalid selectors and neutral settings are checked by comparing
 * the set's whole storage byte for byte.
 */
#include "synth/dsp/FilterKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "synth/bank/SharedTables.h"
#include "synth/curves/FreqEnvelope.h"
#include "synth/dsp/SynthMath.h"
#include "synth/partials/Partials.h"
#include "tests/support/AllocationCounter.h"
#include "tests/synth/PartialsTestSets.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

using FilterKernels = SharedTablesTest;

// Partials of amplitude 1 at the given frequencies (Hz, frequency scale 1).
void FillAt(Partials& set, const std::vector<float>& frequencies) {
    // Tests fill the same set several times, so the partials of the previous case have to go
    // first.
    set.Clear();
    for (float f : frequencies) set.AddPartial(f, 1.0f, 0.0f);
    // The target fields are written explicitly because they are what the filters work on and what
    // the checks read back.
    for (int32_t i = 0; i < set.count; ++i) {
        set.FieldOf(i, Partials::kTargetAmplitude) = 1.0f;
        set.FieldOf(i, Partials::kTargetFrequency) = frequencies[i];
    }
}

// One row of the shape table. Each gain belongs to the frequency at the same index, so the two
// lists must have equal lengths.
struct ShapeCase {
    const char* name;
    int32_t type;
    int32_t shape;
    float exponent;
    std::vector<float> frequencies;
    std::vector<float> gains;
};

// With cutoff 1000 and width 200, the low-pass slope runs from 1000 to 1200, the high-pass slope
// from 800 to 1000, and the band types reach 100 to either side. The exponential gain is the rest
// of the slope raised to the exponent: at 1150 a quarter is left, giving 0.25 for exponent 1 and
// 0.0625 for 2. The connecting form bends both halves: at 1050 with exponent 2 it is 1 - 0.5 *
// 0.5^2 = 0.875.
TEST_F(FilterKernels, FilterShapesAroundCutoff1000Width200) {
    // The sinc shape is done after half the width in low and high pass too: low pass reaches 0 at
    // 1100, not 1200. A partial 50 away from the cutoff is therefore halfway, at kernel position
    // 0.5.
    const float sinc50 = SincKernel(0.5f);
    // The brickwall rows pin down who owns the edge: low pass and high pass both drop a partial
    // exactly at 1000, band pass keeps those at 900 and 1100, and band reject removes them.
    const std::vector<ShapeCase> cases = {
        {"LP exponential",
         kFilterLowPass,
         kFilterShapeExponential,
         1.0f,
         {900, 1000, 1100, 1150, 1200, 1300},
         {1, 1, 0.5f, 0.25f, 0, 0}},
        {"LP exponential k=2",
         kFilterLowPass,
         kFilterShapeExponential,
         2.0f,
         {1100, 1150},
         {0.25f, 0.0625f}},
        {"LP connecting k=2",
         kFilterLowPass,
         kFilterShapeExponentialConnecting,
         2.0f,
         {1000, 1050, 1100, 1150, 1200},
         {1, 0.875f, 0.5f, 0.125f, 0}},
        {"LP sinc",
         kFilterLowPass,
         kFilterShapeSinc,
         1.0f,
         {999, 1000, 1050, 1100, 1150, 1200, 1201},
         {1, 1, sinc50, 0, 0, 0, 0}},
        {"LP brickwall", kFilterLowPass, kFilterShapeBrickwall, 1.0f, {999, 1000, 1001}, {1, 0, 0}},
        {"HP exponential",
         kFilterHighPass,
         kFilterShapeExponential,
         1.0f,
         {700, 800, 900, 1000, 1100},
         {0, 0, 0.5f, 1, 1}},
        {"HP sinc",
         kFilterHighPass,
         kFilterShapeSinc,
         1.0f,
         {850, 900, 950, 1000, 1001},
         {0, 0, sinc50, 1, 1}},
        {"HP brickwall",
         kFilterHighPass,
         kFilterShapeBrickwall,
         1.0f,
         {999, 1000, 1001},
         {0, 0, 1}},
        {"BP exponential",
         kFilterBandPass,
         kFilterShapeExponential,
         1.0f,
         {899, 900, 950, 1000, 1050, 1100, 1101},
         {0, 0, 0.5f, 1, 0.5f, 0, 0}},
        {"BP sinc",
         kFilterBandPass,
         kFilterShapeSinc,
         1.0f,
         {899, 950, 1000, 1050, 1101},
         {0, sinc50, 1, sinc50, 0}},
        {"BP brickwall",
         kFilterBandPass,
         kFilterShapeBrickwall,
         1.0f,
         {899, 900, 1000, 1100, 1101},
         {0, 1, 1, 1, 0}},
        {"BR exponential",
         kFilterBandReject,
         kFilterShapeExponential,
         1.0f,
         {899, 900, 950, 1000, 1050, 1101},
         {1, 1, 0.5f, 0, 0.5f, 1}},
        {"BR sinc",
         kFilterBandReject,
         kFilterShapeSinc,
         1.0f,
         {899, 950, 1000},
         {1, 1 - sinc50, 0}},
        {"BR brickwall",
         kFilterBandReject,
         kFilterShapeBrickwall,
         1.0f,
         {899, 900, 1000, 1100, 1101},
         {1, 0, 0, 0, 1}},
    };
    for (const ShapeCase& c : cases) {
        Partials set;
        FillAt(set, c.frequencies);
        ApplyFilterShape(set, c.type, kHz, 1000.0f, 200.0f, c.shape, c.exponent);
        for (size_t i = 0; i < c.gains.size(); ++i) {
            EXPECT_NEAR(Target(set, int32_t(i)), c.gains[i], 1e-4f)
                << c.name << " at " << c.frequencies[i];
        }
    }
}

TEST_F(FilterKernels, UnknownTypeModeOrShapeChangesNothing) {
    Partials set;
    FillAt(set, {900, 1000, 1100});
    // The copy covers all fields of the set, so a stray write outside the target amplitudes would
    // show as well.
    std::vector<float> before(set.blocks.begin(), set.blocks.end());
    // Each call has one bad selector and otherwise valid arguments: types 4 and -1, mode 1, shape
    // 4, and mode 2 for the resonance. A brickwall at 1000 would change these partials if it were
    // applied.
    ApplyFilterShape(set, 4, kHz, 1000.0f, 200.0f, kFilterShapeBrickwall, 1.0f);
    ApplyFilterShape(set, -1, kHz, 1000.0f, 200.0f, kFilterShapeBrickwall, 1.0f);
    ApplyFilterShape(set, kFilterLowPass, 1, 1000.0f, 200.0f, kFilterShapeBrickwall, 1.0f);
    ApplyFilterShape(set, kFilterLowPass, kHz, 1000.0f, 200.0f, 4, 1.0f);
    ApplyResonance(set, 2, 1000.0f, 6.0f, 200.0f, kFilterShapeBrickwall, 1.0f);
    EXPECT_EQ(std::memcmp(before.data(), set.blocks.Data(), before.size() * sizeof(float)), 0);
}

TEST_F(FilterKernels, HarmonicModeFollowsTheNoteHertzModeDoesNot) {
    Partials set;
    FillHarmonics(set, 4);
    set.frequencyScale = 100.0f;
    // At scale 100 the harmonics lie at 100, 200, 300 and 400 Hz, so 250 Hz falls between index 1
    // and index 2. At scale 200 index 1 is already at 400 Hz.
    ApplyFilterShape(set, kFilterLowPass, kHz, 250.0f, 0.0f, kFilterShapeBrickwall, 1.0f);
    EXPECT_EQ(Target(set, 1), 1.0f);
    EXPECT_EQ(Target(set, 2), 0.0f);
    // An octave higher the same Hz cutoff removes the second harmonic too.
    FillHarmonics(set, 4);
    set.frequencyScale = 200.0f;
    ApplyFilterShape(set, kFilterLowPass, kHz, 250.0f, 0.0f, kFilterShapeBrickwall, 1.0f);
    EXPECT_EQ(Target(set, 0), 1.0f);
    EXPECT_EQ(Target(set, 1), 0.0f);
    // In harmonics the cutoff stays at harmonic 2.5 whatever the scale.
    FillHarmonics(set, 4);
    set.frequencyScale = 200.0f;
    ApplyFilterShape(set, kFilterLowPass, kHarmonics, 2.5f, 0.0f, kFilterShapeBrickwall, 1.0f);
    EXPECT_EQ(Target(set, 1), 1.0f);
    EXPECT_EQ(Target(set, 2), 0.0f);
}

TEST_F(FilterKernels, ZeroWidthSlopesStayFinite) {
    // The slope position (F - c) / w is 0 / 0 at the cutoff itself.
    for (int32_t type : {kFilterLowPass, kFilterHighPass, kFilterBandPass, kFilterBandReject}) {
        for (int32_t shape :
             {kFilterShapeExponential, kFilterShapeExponentialConnecting, kFilterShapeSinc}) {
            Partials set;
            FillAt(set, {999, 1000, 1001});
            ApplyFilterShape(set, type, kHz, 1000.0f, 0.0f, shape, 1.0f);
            // The neighbours at 999 and 1001 matter too: there the division gives -1 / 0 and 1 /
            // 0, which are infinite.
            for (int32_t i = 0; i < 3; ++i) {
                EXPECT_TRUE(std::isfinite(Target(set, i))) << type << " " << shape << " " << i;
            }
            // Without a slope the filter is a step, and the cutoff itself belongs to the passing
            // side for all types but band reject.
            float atCutoff = type == kFilterBandReject ? 0.0f : 1.0f;
            EXPECT_EQ(Target(set, 1), atCutoff) << type << " " << shape;
        }
    }
}

TEST_F(FilterKernels, ResonancePeaksAndNotches) {
    Partials set;
    FillAt(set, {899, 900, 950, 1000, 1050, 1100, 1101});
    std::vector<float> before(set.blocks.begin(), set.blocks.end());
    // A gain of 0 dB, or a width of 0, has to leave the set bit for bit as it was.
    ApplyResonance(set, kHz, 1000.0f, 0.0f, 200.0f, kFilterShapeExponential, 1.0f);
    ApplyResonance(set, kHz, 1000.0f, 6.0f, 0.0f, kFilterShapeExponential, 1.0f);
    EXPECT_EQ(std::memcmp(before.data(), set.blocks.Data(), before.size() * sizeof(float)), 0);

    // 6.0206 dB is a factor of 10^(6.0206 / 20) = 2. The peak adds the factor less one, times the
    // slope: 1 + 1 * 0.5 = 1.5 at 950 and 1050, and nothing at the edges 900 and 1100.
    ApplyResonance(set, kHz, 1000.0f, 6.0206f, 200.0f, kFilterShapeExponential, 1.0f);
    const float peak[] = {1, 1, 1.5f, 2, 1.5f, 1, 1};
    for (int32_t i = 0; i < 7; ++i) EXPECT_NEAR(Target(set, i), peak[i], 1e-4f) << i;

    FillAt(set, {900, 950, 1000, 1050});
    // As a plain factor -100 dB would be 0.00001, but the centre is expected to be exactly 0.
    // Halfway down the slope the notch leaves 1 - 0.5 = 0.5.
    ApplyResonance(set, kHz, 1000.0f, -100.0f, 200.0f, kFilterShapeExponential, 1.0f);
    EXPECT_EQ(Target(set, 0), 1.0f);
    EXPECT_NEAR(Target(set, 1), 0.5f, 1e-6f);
    EXPECT_EQ(Target(set, 2), 0.0f);

    FillAt(set, {899, 900, 1000, 1100});
    // The brickwall has no slope: the whole band from 900 to 1100, edges included, gets the full
    // factor, and 899 stays outside.
    ApplyResonance(set, kHz, 1000.0f, -120.0f, 200.0f, kFilterShapeBrickwall, 1.0f);
    EXPECT_EQ(Target(set, 0), 1.0f);
    EXPECT_EQ(Target(set, 1), 0.0f);
    EXPECT_EQ(Target(set, 3), 0.0f);

    FillAt(set, {950, 1000});
    ApplyResonance(set, kHz, 1000.0f, 6.0206f, 200.0f, kFilterShapeSinc, 1.0f);
    EXPECT_NEAR(Target(set, 1), 2.0f, 1e-4f);
    // The same sum as above, with the kernel as the slope: 1 + (2 - 1) * SincKernel(0.5).
    EXPECT_NEAR(Target(set, 0), SincKernel(0.5f) + 1.0f, 1e-3f);
    FillAt(set, {950});
    // Shape 7 is unknown, so the target keeps its 1.
    ApplyResonance(set, kHz, 1000.0f, 6.0f, 200.0f, 7, 1.0f);
    EXPECT_EQ(Target(set, 0), 1.0f);
}

TEST_F(FilterKernels, EnvelopeGainByMode) {
    Partials set;
    FillHarmonics(set, 3);
    set.frequencyScale = 10.0f;
    set.FieldOf(0, Partials::kFrequency) = 7.0f;  // the current frequency is not read
    // In harmonic mode the envelope is read at the target frequency without the scale of 10, so
    // the partials get 1 and 3.
    ApplyEnvelopeGain(set, IdentityEnvelope(kHarmonics));
    EXPECT_EQ(Target(set, 0), 1.0f);
    EXPECT_EQ(Target(set, 2), 3.0f);
    FillHarmonics(set, 3);
    set.frequencyScale = 10.0f;
    // In Hz mode the scale counts: the second harmonic is looked up at 2 * 10 = 20.
    ApplyEnvelopeGain(set, IdentityEnvelope(kHz));
    EXPECT_EQ(Target(set, 1), 20.0f);
    // Mode 1 is neither Hz nor harmonics, so the constant 0 is not applied and the 20 from the
    // previous call stays.
    ApplyEnvelopeGain(set, ConstantEnvelope(0.0f, 1));
    EXPECT_EQ(Target(set, 1), 20.0f);

    // The additive form reads the current frequency value whatever the mode.
    FillHarmonics(set, 2);
    set.FieldOf(1, Partials::kFrequency) = 5.0f;
    // With an identity envelope each partial gains its own current frequency: 1 + 1 = 2 and 1 + 5
    // = 6.
    AddEnvelopeToTargetAmplitudes(set, IdentityEnvelope(1));
    EXPECT_EQ(Target(set, 0), 2.0f);
    EXPECT_EQ(Target(set, 1), 6.0f);
}

TEST_F(FilterKernels, SumsMaximumAndGain) {
    Partials set;
    FillSet(set, {{1, 0.5f}, {2, -0.25f}, {3, 0.125f}});
    set.FieldOf(1, Partials::kTargetAmplitude) = -2.0f;
    EXPECT_FLOAT_EQ(SumAbsAmplitudes(set), 0.875f);
    // The negative target counts by its magnitude: 0.5 + 2 + 0.125 = 2.625. The current amplitudes
    // keep their own sum.
    EXPECT_FLOAT_EQ(SumAbsTargetAmplitudes(set), 2.625f);
    EXPECT_EQ(GetMaxAbsAmplitude(set), 0.5f);
    SetGain(set, 0.3f);
    EXPECT_EQ(set.outputGain, 0.3f);
    // UpdateGain replaces the gain set by hand with the reciprocal of the summed amplitudes.
    set.UpdateGain();
    EXPECT_FLOAT_EQ(set.outputGain, 1.0f / 0.875f);

    Partials empty;
    empty.Clear();
    EXPECT_EQ(GetMaxAbsAmplitude(empty), 0.0f);
    EXPECT_EQ(SumAbsAmplitudes(empty), 0.0f);
    empty.UpdateGain();
    EXPECT_EQ(empty.outputGain, 1.0f);
    // The sum is only 0.0001, whose reciprocal would be 10000. For such a near-silent set the gain
    // falls back to 1, as it does for an empty one.
    FillSet(set, {{1, 0.00005f}, {2, 0.00005f}});
    set.UpdateGain();
    EXPECT_EQ(set.outputGain, 1.0f);
}

TEST_F(FilterKernels, KernelsDoNotAllocate) {
    Partials set;
    FillHarmonics(set, 30);
    set.frequencyScale = 110.0f;
    const FreqEnvelope envelope = IdentityEnvelope(kHz);
    const float* blocks = set.blocks.Data();
    // Counting starts after the set and the envelope are built, so their own allocations are left
    // out. The block pointer taken above must also be the same at the end.
    AllocationCounter counter;
    for (int32_t type = 0; type < 4; ++type) {
        for (int32_t shape = 0; shape < 4; ++shape) {
            ApplyFilterShape(set, type, kHz, 1000.0f, 300.0f, shape, 1.3f);
            ApplyResonance(set, kHarmonics, 5.0f, 3.0f, 2.0f, shape, 0.7f);
        }
    }
    ApplyEnvelopeGain(set, envelope);
    AddEnvelopeToTargetAmplitudes(set, envelope);
    EXPECT_GE(SumAbsTargetAmplitudes(set), 0.0f);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(set.blocks.Data(), blocks);
}

}  // namespace
