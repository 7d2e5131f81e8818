// The resonance filter's panel.

#include "editor/workspace/panels/UIResonanceCC.h"

#include <algorithm>

#include "base/curves/ShapeCurves.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/FrequencyModeParts.h"
#include "engine/control/MIDIParameter.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/widgets/UIBackground.h"

namespace {

constexpr const char* kModeHelp =
    "Select if the resonance filter should work on harmonics or absolute frequencies.\n"
    "On harmonics the peak depends on the note that is pressed;\non frequencies it stays at "
    "the same frequency (from 0 to half the sampling rate)\nwhatever note is pressed.";
}  // namespace

void BuildResonancePreviewCurve(MultiSegmentCurve& curve, int32_t shape, float amount,
                                float gainDb) {
    const float exponent = ShapeToExponent(amount);
    const int32_t s = std::clamp(shape, 0, 3);
    curve.ResetToSinglePoint(0, 1, exponent, s);
    const float peak = 1 + std::clamp(gainDb / 6, -1.0f, 1.0f);
    curve.InsertPoint(1, peak, exponent, PeakSegmentType(s), 0);
    curve.InsertPoint(2, 1, exponent, s, 0);
}

UIResonanceCC::UIResonanceCC(ResonanceCC* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

UIResonanceCC::~UIResonanceCC() = default;

ResonanceCC* UIResonanceCC::Resonance() const {
    return static_cast<ResonanceCC*>(processor);
}

void UIResonanceCC::Build() {
    ResonanceCC* resonance = Resonance();
    UIBackground* column = AddRowsColumn();
    MIDIParameter* bandwidth = resonance->Parameter(ResonanceCC::kBandwidth);
    const float width = TextWidth(bandwidth->name.String()) + 10;
    UIElement* rows = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
    for (int32_t i = ResonanceCC::kCenter; i <= ResonanceCC::kCurve; ++i) {
        UIMIDIParameter* row = MakeRow(i, width);
        rows->AddChild(row);
        if (i == ResonanceCC::kGain || i == ResonanceCC::kCurve)
            row->SetChangeHandler([this](UIMIDIParameter*) { UpdatePreview(); });
    }

    shapeControl =
        CreatePeakShapeChoice(resonance->shape.load(), [this](int32_t shape) { SetShape(shape); });

    modeControl = CreateFrequencyModeChoice(resonance->frequencyMode.load(), kModeHelp,
                                            [this](int32_t mode) { SetMode(mode); });

    BuildResonancePreviewCurve(preview_, resonance->shape.load(),
                               resonance->Parameter(ResonanceCC::kCurve)->GetValue(),
                               resonance->Parameter(ResonanceCC::kGain)->GetValue());
    previewEditor = CreatePreviewEditor(&preview_, "Approximate resonator preview");

    UIElement* modeRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    modeRow->AddChild(MakeLabelledControl("Mode:", width, modeControl));
    UIElement* rowsAndPreview = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    rowsAndPreview->AddChildren({rows, previewEditor});
    column->AddChildren(
        {modeRow, rowsAndPreview, MakeLabelledControl("Shape:", width, shapeControl)});
    if (UIMIDIParameter* curve = Row("Curve"))
        curve->SetEnabled(ShapeHasCurve(resonance->shape.load()));
}

void UIResonanceCC::SetMode(int32_t mode) {
    ResonanceCC* resonance = Resonance();
    if (!StoreFrequencyMode(Module(), resonance->frequencyMode, mode,
                            [resonance] { resonance->UpdateParameterRanges(); },
                            *resonance->Parameter(ResonanceCC::kCenter),
                            *resonance->Parameter(ResonanceCC::kBandwidth), {4000, 500}, {6, 3}))
        return;
    if (UIMIDIParameter* row = Row("Center Frequency")) row->Refresh();
    if (UIMIDIParameter* row = Row("Resonator Bandwidth")) row->Refresh();
}

void UIResonanceCC::SetShape(int32_t shape) {
    Resonance()->shape.store(shape);
    UpdatePreview();
    if (UIMIDIParameter* curve = Row("Curve")) curve->SetEnabled(ShapeHasCurve(shape));
}

void UIResonanceCC::UpdatePreview() {
    ResonanceCC* resonance = Resonance();
    const float gain =
        resonance->Parameter(ResonanceCC::kGain)->GetCurrentValue(static_cast<uint8_t>(255));
    const float amount =
        resonance->Parameter(ResonanceCC::kCurve)->GetCurrentValue(static_cast<uint8_t>(255));
    BuildResonancePreviewCurve(preview_, resonance->shape.load(), amount, gain);
    if (previewEditor != nullptr) previewEditor->Invalidate(false);
}

void UIResonanceCC::UpdateFromProcessor() {
    ResonanceCC* resonance = Resonance();
    for (const auto& refresh : refresh_) refresh();
    shapeControl->SetValue(resonance->shape.load());
    {
        ModuleHandle::EditStep step = Module().Edit();
        if (step) resonance->UpdateParameterRanges();
    }
    if (UIMIDIParameter* row = Row("Center Frequency")) row->Refresh();
    if (UIMIDIParameter* row = Row("Resonator Bandwidth")) row->Refresh();
    modeControl->SetValue(resonance->frequencyMode.load());
    UpdatePreview();
}
