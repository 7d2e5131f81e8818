/*
 * Checks the numeric helpers for pitch, level, interpolation, timing, sinc kernels and shaping
 * curves, then the names, icons and menu order of the LFO shapes. Much of it pins down the edges:
 * zero, negative, out-of-range and NaN arguments must give a defined result. These tests have no
 * fixture, so those that read the sinc table build it themselves first.
 */
#include "synth/dsp/SynthMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "synth/bank/SharedTables.h"
#include "synth/dsp/LFOShapeNames.h"

namespace {

// Packs four characters with the first in the highest byte, so "!sin" becomes 0x2173696E. The
// array parameter accepts only four-character literals, and the uint8_t casts keep a negative char
// from spilling into the higher bytes.
constexpr uint32_t Code(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

TEST(SynthMath, PitchConversions) {
    EXPECT_FLOAT_EQ(MIDINoteToFrequency(69), 440.0f);
    EXPECT_FLOAT_EQ(MIDINoteToFrequency(81), 880.0f);
    EXPECT_FLOAT_EQ(MIDINoteToFrequency(57), 220.0f);
    EXPECT_NEAR(MIDINoteToFrequency(60), 261.6256f, 1e-3f);
    // Zero and negative frequencies have no logarithm, so they map to note 0.
    EXPECT_EQ(FrequencyToMIDINote(0), 0.0f);
    EXPECT_EQ(FrequencyToMIDINote(-10), 0.0f);
    EXPECT_NEAR(FrequencyToMIDINote(440), 69.0f, 1e-4f);
    EXPECT_NEAR(FrequencyToMIDINote(880), 81.0f, 1e-4f);
    EXPECT_NEAR(FrequencyToMIDINote(MIDINoteToFrequency(37.5f)), 37.5f, 1e-3f);
    // The result is log2 of the first argument over the second: 880 / 220 = 4 gives 2, and
    // swapping the arguments flips the sign.
    EXPECT_NEAR(OctavesBetween(880, 220), 2.0f, 1e-5f);
    EXPECT_NEAR(OctavesBetween(100, 200), -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(TransposeByOctaves(2, 110), 440.0f);
    EXPECT_FLOAT_EQ(TransposeByOctaves(-1, 110), 55.0f);
}

TEST(SynthMath, LevelConversions) {
    EXPECT_NEAR(DBToAmplitude(-6, -100), 0.501187f, 1e-6f);
    // At or below the floor the result is exact silence, not the 0.00001 that -100 dB would give.
    EXPECT_EQ(DBToAmplitude(-100, -100), 0.0f);
    EXPECT_EQ(DBToAmplitude(-120, -100), 0.0f);
    EXPECT_FLOAT_EQ(DBToAmplitude(0, -100), 1.0f);
    // Zero and negative amplitudes return the floor, which keeps the logarithm away from them.
    EXPECT_EQ(AmplitudeToDB(0, -100), -100.0f);
    EXPECT_EQ(AmplitudeToDB(-1, -100), -100.0f);
    EXPECT_NEAR(AmplitudeToDB(0.5f, -100), -6.0206f, 1e-4f);
    EXPECT_FLOAT_EQ(AmplitudeToDB(10, -100), 20.0f);
}

TEST(SynthMath, Interpolation) {
    // Both points share x = 2, so the slope would divide by zero; the y of the first point is
    // returned.
    EXPECT_EQ(InterpolateLinear(5, 2, 7, 2, 9), 7.0f);
    EXPECT_FLOAT_EQ(InterpolateLinear(3, 2, 10, 4, 20), 15.0f);
    EXPECT_FLOAT_EQ(InterpolateLinear(6, 2, 10, 4, 20), 30.0f);  // extrapolates
    float y = -1, x = -1;
    // A quarter of the way from (0, 4) to (8, 8) is x = 2, y = 5. The y output comes before the x
    // output, and either pointer may be null.
    LerpPoint(0.25f, 0, 4, 8, 8, &y, &x);
    EXPECT_FLOAT_EQ(y, 5.0f);
    EXPECT_FLOAT_EQ(x, 2.0f);
    LerpPoint(0.5f, 0, 4, 8, 8, &y, nullptr);
    EXPECT_FLOAT_EQ(y, 6.0f);
    LerpPoint(0.5f, 0, 4, 8, 8, nullptr, &x);
    EXPECT_FLOAT_EQ(x, 4.0f);
}

TEST(SynthMath, TimeGrid) {
    EXPECT_FLOAT_EQ(BeatsToMilliseconds(2, 120), 1000.0f);
    EXPECT_FLOAT_EQ(BarDivisionRate(4, 120), 4.2666669f / 4 * 120);
    // 4.2667 / 3 * 120 = 170.67, which is cut off to 170 and not rounded.
    EXPECT_EQ(BarDivisionCount(3, 120), 170);
    // A zero or absurd divisor gives a bounded count, not an undefined conversion.
    EXPECT_EQ(BarDivisionCount(0, 120), std::numeric_limits<int32_t>::max());
    // Infinity times zero is NaN, which has to become 0 before the conversion to an integer.
    EXPECT_EQ(BarDivisionCount(0, 0), 0);
}

TEST(SynthMath, SincKernelValue) {
    // The sine term is 0 / 0 at this point, so it needs its own case; the limit is 0.82153815 +
    // 0.17846185 = 1.
    EXPECT_EQ(SincKernelValue(0), 1.0f);
    EXPECT_NEAR(SincKernelValue(1), 0.0f, 1e-6f);
    EXPECT_NEAR(SincKernelValue(-1), 0.0f, 1e-6f);
    EXPECT_EQ(SincKernelValue(1.0001f), 0.0f);
    EXPECT_EQ(SincKernelValue(-1.0001f), 0.0f);
    // The argument of the sine is 4.5 x, here 2.25, and the result is about 0.4626. At x = 1 the
    // two terms cancel, so the kernel reaches zero at its edge without a jump.
    EXPECT_FLOAT_EQ(SincKernelValue(0.5f), 0.82153815f * std::sin(2.25f) / 2.25f + 0.17846185f);
    EXPECT_FLOAT_EQ(SincKernelValue(0.3f), SincKernelValue(-0.3f));
}

TEST(SynthMath, SincKernelReadsTheSharedTable) {
    BuildSharedTables();
    ASSERT_NE(gSincTable, nullptr);
    // The range -1 to 1 maps to index (x + 1) * 8192, which puts the centre at 8192 and the ends
    // at 0 and 16384.
    EXPECT_EQ(SincKernel(0), gSincTable[8192]);
    EXPECT_EQ(SincKernel(0), 1.0f);
    EXPECT_EQ(SincKernel(-1), gSincTable[0]);
    EXPECT_EQ(SincKernel(1), gSincTable[16384]);  // the wrap entry
    // The index is truncated, not rounded.
    EXPECT_EQ(SincKernel(0.99999f * (1.0f / 8192.0f)), gSincTable[8192]);
    EXPECT_EQ(SincKernel(0.5f + 0.9f / 8192.0f), gSincTable[12288]);
    for (float x : {-0.75f, -0.2f, 0.1f, 0.6f}) {
        // The tolerance covers truncation, which can be off by almost one step of 1/8192 in x.
        EXPECT_NEAR(SincKernel(x), SincKernelValue(x), 1e-3f) << x;
    }
    // Out-of-range arguments stay inside the table.
    EXPECT_EQ(SincKernel(5), gSincTable[16384]);
    EXPECT_EQ(SincKernel(-5), gSincTable[0]);
    // NaN fails ordinary range comparisons, so it needs a defined index before the table is read.
    EXPECT_EQ(SincKernel(std::numeric_limits<float>::quiet_NaN()), gSincTable[0]);
}

TEST(SynthMath, WindowedAndShiftedSinc) {
    BuildSharedTables();
    // Beyond the window this variant returns exactly 0, where SincKernel would clamp to an end
    // entry.
    EXPECT_EQ(SincKernelWindowed(-1.0001f), 0.0f);
    EXPECT_EQ(SincKernelWindowed(1.0001f), 0.0f);
    EXPECT_EQ(SincKernelWindowed(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(SincKernelWindowed(0.25f), SincKernel(0.25f));
    EXPECT_EQ(ShiftedSincKernel(1.0f), 1.0f);
    // The kernel is moved right by 1, so its support is 0 to 2 and its peak lies at 1.
    EXPECT_EQ(ShiftedSincKernel(0.5f), SincKernel(-0.5f));
    EXPECT_EQ(ShiftedSincKernel(2.5f), 0.0f);
    EXPECT_EQ(ShiftedSincKernel(-0.5f), 0.0f);
}

TEST(SynthMath, ShapeTransfers) {
    EXPECT_FLOAT_EQ(ShapeToExponent(0.5f), 1.0f);
    // The values fit e^(5 (x - 0.5)): e^-2.5 = 0.0821 at 0, 1 at the middle and e^2.5 = 12.18 at
    // 1. Inputs outside 0 to 1 are clamped first.
    EXPECT_NEAR(ShapeToExponent(0), 0.0821f, 1e-4f);
    EXPECT_NEAR(ShapeToExponent(1), 12.1825f, 1e-3f);
    EXPECT_EQ(ShapeToExponent(-3), ShapeToExponent(0));
    EXPECT_EQ(ShapeToExponent(7), ShapeToExponent(1));

    EXPECT_FLOAT_EQ(PowNonNegative(0.5f, 2), 0.25f);
    // A plain power would give 0.25 here; negative bases are cut to 0.
    EXPECT_EQ(PowNonNegative(-0.5f, 2), 0.0f);

    EXPECT_FLOAT_EQ(SCurve(0.5f, 3), 0.5f);
    // The lower half is 0.5 * (2x)^p, here 0.5 * 0.25 = 0.125. The upper half mirrors it around
    // the middle: 1 - 0.125 = 0.875.
    EXPECT_FLOAT_EQ(SCurve(0.25f, 2), 0.125f);
    EXPECT_FLOAT_EQ(SCurve(0.75f, 2), 0.875f);
    EXPECT_FLOAT_EQ(SCurve(0.3f, 1), 0.3f);
    EXPECT_FLOAT_EQ(SCurve(1, 2), 1.0f);
}

// The table lists shapes in menu order, which differs from their numeric values: position 1 holds
// value 4. Code that stores a shape must keep the value and not the position.
TEST(LFOShapeNames, MenuOrderNamesAndIcons) {
    struct Row {
        int32_t value;
        const char* name;
        uint32_t icon;
    };
    const Row rows[] = {{0, "Sine", Code("!sin")},          {4, "Triangle", Code("!tri")},
                        {2, "Saw Up", Code("!sau")},        {3, "Saw Down", Code("!sad")},
                        {1, "Square", Code("!sqr")},        {7, "Sine Squared", Code("!si2")},
                        {8, "Sine Cube", Code("!si3")},     {9, "Square Root Sine", Code("!siR")},
                        {5, "Random Sine 1", Code("!rnd")}, {6, "Random Sine 2", Code("!rnd")}};
    int32_t position = 0;
    for (const Row& row : rows) {
        EXPECT_EQ(GetLFOShapeAt(position), row.value);
        EXPECT_TRUE(GetLFOShapeName(row.value) == row.name) << row.name;
        EXPECT_EQ(GetLFOShapeIcon(row.value), row.icon) << row.name;
        ++position;
    }
    int32_t visited[kLFOShapeMenuCount];
    int32_t n = 0;
    // The visitor has to follow the same order as GetLFOShapeAt, so both are compared with the
    // same rows.
    ForEachLFOShape([&](int32_t shape) { visited[n++] = shape; });
    ASSERT_EQ(n, kLFOShapeMenuCount);
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(visited[i], rows[i].value);
}

TEST(LFOShapeNames, UnknownValuesAndPositions) {
    // An unknown value falls through to the last name and its icon, while an unknown position
    // gives shape 0.
    EXPECT_TRUE(GetLFOShapeName(42) == "Random Sine 2");
    EXPECT_EQ(GetLFOShapeIcon(42), Code("!rnd"));
    // The menu has positions 0 to 9, so 10 is the first one past the end.
    EXPECT_EQ(GetLFOShapeAt(10), 0);
    EXPECT_EQ(GetLFOShapeAt(-1), 0);
}

TEST(LFOShapeNames, Label) {
    EXPECT_TRUE(GetLFOShapeLabel(0) == "['!sin':1.5] Sine");
    EXPECT_TRUE(GetLFOShapeLabel(9) == "['!siR':1.5] Square Root Sine");
}

}  // namespace
