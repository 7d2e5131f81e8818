/*
 * Changes colours by taking packed values apart, altering one component and putting them together
 * again. The ARGB functions convert to packed HSV and mostly hand over to the matching HSV
 * function, which converts back, so the alpha byte travels along in the top bits. The luminance
 * functions work on the RGB bytes directly through one shared weighted sum. The only state
 * involved is the installed resolver, consulted for text contrast.
 */
#include "ui/core/draw/ColorFunctions.h"

#include <algorithm>
#include <cmath>

#include "base/pixels/ColorConversions.h"
#include "ui/core/draw/ColorResolution.h"

namespace {

uint8_t Hue(uint32_t hsv) {
    return (hsv >> 16) & 0xFF;
}
uint8_t Sat(uint32_t hsv) {
    return (hsv >> 8) & 0xFF;
}
uint8_t Val(uint32_t hsv) {
    return hsv & 0xFF;
}

// Takes just the top byte of alpha, so callers can pass the whole old value. The other components
// are masked, so an oversized one cannot spill into its neighbour.
uint32_t Pack(uint32_t alpha, uint32_t h, uint32_t s, uint32_t v) {
    return (alpha & 0xFF000000u) | ((h & 0xFF) << 16) | ((s & 0xFF) << 8) | (v & 0xFF);
}

uint32_t WithSaturation(uint32_t hsv, uint32_t s) {
    return PackedHSVToARGB(Pack(hsv, Hue(hsv), s, Val(hsv)));
}

// The sum is formed as an int before the limit applies, so 250 + 10 gives 255 and does not wrap to
// 4.
uint32_t Increased(uint8_t value, uint8_t n) {
    return std::min<uint32_t>(255, value + n);
}
uint32_t Reduced(uint8_t value, uint8_t n) {
    return value > n ? value - n : 0;
}

}  // namespace

uint32_t HSVToRGBPacked(uint32_t hsv) {
    return PackedHSVToARGB(hsv);
}
uint32_t HSVToRGBIncreaseSaturation(uint32_t hsv, uint8_t n) {
    return WithSaturation(hsv, Increased(Sat(hsv), n));
}
uint32_t HSVToRGBReduceSaturation(uint32_t hsv, uint8_t n) {
    return WithSaturation(hsv, Reduced(Sat(hsv), n));
}
uint32_t HSVToRGBSetSaturation(uint32_t hsv, uint8_t s) {
    return WithSaturation(hsv, s);
}
uint32_t HSVToRGBLimitSaturation(uint32_t hsv, uint8_t n) {
    return WithSaturation(hsv, std::min(Sat(hsv), n));
}
// The mask in Pack does the wrapping: hue 250 shifted by 10 is 260, stored as 4.
uint32_t HSVToRGBShiftHue(uint32_t hsv, uint8_t n) {
    return PackedHSVToARGB(Pack(hsv, Hue(hsv) + n, Sat(hsv), Val(hsv)));
}
uint32_t RGBToHSVPacked(uint32_t argb) {
    return ARGBToPackedHSV(argb);
}
uint32_t ColorIncreaseSaturation(uint32_t argb, uint8_t n) {
    return HSVToRGBIncreaseSaturation(ARGBToPackedHSV(argb), n);
}
uint32_t ColorReduceSaturation(uint32_t argb, uint8_t n) {
    return HSVToRGBReduceSaturation(ARGBToPackedHSV(argb), n);
}
uint32_t ColorSetSaturation(uint32_t argb, uint8_t s) {
    return HSVToRGBSetSaturation(ARGBToPackedHSV(argb), s);
}
uint32_t ColorIncreaseBrightness(uint32_t argb, uint8_t n) {
    uint32_t hsv = ARGBToPackedHSV(argb);
    return PackedHSVToARGB(Pack(hsv, Hue(hsv), Sat(hsv), Increased(Val(hsv), n)));
}
uint32_t ColorSetBrightness(uint32_t argb, uint8_t v) {
    uint32_t hsv = ARGBToPackedHSV(argb);
    return PackedHSVToARGB(Pack(hsv, Hue(hsv), Sat(hsv), v));
}
// The source is read in full before the write, so both pointers may name the same colour.
void ColorShiftHue(const uint32_t* source, uint32_t* destination, uint8_t n) {
    *destination = HSVToRGBShiftHue(ARGBToPackedHSV(*source), n);
}

