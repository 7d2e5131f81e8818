/*
 * Copies, blends and scales pixel blocks, and transfers single channels or masks between bitmaps.
 * The bitmap methods check the pixel sizes, let FindBlock reduce the request to the part present
 * in both bitmaps, and then work row by row on the addresses it returns. Drawing goes on through
 * BlitPixels, where TransferRun picks the span routine. Strides are in bytes throughout, unlike
 * the pixel counts beside them, so bitmap widths are multiplied by the pixel size before they are
 * passed on.
 */
#include "ui/core/draw/BitmapTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/PixelSpans.h"

namespace {

// Steps through a byte pointer of matching constness, because adding a byte stride directly to a
// pixel pointer would move four times too far.
template <typename T>
T* AdvanceBytes(T* p, int64_t bytes) {
    using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + bytes);
}

void TransferRun(bool blend, int32_t opacity, const uint32_t* src, uint32_t* dst, int32_t count) {
    // Full opacity needs no scaling and leaves the choice between blending and plain copying to
    // blend. Any reduced opacity blends, even when blend is false.
    if ((opacity & 0xFF) == 0xFF) {
        if (blend) {
            BlendSpanSourceOver(src, dst, count);
        } else {
            CopyPixelSpan(src, dst, count);
        }
    } else {
        BlendSpanSourceOverScaled(src, dst, count, opacity);
    }
}

}  // namespace

void BlitPixels(bool blend, int32_t opacity, const uint32_t* src, int32_t srcStride,
                int32_t srcWidth, int32_t srcHeight, uint32_t* dst, int32_t dstStride,
                int32_t dstWidth, int32_t dstHeight) {
    if (opacity <= 0 || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0 ||
        src == nullptr || dst == nullptr)
        return;
    // Differing sizes are cut to the smaller one; nothing is stretched here.
    int32_t rows = std::min(srcHeight, dstHeight);
    int32_t columns = std::min(srcWidth, dstWidth);
    // Equal strides without padding also mean equal widths, so the rows follow each other in
    // memory and can be handled as one run.
    if (srcStride == dstStride && srcStride == 4 * srcWidth && dstStride == 4 * dstWidth) {
        // One run over the whole block.
        int64_t count = static_cast<int64_t>(srcWidth) * rows;
        for (int64_t done = 0; done < count;) {
            // The span routines take a 32-bit count, so a larger block is split into parts that
            // fit.
            auto part = static_cast<int32_t>(std::min<int64_t>(count - done, 0x40000000));
            TransferRun(blend, opacity, src + done, dst + done, part);
            done += part;
        }
        return;
    }
    for (int32_t y = 0; y < rows; ++y) {
        TransferRun(blend, opacity, src, dst, columns);
        src = AdvanceBytes(src, srcStride);
        dst = AdvanceBytes(dst, dstStride);
    }
}

// The step is a 16.16 fraction of a source pixel per output pixel. At 0x8000, half a pixel,
// outputs 0 to 3 read sources 0, 0, 1, 1. The 64-bit product keeps long rows from overflowing.
void ScaleRowNearest(const uint32_t* src, uint32_t* dst, int32_t count, int32_t step) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src[(static_cast<int64_t>(i) * step) >> 16];
}

void ScalePixelsNearest(const uint32_t* src, int32_t srcStride, int32_t srcWidth, int32_t srcHeight,
                        uint32_t* dst, int32_t dstStride, int32_t dstWidth, int32_t dstHeight) {
    if (src == nullptr || dst == nullptr || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 ||
        dstHeight <= 0)
        return;
    // Rounded down, so the last output column still reads inside the source row.
    auto xStep = static_cast<int32_t>((static_cast<int64_t>(srcWidth) << 16) / dstWidth);
    int64_t yStep = (static_cast<int64_t>(srcHeight) << 16) / dstHeight;
    int64_t fraction = 0;
    for (int32_t y = 0; y < dstHeight; ++y) {
        ScaleRowNearest(src, dst, dstWidth, xStep);
        fraction += yStep;
        // Whole rows move the pointer and the fraction is carried over. Shrinking 3 rows to 2
        // gives a step of 1.5, so the second output row reads source row 1 with 0.5 left over.
        // When enlarging, the whole part is often 0 and the row repeats.
        src = AdvanceBytes(src, (fraction >> 16) * srcStride);
        fraction &= 0xFFFF;
        dst = AdvanceBytes(dst, dstStride);
    }
}

// Copies byte by byte, so elements need no alignment, but a source element must not overlap its
// destination. A negative elementSize copies nothing.
void CopyStridedElements(const void* src, int32_t srcStride, void* dst, int32_t dstStride,
                         int32_t count, int32_t elementSize) {
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    for (int32_t i = 0; i < count; ++i, s += srcStride, d += dstStride)
        std::memcpy(d, s, static_cast<size_t>(std::max(elementSize, 0)));
}

// --- bitmap drawing ---

