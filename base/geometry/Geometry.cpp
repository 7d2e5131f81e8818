/*
 * Arithmetic on float points and rectangles. Rounding leaves values outside the int32 range
 * unchanged, and conversions to int32 saturate. The rectangle methods that are not const change
 * the object and return a copy of it, so a second call chained on the result alters only that
 * copy. Several operations test IsValid first: the operators then treat an invalid rectangle as a
 * case of its own, while RoundOut and ConstrainSize leave it alone.
 */
#include <algorithm>
#include <cmath>

#include "base/geometry/PPoint.h"
#include "base/geometry/PRect.h"
#include "base/strings/PString.h"

namespace {

// Floor and ceil apply only while the value fits in a 32-bit integer; larger values and
// NaN pass through unchanged.
bool FitsInt32(double value) {
    // The upper bound is exclusive because 2147483648 is the first value too large. NaN fails both
    // comparisons and so counts as not fitting.
    return value >= -2147483648.0 && value < 2147483648.0;
}

float FloorIfFits(float value) {
    return FitsInt32(value) ? std::floor(value) : value;
}
double CeilIfFits(double value) {
    return FitsInt32(value) ? std::ceil(value) : value;
}

// Conversion to int32 without the undefined behaviour of an out-of-range cast.
int32_t SaturateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int32_t>(value);
}

float Midpoint(float a, float b) {
    // Rounds down, not toward zero: edges 0 and 5 give 2, edges -5 and 0 give -3.
    return FloorIfFits((a + b) / 2.0f);
}

}  // namespace

// ---- PPoint ----

PPoint PPoint::ScaleFloor(float f) const {
    return PPoint(FloorIfFits(x * f), FloorIfFits(y * f));
}

PPoint PPoint::Floor() {
    x = FloorIfFits(x);
    y = FloorIfFits(y);
    return *this;
}

PPoint PPoint::Rounded() const {
    // Halves go upward: 2.5 becomes 3 and -2.5 becomes -2.
    return PPoint(FloorIfFits(x + 0.5f), FloorIfFits(y + 0.5f));
}

float PPoint::DistanceTo(const PPoint& other) const {
    float dx = other.x - x;
    float dy = other.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

float PPoint::DistanceToSegment(float x1, float y1, float x2, float y2, float* nearestX,
                                float* nearestY) const {
    // The leading :: is needed, since a plain name would find only the member and not the free
    // function.
    return ::DistanceToSegment(x1, y1, x2, y2, x, y, nearestX, nearestY);
}

PString PPoint::Dump() const {
    return PString();
}

float DistanceToSegment(float x1, float y1, float x2, float y2, float px, float py, float* nearestX,
                        float* nearestY) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    float length2 = dx * dx + dy * dy;
    float nx = x1;
    float ny = y1;
    // Two equal ends would mean dividing by zero, so the start point stays the nearest one.
    if (length2 != 0.0f) {
        // t is the place of the perpendicular foot along the segment, 0 at the start and 1 at the
        // end. From (0,0) to (10,0) the point (3,4) gives t = 30 / 100 = 0.3, nearest point (3,0)
        // and distance 4. A negative t keeps the start.
        float t = ((px - x1) * dx + (py - y1) * dy) / length2;
        if (t > 1.0f) {
            nx = x2;
            ny = y2;
        } else if (t >= 0.0f) {
            nx = x1 + t * dx;
            ny = y1 + t * dy;
        }
    }
    if (nearestX != nullptr) *nearestX = nx;
    if (nearestY != nullptr) *nearestY = ny;
    return PPoint(px, py).DistanceTo(PPoint(nx, ny));
}

float DistanceToSegment(PPoint start, PPoint end, PPoint p, PPoint* nearest) {
    PPoint n;
    float distance = DistanceToSegment(start.x, start.y, end.x, end.y, p.x, p.y, &n.x, &n.y);
    if (nearest != nullptr) *nearest = n;
    return distance;
}

// ---- PRect ----

