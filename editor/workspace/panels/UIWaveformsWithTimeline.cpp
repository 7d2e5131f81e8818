// The wave morpher's panel.

#include "editor/workspace/panels/UIWaveformsWithTimeline.h"

#include <algorithm>
#include <utility>

#include "editor/curves/lines/UILineSegmentView.h"
#include "editor/curves/timelines/GenericTimeline.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIBackground.h"

namespace {

constexpr const char* kRandomHelp =
    "Set parameters randomly to get new waveforms for all keyframes.\nPlease note that you "
    "can use the 'Mutate' function in the top\nbar to modify or generate a new waveform with "
    "more options.";
constexpr int32_t kEditedTarget = 1;

// The mixer's row of a keyframe's switch: its label and help.
const SettingDescription& MixerRow(std::atomic<int32_t> SimpleWaveforms::*member) {
    // The result is dereferenced without a test, so a member passed here must have a row in the
    // mixer's table.
    return *FindSetting(SimpleWaveforms::kLayout, SettingOf(member));
}

// What the panel copies of the processor in a short step before it builds outside it.
struct KeyframeSettings {
    std::vector<WaveformOptions> options;
    std::vector<float> positions;
    int32_t harmonics = 0;
    int32_t current = 0;
};

// Call it with an edit step held, as it reads the live keyframes. The copy stops at the first
// keyframe without settings, so options and positions have the same length, which may be less than
// the processor's count. The positions come from the snapshots, not from the position field of the
// settings.
KeyframeSettings CopySettings(const WaveformsWithTimeline& morpher) {
    KeyframeSettings copy;
    copy.harmonics = morpher.harmonicCount;
    copy.current = morpher.currentBreakpoint;
    for (int32_t k = 0; k < morpher.CountBreakpoints(); ++k) {
        const WaveformOptions* options = morpher.Options(k);
        if (options == nullptr) break;
        copy.options.push_back(*options);
        copy.positions.push_back(morpher.Breakpoint(k)->timelinePosition);
    }
    return copy;
}

}  // namespace

UIWaveformsWithTimeline::UIWaveformsWithTimeline(WaveformsWithTimeline* processor,
                                                 UIWorkspace* workspace)
    : UIWaveformMixPanel(processor, workspace) {
    // Build has to come first, because the refresh writes into the controls, the view and the
    // timeline that it creates.
    Build();
    UpdateFromProcessor();
}

UIWaveformsWithTimeline::~UIWaveformsWithTimeline() = default;

// The unchecked cast holds because the constructor accepts this class alone and ProcessorReplaced
// turns away a processor of another type.
WaveformsWithTimeline* UIWaveformsWithTimeline::Processor() const {
    return static_cast<WaveformsWithTimeline*>(processor);
}

// One number serves as index into the mixer's parameter table, the settings' values and
// valueSelectors. The three orders must agree: a value moved in one of them alone would show one
// parameter's label and range while editing another.
UIValueSelector<float>* UIWaveformsWithTimeline::MakeValueSelector(int32_t value) {
    // Range, steps, text and help are the mixer's parameter's of the same value.
    const ParameterDescription& d = SimpleWaveforms::kLayout.parameters[static_cast<size_t>(value)];
    auto* selector = new UIValueSelector<float>(kSelectorReportEveryStep);
    selector->SetRange(d.min, d.max, d.step, d.coarseStep, d.format, d.unit);
    selector->SetHelpText(d.help);
    // The selector reports each step, so a drag runs EditCurrent, and with it a full rebuild of
    // the timeline, many times over. The number is read before the edit step opens, which keeps
    // the step down to one assignment.
    selector->SetChangeHandler([this, value](UIValueSelector<float>* control) {
        const float v = control->GetValue();
        EditCurrent([value, v](WaveformOptions& options) { options.values[value] = v; });
    });
    valueSelectors[static_cast<size_t>(value)] = selector;
    return selector;
}

