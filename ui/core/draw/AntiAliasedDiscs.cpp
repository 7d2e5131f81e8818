// Discs, rings, balls and angular gradients: coverage from the distance between the pixel
// centre and the shape's centre, with a linear ramp over one pixel at each edge. Each
// pixel is written as its unit square through the rectangle fill.
#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/PixelSpans.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// Pixel centres of the square around a circle, narrowed to the frame (and the clip when
// asked); false when none is left or the circle is not finite.
struct Scan {
    float x0, x1, y0, y1;
};

// The box reaches one pixel past the radius because the edge ramp still covers pixels up to half a
// pixel outside it. A frame or clip that misses the circle leaves left beyond right, and the last
// test turns that into false.
bool ScanArea(const PBufferWindow& b, bool limitToClip, float cx, float cy, float r, Scan& s) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return false;
    PRect frame = b.Frame();
    float left = std::max(cx - r - 1.0f, frame.left), right = std::min(cx + r + 1.0f, frame.right);
    float top = std::max(cy - r - 1.0f, frame.top), bottom = std::min(cy + r + 1.0f, frame.bottom);
    if (limitToClip) {
        PRect clip = b.ClipRect();
        left = std::max(left, clip.left), right = std::min(right, clip.right);
        top = std::max(top, clip.top), bottom = std::min(bottom, clip.bottom);
    }
    // The far values are exclusive, as ForEachCentre compares with less-than. With cx 10 and r 3
    // in a wide frame the box is 6 to 14, so x0 is 6.5, x1 is 14.5 and the last centre visited is
    // 13.5.
    s = {std::floor(left) + 0.5f, std::floor(right) + 0.5f, std::floor(top) + 0.5f,
         std::floor(bottom) + 0.5f};
    return s.x0 < s.x1 && s.y0 < s.y1;
}

template <typename Visit>
void ForEachCentre(const Scan& s, Visit visit) {
    for (float y = s.y0; y < s.y1; y += 1.0f)
        for (float x = s.x0; x < s.x1; x += 1.0f) visit(x, y);
}

// The argument must already be at most 255, because higher bits are lost in the shift.
uint32_t Alpha(uint32_t a) {
    return a << 24;
}
uint32_t Rgb(uint32_t colour) {
    return colour & 0x00FFFFFFu;
}
// Truncates and does not round: 0.5 gives 127, anything from 1 up gives 255, and negative amounts
// give 0. Callers can therefore pass a raw distance without limiting it first.
uint32_t Coverage(float amount) {
    return std::min(255u, static_cast<uint32_t>(std::max(amount, 0.0f) * 255.0f));
}

void Square(PBufferWindow& b, float cx, float cy, int32_t mode, uint32_t colour) {
    b.FillRect(PRect(cx - 0.5f, cy - 0.5f, cx + 0.5f, cy + 0.5f), mode, colour);
}

// Projects the pixel onto the gradient's direction, then blends each colour byte linearly between
// the two ends. With start 10, end 20 and a byte going from 0 to 200, position 15 gives 0 + 5 *
// 200 / 10 = 100.
uint32_t GradientColour(float x, float y, int32_t kind, float start, uint32_t c1, float end,
                        uint32_t c2) {
    float p = kind == 1 ? y : kind == 2 ? x : kind == 3 ? x + y : x - y;
    if (p < start) return c1;
    if (p > end) return c2;
    // Without this return the blend below would divide zero by zero.
    if (end == start) return c1;  // the position equals both ends
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        float a = static_cast<float>((c1 >> shift) & 0xFF),
              b = static_cast<float>((c2 >> shift) & 0xFF);
        out |= static_cast<uint32_t>(
                   std::clamp(a + (p - start) * (b - a) / (end - start), 0.0f, 255.0f))
               << shift;
    }
    return out;
}

}  // namespace

