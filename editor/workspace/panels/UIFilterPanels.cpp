// The curve filters' panels.

#include "editor/workspace/panels/UIFilterPanels.h"

#include "editor/context/EditorSettings.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/timelines/Timeline.h"
#include "editor/workspace/PanelToolRow.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "engine/processors/filters/EnvelopeFilters.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"

namespace {
// The array's own mode numbers; the panel's are 0 and 1, or 2 and 3 for the octave, and
// RefreshEditor and SetEditingMode translate between them.
constexpr int32_t kArrayOverPartials = 3;
constexpr int32_t kArrayOverFrequency = 0;
// Editing options: the first point pinned, no upper limit, the top fitted to the curve;
// the octave's curve also pins its last point and links both ends (the octave wraps).
constexpr uint32_t kFilterEditing = kCurveFirstPinned | kCurveNoUpperLimit | kCurveFitTop;
constexpr uint32_t kOctaveEditing = kFilterEditing | kCurveLastPinned | kCurveEndsLinked;
}  // namespace

UIEnvelopeFilterPanel::UIEnvelopeFilterPanel(EnvelopeFilterBase* filter, UIWorkspace* workspace,
                                             bool octave)
    : UIPartialProcessor(filter, workspace),
      filter_(filter),
      octave_(octave),
      editingMode_(octave ? 2 : 0) {
    // The mode must have a valid start before this call, because RefreshEditor asks for the
    // readout format before it sets the mode.
    Build();
}

void UIEnvelopeFilterPanel::Build() {
    EnvelopeFilterBase* filter = filter_;
    const bool octave = octave_;
    const float halfRate = HalfSampleRate(filter);
    FreqEnvelope* first = filter->envelopes.GetEnvelope(0);
    MultiSegmentCurve* curve = first != nullptr ? &first->curve : nullptr;
    const auto preferredKind = static_cast<FrequencyScaleKind>(
        octave ? FS_LINEAR : EditorSettings::prefFrequencyScaleKind);
    // The octave's curve lies over the ratio 1 to 2 with values up to 2; the other lies over 0 Hz
    // to half the sample rate and starts with a top of 1.
    editor =
        octave ? new UICurveEditor(curve, 1, 2, 0, 2) : new UICurveEditor(curve, 0, halfRate, 0, 1);
    editor->SetModule(Module());
    editor->xKind = preferredKind;
    editor->flags = octave ? kOctaveEditing : kFilterEditing;
    editor->minimumTop = 2;
    editor->SetLimits(1, 64000, UIPartialProcessor::kCurveLeastHeight, 64000, 1, 0);

    scale = new FrequencyScale(octave ? 2 : halfRate, preferredKind, editor);
    scale->allowMaxEdit = true;
    scale->SetFlags(scale->Flags() | UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);

    timeline = new Timeline(&filter->envelopes, editor);
    // The handler reads filter_ when clicked, so the menu gets the timeline of the filter shown
    // then.
    timelineRow = CreateTimelineRow(timeline, [this](UIButton* button) {
        OpenTimeModeMenu(this, button, 1, &filter_->timeline);
    });

    UIBackground* modeRow = CreateModeRow(2);
    // The buttons start as frequency whatever the array holds; RefreshEditor at the end of Build
    // sets them to its real mode.
    frequencyButton = CreateRadioIconButton(IconCode("fren"), nullptr, FrequencyModeHelp(octave),
                                            true, [this] { SetEditingMode(FrequencyMode()); });
    partialButton = CreateRadioIconButton(IconCode("prtl"), nullptr, PartialModeHelp(octave), false,
                                          [this] { SetEditingMode(PartialMode()); });
    modeRow->AddChildren({frequencyButton, partialButton, FixedSpacer(10)});

    body->SetSpacing(0);
    body->SetFlags(body->Flags() | UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT);
    body->AddChildren({modeRow, editor, scale, timelineRow});
    // Needs the children already in the body, as it passes the body on with the timeline row.
    RefreshEditor();
}

// The text depends on editingMode_, so it has to be fetched again after each mode change, as
// SetEditingMode does.
const char* UIEnvelopeFilterPanel::ReadoutFormat() const {
    const bool partials = editingMode_ == PartialMode();
    if (octave_) return partials ? "%.3f ▸ %.1f %%" : "%.3f ▸ %.1f %% ";
    return partials ? "%.1fx ▸ %.1f %%" : "%.0f Hz ▸ %.1f %%";
}

