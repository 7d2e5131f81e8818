/*
 * Checks the colour helpers on packed words with alpha in the top byte. Modifier results come from
 * a table of input and expected words, while blending, alpha, luminance and distance are checked
 * call by call. Most tests need no state, but the contrast test shares the process-wide colour
 * manager, so it first requires that none exists and releases its own at the end.
 */
#include "ui/core/draw/ColorFunctions.h"

#include <gtest/gtest.h>

#include "ui/core/colors/UIColorManager.h"

TEST(ColorFunctions, HSVModifiers) {
    struct Case {
        const char* what;
        // The HSV words pack alpha, hue, saturation and value from the top byte down, one byte
        // each. Reducing 0xFF0040C8 by 200 takes saturation 64 below zero, so it stops at 0 and
        // value 0xC8 fills the three channels.
        uint32_t result, expected;
    } cases[] = {
        {"packed grey", HSVToRGBPacked(0x80000080), 0x80808080},
        {"shift hue wraps at 256: 250 + 10 = 4",
         RGBToHSVPacked(HSVToRGBShiftHue(0xFFFAFFFF, 10)) & 0xFF0000,
         RGBToHSVPacked(HSVToRGBPacked(0xFF04FFFF)) & 0xFF0000},
        {"reduce below zero gives grey", HSVToRGBReduceSaturation(0xFF0040C8, 200), 0xFFC8C8C8},
        {"increase caps at 255", HSVToRGBIncreaseSaturation(0xFF00F0FF, 100), 0xFFFF0000},
        {"set saturation", HSVToRGBSetSaturation(0x4000FFFF, 0), 0x40FFFFFF},
        {"limit saturation", HSVToRGBLimitSaturation(0xFF00FFFF, 0), 0xFFFFFFFF},
        {"colour reduce", ColorReduceSaturation(0xFFFF0000, 255), 0xFFFFFFFF},
        {"colour set", ColorSetSaturation(0xFF808080, 255), 0xFF800000},
        {"colour increase", ColorIncreaseSaturation(0xFF808080, 10),
         ColorSetSaturation(0xFF808080, 10)},
        {"brightness up caps", ColorIncreaseBrightness(0xFF800000, 200), 0xFFFF0000},
        {"brightness set keeps alpha", ColorSetBrightness(0x20FF0000, 0), 0x20000000},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    uint32_t src = 0xFFFF0000, dst = 0;
    ColorShiftHue(&src, &dst, 85);
    // Hue runs over 256 steps, so 85 is a third of the circle and turns red into green.
    EXPECT_EQ(dst, 0xFF00FF00u);
}

TEST(ColorFunctions, BlendsAlphaAndLuminance) {
    // Alpha 0x80 over black gives 255 x 128 / 256 = 127.5, cut to 0x7F. The base keeps its own
    // alpha.
    EXPECT_EQ(BlendColor(0xFF000000, 0x80FFFFFF), 0xFF7F7F7Fu);
    EXPECT_EQ(BlendColor(0xFF000000, 0xFFFFFFFF), 0xFFFEFEFEu);  // 1/256 of the base stays
    EXPECT_EQ(BlendColor(0x12345678, 0x00FFFFFF), 0x12345678u);
    EXPECT_EQ(BlendColorSetAlpha(0xAB000000, 0x80FFFFFF, -1), 0xAB7F7F7Fu);
    // An alpha argument of -1 keeps the base's 0xAB. Otherwise only the low byte counts, so 0x1140
    // below also gives 0x40.
    EXPECT_EQ(BlendColorSetAlpha(0xAB000000, 0x80FFFFFF, 0x40), 0x407F7F7Fu);
    EXPECT_EQ(BlendColorSetAlpha(0xAB000000, 0x80FFFFFF, 0x1140), 0x407F7F7Fu);
    EXPECT_EQ(ColorMultiplyAlpha(0xFF123456, 0x80), 0x80123456u);
    EXPECT_EQ(ColorMultiplyAlpha(0x80123456, 0x80), 0x40123456u);
    EXPECT_EQ(ColorLuminance(0xFFFFFFFF), 255u);
    EXPECT_EQ(ColorLuminance(0xFF00FF00), 151u);
    // The distance is the sum of the absolute red, green and blue differences. Alpha differs by
    // 255 here and adds nothing.
    EXPECT_EQ(ColorDistance(0x00FF0010, 0xFF00FF20), 255u + 255u + 16u);
}

TEST(ColorFunctions, ContrastingTextTurnsBlackAtLuminance140) {
    ASSERT_EQ(UIColorManager::Current(), nullptr);
    // 76 x 140 + 152 x 140 + 28 x 140 = 0x8C00 exactly.
    EXPECT_EQ(ContrastingTextColor(0xFF8C8C8C), 0xFF000000u);
    // One step darker gives luminance 139, just under the limit, so the text turns white.
    EXPECT_EQ(ContrastingTextColor(0xFF8B8B8B), 0xFFFFFFFFu);
    // A token is resolved through the colour manager when one exists.
    UIColorManager::AcquireInstance(nullptr, nullptr);
    EXPECT_EQ(ContrastingTextColor(0xF30000), 0xFF000000u);  // "Normal text", white
    EXPECT_EQ(ContrastingTextColor(0xF00000), 0xFFFFFFFFu);
    UIColorManager::ReleaseInstance(nullptr);
}

TEST(ColorFunctions, ScaleToLuminance) {
    struct Case {
        uint8_t r, g, b, target, er, eg, eb;
    } cases[] = {
        {100, 100, 100, 50, 50, 50, 50},
        {0, 0, 0, 0, 0, 0, 0},  // black stays black for target 0
        {255, 255, 255, 255, 255, 255, 255},
        {10, 10, 10, 200, 200, 200, 200},  // k x 10 = 200, no lift needed
    };
    for (const auto& c : cases) {
        uint8_t r = c.r, g = c.g, b = c.b;
        ColorScaleToLuminance(&r, &g, &b, c.target);
        EXPECT_EQ(r, c.er);
        EXPECT_EQ(g, c.eg);
        EXPECT_EQ(b, c.eb);
    }
    // Black with a target is lifted until it has channels to scale, and ends.
    uint8_t r = 0, g = 0, b = 0;
    ColorScaleToLuminance(&r, &g, &b, 100);
    EXPECT_EQ(r, 100);
    EXPECT_EQ(g, 100);
    // A single strong channel that would overshoot is lifted with the others.
    r = 0, g = 0, b = 5;
    // Blue weighs 28 of 256, so even at 255 it reaches a luminance of only 27. Scaling it alone
    // could never come near 128.
    ColorScaleToLuminance(&r, &g, &b, 128);
    EXPECT_GT(r, 0);
    EXPECT_LE(ColorLuminance((uint32_t{r} << 16) | (uint32_t{g} << 8) | b), 128u);
}
