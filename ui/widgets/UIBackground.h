#pragma once
// UIBackground: a plain, gradient or bottom-lined fill behind other elements; with colour 0
// and fill mode 1 an invisible container. With its resize grip on, a press in the
// bottom-right 16-pixel square resizes the window (by the platform's smooth resize where
// there is one); the grip is the window's, so it is drawn and answers only while that
// corner is the window's corner. With its movable frame on, a press there resizes it and a
// press anywhere else moves it.

#include <cstdint>

#include "ui/core/element/UIElement.h"

class UIBackground : public UIElement {
public:
    UIBackground(uint32_t colour, int32_t fillMode);
    static UIBackground* UIBackgroundWithGradient(uint32_t colour, uint32_t secondColour,
                                                  bool vertical);
    // Bottom row in the second colour (1 = a light tint of the main colour).
    void SetBottomLineColor(uint32_t colour);
    void SetStripesColor(uint32_t colour) { stripes_ = colour; }
    // Both make the element a press target while either is on.
    void SetResizeGrip(bool on);
    void SetMovableFrame(bool on);
    bool ResizeGrip() const { return resizeGrip_; }
    // The grip is on and the element's bottom-right corner is the window's (or it is in
    // no window, where it is drawn as asked).
    bool GripShown() const;
    bool MovableFrame() const { return movableFrame_; }
    int32_t Kind() const { return kind_; }

    // The size of the corner square that resizes, and how often the loops poll the pointer.
    static constexpr float kGripSize = 16;
    static constexpr int64_t kPollMicroseconds = 10000;

    void Render(PBufferWindow* buffer) override;
    // Blocks while the button is held when a loop runs; presses are not handed on.
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;

private:
    void DrawBevel(PBufferWindow* buffer) const;
    void UpdatePressFlag();

    uint32_t colour_;
    int32_t fillMode_;
    int32_t kind_ = 0;
    uint32_t second_ = 0;
    uint32_t stripes_ = 0;
    bool resizeGrip_ = false;
    bool movableFrame_ = false;
};
