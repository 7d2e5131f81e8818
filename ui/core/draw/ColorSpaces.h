#pragma once
// sRGB transfer curves, OKLab and its polar form OKLCh (called HCL here) for perceptually
// even hue and lightness ramps. Pure functions; nothing allocates.

#include <cstdint>

// OKLCh: hue in degrees (0 up to 360), chroma (radius in the a-b plane), lightness (OKLab
// L, 0..1 inside sRGB), alpha 0..1.
struct ui_hcl_color {
    float hue = 0.0f;
    float chroma = 0.0f;
    float lightness = 0.0f;
    float alpha = 1.0f;
};

// Encoded sRGB to linear and back; 0 for values <= 0 or NaN, 1 from 1 on.
float SRGBToLinear(float x);
double SRGBToLinearDouble(double x);
float LinearToSRGB(float x);
double LinearToSRGBDouble(double x);
// The 8-bit code whose decoded value is nearest to x; a tie goes to the lower code.
uint8_t LinearToSRGB8(double x);

void LinearSRGBToOKLab(float& L, float& a, float& b, float red, float green, float blue);
void OKLabToLinearSRGB(float& red, float& green, float& blue, float L, float a, float b);

// bytes: a colour as laid out in memory (blue, green, red, alpha).
void ARGBToHCLComponents(const uint8_t* bytes, float& hue, float& chroma, float& lightness,
                         float& alpha);
ui_hcl_color* ARGBToHCL(ui_hcl_color* out, const uint32_t* argb);
ui_hcl_color* HSVToHCL(ui_hcl_color* out, uint8_t hue, uint8_t saturation, uint8_t value);
// Channels outside sRGB are clipped one by one; the alpha is alpha x 255 truncated.
uint32_t* HCLToARGB(uint32_t* out, const ui_hcl_color* colour);
uint32_t* HCLToARGBComponents(uint32_t* out, float hue, float chroma, float lightness, float alpha);
