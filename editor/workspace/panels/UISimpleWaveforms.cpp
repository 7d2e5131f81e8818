// The waveform mixer's panel.

#include "editor/workspace/panels/UISimpleWaveforms.h"

#include "editor/curves/lines/UILineSegmentView.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "synth/partials/Partials.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIBackground.h"

namespace {

constexpr const char* kRandomHelp =
    "Set parameters randomly to get a new waveform.\nPlease note that you can use the "
    "'Mutate' function in the top\nbar to modify or generate a new waveform with more "
    "options.";

// The parameters in the column's order: sine to square, octaves and fifths with their
// dampings, even and odd with theirs (each followed by its flip switch).
constexpr int32_t kSine = 0, kTriangle = 1, kSaw = 2, kSquare = 3, kEven = 4, kOdd = 5,
                  kOctaves = 6, kFifths = 7, kOctavesDamping = 8, kFifthsDamping = 9,
                  kEvenDamping = 10, kOddDamping = 11;

}  // namespace

UISimpleWaveforms::UISimpleWaveforms(SimpleWaveforms* processor, UIWorkspace* workspace)
    : UIWaveformMixPanel(processor, workspace) {
    Build();
    UpdateFromProcessor();
}

SimpleWaveforms* UISimpleWaveforms::Processor() const {
    return static_cast<SimpleWaveforms*>(processor);
}

UIMIDIParameter* UISimpleWaveforms::MakeRow(int32_t index) {
    auto* row = static_cast<UIMIDIParameter*>(MakeParameterControl(index, LabelWidth()));
    // The row has written the parameter: the picture follows.
    row->SetChangeHandler([this](UIMIDIParameter*) { UpdateFromProcessor(); });
    rows.push_back(row);
    return row;
}

void UISimpleWaveforms::Build() {
    SimpleWaveforms& waves = *Processor();
    rows.clear();
    UIBackground* column = StartColumn();
    // The switches are read by the render thread: a choice is written in an edit step.
    auto setter = [this](TData<int32_t> SimpleWaveforms::*option) {
        return [this, option](int32_t value) {
            {
                auto step = Module().Edit();
                if (!step) return;
                (Processor()->*option).Set(value);
            }
            UpdateFromProcessor();
        };
    };
    harmonicsSelector = MakeHarmonicsSelector([this](int32_t count) {
        Processor()->harmonicCount.store(count);
        UpdateFromProcessor();
    });
    evenFlipControl =
        MakeSwitch(nullptr, waves.evenFlip.helpText.String(), setter(&SimpleWaveforms::evenFlip));
    oddFlipControl =
        MakeSwitch(nullptr, waves.oddFlip.helpText.String(), setter(&SimpleWaveforms::oddFlip));
    randomPhasesControl =
        MakeSwitch("Randomize Phases:", "Very useful when using lots of even or odd harmonics",
                   setter(&SimpleWaveforms::randomPhases));
    wipeControl = MakeSwitch("Wipe Negative Amplitudes:", waves.wipeNegatives.helpText.String(),
                             setter(&SimpleWaveforms::wipeNegatives));
    octaveOffsetSelector = MakeOctaveOffsetSelector(0, waves.octaveOffset.helpText.String(),
                                                    setter(&SimpleWaveforms::octaveOffset));
    column->AddChildren(
        {Labelled("Harmonics:", harmonicsSelector), MakeRow(kSine), MakeRow(kTriangle),
         MakeRow(kSaw), MakeRow(kSquare), MakeRow(kOctaves), MakeRow(kOctavesDamping),
         MakeRow(kFifths), MakeRow(kFifthsDamping), MakeRow(kEven), MakeRow(kEvenDamping),
         Labelled("Even Flip Sign:", evenFlipControl), MakeRow(kOdd), MakeRow(kOddDamping),
         Labelled("Odd Flip Sign:", oddFlipControl), randomPhasesControl, wipeControl,
         Labelled("Octave Offset:", octaveOffsetSelector)});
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
    UIPartialProcessor::UpdateFromProcessor();
    SimpleWaveforms& waves = *Processor();
    {
        Partials mix;
        waves.GenerateWaveform(nullptr, mix, 60, true);
        ShowMix(waveformView, mix, 0);
    }
    harmonicsSelector->SetValue(waves.harmonicCount.load());
    octaveOffsetSelector->SetValue(waves.octaveOffset.Get());
    evenFlipControl->SetValue(waves.evenFlip.Get());
    oddFlipControl->SetValue(waves.oddFlip.Get());
    randomPhasesControl->SetValue(waves.randomPhases.Get());
    wipeControl->SetValue(waves.wipeNegatives.Get());
    for (UIMIDIParameter* row : rows) row->Refresh();
}
