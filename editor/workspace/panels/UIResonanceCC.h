#pragma once
// UIResonanceCC: the panel of the resonance filter by controller: its centre, bandwidth,
// gain and curve rows, the "Mode:" (harmonics or frequency) and "Shape:" choices, and a
// small read-only picture of the resonant peak that follows the gain, curve and shape.
// Choosing a mode gives the centre and the bandwidth that mode's ranges and the peak filters'
// starting values (UIPeakFilterPanel); a preset keeps the values it brought.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>

#include "editor/workspace/panels/UIPeakFilterPanel.h"
#include "synth/curves/MultiSegmentCurve.h"

class ResonanceCC;

// The preview of a peak: 1 at x 0 and 2, the peak at x 1, 1 + gain / 6 held within 0 to 2;
// the segments of the shape, bent by the curve amount.
void BuildResonancePreviewCurve(MultiSegmentCurve& curve, int32_t shape, float amount,
                                float gainDb);

class UIResonanceCC : public UIPeakFilterPanel {
public:
    UIResonanceCC(ResonanceCC* processor, UIWorkspace* workspace);

    ResonanceCC* Resonance() const;

private:
    void Build() override;
    PeakFilterFields Fields() override;
    // The peak follows the gain, the curve and the shape.
    void BuildPreview(MultiSegmentCurve& curve) override;
};