void UIEnvelopeFilterPanel::SetEditingMode(int32_t mode) {
    // An octave panel takes 2 and 3 and ignores 0 and 1; the plain one does the reverse. A refused
    // value is not stored.
    if (mode != FrequencyMode() && mode != PartialMode()) return;
    editingMode_ = mode;
    const bool partials = mode == PartialMode();
    if (octave_) {
        // Both octave modes keep the axis from 1 to 2; only the ruler's kind differs, and it can
        // be neither zoomed nor switched.
        scale->kind = partials ? FS_OCTAVE_FRACTIONS : FS_OCTAVE_SEMITONES;
        editor->SetScaleKind(scale->kind);
        scale->zoomable = false;
        scale->allowKindSwitch = false;
        scale->maximum = 2;
        editor->xMin = 1;
        editor->xMax = 2;
        scale->SetVisibleRange(0, 1, false);
    } else {
        // In partials mode the range is the filter's own field, so it stays with the filter when
        // the panel is built again.
        SetFrequencyCurveAxis(
            scale, editor, partials ? &static_cast<Filter*>(filter_)->editorHarmonicRange : nullptr,
            HalfSampleRate(filter_));
    }
    // A refresh usually finds the mode it shows: the sound's lock only for a change.
    const int32_t arrayMode = partials ? kArrayOverPartials : kArrayOverFrequency;
    // Without an edit step the array keeps its mode, and the next RefreshEditor brings the panel
    // back to it.
    if (filter_->envelopes.GetMode() != arrayMode)
        if (ModuleHandle::EditStep step = Module().Edit()) filter_->envelopes.SetMode(arrayMode);
    editor->readoutFormat = ReadoutFormat();
    editor->Invalidate(false);
    scale->Invalidate(false);
}

void UIEnvelopeFilterPanel::RefreshEditor() {
    UIWindowScopedLock lock(Window());
    // Without the window lock nothing is touched and the panel keeps what it showed.
    if (!lock.Held()) return;
    editor->SetRangeLimits(0, 2);
    FreqEnvelope* first = filter_->envelopes.GetEnvelope(0);
    editor->SetCurve(first != nullptr ? &first->curve : nullptr, &filter_->envelopes);
    timeline->envelopes = &filter_->envelopes;
    timeline->SelectEnvelope(0);
    ShowTimelineRow(timelineRow, body, true);
    editor->readoutFormat = ReadoutFormat();
    editor->valueKind = kCurvePercentage;
    editor->valueLabel = "Amplitude";
    const bool partials = filter_->envelopes.GetMode() == kArrayOverPartials;
    // The mode comes from the array, so 3 or 0 writes nothing back; another array mode is taken as
    // frequency and written as 0.
    SetEditingMode(partials ? PartialMode() : FrequencyMode());
    // Set from the array's mode read above, since SetEditingMode leaves the buttons alone.
    frequencyButton->SetStateQuiet(partials ? 0 : 1);
    partialButton->SetStateQuiet(partials ? 1 : 0);
}

void UIEnvelopeFilterPanel::ProcessorReplaced(PartialProcessor* replacement) {
    auto* filter = dynamic_cast<EnvelopeFilterBase*>(replacement);
    // Another kind of processor leaves the panel unchanged, as the test comes before the base
    // class is told.
    if (filter == nullptr) return;
    UIPartialProcessor::ProcessorReplaced(replacement);
    // Build takes the array and the curve from filter_, so this must precede it.
    filter_ = filter;
    body->RemoveAllChildren(false, true);
    Build();
}

void UIEnvelopeFilterPanel::UpdateFromProcessor() {
    UIPartialProcessor::UpdateFromProcessor();
    // The axis is set up again at each refresh, even when the mode is the same.
    RefreshEditor();
}

void UIEnvelopeFilterPanel::SetLiveMode(bool on) {
    editor->SetLiveMode(on);
    timeline->SetPowerState(on);
    Invalidate(false);
    UIPartialProcessor::SetLiveMode(on);
}

// The false picks modes 0 and 1, the Hz axis and the preferred ruler kind.
UIFilter::UIFilter(Filter* filter, UIWorkspace* workspace)
    : UIEnvelopeFilterPanel(filter, workspace, false) {}

// The true picks modes 2 and 3, the 1 to 2 axis and the linked end points.
UIOctaveFilter::UIOctaveFilter(OctaveFilter* filter, UIWorkspace* workspace)
    : UIEnvelopeFilterPanel(filter, workspace, true) {}