uint32_t BlendColorSetAlpha(uint32_t base, uint32_t overlay, int32_t alpha) {
    uint32_t rgb = BlendColor(base, overlay) & 0x00FFFFFFu;
    // Only -1 selects the base's alpha; 256 has a low byte of 0 and gives a transparent result.
    uint32_t a = alpha == -1 ? (base >> 24) : (static_cast<uint32_t>(alpha) & 0xFF);
    return (a << 24) | rgb;
}

uint32_t ColorMultiplyAlpha(uint32_t argb, uint8_t n) {
    uint32_t alpha = argb >> 24;
    // Opaque is a separate case because the shift divides by 256: 255 x 255 >> 8 would give 254
    // and lose a step.
    uint32_t a = alpha == 255 ? n : (alpha * n) >> 8;
    return (a << 24) | (argb & 0x00FFFFFFu);
}

namespace {
// The weights add up to 256, so white gives 255 x 256 and a shift by 8 returns to 0..255.
uint32_t WeightedSum(uint32_t argb) {
    return 76 * ((argb >> 16) & 0xFF) + 152 * ((argb >> 8) & 0xFF) + 28 * (argb & 0xFF);
}
}  // namespace

uint32_t ColorLuminance(uint32_t argb) {
    return WeightedSum(argb) >> 8;
}

uint32_t ContrastingTextColor(uint32_t value) {
    value = ResolveColor(value);
    // 0x8C00 is 140 x 256, compared before the shift. Pure red sums to 19380 and gets white text;
    // pure green sums to 38760 and gets black.
    return WeightedSum(value) < 0x8C00 ? 0xFFFFFFFFu : 0xFF000000u;
}

uint32_t ColorDistance(uint32_t a, uint32_t b) {
    uint32_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int32_t d =
            static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
        sum += static_cast<uint32_t>(d < 0 ? -d : d);
    }
    return sum;
}

// Scales all channels by one factor k. While k would push a channel beyond 300, 20 is added to
// each, which greys the colour and lowers k. Blue (0,0,255) with target 128 is lifted five times
// to (100,100,255), where k is about 1.094, and ends as (109,109,255). The loop ends at the latest
// at white, where k x 255 equals the target.
void ColorScaleToLuminance(uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t target) {
    float r = *red, g = *green, b = *blue;
    float k;
    for (;;) {
        float sum = 76.0f * r + 152.0f * g + 28.0f * b;
        // Black stays black for a target of 0 (0 / 0) and is lifted for any other target.
        if (sum == 0.0f && target == 0) {
            k = 0.0f;
            break;
        }
        // Black has no finite factor, so it must be lifted first: with target 100 it becomes
        // (20,20,20), then k = 5 gives 100 in each channel.
        k = sum == 0.0f ? INFINITY : static_cast<float>(target) * 256.0f / sum;
        if (sum != 0.0f && k * r <= 300.0f && k * g <= 300.0f && k * b <= 300.0f) break;
        r = std::min(255.0f, r + 20.0f);
        g = std::min(255.0f, g + 20.0f);
        b = std::min(255.0f, b + 20.0f);
    }
    *red = static_cast<uint8_t>(std::clamp(std::floor(k * r), 0.0f, 255.0f));
    *green = static_cast<uint8_t>(std::clamp(std::floor(k * g), 0.0f, 255.0f));
    *blue = static_cast<uint8_t>(std::clamp(std::floor(k * b), 0.0f, 255.0f));
}
