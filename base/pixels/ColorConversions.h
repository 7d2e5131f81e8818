#pragma once
// Conversions between 8-bit red, green, blue and 8-bit hue, saturation, value (and hue,
// lightness, saturation), every channel on 0..255. The hue circle is mapped onto 0..255:
// one sextant is 42.5 units (red 0, yellow 42.5, green 85, cyan 127.5, blue 170, magenta
// 212.5). Single-precision arithmetic; every result is truncated toward zero.
// Packed HSV keeps alpha in bits 24-31, hue 16-23, saturation 8-15, value 0-7.

#include <cstdint>

void RGBToHSV(uint8_t red, uint8_t green, uint8_t blue, uint8_t& hue, uint8_t& saturation,
              uint8_t& value);
void HSVToRGB(uint8_t hue, uint8_t saturation, uint8_t value, uint8_t& red, uint8_t& green,
              uint8_t& blue);
uint32_t ARGBToPackedHSV(uint32_t argb);
uint32_t PackedHSVToARGB(uint32_t packedHSV);
void RGBToHLS(uint8_t red, uint8_t green, uint8_t blue, uint8_t& hue, uint8_t& lightness,
              uint8_t& saturation);
void HLSToRGB(uint8_t hue, uint8_t lightness, uint8_t saturation, uint8_t& red, uint8_t& green,
              uint8_t& blue);
// One channel of the HLS conversion.
int32_t HueToRGBChannel(float m1, float m2, float hue);