// A negative t draws a filled disc, and any other t a ring between the radii r - t and r. The
// kind, the gradient arguments and clearHole matter for the ring alone.
void PBufferWindow::DrawCircleAA(bool limitToClip, float cx, float cy, float r, float t,
                                 uint32_t colour, int32_t mode, int32_t kind, float start,
                                 uint32_t colour1, float end, uint32_t colour2, bool clearHole) {
    Scan s;
    if (!ScanArea(*this, limitToClip, cx, cy, r, s) || !std::isfinite(t)) return;
    uint32_t alpha = colour >> 24;
    ForEachCentre(s, [&](float x, float y) {
        float d = std::hypot(x - cx, y - cy);
        if (t < 0.0f) {
            bool inside = d <= r + 0.5f;
            // With r 5 the coverage is full up to distance 4.5, 127 at 5 and zero at 5.5.
            uint32_t c = d <= r - 0.5f ? 255u : Coverage(r + 0.5f - d);
            // Mode 0 also writes the pixels outside the disc, as 0, so the whole scanned square
            // changes. The alpha of colour is not used here; the coverage takes its place.
            if (mode == 0) {
                Square(*this, x, y, 0, inside ? Alpha(c) | Rgb(colour) : 0u);
            } else if (mode == 1) {
                // Full coverage takes alpha unscaled, since (255 * 255) >> 8 would turn an opaque
                // 255 into 254.
                if (inside)
                    Square(*this, x, y, 1,
                           Alpha(c == 255 ? alpha : (alpha * c) >> 8) | Rgb(colour));
            } else {
                Square(*this, x, y, mode, inside ? Alpha(c) : 0u);
            }
            return;
        }
        // When t exceeds r by half a pixel or more there is no hole left: every distance passes
        // the inner edge and the ring fills its middle.
        float ri = r - t;
        if (d > r + 0.5f) {
            // Mode 1 leaves the surroundings alone; the other modes write 0 there, and do so
            // through mode 0.
            if (mode != 1) Square(*this, x, y, 0, 0u);
            return;
        }
        if (d < ri - 0.5f) {
            if (clearHole) Square(*this, x, y, 0, 0u);
            return;
        }
        uint32_t a;
        if (d <= r - 0.5f) {
            // Inner edge ramp: with r 10 and t 2, ri is 8, and a pixel at distance 8 gets 255 -
            // 127 = 128.
            a = d >= ri + 0.5f ? 255u : 255u - Coverage(ri + 0.5f - d);
            // The hole keeps its content here, so a pixel lying partly over it goes through mode 1
            // instead of mode 0, which the rest of the ring uses.
            if (d < ri + 0.5f && mode == 0 && !clearHole) {
                Square(*this, x, y, 1, Alpha(a) | Rgb(colour));
                return;
            }
        } else {
            a = 255u - Coverage(d - (r - 0.5f));
        }
        uint32_t band;
        // Kind 0 scales the coverage by the alpha of colour, and kinds 1 to 4 by the alpha of
        // colour1. Other kinds use the coverage alone.
        if (kind == 0) {
            band = Alpha((a * alpha) >> 8) | Rgb(colour);
        } else if (kind >= 1 && kind <= 4) {
            band = Alpha((a * (colour1 >> 24)) >> 8) |
                   GradientColour(x, y, kind, start, colour1, end, colour2);
        } else {
            band = Alpha(a) | Rgb(colour);
        }
        Square(*this, x, y, mode, band);
    });
}

// Fills each row of the disc with a single colour read from the bitmap itself, at the centre
// column or, for a negative side, one pixel to its left.
void PBufferWindow::DrawDiscSampled(bool limitToClip, float cx, float cy, float r, float side) {
    Scan s;
    if (!ScanArea(*this, limitToClip, cx, cy, r, s)) return;
    for (float y = s.y0; y < s.y1; y += 1.0f) {
        // Read before the row is painted, because the squares below can cover the sampled pixel.
        // Subtracting 0.5 turns the row's centre back into its top edge.
        uint32_t sample = GetPixel(PPoint(side >= 0.0f ? cx : cx - 1.0f, y - 0.5f));
        for (float x = s.x0; x < s.x1; x += 1.0f) {
            float d = std::hypot(x - cx, y - cy);
            if (d > r + 0.5f) continue;
            uint32_t c = d <= r - 0.5f ? 255u : Coverage(r + 0.5f - d);
            Square(*this, x, y, 1, Alpha(c) | Rgb(sample));
        }
    }
}

