#pragma once
// UIGenericCurveRenderer: draws a sequence of values from 0 (bottom) to 1 (top) as a filled
// curve with a 2-px outline, inside a 2-px margin left and right and 6 px of headroom. In
// mode 0 the values are stretched over the width; in mode 1 there is one value per pixel
// column, and the owner recomputes them through RebuildValues whenever the width changes.
// It is the base of the two envelope editors.

#include <cstdint>

#include "base/containers/TArray.h"
#include "ui/core/element/UIElement.h"

class UIGenericCurveRenderer : public UIElement {
public:
    UIGenericCurveRenderer(int32_t mode, uint32_t background, uint32_t outline, uint32_t fill);
    ~UIGenericCurveRenderer() override;

    void Render(PBufferWindow* buffer) override;

    // Mode 1: recomputes the values for a new width. Nothing here.
    virtual void RebuildValues(float width);

    const TArray<float>& Values() const { return values; }
    int32_t Mode() const { return mode; }

protected:
    // Mode 1: makes the next Render call RebuildValues whatever the width.
    void ForgetWidth() { lastWidth = -1; }

    int32_t mode;
    uint32_t background, outline, fill;  // colours or colour tokens
    TArray<float> values;
    float lastWidth = -1;

private:
    void DrawColumn(PBufferWindow* buffer, float x, float bottom, float t, uint32_t fillColour,
                    uint32_t backgroundColour);
};
