#pragma once
// UIRoundedBackground: the toolkit's panel. Fills its frame with one colour or a
// two-colour gradient, rounds its corners by clearing them through the alpha channel, and
// may draw a solid or bevelled edge, a resize grip and a transparent hole. Owners give it a
// group type and children, and set the public fields after construction.

#include <cstdint>
#include <functional>

#include "ui/core/element/UIElement.h"
#include "ui/widgets/PanelDrawing.h"

class UIRoundedBackground : public UIElement, public UIPanelLook {
public:
    UIRoundedBackground(uint32_t colour, int32_t fillMode);
    // Vertical: colour at the top, second colour at the bottom; else left to right.
    static UIRoundedBackground* UIRoundedBackgroundWithGradient(uint32_t colour,
                                                                uint32_t secondColour,
                                                                bool vertical);
    ~UIRoundedBackground() override = default;

    // A press posts this what code to the window; 0 stops presses reaching the panel.
    void SetClickMessage(uint32_t what);
    uint32_t ClickMessage() const { return clickMessage_; }

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;

    float edgeWidth = 1.0f;
    // A press moves the window; in the bottom-right 16 x 16 pixels it resizes it.
    bool dragsWindow = false;
    PRect hole{0, 0, -1, -1};
    std::function<void(PPoint, int32_t)> mouseDownHook;

private:
    void MoveWindowWithPointer(UIWindowBase* window, PPoint press);

    uint32_t clickMessage_ = 0;
};
