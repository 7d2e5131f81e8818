#pragma once
// The corners and edges shared by the rounded panel and the bubble: corners cut away
// through the alpha channel, a solid edge, and a bevel (light top-left, dark
// bottom-right, the other two corners shading between them).

#include <cstdint>

#include "base/geometry/PRect.h"

class PBufferWindow;

// The fill, corner and edge settings that panels and bubbles share; owners set them directly.
struct UIPanelLook {
    int32_t fillMode = 0;       // FillRect mode of the plain fill
    int32_t gradientKind = 0;   // 0 plain, 1 vertical, 2 horizontal
    uint32_t colour = 0;        // ARGB or colour token
    uint32_t secondColour = 0;  // the gradient's other end
    int32_t cornerRadius = 6;
    uint32_t edgeColour = 0xff444444;
    int32_t edgeStyle = 0;  // 1 solid, 2 bevel, anything else none
    bool showResizeGrip = false;

    // The fill of the rectangle in c (the resolved colour) or the gradient from c.
    void FillPanel(PBufferWindow* buffer, PRect r, uint32_t c) const;
};

// Pixels of each r x r corner square outside the disc become transparent, the rim gets its
// coverage as alpha and the inside alpha 255. Radius 0 or less leaves the corners alone.
void ClearPanelCorners(PBufferWindow* buffer, PRect frame, float radius);
// Four strips of width w between the corner squares and a ring in each corner, blended.
void DrawPanelEdge(PBufferWindow* buffer, PRect frame, float radius, float width, uint32_t colour);
void DrawPanelBevel(PBufferWindow* buffer, PRect frame, float radius, float width, uint32_t light,
                    uint32_t dark);
