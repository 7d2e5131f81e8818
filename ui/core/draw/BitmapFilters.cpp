/*
 * Greys and box-blurs 32-bit pixels, either in plain arrays or in the clipped rectangle of a
 * bitmap. Both blur passes send their lines through BlurLine, which sums each window afresh and
 * lets Averaged divide the sums. The row pass reads its source while it writes, so it needs a
 * separate destination, whereas the column pass may run in place. The bitmap functions take an
 * address and a row skip from ClippedSpan and turn them into a stride of width plus skip.
 */
#include "ui/core/draw/BitmapFilters.h"

#include <algorithm>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/draw/ColorFunctions.h"

namespace {

// A count of 3 gives 21845, slightly less than a third, so averages lean downwards. Zero is
// answered like 1 to avoid dividing by it.
uint32_t Reciprocal(int32_t k) {
    return k == 0 ? 65536u : 65536u / static_cast<uint32_t>(k);
}

// One output pixel from the sums of its window.
uint32_t Averaged(uint64_t a, uint64_t r, uint64_t g, uint64_t b, int32_t k) {
    const uint64_t q = Reciprocal(k);
    const uint64_t alpha = ((a & ~1ull) * q) >> 16;
    const uint64_t red = ((r & ~1ull) * q) >> 16;
    // Halving before the division and doubling after it loses the lowest bit of the result. A sum
    // of 13 over 4 pixels gives red 3, but green and blue 2.
    const uint64_t green = 2 * (((g >> 1) * q) >> 16);
    const uint64_t blue = 2 * (((b >> 1) * q) >> 16);
    auto clamp = [](uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, 255)); };
    return clamp(alpha) << 24 | clamp(red) << 16 | clamp(green) << 8 | clamp(blue);
}

// Blurs one line of count pixels, step apart, into out (outStep apart).
void BlurLine(uint32_t* out, int32_t outStep, const uint32_t* in, int32_t inStep, int32_t count,
              int32_t half) {
    for (int32_t i = 0; i < count; ++i) {
        // The window holds 2 * half pixels and reaches one further ahead than back: half 2 at
        // pixel 5 covers 4 to 7. At pixel 0 it is cut to 0 to 2, and dividing by the real count of
        // 3 keeps the edges from darkening.
        const int32_t from = std::max(0, i - half + 1);
        const int32_t to = std::min(count - 1, i + half);
        uint64_t a = 0, r = 0, g = 0, b = 0;
        for (int32_t j = from; j <= to; ++j) {
            const uint32_t p = in[static_cast<int64_t>(j) * inStep];
            a += p >> 24, r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF;
        }
        out[static_cast<int64_t>(i) * outStep] = Averaged(a, r, g, b, to - from + 1);
    }
}

// Odd sizes round down, so n 5 blurs exactly like n 4.
int32_t HalfWindow(int32_t n, int32_t length) {
    return std::min(std::min(n, 255) / 2, length / 2);
}

}  // namespace

void GreyscalePixels(uint32_t* pixels, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const uint32_t g = ColorLuminance(p);
        // The multiplication copies the grey value into all three colour bytes, 0x50 becoming
        // 0x505050. The pixel's former alpha is replaced by 255.
        pixels[i] = 0xFF000000u + g * 0x010101u;
    }
}

PRect GreyscaleRect(PBufferWindow* bitmap, PRect r) {
    // The refusal is an inverted rectangle, with its right edge left of its left edge.
    if (bitmap == nullptr || bitmap->bytesPerPixel != 4) return PRect(0, 0, -1, -1);
    void* first = nullptr;
    int32_t skip = 0;
    const PRect clipped = bitmap->ClippedSpan(r, &first, &skip);
    if (first == nullptr || clipped.right <= clipped.left) return clipped;
    const auto w = static_cast<int32_t>(clipped.right - clipped.left);
    const auto h = static_cast<int32_t>(clipped.bottom - clipped.top);
    auto* row = static_cast<uint32_t*>(first);
    // The skip is added to a pixel pointer, so it counts pixels from the end of one row to the
    // start of the next.
    for (int32_t y = 0; y < h; ++y, row += w + skip) GreyscalePixels(row, w);
    return clipped;
}