void UIWaveformsWithTimeline::Build() {
    WaveformsWithTimeline& morpher = *Processor();
    UIBackground* column = StartColumn();
    // Makes one setter per switch. The inner function keeps its own copy of flag, since it runs
    // long after the outer call has returned.
    auto flagSetter = [this](int32_t flag) {
        return [this, flag](int32_t on) {
            EditCurrent([flag, on](WaveformOptions& options) { options.flags[flag] = on; });
        };
    };
    evenFlipControl =
        MakeSwitch(MixerRow(&SimpleWaveforms::evenFlip), flagSetter(WaveformOptions::kEvenFlip));
    oddFlipControl =
        MakeSwitch(MixerRow(&SimpleWaveforms::oddFlip), flagSetter(WaveformOptions::kOddFlip));
    wipeControl = MakeSwitch(MixerRow(&SimpleWaveforms::wipeNegatives),
                             flagSetter(WaveformOptions::kWipeNegatives));
    // The count and the offset write through the edit step; the change notice refreshes
    // the panel, which builds the snapshots anew for a new count.
    MakeSettingControls();
    using M = WaveformsWithTimeline;
    column->AddChild(CountAndOffset(SettingOf(&M::harmonicCount), SettingOf(&M::octaveOffset)));
    // The value rows are labelled with the mixer's names of the same values.
    const ParameterTable values = SimpleWaveforms::kLayout.parameters;
    // Each call also makes the selector and enters it in valueSelectors. All twelve values need a
    // row below, because UpdateFromProcessor writes to every entry without a null test.
    auto row = [this, values](int32_t value) {
        const PString label = PString(values[static_cast<size_t>(value)].name) + ":";
        return Labelled(label.String(), MakeValueSelector(value));
    };
    using W = WaveformOptions;
    column->AddChildren({row(W::kSine), row(W::kTriangle), row(W::kSaw), row(W::kSquare),
                         row(W::kOctaves), row(W::kOctavesDamping), row(W::kFifths),
                         row(W::kFifthsDamping), row(W::kEven), row(W::kEvenDamping), row(W::kOdd),
                         row(W::kOddDamping), SideBySide(evenFlipControl, oddFlipControl),
                         wipeControl});

    waveformView = new UILineSegmentView();
    waveformView->SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 1, 0);
    // The strip works directly on the processor's own timeline, so it must not outlive that
    // processor; ProcessorReplaced builds a new strip for this reason.
    timeline = new GenericTimeline(&morpher.Timeline());
    timeline->SetModule(Module());
    // The strip only reports what the user did. The methods called here change the processor,
    // since settings and snapshots have to change together.
    timeline->onSelect = [this](int32_t k) { SelectKeyframe(k); };
    timeline->onInsert = [this](float x, bool shift) { return AddKeyframe(x, shift); };
    timeline->onRemove = [this](int32_t k) { RemoveKeyframe(k); };
    timeline->onDragEnd = [this] { KeyframesMoved(); };
    timeline->onPreviewCreate = [this](float x) -> UIElement* {
        auto* preview = new UILineSegmentView();
        ShowPreview(x, preview);
        return preview;
    };
    timeline->onPreviewUpdate = [this](float x, UIElement* preview) { ShowPreview(x, preview); };
    UIElement* timelineRow = CreateTimelineRow(timeline, [this](UIButton* button) {
        // The processor is asked for when the menu opens, not when the row is built.
        OpenTimeModeMenu(this, button, kEditedTarget, Processor()->TimelineParameter());
    });
    UIElement* picture = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
    picture->SetSpacing(0);
    picture->SetFlags(picture->Flags() | UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT);
    picture->AddChildren({waveformView, timelineRow});
    FinishBody(kRandomHelp, picture);
}

void UIWaveformsWithTimeline::UpdateFromProcessor() {
    UIPartialProcessor::UpdateFromProcessor();
    WaveformsWithTimeline& morpher = *Processor();
    const int32_t harmonics = morpher.harmonicCount.load();
    // The first refresh finds -1 and only records the count. Later, a shown count of 64 against
    // 128 in the processor rebuilds the snapshots before anything is drawn. Regenerate does not
    // call back into this method, so there is no loop.
    if (shownHarmonics_ >= 0 && harmonics != shownHarmonics_) Regenerate();
    shownHarmonics_ = harmonics;
    WaveformOptions shown;
    {
        auto step = Module().Edit();
        const int32_t n = morpher.CountBreakpoints();
        // The selection may point past the end after keyframes were removed: 5 with three
        // keyframes left becomes 2. The inner max keeps the upper bound at 0 for an empty
        // timeline, as std::clamp requires bounds in order.
        morpher.currentBreakpoint = std::clamp(morpher.currentBreakpoint, 0, std::max(0, n - 1));
        // Copied, so that the mix can be built and the controls filled after the step has ended.
        // Without a current keyframe the defaults of a new WaveformOptions are shown.
        if (const WaveformOptions* current = morpher.GetCurrentWaveformOptions()) shown = *current;
        // Records which snapshot stands at which index now. KeyframesMoved compares with it after
        // a drag, so it has to be renewed whenever the panel shows a changed timeline.
        order_.clear();
        for (int32_t k = 0; k < n; ++k) order_.push_back(morpher.Breakpoint(k));
        timeline->selectedIndex = morpher.currentBreakpoint;
    }
    // Previews use the same scratch set, so what the last one left is cleared first.
    scratch_.Clear();
    builder_.Build(scratch_, shown, morpher.harmonicCount, true);
    ShowMix(waveformView, scratch_, 0);
    for (int32_t i = 0; i < WaveformOptions::kValueCount; ++i)
        valueSelectors[static_cast<size_t>(i)]->SetValue(shown.values[i]);
    evenFlipControl->SetValue(shown.flags[WaveformOptions::kEvenFlip]);
    oddFlipControl->SetValue(shown.flags[WaveformOptions::kOddFlip]);
    wipeControl->SetValue(shown.flags[WaveformOptions::kWipeNegatives]);
    timeline->Invalidate(false);
}

