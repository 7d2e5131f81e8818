/*
 * Converts colours between 8-bit sRGB, linear light, OKLab and its polar form. Towards HCL the
 * bytes are decoded to linear, mixed into OKLab and turned into an angle and a radius; the way
 * back undoes these steps in reverse order. Clipping happens in the transfer curves, so the OKLab
 * functions in between pass out-of-range values on unchanged. The only stored data is a decoding
 * table that is built once.
 */
#include "ui/core/draw/ColorSpaces.h"

#include <cmath>
#include <cstring>

#include "base/pixels/ColorConversions.h"

// The negated test also sends NaN to 0. The constants are 1 / 1.055, 0.055 / 1.055 and 1 / 12.92,
// which turn the curve's divisions into multiplications.
float SRGBToLinear(float x) {
    if (!(x > 0.0f)) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    if (x >= 0.04045f) return std::pow(x * 0.94786733f + 0.052132703f, 2.4f);
    return x * 0.07739938f;
}

double SRGBToLinearDouble(double x) {
    if (!(x > 0.0)) return 0.0;
    if (x >= 1.0) return 1.0;
    // Divisions rather than the single-precision reciprocals, so that the table of
    // LinearToSRGB8 holds the exact curve (its entry 1 is 1 / 255 / 12.92).
    if (x >= 0.04045) return std::pow((x + 0.055) / 1.055, 2.4);
    return x / 12.92;
}

// HCLToARGBComponents relies on these limits: they bring channels that sRGB cannot show back to
// 0..1 before the conversion to a byte.
float LinearToSRGB(float x) {
    if (!(x > 0.0f)) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    if (x >= 0.0031308f) return 1.055f * std::pow(x, 0.41666666f) - 0.055f;
    return 12.92f * x;
}

double LinearToSRGBDouble(double x) {
    if (!(x > 0.0)) return 0.0;
    if (x >= 1.0) return 1.0;
    if (x >= 0.0031308) return 1.055 * std::pow(x, 0.41666666) - 0.055;
    return 12.92 * x;
}

uint8_t LinearToSRGB8(double x) {
    if (!(x > 0.0)) return 0;
    if (x >= 1.0) return 255;
    // Built on the first call that gets this far; initialisation of a local static is thread-safe.
    static const auto table = [] {
        struct Table {
            double v[256];
        } t;
        for (int i = 0; i < 256; ++i) t.v[i] = SRGBToLinearDouble(i / 255.0);
        return t;
    }();
    // Binary search for the last entry not above x. Entry 0 is 0 and x is positive, so index 0 is
    // a valid start.
    int index = 0;
    for (int step = 128; step >= 1; step >>= 1)
        if (index + step <= 255 && x >= table.v[index + step]) index += step;
    if (index == 255) return 255;
    // Picks the closer of the two neighbours. Entries 1 and 2 are about 0.000304 and 0.000607, so
    // 0.0004 gives 1 and 0.0005 gives 2.
    return static_cast<uint8_t>(table.v[index + 1] - x >= x - table.v[index] ? index : index + 1);
}

// cbrt keeps the sign of a negative sum, where pow would give NaN. Each of the first three rows
// adds up to 1, so a grey has equal l, m and s, and a and b come out close to 0.
void LinearSRGBToOKLab(float& L, float& a, float& b, float r, float g, float bl) {
    float l = std::cbrt(0.41222146f * r + 0.53633255f * g + 0.051445995f * bl);
    float m = std::cbrt(0.2119035f * r + 0.6806995f * g + 0.10739696f * bl);
    float s = std::cbrt(0.08830246f * r + 0.28171885f * g + 0.6299787f * bl);
    L = 0.21045426f * l + 0.7936178f * m - 0.004072047f * s;
    a = 1.9779985f * l - 2.4285922f * m + 0.4505937f * s;
    b = 0.025904037f * l + 0.78277177f * m - 0.80867577f * s;
}

// Undoes the cube roots by cubing. The results may lie below 0 or above 1 for colours outside
// sRGB.
void OKLabToLinearSRGB(float& r, float& g, float& bl, float L, float a, float b) {
    float l = L + 0.39633778f * a + 0.21580376f * b;
    float m = L - 0.105561346f * a - 0.06385417f * b;
    float s = L - 0.08948418f * a - 1.2914855f * b;
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    r = 4.0767417f * l - 3.3077116f * m + 0.23096994f * s;
    g = -1.268438f * l + 2.6097574f * m - 0.34131938f * s;
    bl = -0.0041960864f * l - 0.7034186f * m + 1.7076147f * s;
}

void ARGBToHCLComponents(const uint8_t* bytes, float& hue, float& chroma, float& lightness,
                         float& alpha) {
    float r = SRGBToLinear(bytes[2] * 0.003921569f);
    float g = SRGBToLinear(bytes[1] * 0.003921569f);
    float b = SRGBToLinear(bytes[0] * 0.003921569f);
    float L, A, B;
    LinearSRGBToOKLab(L, A, B, r, g, b);
    hue = std::atan2(B, A) * 57.295776f;
    // atan2 returns -180 to 180 degrees, so -90 becomes 270. For greys the chroma is near 0 and
    // the hue means little.
    if (hue < 0.0f) hue += 360.0f;
    chroma = std::sqrt(A * A + B * B);
    lightness = L;
    alpha = bytes[3] * 0.003921569f;
}

ui_hcl_color* ARGBToHCL(ui_hcl_color* out, const uint32_t* argb) {
    *out = ui_hcl_color{0.0f, 0.0f, 0.0f, 1.0f};
    // out has already been reset here, so it must not share memory with argb. The byte order
    // expected below is that of a little-endian machine.
    uint8_t bytes[4];
    std::memcpy(bytes, argb, 4);
    ARGBToHCLComponents(bytes, out->hue, out->chroma, out->lightness, out->alpha);
    return out;
}

ui_hcl_color* HSVToHCL(ui_hcl_color* out, uint8_t hue, uint8_t saturation, uint8_t value) {
    uint8_t r, g, b;
    HSVToRGB(hue, saturation, value, r, g, b);
    // HSV carries no alpha, so the colour is made opaque.
    uint32_t argb =
        0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
    return ARGBToHCL(out, &argb);
}

uint32_t* HCLToARGBComponents(uint32_t* out, float hue, float chroma, float lightness,
                              float alpha) {
    float radians = hue * 0.017453294f;
    float r, g, b;
    OKLabToLinearSRGB(r, g, b, lightness, chroma * std::cos(radians), chroma * std::sin(radians));
    // Truncates instead of rounding, so an encoded 0.5 gives 127.
    auto channel = [](float linear) {
        return static_cast<uint32_t>(LinearToSRGB(linear) * 255.0f);
    };
    // Callers pass alpha in 0..1; anything that does not fit a byte's range is kept in it
    // by the shift rather than converted out of range.
    float a = alpha * 255.0f;
    // An alpha of 1.5 gives 382, of which the shift keeps 126; negative values and NaN give 0.
    uint32_t alphaBits = (a >= 0.0f && a < 2147483648.0f) ? static_cast<uint32_t>(a) : 0u;
    *out = (alphaBits << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
    return out;
}

uint32_t* HCLToARGB(uint32_t* out, const ui_hcl_color* colour) {
    return HCLToARGBComponents(out, colour->hue, colour->chroma, colour->lightness, colour->alpha);
}