namespace {

// The block of source that lands inside this bitmap when source's clip rectangle is placed
// at the left-top of r: the destination and source addresses and the block's size.
struct TransferBlock {
    uint8_t* dst = nullptr;
    const uint8_t* src = nullptr;
    int32_t columns = 0;
    int32_t rows = 0;
};

// Clips r to the target, shifts the result into source coordinates, clips it there, and shifts it
// back to find the matching destination address. False means that nothing overlaps.
bool FindBlock(const PBufferWindow& target, const PBufferWindow& source, PRect r,
               TransferBlock& block) {
    PRect d;
    void* first = nullptr;
    target.ClipSpanInto(r, d, &first);
    if (!d.IsValid() || first == nullptr) return false;
    // With the source clip at 0 and r.left at 100 the offset is -100, so target column 130 reads
    // source column 30, and subtracting the offset leads back to 130. Flooring keeps it whole, so
    // both directions meet the same pixels when r lies at a fraction.
    float ox = std::floor(source.ClipRect().left - r.left);
    float oy = std::floor(source.ClipRect().top - r.top);
    void* srcFirst = nullptr;
    PRect s =
        source.ClippedSpan(PRect(d.left + ox, d.top + oy, d.right + ox, d.bottom + oy), &srcFirst);
    if (!s.IsValid() || srcFirst == nullptr) return false;
    void* dstFirst = nullptr;
    // The source may have cut the block further, so the first destination address can no longer be
    // used.
    PRect placed =
        target.ClippedSpan(PRect(s.left - ox, s.top - oy, s.right - ox, s.bottom - oy), &dstFirst);
    if (!placed.IsValid() || dstFirst == nullptr) return false;
    block.dst = static_cast<uint8_t*>(dstFirst);
    block.src = static_cast<const uint8_t*>(srcFirst);
    block.columns = static_cast<int32_t>(std::min(placed.Width(), s.Width()));
    block.rows = static_cast<int32_t>(std::min(placed.Height(), s.Height()));
    return block.columns > 0 && block.rows > 0;
}

bool BothPixelBitmaps(const PBufferWindow& a, const PBufferWindow* b) {
    return b != nullptr && a.bytesPerPixel == 4 && b->bytesPerPixel == 4;
}

}  // namespace

void PBufferWindow::DrawBitmap(const PBufferWindow* source, PRect r, int32_t mode) {
    DrawBitmapAlpha(source, r, mode, 255);
}

void PBufferWindow::DrawBitmapAlpha(const PBufferWindow* source, PRect r, int32_t mode,
                                    int32_t opacity) {
    TransferBlock block;
    if (!BothPixelBitmaps(*this, source) || !FindBlock(*this, *source, r, block)) return;
    // The strides come from the full bitmap widths, while the sizes are those of the block. Only
    // mode 1 asks for blending.
    BlitPixels(mode == 1, opacity, reinterpret_cast<const uint32_t*>(block.src), 4 * source->width,
               block.columns, block.rows, reinterpret_cast<uint32_t*>(block.dst), 4 * width,
               block.columns, block.rows);
}

// The mask holds one byte per pixel and the target four, so their rows are stepped by different
// sizes.
void PBufferWindow::DrawAlphaMask(const PBufferWindow* mask, PRect r, uint32_t colour) {
    TransferBlock block;
    if (mask == nullptr || mask->bytesPerPixel != 1 || bytesPerPixel != 4 ||
        !FindBlock(*this, *mask, r, block))
        return;
    for (int32_t y = 0; y < block.rows; ++y) {
        BlendMaskSpan(block.src + static_cast<int64_t>(y) * mask->width,
                      reinterpret_cast<uint32_t*>(block.dst + static_cast<int64_t>(y) * 4 * width),
                      block.columns, colour);
    }
}

namespace {

// Bits set in keepMask stay as the target has them and the others come from the source. With
// 0xFF000000, target 0x80112233 and source 0xFF445566 give 0x80445566.
void CopyBytesOfPixels(const PBufferWindow& target, const PBufferWindow& source,
                       const TransferBlock& block, uint32_t keepMask) {
    for (int32_t y = 0; y < block.rows; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(block.src + static_cast<int64_t>(y) * 4 *
                                                                          source.width);
        auto* d =
            reinterpret_cast<uint32_t*>(block.dst + static_cast<int64_t>(y) * 4 * target.width);
        for (int32_t x = 0; x < block.columns; ++x) d[x] = (d[x] & keepMask) | (s[x] & ~keepMask);
    }
}

}  // namespace

void PBufferWindow::CopyColorChannels(const PBufferWindow* source, PRect r) {
    TransferBlock block;
    if (!BothPixelBitmaps(*this, source) || !FindBlock(*this, *source, r, block)) return;
    CopyBytesOfPixels(*this, *source, block, 0xFF000000u);
}

void PBufferWindow::CopyAlphaChannel(const PBufferWindow* source, PRect r) {
    TransferBlock block;
    if (!BothPixelBitmaps(*this, source) || !FindBlock(*this, *source, r, block)) return;
    // The opposite mask to CopyColorChannels: the target keeps its colour and takes over the
    // source's alpha.
    CopyBytesOfPixels(*this, *source, block, 0x00FFFFFFu);
}
