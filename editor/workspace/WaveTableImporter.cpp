// The wavetable import dialog: cycle size, frame, harmonics, the frame's picture, and the
// import button.

#include "editor/workspace/WaveTableImporter.h"

#include <algorithm>
#include <cstdio>

#include "editor/curves/lines/UILineSegmentView.h"
#include "editor/workspace/PanelToolRow.h"
#include "editor/workspace/PartialImports.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "synth/analysis/AudioSample.h"
#include "synth/analysis/AudioSpectrum.h"
#include "synth/partials/Partials.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint16_t kMinimumHeightRule = 0x1000;
constexpr const char* kSingleCycleStatus =
    "(Not a wavetable file, importing as single cycle waveform!)";

UIElement* Row() {
    return UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
}

}  // namespace

// The choices go straight into the caller's state, which must outlive the dialog. Whether the file
// counts as a single cycle is settled before any control is made, because it decides which
// controls exist, the status text and the button's label.
WaveTableImporter::WaveTableImporter(Kind kind, WaveTableImportState& state,
                                     std::shared_ptr<AudioSample> sample, int32_t maxHarmonics,
                                     Action action)
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      kind_(kind),
      state_(state),
      sample_(std::move(sample)),
      action_(std::move(action)) {
    SetGroupType(UI_VERTICAL);
    const int32_t length = Length();
    // A frame number left from an earlier import may lie beyond the end of this file, so each
    // dialog starts at the first frame.
    state_.currentFrame = 0;
    // The frame import never takes this path: it cuts a file of any length at the chosen cycle
    // size, and the status says when the file is not a wavetable.
    singleCycle_ = kind_ == kComplete && !IsWaveTable(length);
    if (singleCycle_) {
        // The file's length is no cycle size of the choice: the state shared with the
        // next import keeps the size chosen before.
        state_.frameCount = 1;
    } else {
        // The division drops an incomplete last cycle: 5000 samples at a cycle size of 2048 give 2
        // frames and leave 904 samples out. The cycle size in the state must not be zero.
        state_.frameCount = length / state_.cycleSize;
        // A file shorter than the remembered cycle gets a smaller one. For 600 samples, 2048 and
        // 1024 give 0 frames and 512 gives 1, provided kWavetableGrain is no larger than 512. A
        // file shorter than the grain ends with 0 frames, which Import refuses.
        while (state_.frameCount == 0 && state_.cycleSize > kWavetableGrain) {
            state_.cycleSize /= 2;
            state_.frameCount = length / state_.cycleSize;
        }
    }

    UIElement* top = Row();
    if (!singleCycle_) {
        cycle = new UIUniversalControllerT<int>(kChoiceOneOf, kChoiceMenuField);
        // The choices double from kWavetableGrain, so the halving above ends on a listed size
        // whenever it began on one.
        for (int32_t size = kWavetableGrain; size <= kLargestCycle; size *= 2) {
            char label[16];
            std::snprintf(label, sizeof label, "%d", size);
            cycle->AddItem(label, size);
        }
        cycle->SetValue(state_.cycleSize);
        cycle->FixSizeToPreferred();
        cycle->SetActionHandler(
            [this](UIUniversalControllerT<int>* c, ui_action) { ChooseCycleSize(c->GetValue()); });
        frame = new UIValueSelector<int>();
        // The upper limit is held at 1 or more so that the range stays valid with no whole frame.
        // The selector counts from 1 and the state from 0, hence the 1 added to the value.
        frame->SetRange(1, std::max(1, state_.frameCount), 1, 1, "%d ", nullptr);
        frame->SetValue(state_.currentFrame + 1);
        frame->SetChangeHandler([this](UIValueSelector<int>* s) { ChooseFrame(s->GetValue()); });
        top->AddChildren(
            {new UILabelGroup("Cycle size:", -1, cycle, 0, nullptr, kLabelColorToken),
             new UILabelGroup("Current frame:", -1, frame, 0, nullptr, kLabelColorToken)});
    }
    status = new UIString("", nullptr, kLabelColorToken, false);
    top->AddChild(status);
    SetStatus();

    view = new UILineSegmentView();
    view->SetRuleWidth(512);
    view->AddLayoutRule(kMinimumHeightRule, 192);

    harmonics = new UIValueSelector<int>();
    harmonics->SetRange(1, maxHarmonics, 1, 1, "%d ", nullptr);
    harmonics->SetValue(state_.harmonics);
    harmonics->SetChangeHandler(
        [this](UIValueSelector<int>* s) { state_.harmonics = s->GetValue(); });
    const char* label = kind_ == kFrame ? "Import Frame"
                        : singleCycle_  ? "Import Single Cycle Waveform"
                                        : "Import Wavetable";
    importButton = UIButton::UIButtonWithHandler(label, [this](UIButton*) { Import(); });
    importButton->FixSizeToPreferred();
    UIElement* bottom = Row();
    bottom->AddChildren(
        {new UILabelGroup("Harmonics Count:", -1, harmonics, 0, nullptr, kLabelColorToken),
         FlexibleSpacer(), importButton});
    AddChildren({top, view, bottom});
    // The picture is drawn last, once the view exists and the cycle size and frame are settled.
    RefreshView();
}

// A missing sample counts as length 0, so callers need no null check of their own.
int32_t WaveTableImporter::Length() const {
    return sample_ != nullptr ? sample_->FrameCount() : 0;
}

