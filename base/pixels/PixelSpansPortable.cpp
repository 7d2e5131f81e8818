// The portable span routines: per channel in plain integers. On processors without a
// vector form they are the public routines.
#include <cstring>

#include "base/pixels/PixelSpans.h"

namespace {

inline uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

// d + floor((target - d) weight / 2^bits); C++20 shifts negative values arithmetically.
inline uint32_t Toward(uint32_t d, uint32_t target, int32_t weight, int bits) {
    // Signed, because the target may lie below d, and the shift then rounds downward: d 200,
    // target 101, weight 128 and 8 bits give -12672 >> 8 = -50 (from -49.5), so 150.
    int32_t delta = (static_cast<int32_t>(target) - static_cast<int32_t>(d)) * weight;
    return static_cast<uint32_t>(static_cast<int32_t>(d) + (delta >> bits));
}

inline uint32_t Blend4(uint32_t d, uint32_t target, int32_t weight, int bits) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= Toward(Channel(d, shift), Channel(target, shift), weight, bits) << shift;
    return out;
}

void PortableFill(uint32_t* d, int32_t count, uint32_t value) {
    for (int32_t i = 0; i < count; ++i) d[i] = value;
}

void PortableBlend(uint32_t* d, int32_t count, uint32_t colour) {
    int32_t a = static_cast<int32_t>(colour >> 24);
    uint32_t target = colour | 0xFF000000u;
    for (int32_t i = 0; i < count; ++i) d[i] = Blend4(d[i], target, a, 8);
}

void PortableSourceOver(const uint32_t* s, uint32_t* d, int32_t count) {
    // The source alpha is weight and alpha target at once. Even at 255 the step is 255/256, so
    // white over 0 gives 254, not 255.
    for (int32_t i = 0; i < count; ++i)
        d[i] = Blend4(d[i], s[i], static_cast<int32_t>(s[i] >> 24), 8);
}

void PortableSourceOverScaled(const uint32_t* s, uint32_t* d, int32_t count, int32_t opacity) {
    opacity = ClampOpacity(opacity);
    for (int32_t i = 0; i < count; ++i) {
        // Halving keeps W at most 255 x 255 / 2 = 32512, which fits a signed 16-bit lane as the
        // SSE2 form needs; the shift by 15 instead of 16 makes up for it.
        int32_t w = (static_cast<int32_t>(s[i] >> 24) * opacity) >> 1;
        d[i] = Blend4(d[i], s[i], w, 15);
    }
}

void PortableCoverage(const uint8_t* m, uint32_t* d, int32_t count, uint32_t colour) {
    int32_t a = static_cast<int32_t>(colour >> 24);
    for (int32_t i = 0; i < count; ++i) {
        int32_t w = (m[i] * a) >> 8;
        // a | w is at least as large as either: for A = 128 and m = 255, w is 127 and the alpha
        // target 255.
        uint32_t target = (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(a | w) << 24);
        d[i] = Blend4(d[i], target, w, 8);
    }
}

}  // namespace

const PixelSpanRoutines& PortablePixelSpans() {
    static const PixelSpanRoutines routines = {
        "portable",      PortableFill, PortableBlend, PortableSourceOver, PortableSourceOverScaled,
        PortableCoverage};
    return routines;
}

void SetAlphaSpan(uint32_t* d, int32_t count, uint32_t colour) {
    uint32_t alpha = colour & 0xFF000000u;
    for (int32_t i = 0; i < count; ++i) d[i] = (d[i] & 0x00FFFFFFu) | alpha;
}

void MultiplyAlphaSpan(uint32_t* pixels, uint32_t colour, int32_t count) {
    if (pixels == nullptr) return;
    uint32_t a = colour >> 24;
    for (int32_t i = 0; i < count; ++i) {
        // A = 255 is not neutral: alpha 255 becomes 255 x 255 >> 8 = 254, and a second call gives
        // 253.
        uint32_t alpha = ((pixels[i] >> 24) * a) >> 8;
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (alpha << 24);
    }
}

void CopyPixelSpan(const uint32_t* source, uint32_t* d, int32_t count) {
    // The test comes before the cast, since a negative count would turn into a huge size_t.
    if (count > 0) std::memcpy(d, source, static_cast<size_t>(count) * sizeof(uint32_t));
}

void BlendColorByCoverageScalar(const uint8_t* coverage, uint32_t* d, int32_t count,
                                uint32_t colour) {
    // Red and blue sit 16 bits apart; a sum reaches at most 255 x 256 = 65280, so blue cannot
    // carry into red.
    uint32_t colourRB = colour & 0x00FF00FFu;
    uint32_t colourAG = (colour >> 8) & 0x00FF00FFu;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t m = coverage[i];
        uint32_t rb = d[i] & 0x00FF00FFu;
        uint32_t ag = (d[i] >> 8) & 0x00FF00FFu;
        // floor((c m + d (256 - m)) / 256) per channel, which is d + floor((c - d) m / 256).
        rb = ((colourRB * m + rb * (256 - m)) >> 8) & 0x00FF00FFu;
        // ag was shifted down by 8, so its products already end in the bits where alpha and green
        // belong and need no shift back.
        ag = (colourAG * m + ag * (256 - m)) & 0xFF00FF00u;
        d[i] = rb | ag;
    }
}
