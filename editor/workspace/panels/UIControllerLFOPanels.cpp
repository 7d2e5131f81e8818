// The controller tremolo's and vibrato's panels.

#include "editor/workspace/panels/UIControllerLFOPanels.h"

#include "editor/curves/lfo/LFOShapeEditor.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/modulation/ControllerLFO.h"
#include "synth/dsp/LFOShapeNames.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"

namespace {
// The trigger is the first setting of the table, the shape (edited by the button) the second.
constexpr int32_t kTriggerSetting = 0;
constexpr int32_t kShapeSetting = 1;
}  // namespace

UIControllerLFOPanel::UIControllerLFOPanel(ControllerLFO* lfo, UIWorkspace* workspace)
    : UIControllerRowsPanel(lfo, workspace) {
    Build();
}

ControllerLFO* UIControllerLFOPanel::LFO() const {
    return static_cast<ControllerLFO*>(processor);
}

void UIControllerLFOPanel::Build() {
    UIBackground* column = AddRowsColumn();
    const float width = WidestParameterColumn();
    const SettingDescription& shape = processor->Layout()->settings[kShapeSetting];
    column->AddChildren({MakeRow(0, width), MakeRow(1, width)});

    waveformButton =
        UIButton::UIButtonWithHandler(GetLFOShapeLabel(LFO()->shape.load()).String(),
                                      [this](UIButton* button) { OpenWaveforms(button); });
    waveformButton->SetHelpText(shape.help);
    UIElement* waveformRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    waveformRow->AddChild(
        MakeLabelledControl((PString(SettingLabel(shape)) + ":").String(), width, waveformButton));

    triggerSelector = MakeSettingSelector(
        *this, kTriggerSetting, SettingLabel(processor->Layout()->settings[kTriggerSetting]), -1,
        kChoiceMenuField | kChoiceButtons);
    column->AddChildren({waveformRow, triggerSelector});
}

void UIControllerLFOPanel::OpenWaveforms(UIButton* button) {
    if (button->Window() == nullptr) return;
    OpenPopup(button, 0, CreateLFOShapeEditor(button, &LFO()->shape, true),
              SettingLabel(processor->Layout()->settings[kShapeSetting]));
}

void UIControllerLFOPanel::UpdateFromProcessor() {
    UIControllerRowsPanel::UpdateFromProcessor();
    ShowLFOShapeName(waveformButton, LFO()->shape.load());
}

UITremoloCC::UITremoloCC(TremoloCC* processor, UIWorkspace* workspace)
    : UIControllerLFOPanel(processor, workspace) {}

UIVibratoCC::UIVibratoCC(VibratoCC* processor, UIWorkspace* workspace)
    : UIControllerLFOPanel(processor, workspace) {}
