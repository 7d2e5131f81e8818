/*
 * Paints two-colour gradients into a PBufferWindow by one of two methods. FillLinearGradient
 * passes points with equal x or equal y on to FillAxisGradient, which issues one FillRect per line
 * with colours from a ChannelRamp; other directions are computed pixel by pixel in the buffer's
 * memory. Both methods clip before drawing, and both choose between overwriting and blending by
 * the alpha of colour1 alone. Outside the two points the nearer colour continues flat.
 */
#include "base/pixels/GradientFill.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/pixels/ColorBlend.h"

namespace {

const PRect kNothing(0.0f, 0.0f, -1.0f, -1.0f);

bool Finite(PPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Truncation toward zero, kept inside a range where the 64-bit accumulators cannot
// overflow.
int64_t TruncClamped(float v) {
    constexpr float kLimit = 2147483648.0f;
    // Written as a negation so that NaN, which fails every comparison, is caught here and never
    // reaches the cast.
    if (!(v > -kLimit)) return -2147483648LL;
    if (!(v < kLimit)) return 2147483648LL;
    return static_cast<int64_t>(v);
}

// Four 16.16 channel accumulators (alpha, red, green, blue) and their steps.
struct ChannelRamp {
    int64_t acc[4];
    int64_t step[4];

    // n must not be 0. From 0 to 255 over 10 lines the step is 1671168, so five lines on the
    // channel is 8355840 / 65536 = 127.
    ChannelRamp(uint32_t start, uint32_t end, int64_t n) {
        for (int c = 0; c < 4; ++c) {
            int64_t s = (start >> (24 - 8 * c)) & 0xFF;
            int64_t e = (end >> (24 - 8 * c)) & 0xFF;
            acc[c] = s * 65536;
            step[c] = (e - s) * 65536 / n;
        }
    }
    void Advance(int64_t steps) {
        for (int c = 0; c < 4; ++c) acc[c] += step[c] * steps;
    }
    uint32_t Colour() const {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= static_cast<uint32_t>(std::clamp<int64_t>(acc[c] / 65536, 0, 255))
                   << (24 - 8 * c);
        return out;
    }
};

// The vertical and horizontal forms are one routine along an axis: u is the coordinate
// the colour changes with (y for vertical), and Band gives the rectangle between two u.
PRect FillAxisGradient(PBufferWindow* buffer, PRect rect, PPoint p1, uint32_t colour1, PPoint p2,
                       uint32_t colour2, bool vertical) {
    if (buffer == nullptr || !Finite(p1) || !Finite(p2)) return kNothing;
    float u1 = vertical ? p1.y : p1.x;
    float u2 = vertical ? p2.y : p2.x;
    uint32_t start = colour1;
    uint32_t end = colour2;
    if (u2 == u1) u2 += 1.0f;
    // The ramp only runs upwards, so the colours change places together with the points.
    if (u2 <= u1) {
        std::swap(u1, u2);
        std::swap(start, end);
    }
    int64_t n = TruncClamped(u2 - u1);
    // Points less than 1 apart truncate to 0, which ChannelRamp would divide by.
    if (n == 0) n = 10;
    ChannelRamp ramp(start, end, n);

    PRect r = buffer->ClippedSpan(rect);
    if (!r.IsValid()) return r;
    int32_t mode = (colour1 >> 24) < 255 ? 1 : 0;
    float low = vertical ? r.top : r.left;
    float high = vertical ? r.bottom : r.right;
    auto band = [&](float a, float b) {
        return vertical ? PRect(r.left, a, r.right, b) : PRect(a, r.top, b, r.bottom);
    };

    float u;
    if (low < u1) {
        // The band ends with the rectangle even when p1 lies beyond it.
        buffer->FillRect(band(low, std::min(u1, high)), mode, start);
        u = u1;
    } else {
        // Skips the lines cut off before the rectangle: with low 30 and u1 10 the ramp starts 20
        // steps in.
        ramp.Advance(TruncClamped(low - u1));
        u = low;
    }
    float limit = std::min(high, u2);
    // Counted so that the loop ends even where adding 1 no longer changes a float.
    int64_t lines = static_cast<int64_t>(high - low) + 1;
    for (int64_t i = 0; u < limit && i < lines; ++i, u += 1.0f) {
        buffer->FillRect(band(u, u + 1.0f), mode, ramp.Colour());
        ramp.Advance(1);
    }
    if (u2 < high) buffer->FillRect(band(u2, high), mode, end);
    return r;
}

// Blends the channel at shift with weight k out of 65536 and leaves it in place. From 0 to 255 at
// k = 32768 it gives 127.
uint32_t Lerp(uint32_t c1, uint32_t c2, int shift, int64_t k) {
    int64_t a = (c1 >> shift) & 0xFF;
    int64_t b = (c2 >> shift) & 0xFF;
    return static_cast<uint32_t>((a + (((b - a) * k) >> 16)) & 0xFF) << shift;
}

}  // namespace

PRect FillVerticalGradient(PBufferWindow* buffer, PRect rect, PPoint p1, uint32_t colour1,
                           PPoint p2, uint32_t colour2) {
    return FillAxisGradient(buffer, rect, p1, colour1, p2, colour2, true);
}

PRect FillHorizontalGradient(PBufferWindow* buffer, PRect rect, PPoint p1, uint32_t colour1,
                             PPoint p2, uint32_t colour2) {
    return FillAxisGradient(buffer, rect, p1, colour1, p2, colour2, false);
}

PRect FillLinearGradient(PBufferWindow* buffer, PRect rect, PPoint p1, uint32_t colour1, PPoint p2,
                         uint32_t colour2) {
    if (buffer == nullptr || !Finite(p1) || !Finite(p2)) return kNothing;
    if (p1.x == p2.x) return FillVerticalGradient(buffer, rect, p1, colour1, p2, colour2);
    if (p1.y == p2.y) return FillHorizontalGradient(buffer, rect, p1, colour1, p2, colour2);

    PPoint d = p2 - p1;
    // t is the pixel's position projected onto the line, 0 at p1 and 1 at p2. For d = (30, 40),
    // inv is 1/2500 and one pixel to the right adds 30/2500 = 0.012.
    float inv = 1.0f / (d.x * d.x + d.y * d.y);
    float step = inv * d.x;
    void* first = nullptr;
    int32_t skip = 0;
    PRect r;
    buffer->ClipSpanInto(rect, r, &first, &skip);
    // The loop below writes whole 32-bit pixels, so other depths are left undrawn.
    if (!r.IsValid() || first == nullptr || buffer->bytesPerPixel != 4) return r;

    bool opaque = (colour1 >> 24) == 255;
    uint32_t alpha1 = colour1 & 0xFF000000u;
    int32_t columns = static_cast<int32_t>(r.right - r.left);
    int32_t rows = static_cast<int32_t>(r.bottom - r.top);
    auto* row = static_cast<uint32_t*>(first);
    // skip counts pixels, not bytes: it is added to a uint32_t pointer to get from the end of one
    // clipped row to the start of the next.
    for (int32_t y = 0; y < rows; ++y, row += columns + skip) {
        // Computed afresh for each row, at the pixel centre, so that rounding errors from adding
        // step do not build up down the rectangle.
        float t =
            ((r.top + static_cast<float>(y) + 0.5f - p1.y) * d.y + (r.left + 0.5f - p1.x) * d.x) *
            inv;
        for (int32_t x = 0; x < columns; ++x, t += step) {
            uint32_t rgb;
            if (t <= 0.0f) {
                rgb = colour1 & 0x00FFFFFFu;
            } else if (t >= 1.0f) {
                rgb = colour2 & 0x00FFFFFFu;
            } else {
                // t is below 1 here, so k is at most 65535.
                auto k = static_cast<int64_t>(t * 65536.0f);
                rgb = Lerp(colour1, colour2, 16, k) | Lerp(colour1, colour2, 8, k) |
                      Lerp(colour1, colour2, 0, k);
            }
            // The alpha of colour2 plays no part: colour1's alpha is the blend weight along the
            // whole gradient, and BlendColor keeps the alpha already in the buffer.
            row[x] = opaque ? (0xFF000000u | rgb) : BlendColor(row[x], alpha1 | rgb);
        }
    }
    return r;
}
