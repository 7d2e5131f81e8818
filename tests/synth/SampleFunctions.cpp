/*
 * Checks the helpers that swap bytes, split and join interleaved channels, mix with limiting and
 * turn float samples into 16-bit ones. Results of a split feed the following join, so both
 * directions are checked against the same data. Split and join sizes are in bytes, not samples.
 */
#include "synth/audiofiles/SampleFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SampleFunctions, SwapsSplitsJoinsAndMixes) {
    EXPECT_EQ(SwapInt32(0x11223344u), 0x44332211u);
    EXPECT_EQ(SwapInt16(0x1122), 0x2211);
    int16_t values[3] = {0x0102, 0x0304, -2};
    // Source and destination are the same array, so swapping in place has to work.
    SwapInt16Array(values, values, 3);
    EXPECT_EQ(values[0], 0x0201);
    EXPECT_EQ(values[2], static_cast<int16_t>(0xFEFF));

    const int16_t stereo[6] = {1, -1, 2, -2, 3, -3};
    int16_t left[3] = {}, right[3] = {};
    // A stereo frame takes 4 bytes: 11 / 4 gives 2 frames, and the 3 bytes left over are ignored.
    SplitStereo16(stereo, 11, left, right);  // two whole frames
    EXPECT_EQ(left[1], 2);
    EXPECT_EQ(right[1], -2);
    EXPECT_EQ(left[2], 0);
    SplitStereo16(stereo, 3, left, right);  // nothing
    // A null channel is skipped while the other is still written, so left[2] stays 0 for the join
    // below.
    SplitStereo16(stereo, 12, nullptr, right);
    EXPECT_EQ(right[2], -3);
    int16_t joined[6] = {};
    JoinStereo16(joined, 12, left, right);
    EXPECT_EQ(joined[2], 2);
    EXPECT_EQ(joined[5], -3);

    const int16_t quad[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int16_t a[2] = {}, c[2] = {}, d[2] = {};
    int16_t* channels[4] = {a, nullptr, c, d};
    SplitQuad16(quad, 16, channels);
    EXPECT_EQ(a[1], 5);
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(d[1], 8);
    int16_t back[8] = {};
    // Channel 1 was not split out, so a stands in for it and back[5] is a[1] = 5.
    const int16_t* sources[4] = {a, a, c, d};
    JoinQuad16(back, 16, sources);
    EXPECT_EQ(back[5], 5);
    EXPECT_EQ(back[7], 8);

    int16_t dst[4] = {30000, -30000, 100, -32768};
    const int16_t src[4] = {30000, -30000, -50, 0};
    MixAdd16(dst, src, 4);
    EXPECT_EQ(dst[0], 32767);
    // The mix is limited to -32767, not -32768: even -32768 + 0 comes out as -32767.
    EXPECT_EQ(dst[1], -32767);
    EXPECT_EQ(dst[2], 50);
    EXPECT_EQ(dst[3], -32767);
    MixAdd16(dst, nullptr, 4);
    MixAdd16(dst, src, 0);
    EXPECT_EQ(dst[2], 50);

    EXPECT_EQ(ClampDouble(5, 0, 1), 1);
    EXPECT_EQ(ClampDouble(-5, 0, 1), 0);
    EXPECT_EQ(ClampDouble(0.5, 2, 1), 1);  // low first, then high
    EXPECT_EQ(ClampFloat(0.5f, 0, 1), 0.5f);
}

TEST(SampleFunctions, FloatSamplesRoundToTheNearest16BitStep) {
    struct Case {
        float value;
        int16_t expected;
    } cases[] = {
        {0.0f, 0},
        {0.5f, 16384},
        {-0.5f, -16384},
        {1.0f, 32767},
        {-1.0f, -32767},
        {0.9999f, 32764},
        {1.0f / 32767.0f * 2.6f, 3},
        {-2.0f, -32768},
        {7.0f, 32767},
        {1e30f, 32767},
        {-1e30f, -32768},
    };
    // The scale is 32767, so 0.9999 gives 32763.7 and rounds to 32764. Unlike the mix, the lower
    // limit here is -32768, reached by -2.0 but not by -1.0. Values such as 1e30 exceed any
    // integer type here and must be limited before conversion.
    for (const Case& c : cases) EXPECT_EQ(FloatToSample16(c.value), c.expected) << c.value;
    EXPECT_EQ(FloatToSample16(std::nanf("")), 0);
}
