#pragma once
// Two-colour linear gradients over a rectangle of a pixel buffer, in 16.16 fixed point.
// Each returns the clipped rectangle it drew into, (0, 0, -1, -1) when nothing was drawn.
// Points that are not finite draw nothing.

#include <cstdint>

#include "base/chunks/PBufferWindow.h"

// colour1 at p1 to colour2 at p2: equal x takes the vertical form, equal y the horizontal
// one, otherwise every pixel is interpolated along the line through the points.
PRect FillLinearGradient(PBufferWindow* buffer, PRect rect, PPoint p1, uint32_t colour1, PPoint p2,
                         uint32_t colour2);
// Colour changing along y only, one rectangle fill per row; blended when colour1 is not
// opaque.
PRect FillVerticalGradient(PBufferWindow* buffer, PRect rect, PPoint p1, uint32_t colour1,
                           PPoint p2, uint32_t colour2);
// Colour changing along x only, one rectangle fill per column.
PRect FillHorizontalGradient(PBufferWindow* buffer, PRect rect, PPoint p1, uint32_t colour1,
                             PPoint p2, uint32_t colour2);
