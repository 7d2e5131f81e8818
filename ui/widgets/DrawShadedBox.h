#pragma once
// The face of every box-shaped control: a flat, two-tone or glass fill, corners rounded
// with anti-aliased arcs on either side, and an edge of up to 8 pixels. Works on resolved
// ARGB values only; the bitmap's clip limits all drawing and is restored afterwards.

#include <cstdint>

#include "base/geometry/PRect.h"

class PBufferWindow;

// shading: 0 flat; 1, 2 gradient; 4, 5, 6 glass; anything else a strong gradient.
// on: glass shades 16 levels darker (rounded boxes only). opaque: replace pixels instead
// of blending. roundSides: 2 rounds the left corners, 1 the right ones.
void DrawShadedBox(PBufferWindow* destination, PRect box, int32_t edgeWidth, uint32_t edgeColor,
                   int32_t radius, uint32_t fillColor, int32_t shading, bool on, bool opaque,
                   uint8_t roundSides);
