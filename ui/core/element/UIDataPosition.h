#pragma once
// The scroll record of an element that shows more content than its frame holds: the
// content's extent in data units, the position shown at the viewport's left-top (whole
// units, with the dropped fraction kept), pixels per data unit, viewport insets and the
// linked scroll bars (not owned).

#include "base/geometry/PRect.h"

class UIElement;

struct UIDataPosition {
    PRect dataRect;  // invalid: nothing is clamped
    PPoint position;
    PPoint remainder;
    PRect insets{0, 0, 0, 0};
    float scaleX = 1;
    float scaleY = 1;
    UIElement* horizontalBar = nullptr;
    UIElement* verticalBar = nullptr;
};