// The change runs while the lock is held and should do no more than assign. The braces end the
// step before Regenerate, which opens steps of its own. If there is no step or no selected
// keyframe, nothing is changed or rebuilt.
void UIWaveformsWithTimeline::EditCurrent(const std::function<void(WaveformOptions&)>& change) {
    {
        auto step = Module().Edit();
        if (!step) return;
        WaveformOptions* options = Processor()->GetCurrentWaveformOptions();
        if (options == nullptr) return;
        change(*options);
    }
    Regenerate();
    UpdateFromProcessor();
}

// positions must have an entry for each of the options, index for index. The pool staged_ grows to
// the largest count asked for and does not shrink; its sets live on the heap, so pointers to them
// survive the growth of the vector.
std::vector<Partials*> UIWaveformsWithTimeline::BuildAnalysed(
    const std::vector<WaveformOptions>& options, const std::vector<float>& positions,
    int32_t harmonics, int32_t* ids) {
    const size_t n = options.size();
    while (staged_.size() < n) staged_.push_back(std::make_unique<Partials>());
    std::vector<Partials*> made;
    for (size_t k = 0; k < n; ++k) {
        Partials& set = *staged_[k];
        // Position and breakpoint mark are set anew each time, since a reused set still carries
        // those of an earlier keyframe.
        set.timelinePosition = positions[k];
        set.isBreakpoint = true;
        builder_.Build(set, options[k], harmonics, true);
        made.push_back(&set);
    }
    *ids = Processor()->AnalyzeStaged(made);
    return made;
}

// Works in three parts: copy the settings in a short step, build and analyse without one, then
// install in a second step. The processor can change between the two steps, which is why the
// second compares before it installs. It does not refresh the controls; callers do that.
void UIWaveformsWithTimeline::Regenerate() {
    KeyframeSettings settings;
    {
        auto step = Module().Edit();
        if (!step) return;
        settings = CopySettings(*Processor());
    }
    // Every snapshot is built and the timeline analysed here, outside the lock: the
    // analysis pairs the partials of each keyframe with its neighbours', so that even one
    // changed keyframe is analysed with all of them. Building all costs little beside it.
    int32_t ids = 0;
    // These pointers belong to staged_, so they must be installed before anything calls
    // BuildAnalysed again.
    const std::vector<Partials*> made =
        BuildAnalysed(settings.options, settings.positions, settings.harmonics, &ids);
    auto step = Module().Edit();
    if (!step) return;
    WaveformsWithTimeline& morpher = *Processor();
    // Another window changed the keyframes meanwhile: what was built no longer fits.
    if (morpher.harmonicCount != settings.harmonics || !morpher.InstallAnalysed(made, ids))
        morpher.RegenerateBreakpoints(true);
}

// Selecting changes no settings, so no snapshot is rebuilt. An index out of range goes to the
// nearest keyframe: -1 selects 0. The step is closed before the refresh opens its own.
void UIWaveformsWithTimeline::SelectKeyframe(int32_t k) {
    {
        auto step = Module().Edit();
        if (!step) return;
        Processor()->currentBreakpoint =
            std::clamp(k, 0, std::max(0, Processor()->CountBreakpoints() - 1));
    }
    UpdateFromProcessor();
}

