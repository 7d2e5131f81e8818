#pragma once
// UIFrequencyScaledElement: an element whose frequency axis a FrequencyScale drives. It holds
// the visible part of the axis (fractions of the full axis), the kind of scale and the value
// at the axis' end, and redraws when the range or the kind changes; the editors built on it
// read the fields when they draw and map the pointer.

#include "editor/curves/scale/FrequencyScaleKind.h"
#include "ui/core/element/UIElement.h"

class UIFrequencyScaledElement : public UIElement, public FrequencyScaleTarget {
public:
    using UIElement::UIElement;

    void SetVisibleLow(float low) override;
    void SetVisibleHigh(float high) override;
    void SetVisibleRange(float low, float high, bool immediate) override;
    void SetScaleKind(FrequencyScaleKind kind) override;
    // The axis ends at the value the scale set; until it sets one, at the measured maximum.
    void SetValueRange(float min, float max) override;
    float GetValueMaximum() override;

    FrequencyScaleKind scaleKind = FS_PARTIAL_FREQUENCY;
    float visibleLow = 0;
    float visibleHigh = 1;
    float fixedMaximum = 0;     // set by the scale; 0: none
    float measuredMaximum = 0;  // the editor's own, from what it shows
};
