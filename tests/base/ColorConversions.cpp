/*
 * Checks the conversions between RGB, HSV and HLS, and their packed 32-bit forms, against exact
 * bytes. Hue is a byte as well: the full circle is 255 units, so one of its six sectors is 42.5
 * wide. Fractions are cut off, not rounded, and the expected values depend on that.
 */
#include "base/pixels/ColorConversions.h"

#include <gtest/gtest.h>

TEST(ColorConversions, RGBToHSV) {
    struct Case {
        uint8_t r, g, b, h, s, v;
    } cases[] = {
        {255, 0, 0, 0, 255, 255},     {0, 255, 0, 85, 255, 255},  {0, 0, 255, 170, 255, 255},
        {255, 0, 128, 233, 255, 255},  // (-128 / 255) x 42.5 + 255 = 233.67
        {0, 0, 0, 0, 0, 0},           {128, 128, 128, 0, 0, 128}, {255, 255, 0, 42, 255, 255},
        {100, 50, 50, 0, 127, 100},  // red wins: hue 0; saturation 50 x 255 / 100 = 127.5
    };
    for (const auto& c : cases) {
        uint8_t h, s, v;
        // Yellow shows the truncation: it lies one sector from red, at 42.5, which becomes 42.
        // Blue lies four sectors away, at exactly 170.
        RGBToHSV(c.r, c.g, c.b, h, s, v);
        EXPECT_EQ(h, c.h) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(s, c.s) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(v, c.v) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(ColorConversions, HSVToRGB) {
    struct Case {
        uint8_t h, s, v, r, g, b;
    } cases[] = {
        {0, 255, 255, 255, 0, 0},   {85, 255, 255, 0, 255, 0},
        {170, 255, 255, 0, 0, 255}, {255, 255, 255, 255, 0, 0},  // sector 6 is sector 0
        {77, 0, 90, 90, 90, 90},                                 // saturation 0: grey
        {0, 255, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        uint8_t r, g, b;
        HSVToRGB(c.h, c.s, c.v, r, g, b);
        EXPECT_EQ(r, c.r) << int(c.h) << "," << int(c.s) << "," << int(c.v);
        EXPECT_EQ(g, c.g) << int(c.h) << "," << int(c.s) << "," << int(c.v);
        EXPECT_EQ(b, c.b) << int(c.h) << "," << int(c.s) << "," << int(c.v);
    }
}

TEST(ColorConversions, PackedFormsCarryTheAlpha) {
    // The bytes are alpha, hue, saturation and value from the top, so this is alpha 0x80 with
    // saturation 0 and value 0x80: a grey of 0x80.
    EXPECT_EQ(PackedHSVToARGB(0x80000080), 0x80808080u);
    EXPECT_EQ(ARGBToPackedHSV(0x40FF0000), 0x4000FFFFu);
    // Blue has hue 170, which is 0xAA.
    EXPECT_EQ(ARGBToPackedHSV(0xFF0000FF), 0xFFAAFFFFu);
    // Both ways: primaries and greys survive the round trip.
    for (uint32_t argb : {0xFFFF0000u, 0x1200FF00u, 0xFF0000FFu, 0x7F808080u, 0xFF000000u})
        EXPECT_EQ(PackedHSVToARGB(ARGBToPackedHSV(argb)), argb) << std::hex << argb;
}

TEST(ColorConversions, HLSBothWays) {
    uint8_t h, l, s;
    RGBToHLS(255, 0, 0, h, l, s);
    EXPECT_EQ(h, 0);
    // Lightness is the mean of the largest and smallest channel, 255 / 2 = 127.5, cut to 127.
    EXPECT_EQ(l, 127);
    EXPECT_EQ(s, 255);
    RGBToHLS(0, 255, 255, h, l, s);
    // Cyan lies three sectors from red: 3 x 42.5 = 127.5, cut to 127.
    EXPECT_EQ(h, 127);
    RGBToHLS(200, 200, 200, h, l, s);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(l, 200);
    EXPECT_EQ(s, 0);
    // Light colours divide by 511 - max - min: (255 - 200) x 255 / (511 - 455) = 250.4.
    RGBToHLS(255, 200, 200, h, l, s);
    EXPECT_EQ(l, 227);
    EXPECT_EQ(s, 250);

    uint8_t r, g, b;
    HLSToRGB(0, 127, 255, r, g, b);  // the truncations lose one unit
    // At full saturation the largest channel is twice the lightness, 2 x 127 = 254.
    EXPECT_EQ(r, 254);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    // With saturation 0 the hue of 99 has no effect, and the three channels equal the lightness.
    HLSToRGB(99, 60, 0, r, g, b);
    EXPECT_EQ(r, 60);
    EXPECT_EQ(g, 60);
    EXPECT_EQ(b, 60);
    EXPECT_EQ(HueToRGBChannel(0.0f, 1.0f, 300.0f), 255);  // 300 wraps to 45: m2
    // Wrapping adds or subtracts 255, the full circle. The result is scaled to a byte: 0.2 x 255 =
    // 51.
    EXPECT_EQ(HueToRGBChannel(0.2f, 1.0f, -10.0f), 51);   // -10 wraps to 245: m1
}
