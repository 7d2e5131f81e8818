#pragma once
// Box blur and greyscale over 32-bit ARGB pixels. Strides are in pixels. The blur averages
// a window of n pixels (at most 255, and at most half the row or column on each side),
// cut at the edges, through a 16.16 reciprocal, so blue and green come out even.

#include <cstdint>

#include "base/geometry/PRect.h"

class PBufferWindow;

void GreyscalePixels(uint32_t* pixels, int32_t count);
// The rectangle clipped to the bitmap's clip, turned grey in place; returns that rectangle.
PRect GreyscaleRect(PBufferWindow* bitmap, PRect r);

void BoxBlurRows(uint32_t* destination, int32_t destinationStride, const uint32_t* source,
                 int32_t width, int32_t rows, int32_t sourceStride, int32_t n);
void BoxBlurColumns(uint32_t* destination, int32_t destinationStride, const uint32_t* source,
                    int32_t width, int32_t rows, int32_t sourceStride, int32_t n);
// Rows into the destination, then columns in place.
void BoxBlur(uint32_t* destination, int32_t destinationStride, const uint32_t* source,
             int32_t width, int32_t rows, int32_t sourceStride, int32_t n);

// Blurs the rectangle (clipped to the bitmap) in place with the window radius + 2.
void BlurRect(PBufferWindow* bitmap, PRect r, int32_t radius);
// The source under the rectangle blurred into the destination; radius 0 or less blends it.
void BlurBitmapInto(PBufferWindow* destination, PBufferWindow* source, PRect r, int32_t radius);