void PBufferWindow::DrawBall(float cx, float cy, float r, uint32_t colour, bool shaded) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || r < 0.0f) return;
    // The steps are not snapped to pixel centres; only the steps over the frame are taken.
    PRect frame = Frame();
    float x0 = cx - r - 1.0f, y0 = cy - r - 1.0f;
    auto steps = static_cast<int64_t>(std::ceil(2.0f * r + 2.0f));
    // Turns the frame's edges into step numbers with one to spare on both sides, kept within 0 to
    // steps. With origin -5, frame 0 to 100 and 20 steps, first is 4 and last is 20, so a huge
    // ball costs only its visible part.
    auto range = [steps](float origin, float low, float high, int64_t& first, int64_t& last) {
        first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(low - origin)) - 1);
        last = std::min<int64_t>(steps, static_cast<int64_t>(std::ceil(high - origin)) + 1);
    };
    int64_t kx0, kx1, ky0, ky1;
    range(x0, frame.left, frame.right, kx0, kx1);
    range(y0, frame.top, frame.bottom, ky0, ky1);
    // The highlight sits up and to the left of the centre by 0.3 of the radius.
    float hx = cx - 0.3f * r, hy = cy - 0.3f * r;
    for (int64_t j = ky0; j < ky1; ++j) {
        // Computed from the step number in double, so rounding errors do not add up along a large
        // ball.
        auto y = static_cast<float>(static_cast<double>(y0) + static_cast<double>(j));
        if (!(y < cy + r + 1.0f)) break;
        for (int64_t i = kx0; i < kx1; ++i) {
            auto x = static_cast<float>(static_cast<double>(x0) + static_cast<double>(i));
            if (!(x < cx + r + 1.0f)) break;
            float d = std::hypot(x - cx, y - cy);
            if (d > r + 0.5f) continue;
            uint32_t a = d <= r - 0.5f ? 255u : 255u - Coverage(d - (r - 0.5f));
            uint32_t c = colour;
            if (shaded) {
                float d2 = std::hypot(x - hx, y - hy);
                uint32_t out = 0;
                if (d2 <= r) {
                    // The white share is greatest at the highlight: k is 2 there, which clamps to
                    // a weight of 250 out of 256. At distance r, k is about 0.29, the weight is 0
                    // and the colour stays as it was.
                    float k = 1.0f / (3.0f * d2 / r + 0.5f);
                    auto w = static_cast<uint32_t>(std::clamp(k - 0.3f, 0.0f, 1.0f) * 250.0f);
                    for (int shift = 0; shift < 24; shift += 8)
                        out |= ((((c >> shift) & 0xFF) * (256 - w) + 255 * w) >> 8) << shift;
                } else {
                    // Beyond distance r from the highlight the colour darkens. Two pixels past it
                    // w is 60, and a byte of 200 becomes (200 * 196) >> 8 = 153.
                    uint32_t w = static_cast<uint32_t>(std::min((d2 - r) * 30.0f, 1.0e6f)) & 0xFF;
                    for (int shift = 0; shift < 24; shift += 8)
                        out |= ((((c >> shift) & 0xFF) * (256 - w)) >> 8) << shift;
                }
                c = out;
            }
            PlotPixel(x, y, 1, Alpha(a) | Rgb(c));
        }
    }
}

// Paints the sector of width w that ends at angle to, in radians. The colour is base at the end
// angle and changes by the four slopes per radian going back from it; pixels beyond the sector get
// outside.
void PBufferWindow::FillConicGradient(bool limitToClip, float cx, float cy, float w, float to,
                                      uint32_t base, uint32_t outside, float sR, float sG, float sB,
                                      float sA) {
    if (!std::isfinite(cx) || !std::isfinite(cy)) return;
    PRect area = Frame();
    if (limitToClip)
        area = PRect(std::max(area.left, clip.left), std::max(area.top, clip.top),
                     std::min(area.right, clip.right), std::min(area.bottom, clip.bottom));
    // One turn of correction is enough for atan2, whose results lie between minus and plus pi.
    auto normalise = [](float a) {
        if (a < 0.0f) a += kTwoPi;
        if (a > kTwoPi) a -= kTwoPi;
        return a;
    };
    const float slopes[4] = {sB, sG, sR, sA};  // by byte: blue, green, red, alpha
    for (float y = std::floor(area.top) + 0.5f; y < area.bottom; y += 1.0f) {
        for (float x = std::floor(area.left) + 0.5f; x < area.right; x += 1.0f) {
            float theta = normalise(std::atan2(y - cy, x - cx));
            // The second test catches a sector that begins below zero. With to 1 and w 2 it runs
            // from -1 to 1, and an angle of 6 matches only as 5.28 to 7.28; k is then 1 - 6 + 6.28
            // = 1.28.
            bool inside = (to - w <= theta && theta < to) ||
                          (to - w + kTwoPi <= theta && theta < to + kTwoPi);
            uint32_t value = outside;
            if (inside) {
                float k = normalise(to - theta);
                value = 0;
                for (int b = 0; b < 4; ++b) {
                    float channel = static_cast<float>((base >> (8 * b)) & 0xFF) + k * slopes[b];
                    value |= static_cast<uint32_t>(std::clamp(channel, 0.0f, 255.0f)) << (8 * b);
                }
            }
            PlotPixel(x, y, 0, value);
        }
    }
}
