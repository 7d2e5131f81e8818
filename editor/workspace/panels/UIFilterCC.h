#pragma once
// UIFilterCC: the panel of the filter by controller (low-pass, high-pass, band-pass or
// band-reject): its frequency, bandwidth and curve rows, the "Mode:" (harmonics or
// frequency), "Filter:" and "Shape:" choices, and a small read-only picture of the
// response that follows the type, the shape and the curve. Choosing a mode gives the
// frequency and the bandwidth that mode's ranges and the peak filters'
// starting values (UIPeakFilterPanel); a preset keeps the values it brought.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>

#include "editor/workspace/panels/UIPeakFilterPanel.h"
#include "synth/curves/MultiSegmentCurve.h"

class FilterCC;

// The preview of a response over x 0..2 and values 0..1: a low-pass flat to 0.5 and
// falling to 2, a high-pass rising to 1.5, a band-pass or band-reject around 1 over
// 0.2..1.8, the first slope of the shape's type and the far side of its peak type, bent by
// the curve amount. Another type leaves the curve as it is.
void BuildFilterPreviewCurve(MultiSegmentCurve& curve, int32_t type, int32_t shape, float amount);

class UIFilterCC : public UIPeakFilterPanel {
public:
    UIFilterCC(FilterCC* processor, UIWorkspace* workspace);

    FilterCC* Filter() const;

    UIUniversalControllerT<int32_t>* typeControl = nullptr;

private:
    void Build() override;
    PeakFilterFields Fields() override;
    // The response follows the type, the shape and the curve.
    void BuildPreview(MultiSegmentCurve& curve) override;
};
