#pragma once
// Colour arithmetic on 32-bit ARGB values: the 8-bit HSV modifiers, blends, alpha and
// luminance. Pure functions on plain ARGB, except ContrastingTextColor, which first
// resolves a colour token (ColorResolution.h: through the colour manager when one exists).

#include <cstdint>

#include "base/pixels/ColorBlend.h"

// Packed HSV (alpha, hue, saturation, value bytes) back to ARGB, after one change.
uint32_t HSVToRGBPacked(uint32_t packedHSV);
uint32_t HSVToRGBIncreaseSaturation(uint32_t packedHSV, uint8_t n);
uint32_t HSVToRGBReduceSaturation(uint32_t packedHSV, uint8_t n);
uint32_t HSVToRGBSetSaturation(uint32_t packedHSV, uint8_t s);
uint32_t HSVToRGBLimitSaturation(uint32_t packedHSV, uint8_t n);
// The hue byte wraps at 256 although the circle has 255 units.
uint32_t HSVToRGBShiftHue(uint32_t packedHSV, uint8_t n);
uint32_t RGBToHSVPacked(uint32_t argb);
uint32_t ColorIncreaseSaturation(uint32_t argb, uint8_t n);
uint32_t ColorReduceSaturation(uint32_t argb, uint8_t n);
uint32_t ColorSetSaturation(uint32_t argb, uint8_t s);
uint32_t ColorIncreaseBrightness(uint32_t argb, uint8_t n);
uint32_t ColorSetBrightness(uint32_t argb, uint8_t v);
void ColorShiftHue(const uint32_t* source, uint32_t* destination, uint8_t n);

// As BlendColor, with the result's alpha the low byte of alpha (the base's when -1).
uint32_t BlendColorSetAlpha(uint32_t base, uint32_t overlay, int32_t alpha);
// An opaque colour gets alpha n; any other (alpha x n) >> 8.
uint32_t ColorMultiplyAlpha(uint32_t argb, uint8_t n);

// (76 R + 152 G + 28 B) >> 8.
uint32_t ColorLuminance(uint32_t argb);
// Opaque white below luminance 140, else opaque black.
uint32_t ContrastingTextColor(uint32_t colourOrToken);
// |dR| + |dG| + |dB|, alpha ignored.
uint32_t ColorDistance(uint32_t a, uint32_t b);
// Rescales the three bytes in place toward the target luminance.
void ColorScaleToLuminance(uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t target);
