#pragma once
// Blending one ARGB colour over another with the overlay's alpha as weight out of 256
// (255 still keeps 1/256 of the base); the base's alpha is kept.

#include <cstdint>

inline uint32_t BlendColor(uint32_t base, uint32_t overlay) {
    uint32_t w = overlay >> 24;
    uint32_t out = base & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t o = (overlay >> shift) & 0xFFu;
        uint32_t b = (base >> shift) & 0xFFu;
        out |= (((o * w + b * (256 - w)) >> 8) & 0xFFu) << shift;
    }
    return out;
}
