#pragma once
// The span arithmetic of the ARM64 build (its NEON forms, eight pixels per step, and the
// portable forms that give the same results). With w the weight:
//   colour blend, source over, scaled source (w = floor(Sa g / 256)):
//                     blue, green, red floor((w s + (255 - w) d) / 256); alpha 255
//   coverage          w = floor(m A / 256); every channel, alpha included,
//                     floor((c w + d (256 - w)) / 256), the alpha target being A
// Fill, alpha and copy spans are those of every build.

#include <cstdint>

#include "base/pixels/PixelSpans.h"

// Portable forms of this arithmetic, on every processor.
const PixelSpanRoutines& WeightedPixelSpans();
// The NEON forms; null where the processor has none.
const PixelSpanRoutines* NEONPixelSpans();

namespace weighted_spans {

// Blue, green and red weighted w and 255 - w; alpha 255.
inline uint32_t Mix(uint32_t d, uint32_t s, uint32_t w) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sc = (s >> shift) & 0xFFu, dc = (d >> shift) & 0xFFu;
        out |= ((w * sc + (255 - w) * dc) >> 8) << shift;
    }
    return out;
}

// All four channels w/256 of the way toward target.
inline uint32_t MixAll(uint32_t d, uint32_t target, uint32_t w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t tc = (target >> shift) & 0xFFu, dc = (d >> shift) & 0xFFu;
        out |= ((w * tc + (256 - w) * dc) >> 8) << shift;
    }
    return out;
}

inline uint32_t ScaledWeight(uint32_t sourceAlpha, int32_t opacity) {
    return (sourceAlpha * static_cast<uint32_t>(ClampOpacity(opacity))) >> 8;
}

inline uint32_t CoverageWeight(uint8_t coverage, uint32_t colour) {
    return (coverage * (colour >> 24)) >> 8;
}

}  // namespace weighted_spans