// This is the cycle length actually in use. A 3000-sample file taken as a single cycle gives 3000
// even while the shared state still holds 2048, so code that cuts or analyses samples must ask
// here and not read the state.
int32_t WaveTableImporter::CycleSize() const {
    return singleCycle_ ? Length() : state_.cycleSize;
}

// The status text, the picture and the import share this test, so they agree on which files are
// refused.
bool WaveTableImporter::CycleTooLong() const {
    return CycleSize() > MaxAnalysedCycle();
}

void WaveTableImporter::SetStatus() {
    char text[128];
    if (singleCycle_ && CycleTooLong()) {
        std::snprintf(text, sizeof text,
                      "(Not a wavetable file, and too long for a single cycle: %d samples!)",
                      Length());
    } else if (singleCycle_) {
        std::snprintf(text, sizeof text, "%s", kSingleCycleStatus);
    } else {
        // The complete import gets here only with a wavetable file, since others became a single
        // cycle, so the added remark is needed for the frame import alone. For example, 8192
        // samples at a cycle size of 2048 read "4 frames".
        std::snprintf(text, sizeof text, "%d frames%s", state_.frameCount,
                      kind_ == kFrame && !IsWaveTable(Length()) ? " (Not a wavetable file!)" : "");
    }
    status->SetText(text, true);
}

// A new size changes the frame count, so the current frame, the selector's range, the status and
// the picture follow it. With 4096 samples, going from 1024 to 2048 cuts 4 frames to 2, and the
// last frame, index 3, becomes index 1, shown as 2.
void WaveTableImporter::ChooseCycleSize(int32_t size) {
    const int32_t count = size > 0 ? Length() / size : 0;
    // A size of zero or less also ends here, and the control is put back to the size in use.
    if (count == 0) {
        // Larger than the file: the size in use stays.
        if (cycle != nullptr) cycle->SetValue(state_.cycleSize);
        return;
    }
    state_.cycleSize = size;
    state_.frameCount = count;
    state_.currentFrame = std::min(state_.currentFrame, count - 1);
    if (frame != nullptr) {
        // The range is renewed before the value, so that the value is set against the new limits.
        frame->SetRange(1, count, 1, 1, "%d ", nullptr);
        frame->SetValue(state_.currentFrame + 1);
    }
    SetStatus();
    RefreshView();
}

void WaveTableImporter::ChooseFrame(int32_t shown) {
    // The selector's number counts from 1: 1 becomes index 0. The inner max keeps the upper bound
    // from falling below the lower one when there are no frames, which std::clamp does not allow.
    state_.currentFrame = std::clamp(shown - 1, 0, std::max(0, state_.frameCount - 1));
    RefreshView();
}

// Draws the chosen frame twice over: its samples from the first channel as a waveform, then the
// partials found by analysing the same stretch. With no sample or no channel the view is left as
// it was.
void WaveTableImporter::RefreshView() {
    if (sample_ == nullptr || sample_->ChannelCount() == 0) return;
    // A cycle the import refuses is not drawn either: a long file would take the window's
    // thread for the copy and the picture of all its samples.
    if (CycleTooLong()) return;
    const int32_t cycleSize = CycleSize();
    const int32_t start = state_.currentFrame * cycleSize;
    // A file shorter than one cycle has fewer samples than the cycle asks for: 100 samples at a
    // cycle size of 256 give 100. The clamp keeps the copy below inside the channel's data.
    const int32_t taken = std::clamp(Length() - start, 0, cycleSize);
    TArray<float> samples;
    samples.SetCount(taken);
    std::copy_n(sample_->channels[0].Data() + start, taken, samples.Data());
    view->SetWaveform(samples, 0, static_cast<float>(cycleSize), -1, 1, false);
    // With as many samples per second as the cycle has samples, one cycle lasts one second, so its
    // fundamental lies at 1 Hz and harmonic n at n Hz. The rate is written into the shared sample
    // itself and stays there when Import passes it on.
    sample_->sampleRate = static_cast<float>(cycleSize);
    AudioSpectrum spectrum;
    Partials scratch;
    spectrum.AnalyzeWindow(*sample_, 0, start, cycleSize, cycleSize, nullptr);
    spectrum.ToPartials(&scratch, 0.0f);
    view->SetFromPartials(&scratch, true, 0);
    view->Invalidate(false);
}

// The dialog does no importing of its own: it checks the choices and hands the sample and a copy
// of the state to the action. A refusal shows its message and leaves the dialog's choices as they
// are.
void WaveTableImporter::Import() {
    if (sample_ == nullptr || !action_) return;
    UIWindowBase* window = Window();
    // The analysis takes at most this many samples: a longer cycle would come out empty.
    if (CycleTooLong()) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "The waveform is too long to import as one cycle:\n"
                      "%d samples, at most %d can be analysed.",
                      CycleSize(), MaxAnalysedCycle());
        UIWindowBase::ShowErrorMessage(window, text);
        return;
    }
    // A single cycle has a frame count of 1 and passes. The count is 0 when even the smallest
    // cycle size tried was longer than the file.
    if (state_.frameCount == 0) {
        UIWindowBase::ShowErrorMessage(window, "The file is shorter than one cycle.");
        return;
    }
    // A single cycle is imported at its own length, which the shared state never holds.
    WaveTableImportState taken = state_;
    taken.cycleSize = CycleSize();
    // The frame index handed over counts from 0, one less than the number on the selector.
    action_(*sample_, taken);
}
