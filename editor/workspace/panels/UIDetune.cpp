// The detune module's panel.

#include "editor/workspace/panels/UIDetune.h"

#include "editor/curves/detune/UIDetuneEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/PanelToolRow.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/effects/Detune.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIBackground.h"

namespace {
constexpr float kControlsWidth = 280;
constexpr const char* kEditorHelp =
    "Edit detuned oscillator frequencies and amplitudes.\nRight click to edit frequency and "
    "amplitude.";
// The rows of the detune's settings table.
constexpr int32_t kCountSetting = 0;
constexpr int32_t kPhaseSetting = 1;
}  // namespace

UIDetune::UIDetune(Detune* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

Detune* UIDetune::Detuner() const {
    return static_cast<Detune*>(processor);
}

void UIDetune::Build() {
    Detune* detune = Detuner();
    UIBackground* column = AddRowsColumn();
    column->SetMargins(0, 0, 0, 0);

    editor = new UIDetuneEditor(detune->ratios, detune->levels, detune->ActiveOscillators());
    editor->SetModule(UIPartialProcessor::Module());
    editor->SetHelpText(kEditorHelp);
    // The editor takes what the controls leave.
    editor->SetLimits(1, 64000, UIPartialProcessor::kCurveLeastHeight, 64000, 1, 0);
    scale = new FrequencyScale(editor->GetMaxRatio(), FS_LINEAR, editor);
    scale->allowKindSwitch = false;
    scale->allowMaxEdit = false;
    scale->zoomable = false;
    scale->SetVisibleRange(editor->visibleLow, editor->visibleHigh, false);
    editor->SetFrequencyScale(scale);
    UIElement* right = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
    right->SetSpacing(0);
    right->AddChildren({editor, scale});

    // The settings' generated controls write through their bindings in an edit step (the
    // render thread walks the copies of the oscillators in use); the refresh their change
    // notice brings shows the oscillators in the editor.
    const SettingTable settings = detune->Layout()->settings;
    const float width = TextWidth(RowLabel(settings[kCountSetting]).String()) + 10;
    UIElement* countRow = MakeSettingControl(kCountSetting, width);
    countControl = static_cast<UIValueSelector<int32_t>*>(countRow->Children().front());
    phaseControl =
        MakeSettingSelector(*this, kPhaseSetting, width, kChoiceMenuField | kChoiceButtons);

    UIElement* left = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    left->SetMargins(10, 10, 10, 10);
    // As large as the controls need, for the editor's sake; a narrower box gives them
    // less, down to what they need.
    left->SetRuleWidth(kControlsWidth);
    left->LimitWidthToPreferred();
    left->FixHeightToPreferred();
    left->SetFlags(left->Flags() | UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    left->AddChildren({countRow, MakeRow(0, width), MakeRow(1, width), phaseControl});

    column->AddChild(StackRowsAndEditor(left, right));
}

void UIDetune::ShowOscillators() {
    Detune* detune = Detuner();
    editor->SetData(detune->ratios, detune->levels, detune->ActiveOscillators());
    scale->maximum = editor->GetMaxRatio();
    scale->SetVisibleRange(editor->visibleLow, editor->visibleHigh, false);
}

void UIDetune::UpdateFromProcessor() {
    UIControllerRowsPanel::UpdateFromProcessor();
    ShowOscillators();
}
