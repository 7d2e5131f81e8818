// The shared axis maths: value-pixel mappings with their low clamp on the log axes, the
// label step series, phase wrapping and the parallel-list lookup.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/curves/axes/ScaleStep.h"
#include "editor/curves/axes/SpectrumAxes.h"

namespace {

// Checks the axis functions with plain numbers, without a window or a canvas. The frame's sides,
// 600 by 100, keep the expected pixels easy to work out by hand, and its origin away from zero
// exposes a mapping that forgets to subtract the frame's edge. The remaining tests take tables of
// cases that concentrate on boundaries: exact steps, whole turns, NaN and unmatched keys.
const PRect kFrame(10, 20, 610, 120);  // 600 x 100

TEST(AxisMaths, LinearMappingsAreInverseAndRelativeToTheFrame) {
    EXPECT_FLOAT_EQ(LinearToPixel(12000, kFrame, 0, 24000), 300);
    EXPECT_FLOAT_EQ(LinearToPixel(-100, kFrame, -100, 100), 0);
    // This mapping uses the height: a quarter of 100 pixels is 25, counted in the direction of
    // growing values.
    EXPECT_FLOAT_EQ(ValueToPixelOffset(0.25f, kFrame, 0, 1), 25);
    EXPECT_FLOAT_EQ(ValueToPixelOffset(0, kFrame, -1, 1), 50);
    for (float px : {0.0f, 1.0f, 299.5f, 600.0f}) {
        SCOPED_TRACE(px);
        EXPECT_NEAR(LinearToPixel(PixelToLinear(px, kFrame, 50, 2050), kFrame, 50, 2050), px, 1e-3);
    }
}

TEST(AxisMaths, LogMappingsPlaceDecadesAndOctavesAndClampLowValues) {
    // The full axis 1..10000 has four decades of 150 pixels.
    EXPECT_FLOAT_EQ(Log10ToPixel(1, kFrame, 10000, 0, 1), 0);
    EXPECT_NEAR(Log10ToPixel(100, kFrame, 10000, 0, 1), 300, 1e-3);
    // The last two arguments are fractions of the full axis. Starting at 0.5 skips two of the four
    // decades, so 100 lands on the left edge.
    EXPECT_NEAR(Log10ToPixel(100, kFrame, 10000, 0.5f, 1), 0, 1e-3) << "zoomed to the top half";
    EXPECT_NEAR(Log2ToPixel(8, kFrame, 64, 0, 1), 300, 1e-3);
    // Half the axis shows three octaves of 200 pixels, so the sixth octave lies at 1200, outside
    // the frame: high values are not clamped.
    EXPECT_NEAR(Log2ToPixel(64, kFrame, 64, 0, 0.5f), 1200, 1e-3);
    // Everything below 0.01 (0, negatives) sits where 0.01 does: two decades left of 1.
    for (float low : {0.0f, -5.0f, 0.001f, 0.01f}) {
        SCOPED_TRACE(low);
        EXPECT_NEAR(Log10ToPixel(low, kFrame, 10000, 0, 1), -300, 1e-3);
        EXPECT_NEAR(Log2ToPixel(low, kFrame, 64, 0, 1), 100 * std::log2(0.01f), 1e-3);
        // Without the clamp the logarithm of 0 would be minus infinity and that of -5 NaN.
        EXPECT_TRUE(std::isfinite(Log2ToPixel(low, kFrame, 64, 0, 1)));
    }
}

TEST(AxisMaths, RoundUpIsStrictlyGreaterAndCarriesThePrecision) {
    const struct {
        double raw;
        double step;
        // Precision is the number of decimals, negative from 10 upwards: 0.05 gives 2, 2000 gives
        // -3.
        int precision;
    } cases[] = {
        {0, 0.001, 3},      {0.0004, 0.001, 3}, {0.001, 0.002, 3}, {0.002, 0.005, 3},
        {0.0049, 0.005, 3}, {0.03, 0.05, 2},    {0.3, 0.5, 1},     {1, 2, 0},
        {1.0001, 2, 0},     {7.14, 10, -1},     {133.3, 200, -2},  {1600, 2000, -3},
        {4999, 5000, -3},   {5000, 10000, -4},  {1e9, 10000, -4},  {-3, 0.001, 3},
        {NAN, 10000, -4},
    };
    // An exact step moves on to the next, 1 to 2. The series ends at 10000, so 1e9 and NaN get
    // that last step, which for 1e9 is smaller than the input.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        int precision = 99;
        EXPECT_EQ(ScaleStep::RoundUp(c.raw, &precision), c.step);
        EXPECT_EQ(precision, c.precision);
    }
}

TEST(AxisMaths, MinorStepDividesEachMajorStep) {
    const struct {
        double step, minor;
    } cases[] = {
        {0.001, 0.0005}, {0.002, 0.001}, {0.005, 0.001}, {0.01, 0.005},  {0.5, 0.1},
        {1, 0.5},        {2, 1},         {5, 1},         {10, 5},        {200, 100},
        {2000, 1000},    {5000, 1000},   {10000, 5000},  {20000, 10000}, {50000, 10000},
        {100000, 50000}, {3, 100000},    {0, 100000},
    };
    // Steps starting with 1 or 2 are halved and those starting with 5 are cut in five; 3 and 0 are
    // not in the series and yield 100000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_DOUBLE_EQ(ScaleStep::MinorStep(c.step), c.minor);
    }
}

TEST(AxisMaths, WrapToRangeKeepsPhasesInOneTurn) {
    const struct {
        float value, lo, hi, expected;
    } cases[] = {
        {10, 0, 360, 10}, {360, 0, 360, 0},   {396, 0, 360, 36},      {800, 0, 360, 80},
        {720, 0, 360, 0}, {-10, 0, 360, 350}, {-370, 0, 360, 350},    {-720, 0, 360, 0},
        {0, 0, 360, 0},   {5, -180, 180, 5},  {190, -180, 180, -170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.lo << ".." << c.hi);
        const float wrapped = WrapToRange(c.value, c.lo, c.hi);
        EXPECT_NEAR(wrapped, c.expected, 1e-3);
        // The bounds are tested exactly, because the tolerance above would accept 360 itself for a
        // result just below it.
        EXPECT_GE(wrapped, c.lo);
        EXPECT_LT(wrapped, c.hi);
    }
    EXPECT_TRUE(std::isnan(WrapToRange(NAN, 0, 360))) << "no hang, no made-up value";
}

TEST(AxisMaths, LookupParallelItemFindsByPositionAndEmptiesBothLists) {
    TArray<int> keys{0, 1, 2, 3, 4};
    TArray<int> items{1, 2, 3, 4, 0};
    EXPECT_EQ(LookupParallelItem(2, keys, items), 3);
    // The call empties the caller's own lists, so they must be filled again before another lookup.
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(items.Count(), 0);
    // A value that is not a key takes the last item: the kind cycle sends kind 10 to 0.
    EXPECT_EQ(LookupParallelItem(10, TArray<int>{0, 1, 2}, TArray<int>{1, 2, 0}), 0);
    EXPECT_EQ(LookupParallelItem(4, TArray<int>{0, 1, 2}, TArray<int>{1, 2, 0}), 0);
    EXPECT_EQ(LookupParallelItem(1, TArray<int>{}, TArray<int>{}), 0) << "no items: default";
    EXPECT_EQ(LookupParallelItem(7, TArray<int>{7, 8, 9}, TArray<int>{5}), 5)
        << "keys beyond the items are never used";
}

}  // namespace
