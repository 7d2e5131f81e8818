#pragma once
// Moving blocks of 32-bit pixels between bitmaps: the transfer core of bitmap drawing and
// window compositing, nearest-neighbour scaling and strided element copies. Strides are in
// bytes. Nothing allocates.

#include <cstdint>

// Copies (blend false) or blends (true) min(src, dst) columns and rows. An opacity whose
// low byte is 255 copies or blends by the source alpha; any other weights by source
// alpha x opacity in both modes. Nothing happens for an opacity <= 0, a size <= 0 or a
// missing address.
void BlitPixels(bool blend, int32_t opacity, const uint32_t* src, int32_t srcStride,
                int32_t srcWidth, int32_t srcHeight, uint32_t* dst, int32_t dstStride,
                int32_t dstWidth, int32_t dstHeight);
// Nearest-neighbour scaling with 16.16 steps; a destination without area gets nothing.
void ScalePixelsNearest(const uint32_t* src, int32_t srcStride, int32_t srcWidth, int32_t srcHeight,
                        uint32_t* dst, int32_t dstStride, int32_t dstWidth, int32_t dstHeight);
// dst[i] = src[(i x step) >> 16].
void ScaleRowNearest(const uint32_t* src, uint32_t* dst, int32_t count, int32_t step);
// count elements of elementSize bytes, each side advancing by its own stride.
void CopyStridedElements(const void* src, int32_t srcStride, void* dst, int32_t dstStride,
                         int32_t count, int32_t elementSize);
