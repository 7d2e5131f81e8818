// The resonance filter's panel.

#include "editor/workspace/panels/UIResonanceCC.h"

#include <algorithm>

#include "base/curves/ShapeCurves.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/FrequencyModeParts.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "engine/control/MIDIParameter.h"
#include "engine/processors/filters/ControllerFilters.h"

// Draws the resonance filter's panel and the small peak shown beside its rows. Build makes the
// rows and gives them to the shared Assemble, which calls back into Fields and BuildPreview.
// BuildPreview reads gain, curve and shape from the module and passes them to the free function
// here, which refills the curve from its first point.
void BuildResonancePreviewCurve(MultiSegmentCurve& curve, int32_t shape, float amount,
                                float gainDb) {
    const float exponent = ShapeToExponent(amount);
    const int32_t s = std::clamp(shape, 0, 3);
    curve.ResetToSinglePoint(0, 1, exponent, s);
    // Linear in decibels: 3 dB puts the peak at 1.5, 6 dB or more at 2, and -6 dB or less at 0, a
    // notch.
    const float peak = 1 + std::clamp(gainDb / 6, -1.0f, 1.0f);
    curve.InsertPoint(1, peak, exponent, PeakSegmentType(s), 0);
    curve.InsertPoint(2, 1, exponent, s, 0);
}

// Build starts here and not in a base constructor, where this class's overrides could not yet be
// called.
UIResonanceCC::UIResonanceCC(ResonanceCC* processor, UIWorkspace* workspace)
    : UIPeakFilterPanel(processor, workspace) {
    Build();
}

ResonanceCC* UIResonanceCC::Resonance() const {
    return static_cast<ResonanceCC*>(processor);
}

PeakFilterFields UIResonanceCC::Fields() {
    ResonanceCC* resonance = Resonance();
    // The lambda and the addresses belong to the present module, so the result must not outlive
    // it.
    return {&resonance->frequencyMode,
            &resonance->shape,
            0,
            1,
            ResonanceCC::kCenter,
            ResonanceCC::kBandwidth,
            ResonanceCC::kCurve,
            [resonance] { resonance->UpdateParameterRanges(); }};
}

void UIResonanceCC::BuildPreview(MultiSegmentCurve& curve) {
    ResonanceCC* resonance = Resonance();
    const float gain =
        resonance->Parameter(ResonanceCC::kGain)->GetCurrentValue(static_cast<uint8_t>(255));
    const float amount =
        resonance->Parameter(ResonanceCC::kCurve)->GetCurrentValue(static_cast<uint8_t>(255));
    BuildResonancePreviewCurve(curve, resonance->shape.load(), amount, gain);
}

void UIResonanceCC::Build() {
    ResonanceCC* resonance = Resonance();
    MIDIParameter* bandwidth = resonance->Parameter(ResonanceCC::kBandwidth);
    const float width = RowLabelWidth(bandwidth->name);
    UIElement* rows = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
    for (int32_t i = ResonanceCC::kCenter; i <= ResonanceCC::kCurve; ++i) {
        UIMIDIParameter* row = MakeRow(i, width);
        rows->AddChild(row);
        // The picture uses neither centre nor bandwidth, so those rows need no handler; a new
        // shape reaches it through the panel's refresh.
        if (i == ResonanceCC::kGain || i == ResonanceCC::kCurve)
            row->SetChangeHandler([this](UIMIDIParameter*) { UpdatePreview(); });
    }
    Assemble(rows, width, "Approximate resonator preview");
}