int32_t UIWaveformsWithTimeline::AddKeyframe(float position, bool interpolate) {
    KeyframeSettings settings;
    {
        auto step = Module().Edit();
        if (!step) return 0;
        settings = CopySettings(*Processor());
    }
    const auto n = static_cast<int32_t>(settings.options.size());
    // Finds the last keyframe strictly before the position, relying on ascending order. With
    // keyframes at 0, 0.5 and 1, a position of 0.5 gives previous 0, so the new one goes in at
    // index 1, ahead of its equal. Position 0 has none before it and adds nothing.
    int32_t previous = -1;
    for (int32_t k = 0; k < n; ++k)
        if (settings.positions[static_cast<size_t>(k)] < position) previous = k;
    if (previous < 0) return 0;
    const auto p = static_cast<size_t>(previous);
    auto options = std::make_unique<WaveformOptions>(settings.options[p]);
    options->position = position;
    // After the last keyframe there is nothing to blend with: the copy stands.
    if (interpolate && previous + 1 < n) {
        const WaveformOptions& next = settings.options[p + 1];
        const float from = settings.positions[p];
        const float to = settings.positions[p + 1];
        // Between keyframes at 0.2 and 0.6, a position of 0.3 gives t = 0.25, so values of 0.4 and
        // 0.8 blend to 0.5. The test keeps two equal positions from dividing by zero.
        const float t = to > from ? (position - from) / (to - from) : 0.0f;
        // Only the values are blended. The switches cannot lie between two states and stay those
        // of the previous keyframe.
        for (int32_t i = 0; i < WaveformOptions::kValueCount; ++i) {
            const float a = settings.options[p].values[i];
            options->values[i] = a + (next.values[i] - a) * t;
        }
    }
    // The timeline as it will be, built and analysed here.
    std::vector<WaveformOptions> after = settings.options;
    std::vector<float> positions = settings.positions;
    // Inserts a copy, so options itself is still there to be handed to the processor below.
    after.insert(after.begin() + previous + 1, *options);
    positions.insert(positions.begin() + previous + 1, position);
    int32_t ids = 0;
    const std::vector<Partials*> made = BuildAnalysed(after, positions, settings.harmonics, &ids);
    // Goes in empty: its content arrives with InstallAnalysed, or with RegenerateBreakpoints if
    // that fails, within the same step.
    auto snapshot = std::make_unique<Partials>();
    int32_t k = -1;
    {
        UIWindowLockGuard guard(Window(), false);
        auto step = Module().Edit();
        if (!step) return 0;
        WaveformsWithTimeline& morpher = *Processor();
        // A negative index means the processor refused the keyframe. Both pointers then still own
        // their objects and free them on return.
        k = morpher.InsertKeyframe(snapshot.get(), options.get());
        if (k >= 0) {
            // The processor owns them now.
            snapshot.release();
            options.release();
            morpher.currentBreakpoint = k;
            // The prepared timeline fits only if the keyframe landed where it was expected and the
            // harmonic count is unchanged. Otherwise the processor rebuilds everything inside the
            // step, which is slower but leaves no empty snapshot behind.
            if (k != previous + 1 || morpher.harmonicCount != settings.harmonics ||
                !morpher.InstallAnalysed(made, ids))
                morpher.RegenerateBreakpoints(true);
        }
    }
    if (k < 0) return 0;
    UpdateFromProcessor();
    return k;
}

// Keyframe 0 cannot be removed; ShowPreview, for one, reads it without a test. As in AddKeyframe,
// the shortened timeline is built from copies before the processor is touched.
void UIWaveformsWithTimeline::RemoveKeyframe(int32_t k) {
    KeyframeSettings settings;
    {
        auto step = Module().Edit();
        if (!step) return;
        settings = CopySettings(*Processor());
    }
    const auto n = static_cast<int32_t>(settings.options.size());
    if (k <= 0 || k >= n) return;
    // The timeline as it will be, built and analysed here.
    settings.options.erase(settings.options.begin() + k);
    // The same index leaves both lists, or each later keyframe would be built at its neighbour's
    // position.
    settings.positions.erase(settings.positions.begin() + k);
    int32_t ids = 0;
    const std::vector<Partials*> made =
        BuildAnalysed(settings.options, settings.positions, settings.harmonics, &ids);
    Partials* snapshot = nullptr;
    WaveformOptions* options = nullptr;
    {
        UIWindowLockGuard guard(Window(), false);
        auto step = Module().Edit();
        if (!step) return;
        WaveformsWithTimeline& morpher = *Processor();
        // On success the snapshot and the settings pass to this method, which deletes them after
        // the step. On failure it returns with the timeline unchanged by the panel.
        if (!morpher.TakeKeyframe(k, &snapshot, &options)) return;
        if (morpher.harmonicCount != settings.harmonics || !morpher.InstallAnalysed(made, ids))
            morpher.RegenerateBreakpoints(true);
        timeline->selectedIndex = k - 1;
    }
    // Freed once the render thread may run again.
    delete snapshot;
    delete options;
    UpdateFromProcessor();
}

