// The detune module's panel.

#include "editor/workspace/panels/UIDetune.h"

#include "editor/curves/detune/UIDetuneEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/PanelToolRow.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "engine/processors/effects/Detune.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIBackground.h"

namespace {
constexpr float kControlsWidth = 280;
constexpr const char* kEditorHelp =
    "Edit detuned oscillator frequencies and amplitudes.\nRight click to edit frequency and "
    "amplitude.";
constexpr const char* kPhaseHelp =
    "Adjust the phase of the detuned oscillators:\n• [b]Same[/b]: the detuned oscillators will "
    "use the same phase as the input\n• [b]Random[/b]: for each key pressed, random phases are "
    "assigned to the oscillators\n• [b]Offset[/b]: the phases are offset with the same values "
    "for each key press.";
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
    editor->SetLimits(1, 64000, 24, 64000, 1, 0);
    scale = new FrequencyScale(editor->GetMaxRatio(), FS_LINEAR, editor);
    scale->allowKindSwitch = false;
    scale->allowMaxEdit = false;
    scale->zoomable = false;
    scale->SetVisibleRange(editor->visibleLow, editor->visibleHigh, false);
    editor->SetFrequencyScale(scale);
    UIElement* right = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
    right->SetSpacing(0);
    right->AddChildren({editor, scale});

    const float width = TextWidth("Oscillators:");
    countControl = new UIValueSelector<int32_t>();
    countControl->SetRange(0, detune->maxOscillators, 1, 1, "%d", nullptr);
    countControl->SetValue(detune->ActiveOscillators());
    countControl->SetHelpText("Number of detuned oscillators");
    countControl->SetChangeHandler([this](UIValueSelector<int32_t>* chosen) {
        // The render thread walks the copies of the oscillators in use.
        if (ModuleHandle::EditStep step = UIPartialProcessor::Module().Edit())
            Detuner()->oscillatorCount.store(chosen->GetValue());
        ShowOscillators();
    });

    phaseControl = new UIUniversalControllerT<int32_t>(kChoiceOneOf, 6);
    phaseControl->AddItem("Same", kDetunePhasesSame);
    phaseControl->AddItem("Random", kDetunePhasesRandom);
    phaseControl->AddItem("Offset", kDetunePhasesOffset);
    phaseControl->SetValue(detune->phaseMode.load());
    phaseControl->SetHelpText(kPhaseHelp);
    phaseControl->SetActionHandler([this](UIUniversalControllerT<int32_t>* chosen, ui_action) {
        Detuner()->phaseMode.store(chosen->GetValue());
    });

    UIElement* left = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    left->SetMargins(10, 10, 10, 10);
    // As large as the controls need, for the editor's sake.
    left->SetFixedWidth(kControlsWidth);
    left->FixHeightToPreferred();
    left->SetFlags(left->Flags() | UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    left->AddChild(MakeLabelledControl("Oscillators:", width, countControl));
    left->AddChild(MakeRow(0, width));
    left->AddChild(MakeRow(1, width));
    left->AddChild(MakeLabelledControl("Phases:", width, phaseControl));

    column->AddChild(StackRowsAndEditor(left, right));
}

void UIDetune::ShowOscillators() {
    Detune* detune = Detuner();
    editor->SetData(detune->ratios, detune->levels, detune->ActiveOscillators());
    scale->maximum = editor->GetMaxRatio();
    scale->SetVisibleRange(editor->visibleLow, editor->visibleHigh, false);
}

void UIDetune::UpdateFromProcessor() {
    Detune* detune = Detuner();
    for (const auto& refresh : refresh_) refresh();
    ShowOscillators();
    phaseControl->SetValue(detune->phaseMode.load());
    countControl->SetValue(detune->ActiveOscillators());
}
