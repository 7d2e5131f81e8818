// The noise source's panel.

#include "editor/workspace/panels/UINoise.h"

#include "base/strings/PString.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/FrequencyModeParts.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/sources/Noise.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/widgets/UIBackground.h"

UINoise::UINoise(Noise* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

Noise* UINoise::Source() const {
    return static_cast<Noise*>(processor);
}

void UINoise::Build() {
    Noise* noise = Source();
    const SettingTable settings = noise->Layout()->settings;
    UIBackground* column = AddRowsColumn();
    const float width = RowLabelWidth(noise->center.name);

    const SettingDescription& mode = settings[Noise::kModeSetting];
    modeControl = CreateFrequencyModeChoice(mode, noise->frequencyMode.load(),
                                            [this](int32_t chosen) { SetMode(chosen); });
    NameControl(mode.name, modeControl);
    UIElement* modeRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    modeRow->AddChild(MakeLabelledControl(RowLabel(mode).String(), width, modeControl));
    column->AddChild(modeRow);
    for (int32_t i = 0; i < Noise::kParameterCount; ++i) column->AddChild(MakeRow(i, width));

    // The count's field writes through its binding too: the processor sizes the voices' sets
    // for a new count in the same edit step.
    UIElement* partials = MakeSettingControl(Noise::kCountSetting, width);
    // The switch carries its label, under the count: beside it the row is wider than a
    // module's box.
    auto* randomize =
        static_cast<UIUniversalController*>(MakeSettingControl(Noise::kRandomizeSetting));
    randomize->SetLabelWidth(-1);
    randomize->FixSizeToPreferred();
    UIElement* partialsRow = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    partialsRow->AddChildren({partials, randomize});

    UIUniversalController* spectrum =
        MakeSettingSelector(*this, Noise::kSpectrumSetting, 0, kChoiceMenuField | kChoiceButtons);
    // The spectrum's label in the rows' column.
    spectrum->SetLabel("");
    // A check box after its label.
    UIUniversalController* pitchBend =
        MakeSettingSelector(*this, Noise::kPitchBendSetting, -1, kChoiceCheckBox);
    pitchBend->SetLabel(RowLabel(settings[Noise::kPitchBendSetting]).String());
    column->AddChildren(
        {partialsRow,
         MakeLabelledControl(RowLabel(settings[Noise::kSpectrumSetting]).String(), width, spectrum),
         pitchBend});
}

void UINoise::SetMode(int32_t mode) {
    Noise* noise = Source();
    if (!StoreFrequencyMode(Module(), noise->frequencyMode, mode,
                            [noise] { noise->UpdateParameterRanges(); }, noise->center,
                            noise->bandwidth, {Noise::kStartCenterHz, Noise::kStartBandwidthHz},
                            {Noise::kStartCenter, Noise::kStartBandwidth}))
        return;
    for (MIDIParameter* p : {&noise->center, &noise->bandwidth})
        if (UIMIDIParameter* row = Row(p->name.String())) row->Refresh();
}

void UINoise::UpdateFromProcessor() {
    Noise* noise = Source();
    {
        // The ranges of the mode a preset or a mutation left, its values kept.
        ModuleHandle::EditStep step = Module().Edit();
        if (step) noise->UpdateParameterRanges();
    }
    UIControllerRowsPanel::UpdateFromProcessor();
    modeControl->SetValue(noise->frequencyMode.load());
}
