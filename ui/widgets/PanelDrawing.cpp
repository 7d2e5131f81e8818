/*
 * Paints the fill, the rounded corners and the edge of a panel frame. PanelCorners works out four
 * corner squares; straight strips run between them, and the arcs are circles drawn with the clip
 * narrowed to one square at a time. The solid edge and the bevel share the same strips and rings
 * and differ only in the colours passed. The caller's clip still limits the corner drawing and is
 * put back at the end.
 */
#include "ui/widgets/PanelDrawing.h"

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/GradientFill.h"
#include "ui/widgets/WidgetColors.h"

namespace {

// The centre is the square's inner corner, so clipping a circle of radius r to the square leaves
// one quarter of it. For a frame (0, 0, 100, 40) and r = 6, the top-right square is (94, 0, 100,
// 6) with its centre at (94, 6).
struct PanelCorner {
    PRect square;
    float cx, cy;
};

// Top-left, top-right, bottom-left, bottom-right.
void PanelCorners(PRect f, float r, PanelCorner out[4]) {
    out[0] = {PRect(f.left, f.top, f.left + r, f.top + r), f.left + r, f.top + r};
    out[1] = {PRect(f.right - r, f.top, f.right, f.top + r), f.right - r, f.top + r};
    out[2] = {PRect(f.left, f.bottom - r, f.left + r, f.bottom), f.left + r, f.bottom - r};
    out[3] = {PRect(f.right - r, f.bottom - r, f.right, f.bottom), f.right - r, f.bottom - r};
}

// While r is at least w, the strips do not overlap at the corners; a shared pixel would be blended
// twice and show up in a translucent colour.
void Strips(PBufferWindow* b, PRect f, float r, float w, uint32_t topLeft, uint32_t bottomRight) {
    b->FillRect(PRect(f.left + r, f.top, f.right - r, f.top + w), 1, topLeft);
    b->FillRect(PRect(f.left, f.top + r, f.left + w, f.bottom - r), 1, topLeft);
    b->FillRect(PRect(f.left + r, f.bottom - w, f.right - r, f.bottom), 1, bottomRight);
    b->FillRect(PRect(f.right - w, f.top + r, f.right, f.bottom - r), 1, bottomRight);
}

// Rings in the corners; the top-right and bottom-left ones shade from the first colour to
// the second along x + y.
void Rings(PBufferWindow* b, PRect f, float r, float w, uint32_t topLeft, uint32_t bottomRight) {
    if (r <= 0) return;
    PanelCorner corners[4];
    PanelCorners(f, r, corners);
    const PRect saved = b->ClipRect();
    for (int i = 0; i < 4; ++i) {
        const PanelCorner& c = corners[i];
        // Starts from the saved clip each time: the squares lie apart, so narrowing the previous
        // one further would leave nothing to draw in.
        b->SetClipRect(saved & c.square);
        // Corners 1 and 2 join a topLeft strip to a bottomRight one. With the centre at (94, 6)
        // and r = 6, x + y is 94 where the arc meets the top strip and 106 where it meets the
        // right one, so each end matches its strip.
        const bool shaded = (i == 1 || i == 2) && topLeft != bottomRight;
        if (shaded)
            b->DrawCircleAA(true, c.cx, c.cy, r, w, topLeft, 1, 3, c.cx + c.cy - r, topLeft,
                            c.cx + c.cy + r, bottomRight, false);
        else
            b->DrawCircleAA(true, c.cx, c.cy, r, w, i == 3 ? bottomRight : topLeft, 1, 0, 0, 0, 0,
                            0, false);
    }
    b->SetClipRect(saved);
}

}  // namespace

void ClearPanelCorners(PBufferWindow* buffer, PRect frame, float radius) {
    if (radius <= 0) return;
    PanelCorner corners[4];
    PanelCorners(frame, radius, corners);
    const PRect saved = buffer->ClipRect();
    for (const PanelCorner& c : corners) {
        buffer->SetClipRect(saved & c.square);
        buffer->DrawCircleAA(true, c.cx, c.cy, radius, -1, 0, 2, 0, 0, 0, 0, 0, false);
    }
    buffer->SetClipRect(saved);
}

// Passing the same colour twice also turns off the shading in Rings.
void DrawPanelEdge(PBufferWindow* buffer, PRect frame, float radius, float width, uint32_t colour) {
    Strips(buffer, frame, radius, width, colour, colour);
    Rings(buffer, frame, radius, width, colour, colour);
}

void DrawPanelBevel(PBufferWindow* buffer, PRect frame, float radius, float width, uint32_t light,
                    uint32_t dark) {
    Strips(buffer, frame, radius, width, light, dark);
    Rings(buffer, frame, radius, width, light, dark);
}

void UIPanelLook::FillPanel(PBufferWindow* buffer, PRect r, uint32_t c) const {
    if (gradientKind == 1 || gradientKind == 2) {
        // The first colour arrives resolved, but this one may still be a token. A gradient does
        // not use fillMode.
        const uint32_t second = ResolveWidgetColor(secondColour, secondColour);
        FillLinearGradient(buffer, r, r.LeftTop(), c,
                           gradientKind == 1 ? r.LeftBottom() : r.RightTop(), second);
    } else {
        buffer->FillRect(r, fillMode, c);
    }
}
