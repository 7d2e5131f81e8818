#pragma once
// UIBubbleLayer: a speech-bubble panel, a rounded and optionally edged, gradient-filled
// body with a triangular arrow on one side pointing at what the bubble talks about.
// Windows place it so that the arrow tip (GetArrowPoint) sits on the target point, and
// keep it there as anchored layers (its arrow sides, kLeft to kBottom, are the window's).

#include <cstdint>

#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIAnchoredBubble.h"
#include "ui/widgets/PanelDrawing.h"

class UIBubbleLayer : public UIElement, public UIPanelLook, public UIAnchoredBubble {
public:
    UIBubbleLayer(uint32_t colour, int32_t fillMode);
    // Vertical: colour at the top, second colour at the bottom; else left to right.
    static UIBubbleLayer* UIBubbleLayerTwoColors(uint32_t colour, uint32_t secondColour,
                                                 bool vertical, int32_t fillMode);
    static UIBubbleLayer* UIBubbleLayerFramed(PRect frame, const char* name, uint32_t colour,
                                              int32_t fillMode);
    static UIBubbleLayer* UIBubbleLayerNamed(const char* name, uint32_t colour, int32_t fillMode);
    ~UIBubbleLayer() override = default;

    // A side outside 0..3 (a panel centred on its target) has no arrow; its tip is (0, 0).
    void SetArrow(int32_t side, float position, float size);
    // The tip relative to the frame's left-top.
    PPoint GetArrowPoint() const override;
    // Slide the arrow along a top or bottom side (MoveArrowBy) or a left or right one
    // (MoveArrowByY), keeping it on the usable part of the side.
    void MoveArrowBy(float dx);
    void MoveArrowByY(float dy) override;
    int32_t ArrowSideValue() const override { return arrowSide_; }
    float ArrowPosition() const { return arrowPosition_; }
    float ArrowSize() const { return arrowSize_; }

    void SetClickMessage(uint32_t what);
    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;

    int32_t edgeWidth = 1;

private:
    UIBubbleLayer(PRect frame, const char* name, uint32_t colour, int32_t fillMode);
    float MovedPosition(float tipAlong, float delta, float sideLength) const;
    void DrawArrow(PBufferWindow* buffer, PRect body, uint32_t fill) const;
    void DrawGrip(PBufferWindow* buffer) const;

    uint32_t clickMessage_ = 0;
    int32_t arrowSide_ = kTop;
    float arrowPosition_ = 0;
    float arrowSize_ = 0;
};

// Entry i is the first colour plus i / (count - 1) of the way to the last, per channel.
void MakeColorRamp(uint32_t* ramp, int32_t count, uint32_t first, uint32_t last);
