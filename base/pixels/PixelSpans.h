#pragma once
// Span routines: fill, blend or copy one horizontal run of 32-bit ARGB pixels. All
// software drawing ends in them. floor() below rounds toward minus infinity, so every
// result stays within 0..255:
//   colour blend      d + floor((c - d) A / 256); the alpha target is 255
//   source over       every channel d + floor((s - d) Sa / 256)
//   scaled source     W = floor(Sa g / 2); d + floor((s - d) W / 32768)
//   coverage          w = floor(m A / 256); colour d + floor((c - d) w / 256),
//                     alpha d + floor(((A | w) - d) w / 256)
// On x86-64 the public routines are the SSE2 forms (two pixels per step, channels widened
// to 16 bits); the portable forms give the same results and serve other processors. The
// ARM64 build has NEON forms with an arithmetic of their own (PixelSpansWeighted.h).
// A count <= 0 does nothing; spans never overlap their source.

#include <cstdint>

void FillPixelSpan(uint32_t* d, int32_t count, uint32_t value);
void BlendPixelSpan(uint32_t* d, int32_t count, uint32_t colour);
void SetAlphaSpan(uint32_t* d, int32_t count, uint32_t colour);
void CopyPixelSpan(const uint32_t* source, uint32_t* d, int32_t count);
void BlendSpanSourceOver(const uint32_t* source, uint32_t* d, int32_t count);
void BlendSpanSourceOverScaled(const uint32_t* source, uint32_t* d, int32_t count, int32_t opacity);
void BlendColorByCoverage(const uint8_t* coverage, uint32_t* d, int32_t count, uint32_t colour);
// Every channel, alpha included, moves (c - d) m / 256 toward the colour (m the coverage
// byte, not weighted by the colour's alpha), two channels at a time in 32-bit integers.
void BlendColorByCoverageScalar(const uint8_t* coverage, uint32_t* d, int32_t count,
                                uint32_t colour);
// Alpha becomes floor(alpha x A / 256) with A the colour's alpha; colour bytes kept.
void MultiplyAlphaSpan(uint32_t* pixels, uint32_t colour, int32_t count);

// The toolkit's names for the same routines.
inline void BlendSpanPerPixel(const uint32_t* source, uint32_t* d, int32_t count) {
    BlendSpanSourceOver(source, d, count);
}
inline void BlendSpanWithOpacity(const uint32_t* source, uint32_t* d, int32_t count,
                                 int32_t opacity) {
    BlendSpanSourceOverScaled(source, d, count, opacity);
}
inline void BlendMaskSpan(const uint8_t* coverage, uint32_t* d, int32_t count, uint32_t colour) {
    BlendColorByCoverage(coverage, d, count, colour);
}

// Opacities outside 0..255 are taken as the nearest end.
inline int32_t ClampOpacity(int32_t opacity) {
    return opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
}

// One set of the blending routines, so that tests and benchmarks can run each form.
struct PixelSpanRoutines {
    const char* name;
    void (*fill)(uint32_t*, int32_t, uint32_t);
    void (*blend)(uint32_t*, int32_t, uint32_t);
    void (*sourceOver)(const uint32_t*, uint32_t*, int32_t);
    void (*sourceOverScaled)(const uint32_t*, uint32_t*, int32_t, int32_t);
    void (*coverage)(const uint8_t*, uint32_t*, int32_t, uint32_t);
};

const PixelSpanRoutines& PortablePixelSpans();
// Null where the processor has no SSE2 form.
const PixelSpanRoutines* SSE2PixelSpans();
