// The SSE2 span routines (every x86-64 processor has SSE2): two pixels per step, each
// channel widened to a 16-bit lane. The difference (target - d) is doubled and multiplied
// by weight x 128 (or by W for the scaled form), keeping the high 16 bits of the signed
// product: that is floor((target - d) weight / 256) (or / 32768) exactly.
#include "base/pixels/PixelSpans.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstring>

namespace {

inline __m128i Load1(const uint32_t* p) {
    return _mm_cvtsi32_si128(static_cast<int>(*p));
}
inline __m128i Load2(const uint32_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void Store1(uint32_t* p, __m128i v) {
    *p = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}
inline void Store2(uint32_t* p, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

// d (two packed pixels) moved toward target16 (lanes) by weight16 (lanes, already scaled).
inline __m128i Toward(__m128i d, __m128i target16, __m128i weight16) {
    __m128i zero = _mm_setzero_si128();
    __m128i d16 = _mm_unpacklo_epi8(d, zero);
    __m128i diff = _mm_sub_epi16(target16, d16);
    diff = _mm_add_epi16(diff, diff);
    __m128i moved = _mm_add_epi16(d16, _mm_mulhi_epi16(diff, weight16));
    return _mm_packus_epi16(moved, zero);
}

// The alpha lane of each pixel copied into its four lanes.
inline __m128i AlphaLanes(__m128i s16) {
    __m128i lo = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3));
}

inline bool Misaligned(const uint32_t* p) {
    return (reinterpret_cast<uintptr_t>(p) & 7u) != 0;
}

void SSE2Fill(uint32_t* d, int32_t count, uint32_t value) {
    __m128i v = _mm_set1_epi32(static_cast<int>(value));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    for (; i < count; ++i) d[i] = value;
}

void SSE2Blend(uint32_t* d, int32_t count, uint32_t colour) {
    if (count <= 0) return;
    __m128i zero = _mm_setzero_si128();
    __m128i target =
        _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour | 0xFF000000u)), zero);
    __m128i weight = _mm_set1_epi16(static_cast<short>((colour >> 24) << 7));
    int32_t i = 0;
    if (Misaligned(d)) {
        Store1(d, Toward(Load1(d), target, weight));
        i = 1;
    }
    for (; i + 2 <= count; i += 2) Store2(d + i, Toward(Load2(d + i), target, weight));
    if (i < count) Store1(d + i, Toward(Load1(d + i), target, weight));
}

inline __m128i SourceOverStep(__m128i s, __m128i d) {
    __m128i s16 = _mm_unpacklo_epi8(s, _mm_setzero_si128());
    return Toward(d, s16, _mm_slli_epi16(AlphaLanes(s16), 7));
}

void SSE2SourceOver(const uint32_t* s, uint32_t* d, int32_t count) {
    if (count <= 0) return;
    int32_t i = 0;
    if (Misaligned(d)) {
        Store1(d, SourceOverStep(Load1(s), Load1(d)));
        i = 1;
    }
    for (; i + 2 <= count; i += 2) Store2(d + i, SourceOverStep(Load2(s + i), Load2(d + i)));
    if (i < count) Store1(d + i, SourceOverStep(Load1(s + i), Load1(d + i)));
}

inline __m128i ScaledStep(__m128i s, __m128i d, __m128i opacity) {
    __m128i s16 = _mm_unpacklo_epi8(s, _mm_setzero_si128());
    // Sa x g fits 16 unsigned bits; the logical shift halves it below 32768.
    __m128i w = _mm_srli_epi16(_mm_mullo_epi16(AlphaLanes(s16), opacity), 1);
    return Toward(d, s16, w);
}

void SSE2SourceOverScaled(const uint32_t* s, uint32_t* d, int32_t count, int32_t opacity) {
    if (count <= 0) return;
    __m128i g = _mm_set1_epi16(static_cast<short>(ClampOpacity(opacity)));
    int32_t i = 0;
    if (Misaligned(d)) {
        Store1(d, ScaledStep(Load1(s), Load1(d), g));
        i = 1;
    }
    for (; i + 2 <= count; i += 2) Store2(d + i, ScaledStep(Load2(s + i), Load2(d + i), g));
    if (i < count) Store1(d + i, ScaledStep(Load1(s + i), Load1(d + i), g));
}

// Coverage of two pixels: w = floor(m x A / 256) in each pixel's four lanes, and the
// alpha target A | w.
inline __m128i CoverageStep(__m128i d, uint32_t twoCoverages, __m128i colour16, __m128i alpha,
                            __m128i alphaLanes) {
    __m128i m = _mm_cvtsi32_si128(static_cast<int>(twoCoverages));
    m = _mm_unpacklo_epi16(m, m);
    m = _mm_unpacklo_epi32(m, m);
    __m128i w = _mm_srli_epi16(_mm_mullo_epi16(m, alpha), 8);
    __m128i target = _mm_or_si128(colour16, _mm_and_si128(w, alphaLanes));
    return Toward(d, target, _mm_slli_epi16(w, 7));
}

void SSE2Coverage(const uint8_t* m, uint32_t* d, int32_t count, uint32_t colour) {
    __m128i zero = _mm_setzero_si128();
    __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    __m128i alpha = _mm_set1_epi16(static_cast<short>(colour >> 24));
    __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        uint32_t pair = m[i] | (static_cast<uint32_t>(m[i + 1]) << 16);
        Store2(d + i, CoverageStep(Load2(d + i), pair, colour16, alpha, alphaLanes));
    }
    if (i < count) Store1(d + i, CoverageStep(Load1(d + i), m[i], colour16, alpha, alphaLanes));
}

}  // namespace

const PixelSpanRoutines* SSE2PixelSpans() {
    static const PixelSpanRoutines routines = {
        "sse2", SSE2Fill, SSE2Blend, SSE2SourceOver, SSE2SourceOverScaled, SSE2Coverage};
    return &routines;
}

#else

const PixelSpanRoutines* SSE2PixelSpans() {
    return nullptr;
}

#endif