// By now the strip has re-sorted the snapshots, but their settings still stand in the old order.
// If order_ holds A, B, C and the drag made it A, C, B, the settings a, b, c have to become a, c,
// b. This must happen before UpdateFromProcessor, which overwrites order_ with the new order.
void UIWaveformsWithTimeline::KeyframesMoved() {
    std::vector<WaveformOptions*> dropped;
    {
        UIWindowLockGuard guard(Window(), false);
        auto step = Module().Edit();
        if (!step) return;
        Processor()->FollowSortedBreakpoints(order_, &dropped);
    }
    // Freed once the render thread may run again.
    for (WaveformOptions* options : dropped) delete options;
    // The keyframes have new neighbours: the timeline is analysed anew.
    Regenerate();
    UpdateFromProcessor();
}

void UIWaveformsWithTimeline::AutoAdjust() {
    KeyframeSettings settings;
    {
        auto step = Module().Edit();
        if (!step) return;
        settings = CopySettings(*Processor());
    }
    const auto current = static_cast<size_t>(settings.current);
    // Covers an empty timeline as well as a selection beyond the copied settings; a negative index
    // becomes a huge unsigned number and is stopped here too.
    if (current >= settings.options.size()) return;
    WaveformOptions adjusted = settings.options[current];
    builder_.AutoAdjust(adjusted, settings.harmonics);
    // The adjustment was worked out on a copy without the lock. Only the entries from kSine to
    // kOctaves are written back, so the other settings keep what they hold at this moment.
    EditCurrent([&adjusted](WaveformOptions& options) {
        for (int32_t i = WaveformOptions::kSine; i <= WaveformOptions::kOctaves; ++i)
            options.values[i] = adjusted.values[i];
    });
}

void UIWaveformsWithTimeline::GenerateRandom() {
    KeyframeSettings settings;
    {
        auto step = Module().Edit();
        if (!step) return;
        settings = CopySettings(*Processor());
    }
    // Each keyframe gets its own random settings, and its levels are adjusted at once with the
    // harmonic count copied above. All of this works on the copies, before the second step.
    for (WaveformOptions& options : settings.options) {
        options.Randomize();
        builder_.AutoAdjust(options, settings.harmonics);
    }
    {
        auto step = Module().Edit();
        if (!step) return;
        WaveformsWithTimeline& morpher = *Processor();
        const auto n = static_cast<int32_t>(settings.options.size());
        // Bounded by both counts, as keyframes may have been added or removed since the copy was
        // taken.
        for (int32_t k = 0; k < n && k < morpher.CountBreakpoints(); ++k) {
            WaveformOptions& options = *morpher.Options(k);
            // The assignment replaces the whole struct, so the position is saved and put back. It
            // is the processor's present one, not the copied one, so a keyframe moved in between
            // stays where it is.
            const float position = options.position;
            options = settings.options[static_cast<size_t>(k)];
            options.position = position;
        }
    }
    // No refresh here: the button's handler calls UpdateFromProcessor afterwards.
    Regenerate();
}

void UIWaveformsWithTimeline::ShowPreview(float position, UIElement* preview) {
    // The element must be one that onPreviewCreate made, since the cast is unchecked.
    auto* view = static_cast<UILineSegmentView*>(preview);
    view->SetFrame(waveformView->Frame());
    float largest = 0;
    {
        auto step = Module().Edit();
        if (!step) return;
        WaveformsWithTimeline& morpher = *Processor();
        PartialBreakpointArray& array = morpher.Timeline();
        // The set is prepared from the first keyframe, with room for the timeline's whole id
        // count, before the mix at the position is interpolated into it.
        scratch_.InitFrom(*morpher.Breakpoint(0), array.GetIdCount());
        array.InterpolateIntoNext(position, scratch_, true);
        // Read within the step and used after it. With this common scale the spectra of previews
        // at different places can be compared, where a scale of 0 would fit each to its own
        // largest partial.
        largest = morpher.largestAmplitude;
    }
    scratch_.ApplyTargets();
    ShowMix(view, scratch_, largest);
}
