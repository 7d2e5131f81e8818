#pragma once
// UIFrequencyScaledElement: an element whose frequency axis a FrequencyScale drives. It holds
// the visible part of the axis (fractions of the full axis) and the kind of scale, and
// redraws when either changes; the editors built on it read the fields when they draw and
// map the pointer.

#include "editor/curves/scale/FrequencyScaleKind.h"
#include "ui/core/element/UIElement.h"

class UIFrequencyScaledElement : public UIElement, public FrequencyScaleTarget {
public:
    using UIElement::UIElement;

    void SetVisibleLow(float low) override;
    void SetVisibleHigh(float high) override;
    void SetVisibleRange(float low, float high, bool immediate) override;
    void SetScaleKind(FrequencyScaleKind kind) override;

    FrequencyScaleKind scaleKind = FS_PARTIAL_FREQUENCY;
    float visibleLow = 0;
    float visibleHigh = 1;
};
