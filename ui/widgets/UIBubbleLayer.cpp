/*
 * Paints a rounded panel with a triangular arrow on one side and answers where the arrow's tip
 * lies. The arrow is held as a side, a size and a fraction along the usable part of that side, so
 * the tip is worked out afresh from the current frame whenever it is asked for. Sliding the arrow
 * turns a shift in pixels back into such a fraction. Render takes the arrow's size off the frame
 * to get the body, then paints fill, corners, edge or bevel, arrow and grip in that order, later
 * steps covering earlier ones. A press posts a message if a code was set.
 */
#include "ui/widgets/UIBubbleLayer.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/messaging/PMessage.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/PanelDrawing.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/WidgetWindow.h"

namespace {
constexpr uint32_t kBevelLight = 0xa0ffffff;
constexpr uint32_t kBevelDark = 0xa0000000;
}  // namespace

UIBubbleLayer::UIBubbleLayer(PRect frame, const char* name, uint32_t colour_, int32_t fillMode_)
    : UIElement(frame, name, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      UIPanelLook{fillMode_, 0, colour_} {}

UIBubbleLayer::UIBubbleLayer(uint32_t colour_, int32_t fillMode_)
    : UIBubbleLayer(PRect(0, 0, 100, 100), nullptr, colour_, fillMode_) {}

UIBubbleLayer* UIBubbleLayer::UIBubbleLayerTwoColors(uint32_t colour, uint32_t secondColour,
                                                     bool vertical, int32_t fillMode) {
    auto* bubble = new UIBubbleLayer(colour, fillMode);
    bubble->gradientKind = vertical ? 1 : 2;
    bubble->secondColour = secondColour;
    return bubble;
}

UIBubbleLayer* UIBubbleLayer::UIBubbleLayerFramed(PRect frame, const char* name, uint32_t colour,
                                                  int32_t fillMode) {
    return new UIBubbleLayer(frame, name, colour, fillMode);
}

UIBubbleLayer* UIBubbleLayer::UIBubbleLayerNamed(const char* name, uint32_t colour,
                                                 int32_t fillMode) {
    return new UIBubbleLayer(PRect(0, 0, 100, 100), name, colour, fillMode);
}

// Stores the values unchecked and asks for no redraw. Position is a fraction from 0 to 1; only the
// sliding methods clamp it.
void UIBubbleLayer::SetArrow(int32_t side, float position, float size) {
    arrowSide_ = side;
    arrowPosition_ = position;
    arrowSize_ = size;
}

PPoint UIBubbleLayer::GetArrowPoint() const {
    const PRect f = Frame();
    const float c = static_cast<float>(cornerRadius), s = arrowSize_;
    const float w = f.Width(), h = f.Height();
    // Keeps the arrow's base clear of both rounded corners. With length 200, radius 10 and size 8
    // the usable run is 164, so position 0 gives 18, 0.5 gives 100 and 1 gives 182.
    auto along = [&](float length) {
        return c + s + std::floor((length - 2 * c - 2 * s) * arrowPosition_);
    };
    switch (arrowSide_) {
        case kLeft:
            return PPoint(0, along(h));
        case kRight:
            return PPoint(w, along(h));
        case kBottom:
            return PPoint(along(w), h);
        case kTop:
            return PPoint(along(w), 0);
        default:
            return PPoint(0, 0);
    }
}

// The inverse of the sum in GetArrowPoint. On a side of 200 with radius 10 and size 8, a tip at
// 100 moved by 41 gives (141 - 18) / 164 = 0.75, and a move past either end stops at 0 or 1. A
// side with no usable run gives 0, which also avoids dividing by zero.
float UIBubbleLayer::MovedPosition(float tipAlong, float delta, float sideLength) const {
    const float c = static_cast<float>(cornerRadius), s = arrowSize_;
    const float usable = sideLength - 2 * c - 2 * s;
    if (usable <= 0) return 0;
    return std::clamp((tipAlong + delta - (c + s)) / usable, 0.0f, 1.0f);
}

void UIBubbleLayer::MoveArrowBy(float dx) {
    if (arrowSide_ != kTop && arrowSide_ != kBottom) return;
    arrowPosition_ = MovedPosition(GetArrowPoint().x, dx, Frame().Width());
}

void UIBubbleLayer::MoveArrowByY(float dy) {
    if (arrowSide_ != kLeft && arrowSide_ != kRight) return;
    arrowPosition_ = MovedPosition(GetArrowPoint().y, dy, Frame().Height());
}

// The mouse-down flag follows the code, so a bubble with code 0 does not ask for presses.
void UIBubbleLayer::SetClickMessage(uint32_t what) {
    clickMessage_ = what;
    SetFlags(what != 0 ? Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS
                       : Flags() & ~UI_REQUIRES_MOUSE_DOWN_EVENTS);
}

void UIBubbleLayer::MouseDown(PPoint, int, int, int) {
    if (clickMessage_ != 0 && Window() != nullptr)
        Window()->PostMessage(clickMessage_, FindContext());
}

void UIBubbleLayer::Render(PBufferWindow* buffer) {
    const PRect f = Frame();
    const float s = arrowSize_;
    PRect body = f;
    switch (arrowSide_) {
        case kLeft:
            body.left += s;
            break;
        case kRight:
            body.right -= s;
            break;
        case kBottom:
            body.bottom -= s;
            break;
        case kTop:
            body.top += s;
            break;
        default:
            break;
    }
    const uint32_t c = ResolveWidgetColor(colour, colour);
    // A fully transparent fill in mode 1 skips everything below, so edge, arrow and grip are not
    // drawn either.
    if ((c >> 24) == 0 && fillMode == 1) return;
    FillPanel(buffer, body, c);
    const auto r = static_cast<float>(cornerRadius);
    // The corners are cleared after the fill, which covers the whole rectangle, and before the
    // edge or bevel, which would otherwise lose its curved parts.
    ClearPanelCorners(buffer, body, r);
    if (edgeStyle == 1)
        DrawPanelEdge(buffer, body, r, static_cast<float>(edgeWidth), edgeColour);
    else if (edgeStyle == 2)
        DrawPanelBevel(buffer, body, r, 1, kBevelLight, kBevelDark);
    if (arrowSide_ >= kLeft && arrowSide_ <= kBottom) DrawArrow(buffer, body, c);
    // With equal minimum and maximum in both directions the bubble cannot change size, so it shows
    // no grip.
    if (showResizeGrip && (MaxW() != MinW() || MaxH() != MinH())) DrawGrip(buffer);
}

// The arrow is drawn as lines parallel to its side, from inside the body (covering its edge
// where the arrow joins) out to the tip, each one pixel shorter at both ends.
void UIBubbleLayer::DrawArrow(PBufferWindow* buffer, PRect body, uint32_t fill) const {
    const PRect f = Frame();
    const PPoint tip = GetArrowPoint();
    const int32_t w = edgeWidth;
    // The width of the edge strokes along the slanted sides, half as much again in whole pixels: 1
    // stays 1, 2 becomes 3, 3 becomes 4.
    const auto e = static_cast<float>(w + w / 2);
    const auto size = static_cast<int32_t>(arrowSize_);
    const bool edged = edgeStyle == 1;
    // Fills the strip beside the body with 0 along the whole side, so that only the lines drawn
    // below put colour there.
    switch (arrowSide_) {
        case kLeft:
            buffer->FillRect(PRect(f.left, f.top, body.left, f.bottom), 0, 0);
            break;
        case kRight:
            buffer->FillRect(PRect(body.right, f.top, f.right, f.bottom), 0, 0);
            break;
        case kBottom:
            buffer->FillRect(PRect(f.left, body.bottom, f.right, f.bottom), 0, 0);
            break;
        default:
            buffer->FillRect(PRect(f.left, f.top, f.right, body.top), 0, 0);
            break;
    }
    const bool vertical = arrowSide_ == kLeft || arrowSide_ == kRight;
    const float centre = vertical ? f.top + tip.y : f.left + tip.x;
    // Starts w pixels inside the body to paint over its edge at the join. With size 8 and w 1, the
    // first line is 18 pixels long and the last, at i = 7, is 2 pixels long on the frame's outer
    // row.
    for (int32_t i = -w; i < size; ++i) {
        const auto k = static_cast<float>(size - i);
        const auto fi = static_cast<float>(i);
        float across0 = 0;
        switch (arrowSide_) {
            case kLeft:
                // Left and top arrows grow towards smaller coordinates, and a line covers across0
                // to across0 + 1, hence the extra 1.
                across0 = body.left - 1 - fi;
                break;
            case kRight:
                across0 = body.right + fi;
                break;
            case kBottom:
                across0 = body.bottom + fi;
                break;
            default:
                across0 = body.top - 1 - fi;
                break;
        }
        const float from = centre - k, to = centre + k;
        auto line = [&](float a, float b) {
            return vertical ? PRect(across0, a, across0 + 1, b) : PRect(a, across0, b, across0 + 1);
        };
        buffer->FillRect(line(from, to), 0, fill);
        if (edged) {
            // Near the tip a line can be shorter than e, so both strokes are clipped to the line's
            // own ends.
            buffer->FillRect(line(from, std::min(from + e, to)), 1, edgeColour);
            buffer->FillRect(line(std::max(to - e, from), to), 1, edgeColour);
        }
    }
}

void UIBubbleLayer::DrawGrip(PBufferWindow* buffer) const {
    const PRect f = Frame();
    // Fifteen dots two pixels apart form a triangle in the corner: five in the bottom row, one
    // fewer in each row above, light and dark by turns.
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t m = 0; m <= 4 - j; ++m) {
            const float x = f.right - 3 - 2.0f * static_cast<float>(m),
                        y = f.bottom - 3 - 2.0f * static_cast<float>(j);
            buffer->FillRect(PRect(x, y, x + 1, y + 1), 1, (j + m) % 2 ? kBevelDark : kBevelLight);
        }
}

void MakeColorRamp(uint32_t* ramp, int32_t count, uint32_t first, uint32_t last) {
    if (ramp == nullptr || count <= 0) return;
    for (int32_t i = 0; i < count; ++i) {
        // A ramp of one entry takes the first colour, as count - 1 would be zero.
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const auto a = static_cast<float>((first >> shift) & 0xFFu),
                       b = static_cast<float>((last >> shift) & 0xFFu);
            // Fractions are cut off, not rounded: halfway from 0x00 to 0xFF is 127.5 and gives
            // 0x7F. Alpha is blended like the other channels.
            out |= (static_cast<uint32_t>(a + (b - a) * t) & 0xFFu) << shift;
        }
        ramp[i] = out;
    }
}
