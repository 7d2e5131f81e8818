/*
 * Checks the curves a ShapeTable can hold and how ValueAt reads them. A table for n steps has n +
 * 1 entries, so both ends of 0 .. 1 have their own. The builders replace the contents, which lets
 * one object go through several shapes. Expected entries come from the formula at i / n, with
 * small tolerances for float rounding.
 */
#include "base/curves/ShapeTable.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ShapeTable, StartsAsTheStraightUnipolarLine) {
    ShapeTable shape;
    EXPECT_TRUE(shape.linear);
    EXPECT_TRUE(shape.unipolar);
    EXPECT_FLOAT_EQ(shape.ValueAt(0.25f), 0.25f);
    shape.SetLinear(4096);
    EXPECT_EQ(shape.count, 4096);
    EXPECT_FLOAT_EQ(shape.size, 4096.0f);
    EXPECT_FLOAT_EQ(shape.ValueAt(0.75f), 0.75f);
}

TEST(ShapeTable, PowerCurves) {
    ShapeTable shape;
    // Shape 0.5 is k = 1: the straight line.
    shape.MakePower(4096, 0.5f);
    // The flag stays false even though these values form a straight line.
    EXPECT_FALSE(shape.linear);
    EXPECT_TRUE(shape.unipolar);
    ASSERT_EQ(shape.table.Count(), 4097);
    for (int i : {0, 1, 1000, 2048, 4095}) EXPECT_NEAR(shape.table[i], i / 4096.0f, 1e-6f) << i;
    EXPECT_EQ(shape.table[4096], 1.0f);

    // Shape 1 is k = e^2.5.
    shape.MakePower(4096, 1.0f);
    // k is about 12.18, and 0.5^12.18 is about 0.00021.
    EXPECT_NEAR(shape.table[2048], 0.00021f, 0.00001f);
    EXPECT_NEAR(shape.table[3072], std::pow(0.75f, std::exp(2.5f)), 1e-6f);
    EXPECT_EQ(shape.table[4096], 1.0f);

    // Shape 0 is k = e^-2.5: steep at the start. Shapes beyond 0 .. 1 are clamped.
    shape.MakePower(100, 0.0f);
    EXPECT_NEAR(shape.table[1], std::pow(0.01f, std::exp(-2.5f)), 1e-6f);
    ShapeTable clamped;
    clamped.MakePower(100, -3.0f);
    EXPECT_FLOAT_EQ(clamped.table[1], shape.table[1]);
}

TEST(ShapeTable, SCurves) {
    ShapeTable shape;
    shape.MakeSCurve(4096, 0.5f);
    for (int i : {0, 512, 2048, 3000, 4095}) EXPECT_NEAR(shape.table[i], i / 4096.0f, 1e-6f) << i;

    shape.MakeSCurve(4096, 1.0f);
    // Each half is a scaled power curve: at 0.25 it gives 0.5 * 0.5^12.18, about 0.000108.
    EXPECT_NEAR(shape.table[1024], 0.000108f, 0.000002f);
    EXPECT_EQ(shape.table[2048], 0.5f);
    // Point-symmetric around the middle.
    EXPECT_NEAR(shape.table[3072], 1.0f - shape.table[1024], 1e-6f);
    EXPECT_EQ(shape.table[4096], 1.0f);
    for (int i = 1; i <= 4096; ++i) ASSERT_GE(shape.table[i], shape.table[i - 1]) << i;
}

TEST(ShapeTable, SineAndRamp) {
    ShapeTable shape;
    shape.MakeSine(4);
    EXPECT_FALSE(shape.unipolar);
    const float sine[] = {0.0f, 1.0f, 0.0f, -1.0f, 0.0f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(shape.table[i], sine[i], 1e-6f) << i;

    ShapeTable ramp;
    // MakeRamp takes no arguments, so the step count, start and end have to be set first. Entry i
    // is 0.2 + 0.6 * i / 3.
    ramp.SetLinear(3);
    ramp.start = 0.2f;
    ramp.end = 0.8f;
    ramp.MakeRamp();
    EXPECT_FALSE(ramp.linear);
    EXPECT_TRUE(ramp.unipolar);
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f};
    ASSERT_EQ(ramp.table.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ramp.table[i], expected[i], 1e-6f) << i;
}

TEST(ShapeTable, ValueAtTakesTheNearestEntryAndClamps) {
    ShapeTable shape;
    shape.MakeSine(4);
    struct Case {
        float x;
        float value;
    };
    // The index is x * 4 rounded: 0.3 gives 1.2 and entry 1, 0.45 gives 1.8 and entry 2. Inputs
    // outside 0 .. 1 take an end entry, which is 0 at both ends.
    const Case cases[] = {{0.0f, 0.0f},   {0.2f, 1.0f},    {0.3f, 1.0f},  {0.45f, 0.0f},
                          {0.75f, -1.0f}, {1.0f, 0.0f},    {-5.0f, 0.0f}, {7.0f, 0.0f},
                          {NAN, 0.0f},    {INFINITY, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(shape.ValueAt(c.x), c.value, 1e-6f) << c.x;

    // A step count below one still gives a usable table.
    ShapeTable tiny;
    // The count is raised to 1, so x = 1 still finds the final entry.
    tiny.MakePower(0, 0.5f);
    EXPECT_EQ(tiny.count, 1);
    EXPECT_EQ(tiny.ValueAt(1.0f), 1.0f);
}
