#pragma once
// PRect: a rectangle in pixels from its left-top to its right-bottom corner; its width is
// right - left (no +1). Valid when right >= left and bottom >= top; (0, 0, -1, -1) is the
// canonical invalid rectangle that operations return when there is no result. Contains is
// half-open: the left and top edges are inside, the right and bottom edges outside.
// Operations that change the rectangle also return a copy of the result.

#include <cstdint>

#include "base/geometry/PPoint.h"

class PString;

class PRect {
public:
    float left = 0.0f;
    float top = 0.0f;
    float right = -1.0f;
    float bottom = -1.0f;

    PRect() = default;
    constexpr PRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    // Zero-size rectangle at the point.
    explicit PRect(PPoint p) : left(p.x), top(p.y), right(p.x), bottom(p.y) {}
    // Spanned by two corners, normalised.
    PRect(PPoint a, PPoint b);

    PRect& operator=(PPoint p) {
        *this = PRect(p);
        return *this;
    }

    PRect Normalize();

    PPoint LeftTop() const { return PPoint(left, top); }
    PPoint RightTop() const { return PPoint(right, top); }
    PPoint LeftBottom() const { return PPoint(left, bottom); }
    PPoint RightBottom() const { return PPoint(right, bottom); }
    PPoint CenterTop() const;
    PPoint CenterBottom() const;
    PPoint LeftCenter() const;
    PPoint RightCenter() const;
    PPoint Center() const;

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    // Truncated toward zero, saturated to the int32 range.
    int32_t IntegerWidth() const;
    int32_t IntegerHeight() const;
    PPoint Size() const { return PPoint(Width(), Height()); }
    // ceil(height) x ceil(width), saturated to the int32 range.
    int32_t IntegerArea() const;

    bool IsValid() const { return right >= left && bottom >= top; }
    bool HasArea() const { return right > left && bottom > top; }

    bool Contains(PPoint p) const { return ContainsX(p.x) && ContainsY(p.y); }
    bool ContainsPoint(PPoint p) const { return Contains(p); }
    bool ContainsY(float y) const { return top <= y && y < bottom; }
    // Clamps p into the rectangle, all edges inclusive; writes it back.
    PPoint Constrain(PPoint& p) const;
    // 0 inside; else the distance to the nearest edge or corner.
    float DistanceTo(PPoint p) const;

    PRect InsetBy(PPoint d) { return InsetBy(d.x, d.y); }
    PRect InsetBy(float dx, float dy);
    PRect InsetCopy(float dx, float dy) const { return PRect(*this).InsetBy(dx, dy); }
    PRect OffsetBy(PPoint d) { return OffsetBy(d.x, d.y); }
    PRect OffsetBy(float dx, float dy);
    PRect OffsetTo(PPoint p) { return OffsetTo(p.x, p.y); }
    PRect OffsetTo(float x, float y);
    PRect operator+(PPoint d) const { return PRect(*this).OffsetBy(d); }
    // Every edge moved to centre + (edge - centre) x f; no rounding.
    PRect ScaleBy(float f);
    // Moved (size kept) to the centre of outer, offsets floored.
    PRect CenterIn(const PRect& outer);
    // Centred in outer, then scaled about its centre to fill it keeping the aspect ratio.
    PRect FitCenteredIn(const PRect& outer);
    // Valid rectangles only: floor left and top, ceil right and bottom.
    PRect RoundOut();
    // limits = (min width, min height, max width, max height) as (left, top, right, bottom);
    // moves the right and bottom edges.
    PRect ConstrainSize(const PRect& limits);
    // Shifted into bounds; one larger than the bounds ends on their left or top edge.
    PRect MoveInside(const PRect& bounds);
    PRect MoveLeftEdgeBy(float d);
    PRect MoveRightEdgeBy(float d);

    PRect WithLeft(float v) const { return PRect(v, top, right, bottom); }
    PRect WithTop(float v) const { return PRect(left, v, right, bottom); }
    PRect WithRight(float v) const { return PRect(left, top, v, bottom); }
    PRect WithBottom(float v) const { return PRect(left, top, right, v); }
    PRect WithWidth(float w) const { return WithRight(left + w); }
    PRect LeftPart(float w) const { return WithRight(left + w); }
    PRect RightPart(float w) const { return WithLeft(right - w); }
    PRect TopPart(float h) const { return WithBottom(top + h); }
    PRect BottomPart(float h) const { return WithTop(bottom - h); }
    PRect TopHalf() const;
    PRect BottomHalf() const;

    // Bounding rectangle; invalid when either side is invalid.
    PRect operator|(const PRect& other) const;
    // Bounding rectangle with a point; the point alone when this rectangle is invalid.
    PRect operator|(PPoint p) const;
    // Overlap with positive extent on both axes, else invalid (touching edges do not count).
    PRect operator&(const PRect& other) const;
    // Equal edges when both are valid; any two invalid rectangles are equal.
    bool operator==(const PRect& other) const;
    bool operator!=(const PRect& other) const { return !(*this == other); }

    void PrintToStream() const {}
    PString Dump() const;

private:
    bool ContainsX(float x) const { return left <= x && x < right; }
};
