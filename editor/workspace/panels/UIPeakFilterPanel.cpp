// The peak filters' shared panel.

#include "editor/workspace/panels/UIPeakFilterPanel.h"

#include "editor/curves/curve/UICurveEditor.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/widgets/UIBackground.h"

UIPeakFilterPanel::UIPeakFilterPanel(PartialProcessor* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {}

void UIPeakFilterPanel::Assemble(UIElement* rows, float labelWidth, const char* modeHelp,
                                 const char* previewHelp) {
    const PeakFilterFields fields = Fields();
    UIBackground* column = AddRowsColumn();
    shapeControl =
        CreatePeakShapeChoice(fields.shape->load(), [this](int32_t shape) { SetShape(shape); });
    modeControl = CreateFrequencyModeChoice(fields.mode->load(), modeHelp,
                                            [this](int32_t mode) { SetMode(mode); });
    BuildPreview(preview_);
    previewEditor = CreatePreviewEditor(&preview_, previewHelp);

    UIElement* modeRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    modeRow->AddChild(MakeLabelledControl("Mode:", labelWidth, modeControl));
    UIElement* rowsAndPreview = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    rowsAndPreview->AddChildren({rows, previewEditor});
    column->AddChildren(
        {modeRow, rowsAndPreview, MakeLabelledControl("Shape:", labelWidth, shapeControl)});
    EnableCurveRow(fields.shape->load());
}

void UIPeakFilterPanel::SetMode(int32_t mode) {
    const PeakFilterFields fields = Fields();
    MIDIParameter* first = processor->Parameter(fields.first);
    MIDIParameter* second = processor->Parameter(fields.second);
    if (first == nullptr || second == nullptr) return;
    if (!StoreFrequencyMode(Module(), *fields.mode, mode, fields.adaptRanges, *first, *second,
                            fields.hertz, fields.harmonics))
        return;
    for (MIDIParameter* p : {first, second})
        if (UIMIDIParameter* row = Row(p->name.String())) row->Refresh();
}

void UIPeakFilterPanel::SetShape(int32_t shape) {
    Fields().shape->store(shape);
    UpdatePreview();
    EnableCurveRow(shape);
}

void UIPeakFilterPanel::EnableCurveRow(int32_t shape) {
    if (UIMIDIParameter* curve = Row("Curve")) curve->SetEnabled(ShapeHasCurve(shape));
}

void UIPeakFilterPanel::UpdatePreview() {
    BuildPreview(preview_);
    if (previewEditor != nullptr) previewEditor->Invalidate(false);
}

void UIPeakFilterPanel::UpdateFromProcessor() {
    const PeakFilterFields fields = Fields();
    {
        // The ranges of the mode a preset or a mutation left, its values kept.
        ModuleHandle::EditStep step = Module().Edit();
        if (step) fields.adaptRanges();
    }
    for (const auto& refresh : refresh_) refresh();
    shapeControl->SetValue(fields.shape->load());
    modeControl->SetValue(fields.mode->load());
    EnableCurveRow(fields.shape->load());
    UpdatePreview();
}
