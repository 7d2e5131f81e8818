// The NEON span routines of the ARM64 build (every such processor has NEON): eight pixels
// per step, loaded as four planes of bytes (blue, green, red, alpha), each product widened
// to 16 bits and narrowed by a shift of 8, which is the floor of the division by 256.
// A last run of fewer than eight pixels takes the same arithmetic pixel by pixel.
#include "base/pixels/PixelSpansWeighted.h"

#if defined(__aarch64__)
#include <arm_neon.h>

namespace {

using namespace weighted_spans;

// Blue, green and red of d weighted 255 - w, of s weighted w; alpha 255.
inline uint8x8x4_t MixPlanes(uint8x8x4_t d, uint8x8x4_t s, uint8x8_t w) {
    const uint8x8_t rest = vmvn_u8(w);
    for (int c = 0; c < 3; ++c)
        d.val[c] = vshrn_n_u16(vmlal_u8(vmull_u8(s.val[c], w), d.val[c], rest), 8);
    d.val[3] = vdup_n_u8(0xFF);
    return d;
}

// (t w + d (256 - w)) / 256 as (t w + d (255 - w) + d) / 256: at most 255 x 256.
inline uint8x8_t MixAllPlane(uint8x8_t d, uint8x8_t t, uint8x8_t w) {
    uint16x8_t sum = vmlal_u8(vmull_u8(t, w), d, vmvn_u8(w));
    return vshrn_n_u16(vaddw_u8(sum, d), 8);
}

inline uint8x8x4_t LoadPlanes(const uint32_t* p) {
    return vld4_u8(reinterpret_cast<const uint8_t*>(p));
}
inline void StorePlanes(uint32_t* p, uint8x8x4_t v) {
    vst4_u8(reinterpret_cast<uint8_t*>(p), v);
}

inline uint8x8x4_t SplatPlanes(uint32_t colour) {
    uint8x8x4_t v;
    for (int c = 0; c < 4; ++c) v.val[c] = vdup_n_u8(static_cast<uint8_t>(colour >> (8 * c)));
    return v;
}

void NEONFill(uint32_t* d, int32_t count, uint32_t value) {
    const uint32x4_t v = vdupq_n_u32(value);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        vst1q_u32(d + i, v);
        vst1q_u32(d + i + 4, v);
    }
    for (; i < count; ++i) d[i] = value;
}

void NEONBlend(uint32_t* d, int32_t count, uint32_t colour) {
    const uint8x8x4_t c = SplatPlanes(colour);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) StorePlanes(d + i, MixPlanes(LoadPlanes(d + i), c, c.val[3]));
    for (; i < count; ++i) d[i] = Mix(d[i], colour, colour >> 24);
}

void NEONSourceOver(const uint32_t* s, uint32_t* d, int32_t count) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint8x8x4_t source = LoadPlanes(s + i);
        StorePlanes(d + i, MixPlanes(LoadPlanes(d + i), source, source.val[3]));
    }
    for (; i < count; ++i) d[i] = Mix(d[i], s[i], s[i] >> 24);
}

void NEONSourceOverScaled(const uint32_t* s, uint32_t* d, int32_t count, int32_t opacity) {
    const uint8x8_t g = vdup_n_u8(static_cast<uint8_t>(ClampOpacity(opacity)));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint8x8x4_t source = LoadPlanes(s + i);
        const uint8x8_t w = vshrn_n_u16(vmull_u8(source.val[3], g), 8);
        StorePlanes(d + i, MixPlanes(LoadPlanes(d + i), source, w));
    }
    for (; i < count; ++i) d[i] = Mix(d[i], s[i], ScaledWeight(s[i] >> 24, opacity));
}

void NEONCoverage(const uint8_t* m, uint32_t* d, int32_t count, uint32_t colour) {
    const uint8x8x4_t c = SplatPlanes(colour);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint8x8_t w = vshrn_n_u16(vmull_u8(vld1_u8(m + i), c.val[3]), 8);
        uint8x8x4_t p = LoadPlanes(d + i);
        for (int k = 0; k < 4; ++k) p.val[k] = MixAllPlane(p.val[k], c.val[k], w);
        StorePlanes(d + i, p);
    }
    for (; i < count; ++i) d[i] = MixAll(d[i], colour, CoverageWeight(m[i], colour));
}

}  // namespace

const PixelSpanRoutines* NEONPixelSpans() {
    static const PixelSpanRoutines routines = {
        "neon", NEONFill, NEONBlend, NEONSourceOver, NEONSourceOverScaled, NEONCoverage};
    return &routines;
}

#else

const PixelSpanRoutines* NEONPixelSpans() {
    return nullptr;
}

#endif
