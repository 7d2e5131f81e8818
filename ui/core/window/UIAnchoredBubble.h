#pragma once
// UIAnchoredBubble: what a window needs of a layer element that points at an anchor with an
// arrow (a layer with LAYER_ANCHORED_BUBBLE), so that its layout can keep the element inside
// the window with the arrow's tip on the anchor. Implemented by the widgets' bubble; the
// window finds it on a layer's element by a cross cast.

#include <cstdint>

#include "base/geometry/PRect.h"

class UIAnchoredBubble {
public:
    // The side of the element that carries the arrow.
    enum ArrowSide : int32_t { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

    // The tip relative to the element's frame's left-top.
    virtual PPoint GetArrowPoint() const = 0;
    // One of ArrowSide, or another value for an element without an arrow.
    virtual int32_t ArrowSideValue() const = 0;
    // Slides the arrow along a left or right side, keeping it on the usable part of the side.
    virtual void MoveArrowByY(float dy) = 0;

protected:
    // The element owns the object; it is never deleted through this interface.
    ~UIAnchoredBubble() = default;
};