PRect::PRect(PPoint a, PPoint b)
    : left(std::min(a.x, b.x)),
      top(std::min(a.y, b.y)),
      right(std::max(a.x, b.x)),
      bottom(std::max(a.y, b.y)) {}

PRect PRect::Normalize() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return *this;
}

PPoint PRect::CenterTop() const {
    return PPoint(Midpoint(left, right), top);
}
PPoint PRect::CenterBottom() const {
    return PPoint(Midpoint(left, right), bottom);
}
PPoint PRect::LeftCenter() const {
    return PPoint(left, Midpoint(top, bottom));
}
PPoint PRect::RightCenter() const {
    return PPoint(right, Midpoint(top, bottom));
}
PPoint PRect::Center() const {
    return PPoint(Midpoint(left, right), Midpoint(top, bottom));
}

int32_t PRect::IntegerWidth() const {
    return SaturateToInt32(Width());
}
int32_t PRect::IntegerHeight() const {
    return SaturateToInt32(Height());
}

int32_t PRect::IntegerArea() const {
    // Each side is rounded up before multiplying: sides of 2.5 give 3 * 3 = 9, although
    // IntegerWidth cuts the same side to 2. The product is formed in double and then saturated.
    return SaturateToInt32(CeilIfFits(static_cast<double>(Height())) *
                           CeilIfFits(static_cast<double>(Width())));
}

// Changes the caller's point as well as returning it. Should the edges be crossed, right and
// bottom win because they are tested last.
PPoint PRect::Constrain(PPoint& p) const {
    if (p.x < left) p.x = left;
    if (p.x > right) p.x = right;
    if (p.y < top) p.y = top;
    if (p.y > bottom) p.y = bottom;
    return p;
}

float PRect::DistanceTo(PPoint p) const {
    if (Contains(p)) return 0.0f;
    // The gap on an axis stays 0 while the point lies between its two edges. For edges 0 to 10 on
    // both axes, (13,14) has gaps 3 and 4 and so distance 5.
    float gx = 0.0f;
    if (p.x <= left) {
        gx = left - p.x;
    } else if (p.x >= right) {
        gx = p.x - right;
    }
    float gy = 0.0f;
    if (p.y <= top) {
        gy = top - p.y;
    } else if (p.y >= bottom) {
        gy = p.y - bottom;
    }
    return std::sqrt(gx * gx + gy * gy);
}

// Both edges of an axis move, so the width shrinks by twice dx: 0 to 10 with dx 2 becomes 2 to 8.
// Negative values enlarge the rectangle.
PRect PRect::InsetBy(float dx, float dy) {
    left += dx;
    top += dy;
    right -= dx;
    bottom -= dy;
    return *this;
}

PRect PRect::OffsetBy(float dx, float dy) {
    left += dx;
    top += dy;
    right += dx;
    bottom += dy;
    return *this;
}

PRect PRect::OffsetTo(float x, float y) {
    return OffsetBy(x - left, y - top);
}

PRect PRect::ScaleBy(float f) {
    // The centre is taken before any edge changes and stays fixed: 0 to 10 scaled by 0.5 becomes
    // 2.5 to 7.5.
    float cx = (left + right) / 2.0f;
    float cy = (top + bottom) / 2.0f;
    left = cx + (left - cx) * f;
    right = cx + (right - cx) * f;
    top = cy + (top - cy) * f;
    bottom = cy + (bottom - cy) * f;
    return *this;
}

PRect PRect::CenterIn(const PRect& outer) {
    // Flooring the margin keeps whole coordinates whole: width 5 inside 0 to 10 gets margin 2 and
    // spans 2 to 7.
    return OffsetTo(outer.left + FloorIfFits((outer.Width() - Width()) / 2.0f),
                    outer.top + FloorIfFits((outer.Height() - Height()) / 2.0f));
}

