// The noise source's panel.

#include "editor/workspace/panels/UINoise.h"

#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/FrequencyModeParts.h"
#include "engine/processors/sources/Noise.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIBackground.h"

namespace {
constexpr const char* kModeHelp =
    "Select if the noise generator should work on harmonics or absolute frequencies.";
}  // namespace

UINoise::UINoise(Noise* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

Noise* UINoise::Source() const {
    return static_cast<Noise*>(processor);
}

void UINoise::Build() {
    Noise* noise = Source();
    UIBackground* column = AddRowsColumn();
    const float width = TextWidth(noise->center.name.String()) + 10;

    modeControl = CreateFrequencyModeChoice(noise->frequencyMode.load(), kModeHelp,
                                            [this](int32_t mode) { SetMode(mode); });
    UIElement* modeRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    modeRow->AddChild(MakeLabelledControl("Mode:", width, modeControl));
    column->AddChild(modeRow);
    for (int32_t i = 0; i < Noise::kParameterCount; ++i) column->AddChild(MakeRow(i, width));

    // Not bound to the option: a new count resizes the voices' sets, which the render
    // thread fills, so it goes in through the processor under the sound's lock.
    partialsControl = new UIValueSelector<int32_t>();
    const TData<int32_t>& count = noise->harmonicCount;
    partialsControl->SetRange(count.min, count.max, count.step, count.coarseStep,
                              count.format.String(), count.unit.String());
    partialsControl->SetValue(count.Get());
    partialsControl->SetHelpText(count.helpText.String());
    partialsControl->SetChangeHandler([this](UIValueSelector<int32_t>* chosen) {
        if (ModuleHandle::EditStep step = Module().Edit())
            Source()->SetHarmonicCount(chosen->GetValue());
    });

    randomizeControl = UIUniversalController::UIUniversalControllerForOption(
        noise->randomize, kChoiceCheckBoxWithLabel);
    randomizeControl->SetLabel("Randomize Frequencies")->SetLabelWidth(-1);
    randomizeControl->FixSizeToPreferred();
    // The check box under the count: beside it the row is wider than a module's box.
    UIElement* partialsRow = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    partialsRow->AddChildren(
        {MakeLabelledControl("Partials:", width, partialsControl), randomizeControl});

    spectrumControl = UIUniversalController::UIUniversalControllerForOption(noise->noiseType, 6);
    pitchBendControl =
        UIUniversalController::UIUniversalControllerForOption(noise->pitchBendOff, 6);
    pitchBendControl->SetLabel("Disable Pitch Bending:");
    column->AddChildren(
        {partialsRow, MakeLabelledControl("Spectrum:", width, spectrumControl), pitchBendControl});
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
    for (const auto& refresh : refresh_) refresh();
    partialsControl->SetValue(noise->harmonicCount.Get());
    spectrumControl->RefreshFromDescriptor();
    pitchBendControl->RefreshFromDescriptor();
    randomizeControl->RefreshFromDescriptor();
    modeControl->SetValue(noise->frequencyMode.load());
}
