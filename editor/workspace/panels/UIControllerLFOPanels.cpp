// The controller tremolo's and vibrato's panels.

#include "editor/workspace/panels/UIControllerLFOPanels.h"

#include "editor/curves/lfo/LFOShapeEditor.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/modulation/ControllerLFO.h"
#include "synth/dsp/LFOShapeNames.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"

namespace {
// The trigger is the first setting of the table, the shape (edited by the button) the second.
constexpr int32_t kTriggerSetting = 0;
constexpr int32_t kShapeSetting = 1;

// The cast is unchecked, so the panel's processor must be a ControllerLFO. It is read from the
// panel at each call, never kept.
ControllerLFO* LFOOf(const UIPartialProcessor& panel) {
    return static_cast<ControllerLFO*>(panel.processor);
}

const SettingDescription& ShapeRow(const UIPartialProcessor& panel) {
    return panel.processor->Layout()->settings[kShapeSetting];
}

// The window is checked before the editor is created, so a button in no window builds nothing. The
// editor works on the processor's own shape through its address.
void OpenWaveforms(UIPartialProcessor& panel, UIButton* button) {
    if (button->Window() == nullptr) return;
    panel.OpenPopup(button, 0, CreateLFOShapeEditor(button, &LFOOf(panel)->shape, true),
                    SettingLabel(ShapeRow(panel)));
}

}  // namespace

// Stacks two parameter rows, the waveform button's row and the trigger selector. The widest
// parameter column sets the label width of the first three so that their controls line up; the
// trigger passes -1 and keeps its label's own width.
void DressControllerLFO(UIPartialProcessor& panel) {
    UIBackground* column = AddRowsColumn(panel);
    const float width = panel.WidestParameterColumn();
    column->AddChildren(
        {panel.MakeParameterControl(0, width), panel.MakeParameterControl(1, width)});

    const SettingDescription& shape = ShapeRow(panel);
    // The click handler and the refresher capture the panel, not its LFO, so each run looks the
    // processor up again. The panel must outlive both.
    UIPartialProcessor* owner = &panel;
    UIButton* waveformButton =
        UIButton::UIButtonWithHandler(GetLFOShapeLabel(LFOOf(panel)->shape.load()).String(),
                                      [owner](UIButton* button) { OpenWaveforms(*owner, button); });
    waveformButton->SetHelpText(shape.help);
    panel.NameControl(shape.name, waveformButton);
    // The button shows the shape as well.
    panel.AddRefresher(
        [owner, waveformButton] { ShowLFOShapeName(waveformButton, LFOOf(*owner)->shape.load()); });
    // The button has no label of its own beside it, since its text is the current shape's name, so
    // the row adds the setting's label in front.
    UIElement* waveformRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    waveformRow->AddChild(MakeLabelledControl(RowLabel(shape).String(), width, waveformButton));

    UIUniversalController* triggerSelector =
        MakeSettingSelector(panel, kTriggerSetting, -1, kChoiceMenuField | kChoiceButtons);
    column->AddChildren({waveformRow, triggerSelector});
}
