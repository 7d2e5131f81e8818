/*
 * Checks the conversions between sRGB and linear light, the search for the nearest 8-bit code, and
 * the OKLCh colours with their way back to ARGB. The float and double curves share one table of
 * expected values. Later tests lean on the curves: the code search is fed by SRGBToLinearDouble,
 * and the OKLCh tests compare colours after a trip in both directions.
 */
#include "ui/core/draw/ColorSpaces.h"

#include <gtest/gtest.h>

#include <cmath>

// NaN and negative input give 0, and input above 1 gives 1. The value 0.02 separates the branches:
// it is on the straight part toward linear, a plain factor of 1 / 12.92, but on the power part
// toward sRGB, whose straight part ends at 0.0031308.
TEST(ColorSpaces, TransferCurvesClampAndMeetInTheMiddle) {
    struct Case {
        float in, toLinear, toSRGB;
    } cases[] = {
        {NAN, 0.0f, 0.0f},
        {-0.5f, 0.0f, 0.0f},
        {0.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, 1.0f},
        {7.0f, 1.0f, 1.0f},
        {0.02f, 0.02f * 0.07739938f,
         0.02f < 0.0031308f ? 0.0f : 1.055f * std::pow(0.02f, 0.41666666f) - 0.055f},
        {0.5f, 0.21404114f, 0.7353569f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SRGBToLinear(c.in), c.toLinear, 1e-6f) << c.in;
        EXPECT_NEAR(LinearToSRGB(c.in), c.toSRGB, 1e-6f) << c.in;
        EXPECT_NEAR(SRGBToLinearDouble(c.in), c.toLinear, 1e-6) << c.in;
        EXPECT_NEAR(LinearToSRGBDouble(c.in), c.toSRGB, 1e-6) << c.in;
    }
    for (int i = 0; i <= 255; i += 15)
        EXPECT_NEAR(LinearToSRGB(SRGBToLinear(i / 255.0f)), i / 255.0f, 1e-4f) << i;
}

TEST(ColorSpaces, NearestEightBitCode) {
    EXPECT_EQ(LinearToSRGB8(NAN), 0);
    EXPECT_EQ(LinearToSRGB8(-1.0), 0);
    EXPECT_EQ(LinearToSRGB8(1.0), 255);
    // This is the linear value of code 1: 1 / 255 / 12.92.
    EXPECT_EQ(LinearToSRGB8(0.0003035269835488375), 1);
    // Halfway between codes 0 and 1: the tie goes to the lower code.
    EXPECT_EQ(LinearToSRGB8(0.0003035269835488375 / 2), 0);
    EXPECT_EQ(LinearToSRGB8(0.0003035269835488375 * 0.51), 1);
    for (int code = 0; code < 256; ++code)
        ASSERT_EQ(LinearToSRGB8(SRGBToLinearDouble(code / 255.0)), code);
}

TEST(ColorSpaces, OKLChBothWays) {
    ui_hcl_color hcl;
    uint32_t black = 0xFF000000;
    ARGBToHCL(&hcl, &black);
    EXPECT_NEAR(hcl.lightness, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(hcl.alpha, 1.0f);
    uint32_t halfBlack = 0x80000000;
    ARGBToHCL(&hcl, &halfBlack);
    EXPECT_NEAR(hcl.alpha, 128 / 255.0f, 1e-6f);
    uint32_t grey = 0xFF808080;
    ARGBToHCL(&hcl, &grey);
    EXPECT_NEAR(hcl.chroma, 0.0f, 1e-4f);
    uint32_t white = 0xFFFFFFFF;
    ARGBToHCL(&hcl, &white);
    EXPECT_NEAR(hcl.lightness, 1.0f, 1e-4f);
    uint32_t red = 0xFFFF0000;
    ARGBToHCL(&hcl, &red);
    EXPECT_NEAR(hcl.hue, 29.2f, 0.2f);  // OKLCh red
    EXPECT_NEAR(hcl.lightness, 0.628f, 0.002f);

    uint32_t out = 0;
    // With chroma and lightness at 0 the hue has no effect. The function returns its output
    // pointer, so the result can be read at once.
    EXPECT_EQ(*HCLToARGBComponents(&out, 123.0f, 0.0f, 0.0f, 1.0f), 0xFF000000u);
    // Far outside the gamut: each channel clipped on its own.
    HCLToARGBComponents(&out, 29.0f, 5.0f, 0.6f, 1.0f);
    for (int shift : {0, 8, 16}) {
        uint32_t c = (out >> shift) & 0xFF;
        EXPECT_TRUE(c == 0 || c == 255) << std::hex << out;
    }
    // Round trips within one unit per channel.
    for (uint32_t argb : {0xFF102030u, 0xFFFF8000u, 0x80C0FFEEu, 0xFF00FF00u, 0xFF7F7F7Fu}) {
        ui_hcl_color c;
        uint32_t back = 0;
        // ARGBToHCL returns the pointer it was given, which lets the calls nest. Alpha must return
        // exactly, while the colour channels may be off by one from rounding.
        HCLToARGB(&back, ARGBToHCL(&c, &argb));
        EXPECT_EQ(back >> 24, argb >> 24);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((back >> shift) & 0xFF),
                        static_cast<int>((argb >> shift) & 0xFF), 1)
                << std::hex << argb;
    }
    // Hue 0 at full saturation and value is pure red, so the hue must match the one found above.
    HSVToHCL(&hcl, 0, 255, 255);
    EXPECT_NEAR(hcl.hue, 29.2f, 0.2f);
    EXPECT_FLOAT_EQ(hcl.alpha, 1.0f);
    // A NaN alpha cannot wrap into the alpha byte.
    HCLToARGBComponents(&out, 0.0f, 0.0f, 0.0f, NAN);
    EXPECT_EQ(out >> 24, 0u);
}
