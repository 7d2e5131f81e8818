// Hard-edged clipped lines and anti-aliased strokes measured by distance to segments.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "ui/core/draw/LineClipping.h"

namespace {

// Extents up to this, in pixels, count as no extent, so the general path of ClipLineToRect divides
// by dx and dy only when both are larger.
constexpr float kTolerance = 1.0f / 4096.0f;

bool Inside(const PRect& r, PPoint p) {
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

}  // namespace

// Works in three stages: near-flat segments are clamped directly, a segment starting inside has
// only its end cut, and otherwise the end is settled first and the start is then moved along what
// remains. p1 and p2 are written only on paths that return true.
bool ClipLineToRect(const PRect& r, PPoint& p1, PPoint& p2) {
    float dx = p2.x - p1.x, dy = p2.y - p1.y;
    // NaN ends lie nowhere.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    bool flatX = std::fabs(dx) <= kTolerance, flatY = std::fabs(dy) <= kTolerance;
    if (flatX && flatY) {
        if (!Inside(r, p1)) return false;
        p2 = p1;
        return true;
    }
    // Only p1.y is tested, and p2.y is then set to it, so a slope within the tolerance is
    // flattened. Clamping the two x values separately keeps the direction of the segment.
    if (flatY) {
        if (p1.y < r.top || p1.y > r.bottom || (p1.x < r.left && p2.x < r.left) ||
            (p1.x > r.right && p2.x > r.right))
            return false;
        p1.x = std::clamp(p1.x, r.left, r.right);
        p2.x = std::clamp(p2.x, r.left, r.right);
        p2.y = p1.y;
        return true;
    }
    if (flatX) {
        if (p1.x < r.left || p1.x > r.right || (p1.y < r.top && p2.y < r.top) ||
            (p1.y > r.bottom && p2.y > r.bottom))
            return false;
        p1.y = std::clamp(p1.y, r.top, r.bottom);
        p2.y = std::clamp(p2.y, r.top, r.bottom);
        p2.x = p1.x;
        return true;
    }
    // The general case works on copies, so a miss found further down leaves the caller's points as
    // they were.
    PPoint a = p1, b = p2;
    auto at = [&a](float t, float ddx, float ddy) { return PPoint(a.x + t * ddx, a.y + t * ddy); };
    if (Inside(r, a)) {
        if (Inside(r, b)) return true;
        // Each quotient is the fraction of the way from a at which the line through one edge is
        // met; the smallest one strictly between the ends is where the segment leaves. In a
        // rectangle 0..10 both ways, (5,5) to (25,15) gives -0.25, -0.5, 0.25 and 0.5, so the end
        // becomes (10, 7.5).
        float t = 1.0f;
        for (float c :
             {(r.left - a.x) / dx, (r.top - a.y) / dy, (r.right - a.x) / dx, (r.bottom - a.y) / dy})
            if (c > 0.0f && c < 1.0f) t = std::min(t, c);
        p2 = at(t, dx, dy);
        return true;
    }
    if (!Inside(r, b)) {
        // With both ends outside, a crossing counts only if it lies on the edge itself and not on
        // its extension. The largest is the exit and becomes b; -1 survives when no edge is hit.
        // For 0..10 both ways, (-10,0) to (30,8) meets the left edge at 0.25 and the right at 0.5,
        // so b is (10,4).
        float v = -1.0f;
        float tL = (r.left - a.x) / dx, tT = (r.top - a.y) / dy;
        float tR = (r.right - a.x) / dx, tB = (r.bottom - a.y) / dy;
        auto yAt = [&](float t) { return a.y + t * dy; };
        auto xAt = [&](float t) { return a.x + t * dx; };
        if (tL >= 0 && tL <= 1 && yAt(tL) >= r.top && yAt(tL) <= r.bottom) v = std::max(v, tL);
        if (tT >= 0 && tT <= 1 && xAt(tT) >= r.left && xAt(tT) <= r.right) v = std::max(v, tT);
        if (tR >= 0 && tR <= 1 && yAt(tR) >= r.top && yAt(tR) <= r.bottom) v = std::max(v, tR);
        if (tB >= 0 && tB <= 1 && xAt(tB) >= r.left && xAt(tB) <= r.right) v = std::max(v, tB);
        if (v < 0.0f) return false;
        b = at(v, dx, dy);
    }
    float ex = b.x - a.x, ey = b.y - a.y;
    // The start is outside here, so the entry is the last edge line met before b. A crossing at 1
    // is b itself and is left out. Continuing from (-10,0) to (10,4), the quotients are 0.5, 0, 1
    // and 2.5, so p1 becomes (0,2).
    float t = 0.0f;
    for (float c :
         {(r.left - a.x) / ex, (r.top - a.y) / ey, (r.right - a.x) / ex, (r.bottom - a.y) / ey})
        if (c < 1.0f && std::isfinite(c)) t = std::max(t, c);
    p1 = PPoint(a.x + t * ex, a.y + t * ey);
    p2 = b;
    return true;
}

// length is the squared length, which makes t the projection as a fraction of the segment without
// a square root. A segment of no length takes t = 0 and measures to a. For (7,4) against
// (0,0)-(4,0), t is 28/16, clamped to 1, and the distance is 5.
float PointToSegmentDistance(PPoint p, PPoint a, PPoint b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float length = dx * dx + dy * dy;
    float t = length > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0f, 1.0f)
                            : 0.0f;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Clips in window coordinates, converts the ends to fixed point and then steps whole pixels along
// the longer axis with an integer error term. Mode 0 overwrites and mode 1 blends.
void PBufferWindow::DrawLineClipped(PRect clipRect, PPoint p1, PPoint p2, int32_t mode,
                                    uint32_t colour) {
    if (mode != 0 && mode != 1) return;
    PRect frame = Frame();
    // ClipLineToRect includes its edges, so right and bottom are pulled in by one: a frame ending
    // at 100 has its last column at 99. The two clip rectangles get half a pixel of slack, the
    // frame none.
    PRect r(std::max({clipRect.left - 0.5f, frame.left, clip.left - 0.5f}),
            std::max({clipRect.top - 0.5f, frame.top, clip.top - 0.5f}),
            std::min({clipRect.right + 0.5f, frame.right, clip.right + 0.5f}) - 1.0f,
            std::min({clipRect.bottom + 0.5f, frame.bottom, clip.bottom + 0.5f}) - 1.0f);
    if (!r.IsValid() || !ClipLineToRect(r, p1, p2)) return;
    // Positions are in 1/1024 pixel, so the shifts by 10 below give whole columns and rows.
    auto scaled = [](float v) { return static_cast<int64_t>(v * 1024.0f); };
    int64_t x1 = scaled(p1.x), y1 = scaled(p1.y), x2 = scaled(p2.x), y2 = scaled(p2.y);
    // Drawing always runs left to right, so X is never negative and only the sign and size of Y
    // choose the branch.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int64_t column = (x1 - scaled(origin.x)) >> 10;
    int64_t row = (y1 - scaled(origin.y)) >> 10;
    auto write = [&](int64_t c, int64_t w) {
        // The clipped ends lie inside the frame; the test keeps rounding from reaching out.
        if (c < 0 || w < 0 || c >= width || w >= height || pixels == nullptr) return;
        uint32_t& p = Pixels()[w * width + c];
        p = mode == 0 ? colour : BlendColor(p, colour);
    };
    write(column, row);
    int64_t X = x2 - x1, Y = y2 - y1;
    // Rounds up to whole pixels: an extent of 1024 is one step and 1025 is two. The start pixel is
    // written beforehand, so a line covers one pixel more than its steps.
    auto steps = [](int64_t extent) { return (std::llabs(extent) + 1023) / 1024; };
    // Also takes a segment reduced to a point: Y is then 0, there are no steps and just the start
    // pixel is drawn.
    if (X == 0) {
        int64_t dir = Y < 0 ? -1 : 1;
        for (int64_t i = steps(Y); i > 0; --i) write(column, row += dir);
    } else if (Y == 0) {
        for (int64_t i = steps(X); i > 0; --i) write(++column, row);
    } else if (std::llabs(Y) == X) {
        int64_t dir = Y < 0 ? -1 : 1;
        for (int64_t i = steps(X); i > 0; --i) write(++column, row += dir);
    } else if (Y > 0 && Y < X) {
        // The sign of e decides whether the row moves along with the column. With X = 4 and Y = 2
        // pixels, e alternates between 0 and -4 and the rows advance by 1, 0, 1, 0.
        int64_t e = 2 * Y - X;
        for (int64_t i = steps(X); i > 0; --i) {
            if (e < 0) {
                ++column, e += 2 * Y;
            } else {
                ++column, ++row, e += 2 * Y - 2 * X;
            }
            write(column, row);
        }
    } else if (Y < 0 && -X < Y) {
        // Rising lines use the opposite sign: here a negative e is the one that moves the row.
        int64_t e = X + 2 * Y;
        for (int64_t i = steps(X); i > 0; --i) {
            if (e < 0) {
                ++column, --row, e += 2 * X + 2 * Y;
            } else {
                ++column, e += 2 * Y;
            }
            write(column, row);
        }
    } else if (Y < -X) {
        // From here on the line is steeper than 45 degrees, so every step moves the row and e
        // decides about the column.
        int64_t e = Y + 2 * X;
        for (int64_t i = steps(Y); i > 0; --i) {
            if (e < 0) {
                --row, e += 2 * X;
            } else {
                ++column, --row, e += 2 * X + 2 * Y;
            }
            write(column, row);
        }
    } else {  // Y > X
        int64_t e = Y - 2 * X;
        for (int64_t i = steps(Y); i > 0; --i) {
            if (e < 0) {
                ++column, ++row, e += 2 * Y - 2 * X;
            } else {
                ++row, e += -2 * X;
            }
            write(column, row);
        }
    }
}

namespace {

void PlotByDistance(PBufferWindow& b, float x, float y, float d, float w, uint32_t colour,
                    int32_t mode) {
    if (d < w - 0.5f) {
        b.PlotPixel(x, y, mode, colour);
    } else if (d < w + 0.5f) {
        auto a = static_cast<uint32_t>(std::min((w + 0.5f - d) * 255.0f, 255.0f));
        b.PlotPixel(x, y, mode, (a << 24) | (colour & 0x00FFFFFFu));
    }
}

// A PRect serves here as a directed segment from (left, top) to (right, bottom), so right may be
// less than left.
PPoint Start(const PRect& s) {
    return PPoint(s.left, s.top);
}
PPoint End(const PRect& s) {
    return PPoint(s.right, s.bottom);
}

}  // namespace

// Takes the smallest distance over all segments before plotting, so a pixel near a joint is
// blended once and not once per segment. The cost is the window area times the segment count.
void PBufferWindow::DrawPolylineAA(const TArray<PRect>& segments, float w, uint32_t colour,
                                   int32_t mode) {
    if (segments.Count() == 0 || !std::isfinite(w)) return;
    // Pixels are tested at their top-left corners, in window coordinates.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            PPoint p(origin.x + static_cast<float>(x), origin.y + static_cast<float>(y));
            float d = 1000000.0f;
            for (const PRect& s : segments)
                d = std::min(d, PointToSegmentDistance(p, Start(s), End(s)));
            PlotByDistance(*this, p.x, p.y, d, w, colour, mode);
        }
    }
}

// Expects segments ordered from left to right: c only moves forward as the columns advance, and a
// segment that is out of order can be passed over.
void PBufferWindow::DrawCurveAA(const TArray<PRect>& segments, float w, uint32_t colour,
                                int32_t mode) {
    int32_t count = segments.Count();
    if (count == 0 || !std::isfinite(w)) return;
    int32_t c = 0;
    for (int32_t x = 0; x < width; ++x) {
        float fx = origin.x + static_cast<float>(x);
        while (fx > segments[c].right && c < count - 1) ++c;
        for (int32_t y = 0; y < height; ++y) {
            PPoint p(fx, origin.y + static_cast<float>(y));
            float d = 1000000.0f;
            // The neighbours are measured too because near a joint they may be closer than the
            // current segment. With segments ending at 10, 20 and 30, column 15 has c = 1 and
            // tests all three.
            for (int32_t k = std::max(c - 1, 0); k <= std::min(c + 1, count - 1); ++k)
                d = std::min(d, PointToSegmentDistance(p, Start(segments[k]), End(segments[k])));
            PlotByDistance(*this, p.x, p.y, d, w, colour, mode);
        }
    }
}