void BoxBlurRows(uint32_t* destination, int32_t destinationStride, const uint32_t* source,
                 int32_t width, int32_t rows, int32_t sourceStride, int32_t n) {
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* out = destination + static_cast<int64_t>(y) * destinationStride;
        const uint32_t* in = source + static_cast<int64_t>(y) * sourceStride;
        if (n <= 1) {
            // Limited by the stride so that a wide row does not spill into the next one.
            std::copy(in, in + std::min(width, destinationStride), out);
            continue;
        }
        BlurLine(out, 1, in, 1, width, HalfWindow(n, width));
    }
}

void BoxBlurColumns(uint32_t* destination, int32_t destinationStride, const uint32_t* source,
                    int32_t width, int32_t rows, int32_t sourceStride, int32_t n) {
    // A negative row count would become an enormous size once converted, hence the floor at 0.
    std::vector<uint32_t> column(static_cast<size_t>(std::max(rows, 0)));
    for (int32_t x = 0; x < width; ++x) {
        // Through a copy of the column, so that the pass may run in place.
        for (int32_t y = 0; y < rows; ++y)
            column[y] = source[static_cast<int64_t>(y) * sourceStride + x];
        if (n <= 1) {
            for (int32_t y = 0; y < rows; ++y)
                destination[static_cast<int64_t>(y) * destinationStride + x] = column[y];
            continue;
        }
        BlurLine(destination + x, destinationStride, column.data(), 1, rows, HalfWindow(n, rows));
    }
}

void BoxBlur(uint32_t* destination, int32_t destinationStride, const uint32_t* source,
             int32_t width, int32_t rows, int32_t sourceStride, int32_t n) {
    BoxBlurRows(destination, destinationStride, source, width, rows, sourceStride, n);
    BoxBlurColumns(destination, destinationStride, destination, width, rows, destinationStride, n);
}

void BlurRect(PBufferWindow* bitmap, PRect r, int32_t radius) {
    if (bitmap == nullptr || radius <= 0 || bitmap->bytesPerPixel != 4) return;
    void* first = nullptr;
    int32_t skip = 0;
    const PRect clipped = bitmap->ClippedSpan(r, &first, &skip);
    if (first == nullptr || clipped.right <= clipped.left) return;
    const auto w = static_cast<int32_t>(clipped.right - clipped.left);
    const auto h = static_cast<int32_t>(clipped.bottom - clipped.top);
    // The row pass cannot write over its own input, so it goes to a tightly packed scratch block,
    // and the column pass brings the result back into the bitmap.
    std::vector<uint32_t> scratch(static_cast<size_t>(w) * static_cast<size_t>(h));
    auto* pixels = static_cast<uint32_t*>(first);
    // Radius 1 makes n 3, which BlurLine turns into a window of two pixels.
    BoxBlurRows(scratch.data(), w, pixels, w, h, w + skip, radius + 2);
    BoxBlurColumns(pixels, w + skip, scratch.data(), w, h, w, radius + 2);
}

void BlurBitmapInto(PBufferWindow* destination, PBufferWindow* source, PRect r, int32_t radius) {
    if (destination == nullptr || source == nullptr) return;
    if (radius <= 0) {
        destination->DrawBitmap(source, r, 1);
        return;
    }
    if (destination->bytesPerPixel != 4 || source->bytesPerPixel != 4) return;
    // Cut to both bitmaps first, so that one rectangle is valid in each and the two blocks have
    // equal size. The addresses are then asked for again with that common rectangle.
    const PRect both = source->ClippedSpan(destination->ClippedSpan(r));
    if (both.right <= both.left || both.bottom <= both.top) return;
    void* to = nullptr;
    void* from = nullptr;
    int32_t toSkip = 0, fromSkip = 0;
    destination->ClippedSpan(both, &to, &toSkip);
    source->ClippedSpan(both, &from, &fromSkip);
    if (to == nullptr || from == nullptr) return;
    const auto w = static_cast<int32_t>(both.right - both.left);
    const auto h = static_cast<int32_t>(both.bottom - both.top);
    // The row pass goes straight from source to destination, so the two must not share pixels.
    BoxBlur(static_cast<uint32_t*>(to), w + toSkip, static_cast<const uint32_t*>(from), w, h,
            w + fromSkip, radius + 2);
}
