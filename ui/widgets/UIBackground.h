#pragma once
// UIBackground: a plain, gradient or bottom-lined fill behind other elements; with colour 0
// and fill mode 1 an invisible container.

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
    void SetResizeGrip(bool on) { resizeGrip_ = on; }
    void SetMovableFrame(bool on) { movableFrame_ = on; }
    int32_t Kind() const { return kind_; }

    void Render(PBufferWindow* buffer) override;

private:
    void DrawBevel(PBufferWindow* buffer) const;

    uint32_t colour_;
    int32_t fillMode_;
    int32_t kind_ = 0;
    uint32_t second_ = 0;
    uint32_t stripes_ = 0;
    bool resizeGrip_ = false;
    bool movableFrame_ = false;
};
