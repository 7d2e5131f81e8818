// The waveform mixer's panel.

#include "editor/workspace/panels/UISimpleWaveforms.h"

#include <cstdint>

#include "editor/curves/lines/UILineSegmentView.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "synth/partials/Partials.h"
#include "ui/widgets/UIBackground.h"

namespace {

constexpr const char* kRandomHelp =
    "Set parameters randomly to get a new waveform.\nPlease note that you can use the "
    "'Mutate' function in the top\nbar to modify or generate a new waveform with more "
    "options.";

// The parameters in the column's order: sine to square, octaves and fifths with their
// dampings, even and odd with theirs.
constexpr int32_t kColumnParameters[] = {0, 1, 2, 3, 6, 8, 7, 9, 4, 10, 5, 11};

}  // namespace

UISimpleWaveforms::UISimpleWaveforms(SimpleWaveforms* processor, UIWorkspace* workspace)
    : UIWaveformMixPanel(processor, workspace) {
    Build();
    UpdateFromProcessor();
}

SimpleWaveforms* UISimpleWaveforms::Processor() const {
    return static_cast<SimpleWaveforms*>(processor);
}

UIElement* UISimpleWaveforms::SettingControl(SettingDescription::Member member) const {
    const SettingDescription* row = FindSetting(*processor->Layout(), member);
    return row != nullptr ? ControlOf(row->name) : nullptr;
}

void UISimpleWaveforms::Build() {
    UIBackground* column = StartColumn();
    // A setting's control writes through the module's edit step, and its change notice
    // refreshes the panel, the picture with it.
    MakeSettingControls();
    using S = SimpleWaveforms;
    column->AddChild(CountAndOffset(SettingOf(&S::harmonicCount), SettingOf(&S::octaveOffset)));
    for (int32_t index : kColumnParameters) {
        auto* row = static_cast<UIMIDIParameter*>(MakeParameterControl(index, LabelWidth()));
        // The row has written the parameter: the picture follows.
        row->SetChangeHandler([this](UIMIDIParameter*) { UpdateFromProcessor(); });
        column->AddChild(row);
    }
    column->AddChildren({SideBySide(SettingControl(SettingOf(&S::evenFlip)),
                                    SettingControl(SettingOf(&S::oddFlip))),
                         SettingControl(SettingOf(&S::randomPhases)),
                         SettingControl(SettingOf(&S::wipeNegatives))});
    waveformView = new UILineSegmentView();
    waveformView->SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 1, 0);
    FinishBody(kRandomHelp, waveformView);
}

void UISimpleWaveforms::AutoAdjust() {
    auto step = Module().Edit();
    if (step) Processor()->AutoAdjustLevels();
}

void UISimpleWaveforms::GenerateRandom() {
    auto step = Module().Edit();
    if (step) Processor()->Randomize();
}

void UISimpleWaveforms::UpdateFromProcessor() {
    // The generated controls re-read their values.
    UIPartialProcessor::UpdateFromProcessor();
    Partials mix;
    Processor()->GenerateWaveform(nullptr, mix, 60, true);
    ShowMix(waveformView, mix, 0);
}
