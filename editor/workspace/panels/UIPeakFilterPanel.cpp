// The peak filters' shared panel.

#include "editor/workspace/panels/UIPeakFilterPanel.h"

#include "editor/curves/curve/UICurveEditor.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ProcessorLayout.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/widgets/UIBackground.h"

// Builds the part of the body that peak filter panels share and keeps its mode choice, curve row
// and preview in step with the module. A derived class describes its module through Fields, draws
// the curve in BuildPreview, makes its own rows and passes them to Assemble. Both hooks are pure
// virtual here, so this constructor builds nothing and the derived one has to start the build.
UIPeakFilterPanel::UIPeakFilterPanel(PartialProcessor* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {}

// The derived class makes the rows first: the last step here looks the curve row up by its name.
void UIPeakFilterPanel::Assemble(UIElement* rows, float labelWidth, const char* previewHelp) {
    const PeakFilterFields fields = Fields();
    UIBackground* column = AddRowsColumn();
    const SettingTable settings = processor->Layout()->settings;
    // The shape is written through its binding; the refresh its change notice brings
    // redraws the preview and enables the curve row.
    shapeControl = MakeSettingSelector(*this, fields.shapeSetting, labelWidth,
                                       kChoiceMenuField | kChoiceButtons);
    const SettingDescription& mode = settings[fields.modeSetting];
    // The mode has a handler of its own instead of a plain binding, because a choice must also
    // change two parameters' ranges and values.
    modeControl =
        CreateFrequencyModeChoice(mode, fields.mode->load(), [this](int32_t m) { SetMode(m); });
    NameControl(mode.name, modeControl);
    BuildPreview(preview_);
    // The editor is given the address of preview_, so later changes refill that same member and
    // only need a repaint.
    previewEditor = CreatePreviewEditor(&preview_, previewHelp);

    UIElement* modeRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    modeRow->AddChild(MakeLabelledControl(RowLabel(mode).String(), labelWidth, modeControl));
    // The preview under the rows at the box's width in a module's box, beside them in a
    // wide one.
    column->AddChildren({modeRow, StackRowsAndEditor(rows, previewEditor), shapeControl});
    EnableCurveRow(fields.shape->load());
}

void UIPeakFilterPanel::SetMode(int32_t mode) {
    const PeakFilterFields fields = Fields();
    MIDIParameter* first = processor->Parameter(fields.first);
    MIDIParameter* second = processor->Parameter(fields.second);
    if (first == nullptr || second == nullptr) return;
    // On false the rows are left as they are; otherwise both have new ranges and values to show.
    if (!StoreFrequencyMode(Module(), *fields.mode, mode, fields.adaptRanges, *first, *second,
                            kHertzStart, kHarmonicsStart))
        return;
    for (MIDIParameter* p : {first, second})
        if (UIMIDIParameter* row = Row(p->name.String())) row->Refresh();
}

void UIPeakFilterPanel::EnableCurveRow(int32_t shape) {
    MIDIParameter* parameter = processor->Parameter(Fields().curve);
    UIMIDIParameter* curve = parameter != nullptr ? Row(parameter->name.String()) : nullptr;
    if (curve != nullptr) curve->SetEnabled(ShapeHasCurve(shape));
}

void UIPeakFilterPanel::UpdatePreview() {
    BuildPreview(preview_);
    if (previewEditor != nullptr) previewEditor->Invalidate(false);
}

void UIPeakFilterPanel::UpdateFromProcessor() {
    // Taken anew at each refresh, since a preset may have replaced the module.
    const PeakFilterFields fields = Fields();
    {
        // The ranges of the mode a preset or a mutation left, its values kept.
        ModuleHandle::EditStep step = Module().Edit();
        // Ranges come before the base refresh, so that the rows re-read their values against the
        // right ones.
        if (step) fields.adaptRanges();
    }
    UIControllerRowsPanel::UpdateFromProcessor();
    modeControl->SetValue(fields.mode->load());
    EnableCurveRow(fields.shape->load());
    UpdatePreview();
}
