#include "editor/curves/scale/UIFrequencyScaledElement.h"

void UIFrequencyScaledElement::SetVisibleLow(float low) {
    visibleLow = low;
    Invalidate(false);
}

void UIFrequencyScaledElement::SetVisibleHigh(float high) {
    visibleHigh = high;
    Invalidate(false);
}

void UIFrequencyScaledElement::SetVisibleRange(float low, float high, bool immediate) {
    visibleLow = low;
    visibleHigh = high;
    if (immediate)
        InvalidateRect(Frame(), false, 1);
    else
        Invalidate(false);
}

void UIFrequencyScaledElement::SetScaleKind(FrequencyScaleKind kind) {
    scaleKind = kind;
    Invalidate(false);
}

void UIFrequencyScaledElement::SetValueRange(float, float max) {
    fixedMaximum = max;
}

float UIFrequencyScaledElement::GetValueMaximum() {
    return fixedMaximum != 0 ? fixedMaximum : measuredMaximum;
}
