/*
 * Composes the cursor picture in memory from an element's image and an arrow drawn as text.
 * MakeDragCursorPixels copies the image, lowers the alpha of its pixels and fades the corners by
 * CornerCoverage, then lays the pixels of DragPointerPixels over it with Blend. The arrow comes
 * last, so neither the fading nor the rounding touches it.
 */
#include "ui/core/dragdrop/UIDragCursor.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"

namespace {

// 'X' outline, 'o' fill, ' ' transparent.
constexpr const char* kArrow[kDragPointerHeight] = {
    "X                ", "XX               ", "XoX              ", "XooX             ",
    "XoooX            ", "XooooX           ", "XoooooX          ", "XooooooX         ",
    "XoooooooX        ", "XooooooooX       ", "XoooooooooX      ", "XooooooooooX     ",
    "XoooooooXXXXX    ", "XoooXooX         ", "XooXXooX         ", "XoX  XooX        ",
    "XX   XooX        ", "X     XooX       ", "      XooX       ", "       XooX      ",
    "       XooX      ", "        XX       ", "                 ",
};

constexpr int32_t kCornerRadius = 3;

// alpha must lie in 0 to 255; higher bits would be shifted out.
uint32_t WithAlpha(uint32_t pixel, uint32_t alpha) {
    return (pixel & 0x00FFFFFF) | (alpha << 24);
}

// Source-over blend of two non-premultiplied ARGB pixels.
uint32_t Blend(uint32_t below, uint32_t above) {
    // The arrow's pixels have alpha 0 or 255, so they take one of the two early returns; the
    // arithmetic below serves alphas in between.
    const uint32_t a = above >> 24;
    if (a == 0) return below;
    if (a == 255) return above;
    const uint32_t b = below >> 24;
    // For a = 128 over an opaque pixel this is 128 + 255 * 127 / 255 = 255.
    const uint32_t outA = a + b * (255 - a) / 255;
    if (outA == 0) return 0;
    uint32_t out = outA << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t ca = (above >> shift) & 0xFF, cb = (below >> shift) & 0xFF;
        const uint32_t c = (ca * a + cb * b * (255 - a) / 255) / outA;
        // outA was rounded down, so c can pass 255: with a = b = 1 and both channels 255 it is
        // (255 + 254) / 1 = 509.
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    return out;
}

// How much of the pixel lies inside the corner's circle (1 outside the corner squares).
float CornerCoverage(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Steps into the corner zone, growing towards the edge: 3, 2, 1 for x = 0, 1, 2, and 1, 2, 3
    // for the last three columns of an image at least six wide.
    const int32_t dx = x < kCornerRadius
                           ? kCornerRadius - x
                           : (x >= width - kCornerRadius ? x - (width - kCornerRadius - 1) : 0);
    const int32_t dy = y < kCornerRadius
                           ? kCornerRadius - y
                           : (y >= height - kCornerRadius ? y - (height - kCornerRadius - 1) : 0);
    if (dx == 0 || dy == 0) return 1;
    // Distance of the pixel's centre from the circle's centre, three pixels in.
    const float d = std::hypot(static_cast<float>(dx) - 0.5f, static_cast<float>(dy) - 0.5f);
    // The half pixel makes a soft edge: pixel (0, 0) has d = 3.54 and gets 0, pixel (1, 0) has d =
    // 2.92 and gets 0.58.
    return std::clamp(static_cast<float>(kCornerRadius) - d + 0.5f, 0.0f, 1.0f);
}

}  // namespace

const std::vector<uint32_t>& DragPointerPixels() {
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(static_cast<size_t>(kDragPointerWidth) * kDragPointerHeight, 0);
        for (int32_t y = 0; y < kDragPointerHeight; ++y)
            for (int32_t x = 0; x < kDragPointerWidth; ++x) {
                // Reads by index, so each row of kArrow must be kDragPointerWidth characters long.
                const char c = kArrow[y][x];
                p[static_cast<size_t>(y * kDragPointerWidth + x)] = c == 'X'   ? 0xFF000000
                                                                    : c == 'o' ? 0xFFFFFFFF
                                                                               : 0;
            }
        return p;
    }();
    return pixels;
}

std::vector<uint32_t> MakeDragCursorPixels(const PBufferWindow* image, int32_t hotspotX,
                                           int32_t hotspotY) {
    if (!image || image->width <= 0 || image->height <= 0 || !image->Pixels()) return {};
    const int32_t w = image->width, h = image->height;
    // Copies one run of w * h pixels, which requires rows without padding.
    std::vector<uint32_t> out(image->Pixels(),
                              image->Pixels() + static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& p =
                out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            // Shifting before adding keeps the sum within 32 bits; alpha 255 becomes 191.
            uint32_t alpha = ((p >> 1) + (p >> 2)) >> 24;
            alpha = static_cast<uint32_t>(
                std::lround(static_cast<float>(alpha) * CornerCoverage(x, y, w, h)));
            p = WithAlpha(p, alpha);
        }
    const std::vector<uint32_t>& arrow = DragPointerPixels();
    for (int32_t y = 0; y < kDragPointerHeight; ++y)
        for (int32_t x = 0; x < kDragPointerWidth; ++x) {
            const int32_t tx = hotspotX + x, ty = hotspotY + y;
            // The arrow is clipped at the image's edges, since the result never grows beyond the
            // image.
            if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
            uint32_t& p =
                out[static_cast<size_t>(ty) * static_cast<size_t>(w) + static_cast<size_t>(tx)];
            p = Blend(p, arrow[static_cast<size_t>(y * kDragPointerWidth + x)]);
        }
    return out;
}