PRect PRect::FitCenteredIn(const PRect& outer) {
    CenterIn(outer);
    // The relatively wider shape is limited by width, the other by height. A 20 by 10 rectangle in
    // a 10 by 10 one has ratio 2 against 1, so s is 0.5 and the result 10 by 5. A smaller
    // rectangle is enlarged. Centring comes first because ScaleBy keeps the centre.
    float s = Width() / Height() > outer.Width() / outer.Height() ? outer.Width() / Width()
                                                                  : outer.Height() / Height();
    // A rectangle of zero size has no shape to fit; scaling it by infinity would only
    // produce NaN edges.
    if (std::isfinite(s)) ScaleBy(s);
    return *this;
}

PRect PRect::RoundOut() {
    if (!IsValid()) return *this;
    left = FloorIfFits(left);
    top = FloorIfFits(top);
    right = static_cast<float>(CeilIfFits(right));
    bottom = static_cast<float>(CeilIfFits(bottom));
    return *this;
}

PRect PRect::ConstrainSize(const PRect& limits) {
    if (!IsValid()) return *this;
    // limits is not an area here: left and top hold the least width and height, right and bottom
    // the greatest. The greatest is applied last and wins a conflict; the left and top edges of
    // this rectangle never move.
    if (Width() < limits.left) right = left + limits.left;
    if (Height() < limits.top) bottom = top + limits.top;
    if (Width() > limits.right) right = left + limits.right;
    if (Height() > limits.bottom) bottom = top + limits.bottom;
    return *this;
}

PRect PRect::MoveInside(const PRect& bounds) {
    // Right and bottom are handled before left and top, so a rectangle too large for the bounds
    // ends flush left and top and overhangs on the other sides. With bounds 0 to 10, 5 to 25 first
    // becomes -10 to 10 and then 0 to 20.
    if (right > bounds.right) {
        left -= right - bounds.right;
        right = bounds.right;
    }
    if (left < bounds.left) {
        right += bounds.left - left;
        left = bounds.left;
    }
    if (bottom > bounds.bottom) {
        top -= bottom - bounds.bottom;
        bottom = bounds.bottom;
    }
    if (top < bounds.top) {
        bottom += bounds.top - top;
        top = bounds.top;
    }
    return *this;
}

PRect PRect::MoveLeftEdgeBy(float d) {
    left += d;
    return *this;
}

PRect PRect::MoveRightEdgeBy(float d) {
    right += d;
    return *this;
}

PRect PRect::TopHalf() const {
    // Both halves use the same rounded middle, so they meet without a gap: 0 to 5 splits into 0 to
    // 2 and 2 to 5.
    return WithBottom(Midpoint(top, bottom));
}
PRect PRect::BottomHalf() const {
    return WithTop(Midpoint(top, bottom));
}

PRect PRect::operator|(const PRect& other) const {
    if (!IsValid() || !other.IsValid()) return PRect();
    return PRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                 std::max(bottom, other.bottom));
}

PRect PRect::operator|(PPoint p) const {
    // An invalid rectangle can start a collection of points, the first point replacing it. The
    // union of two rectangles instead gives a default one if either is invalid.
    if (!IsValid()) return PRect(p);
    return PRect(std::min(left, p.x), std::min(top, p.y), std::max(right, p.x),
                 std::max(bottom, p.y));
}

PRect PRect::operator&(const PRect& other) const {
    if (!IsValid() || !other.IsValid()) return PRect();
    PRect overlap(std::max(left, other.left), std::max(top, other.top),
                  std::min(right, other.right), std::min(bottom, other.bottom));
    // Rectangles that lie apart produce crossed edges: 0 to 2 and 5 to 7 give left 5 and right 2.
    // HasArea catches this, and a default rectangle is returned.
    return overlap.HasArea() ? overlap : PRect();
}

bool PRect::operator==(const PRect& other) const {
    bool valid = IsValid();
    if (valid != other.IsValid()) return false;
    // Two invalid rectangles are equal whatever their edges hold.
    if (!valid) return true;
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

PString PRect::Dump() const {
    return PString();
}
