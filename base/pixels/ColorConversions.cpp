/*
 * Converts single colours between RGB and two hue-based forms. RGBToHSV and RGBToHLS share HueOf,
 * but the ways back differ: HSVToRGB picks one of six sectors, while HLSToRGB calls
 * HueToRGBChannel three times, a third of the circle apart. The packed functions split and rejoin
 * a 32-bit value around the HSV pair. Channels are truncated on the way, so a round trip need not
 * return the same bytes.
 */
#include "base/pixels/ColorConversions.h"

#include <algorithm>

namespace {

// Hue on the 0..255 circle of a colour with max > min; red wins ties, then green.
float HueOf(float r, float g, float b, float max, float min) {
    float d = max - min;
    float h;
    // Offsets of 0, 2 and 4 sextants centre the hue on red, green or blue; the quotient shifts it
    // by at most one sextant either way.
    if (r == max) {
        h = (g - b) / d;
    } else if (g == max) {
        h = (b - r) / d + 2.0f;
    } else {
        h = (r - g) / d + 4.0f;
    }
    h *= 42.5f;
    // Magenta (255, 0, 255) counts as red: -1 * 42.5 = -42.5, which wraps to 212.5.
    if (h < 0.0f) h += 255.0f;
    if (h > 255.0f) h -= 255.0f;
    return h;
}

uint8_t Byte(float v) {
    // Clamped before the cast, as converting a float outside the target's range is undefined.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

void RGBToHSV(uint8_t red, uint8_t green, uint8_t blue, uint8_t& hue, uint8_t& saturation,
              uint8_t& value) {
    float r = red, g = green, b = blue;
    float max = std::max({r, g, b});
    float min = std::min({r, g, b});
    value = Byte(max);
    hue = 0;
    saturation = 0;
    if (max == 0.0f) return;
    saturation = Byte((max - min) * 255.0f / max);
    // A difference of 1 gives at least 255 / 255 = 1, so zero here means max == min, where HueOf
    // would divide by zero.
    if (saturation != 0) hue = Byte(HueOf(r, g, b, max, min));
}

void HSVToRGB(uint8_t hue, uint8_t saturation, uint8_t value, uint8_t& red, uint8_t& green,
              uint8_t& blue) {
    if (saturation == 0) {
        red = green = blue = value;
        return;
    }
    // The factor is 6/255: hue 100 gives 2.35, that is sector 2 and fraction 0.35.
    float x = static_cast<float>(hue) * 0.023529414f;
    int sector = static_cast<int>(x);
    float f = x - static_cast<float>(sector);
    float s = static_cast<float>(saturation) / 255.0f;
    float v = static_cast<float>(value) * 0.003921569f;
    // Within a sector one channel stays at value and one at the floor p; the third either falls
    // from value to p (q) or rises from p to value (t).
    uint8_t p = Byte((1.0f - s) * v * 255.0f);
    uint8_t q = Byte((1.0f - f * s) * v * 255.0f);
    uint8_t t = Byte((1.0f - (1.0f - f) * s) * v * 255.0f);
    switch (sector) {
        case 1:
            red = q, green = value, blue = p;
            break;
        case 2:
            red = p, green = value, blue = t;
            break;
        case 3:
            red = p, green = q, blue = value;
            break;
        case 4:
            red = t, green = p, blue = value;
            break;
        case 5:
            red = value, green = p, blue = q;
            break;
        default:
            red = value, green = t, blue = p;
            break;  // 0, and 6 for hue 255
    }
}

// Alpha is carried over unchanged: 0x80FF0000, a pure red, becomes 0x8000FFFF.
uint32_t ARGBToPackedHSV(uint32_t argb) {
    uint8_t h, s, v;
    RGBToHSV((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, h, s, v);
    return (argb & 0xFF000000u) | (static_cast<uint32_t>(h) << 16) |
           (static_cast<uint32_t>(s) << 8) | v;
}

uint32_t PackedHSVToARGB(uint32_t packed) {
    uint8_t r, g, b;
    HSVToRGB((packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF, r, g, b);
    return (packed & 0xFF000000u) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | b;
}

void RGBToHLS(uint8_t red, uint8_t green, uint8_t blue, uint8_t& hue, uint8_t& lightness,
              uint8_t& saturation) {
    float r = red, g = green, b = blue;
    float max = std::max({r, g, b});
    float min = std::min({r, g, b});
    float l = (max + min) * 0.5f;
    lightness = Byte(l);
    hue = 0;
    saturation = 0;
    // Greys leave with hue and saturation 0; black would otherwise divide by max + min = 0 below.
    if (max == min) return;
    float s = l >= 128.0f ? (max - min) * 255.0f / (511.0f - max - min)
                          : (max - min) * 255.0f / (max + min);
    saturation = Byte(s);
    hue = Byte(HueOf(r, g, b, max, min));
}

// Wraps h once only, which is enough for a hue byte shifted by 85. The result rises from m1 to m2
// over the first sextant, stays at m2 for two, falls over the fourth and rests at m1.
int32_t HueToRGBChannel(float m1, float m2, float h) {
    if (h > 255.0f) {
        h -= 255.0f;
    } else if (h < 0.0f) {
        h += 255.0f;
    }
    float v;
    if (h < 42.5f) {
        v = m1 + (m2 - m1) * h * 6.0f / 255.0f;
    } else if (h < 127.5f) {
        v = m2;
    } else if (h < 170.0f) {
        v = m1 + (m2 - m1) * (170.0f - h) * 6.0f / 255.0f;
    } else {
        v = m1;
    }
    return static_cast<int32_t>(v * 255.0f);
}

void HLSToRGB(uint8_t hue, uint8_t lightness, uint8_t saturation, uint8_t& red, uint8_t& green,
              uint8_t& blue) {
    if (saturation == 0) {
        red = green = blue = lightness;
        return;
    }
    float l = lightness, s = saturation, h = hue;
    // m2 is the highest channel and m1 the lowest, as fractions of 1; the lightness is their mean,
    // hence m1 = 2l/255 - m2. The small constant is 1 / (255 * 255).
    float m2 = l < 128.0f ? l * (255.0f + s) * 0.0000153787f : (l + s - l * s / 255.0f) / 255.0f;
    float m1 = l * 2.0f / 255.0f - m2;
    red = Byte(static_cast<float>(HueToRGBChannel(m1, m2, h + 85.0f)));
    green = Byte(static_cast<float>(HueToRGBChannel(m1, m2, h)));
    blue = Byte(static_cast<float>(HueToRGBChannel(m1, m2, h - 85.0f)));
}
