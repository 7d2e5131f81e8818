// The tremolo's and the vibrato's panels.

#include "editor/workspace/panels/UILFOPanels.h"

#include "editor/context/EditorSettings.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/lfo/LFOShapeEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/timelines/Timeline.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/PanelToolRow.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/modulation/FrequencyLFO.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"

namespace {

// The curves store these mode values, while the panel counts 0 for frequency and 1 for partials.
// SelectCurve and SetFrequencyMode translate between the two. A stored mode other than
// kOverPartials is shown as frequency.
constexpr int32_t kOverPartials = FreqEnvelope::kModeHarmonics;
constexpr int32_t kOverFrequency = FreqEnvelope::kModeFrequency;
// The rate's top follows its highest point; depth and phase keep their range.
constexpr uint32_t kRateEditing = kCurveFirstPinned | kCurveNoUpperLimit | kCurveFitTop;
constexpr uint32_t kPlainEditing = kCurveFirstPinned;

// Read-out formats by curve: over partials, over frequency.
constexpr const char* kReadoutFormats[3][2] = {
    {"%.1fx ▸ %.3f Hz", "%.0f Hz ▸ %.3f Hz"},
    {"%.1fx ▸ %.1f %%", "%.0f Hz ▸ %.1f %%"},
    {"%.1fx ▸ %.3f Rad", "%.0f Hz ▸ %.3f Rad"},
};

// The fields are filled by position: the three helps first, then the three labels, each in the
// order rate, depth, phase. The panel keeps only a reference, so these tables must outlive it, as
// objects at namespace scope do.
const LFOPanelTexts kTremoloTexts = {
    "Edit tremolo LFO rate (frequency) for partials,\nas a function of partial frequency.",
    "Edit tremolo depth (amplitude) for partials,\nas a function of partial frequency.",
    "Edit tremolo initial phase for partials,\nas a function of partial frequency.",
    "Tremolo LFO Rate",
    "Tremolo LFO Depth",
    "Tremolo Phase"};

const LFOPanelTexts kVibratoTexts = {
    "Edit vibrato LFO rate (frequency) for partials,\nas a function of partial frequency.",
    "Edit vibrato depth (amplitude) for partials,\nas a function of partial frequency.",
    "Edit vibrato initial phase for partials,\nas a function of partial frequency.",
    "Vibrato LFO Rate",
    "Vibrato LFO Depth",
    "Vibrato Phase"};

// The shape, edited in the waveform pop-up, is the table's one setting.
constexpr int32_t kShapeSetting = 0;

// The result points into the array's first envelope and is null when GetEnvelope(0) gives none.
MultiSegmentCurve* FirstCurve(FreqEnvelopeArray& array) {
    FreqEnvelope* first = array.GetEnvelope(0);
    return first != nullptr ? &first->curve : nullptr;
}

}  // namespace

UIFrequencyLFOPanel::UIFrequencyLFOPanel(FrequencyLFO* lfo, UIWorkspace* workspace,
                                         const LFOPanelTexts& texts)
    : UIPartialProcessor(lfo, workspace), lfo_(lfo), texts_(texts) {
    Build();
}

// Runs from the constructor and again from ProcessorReplaced, each time making every control anew
// and overwriting the member pointers. It reads lfo_ throughout, so that must already be the LFO
// to show.
void UIFrequencyLFOPanel::Build() {
    const float halfRate = HalfSampleRate(lfo_);
    const auto preferredKind =
        static_cast<FrequencyScaleKind>(EditorSettings::prefFrequencyScaleKind);
    // The rate curve and its range are only a starting state; SelectCurve at the end of Build sets
    // the curve, range and flags of the selected one.
    editor =
        new UICurveEditor(FirstCurve(lfo_->rateCurves), 0, halfRate, 0, EditorSettings::maxLfoRate);
    editor->SetModule(Module());
    editor->xKind = preferredKind;
    editor->flags = kPlainEditing;
    editor->SetLimits(1, 64000, UIPartialProcessor::kCurveLeastHeight, 64000, 1, 0);

    scale = new FrequencyScale(halfRate, preferredKind, editor);
    scale->allowMaxEdit = true;
    scale->SetFlags(scale->Flags() | UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);

    timeline = new Timeline(&lfo_->rateCurves, editor);
    // The handler reads selectedCurve_ at the click, so one button serves both timelines. Phase
    // needs no case of its own, because SelectCurve hides this row for it.
    timelineRow = CreateTimelineRow(timeline, [this](UIButton* button) {
        const bool depth = selectedCurve_ == kDepth;
        OpenTimeModeMenu(this, button, selectedCurve_,
                         depth ? &lfo_->depthTimeline : &lfo_->rateTimeline);
    });

    frequencyButton = CreateRadioIconButton(IconCode("fren"), nullptr, FrequencyModeHelp(false),
                                            frequencyMode_ == 0, [this] { SetFrequencyMode(0); });
    partialButton = CreateRadioIconButton(IconCode("prtl"), nullptr, PartialModeHelp(false),
                                          frequencyMode_ == 1, [this] { SetFrequencyMode(1); });
    const uint32_t icons[3] = {IconCode("freq"), IconCode("ampl"), IconCode("phi_")};
    const char* labels[3] = {"Rate", "Depth", nullptr};
    const char* helps[3] = {texts_.rateHelp, texts_.depthHelp, texts_.phaseHelp};
    UIElement* curves = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0.5f);
    curves->SetSpacing(0);
    // The index is the Curve value, so icons, labels, helps and curveButtons must all keep the
    // order rate, depth, phase. The handler captures c by value because the loop variable is gone
    // by the time of a click.
    for (int32_t c = 0; c < 3; ++c) {
        curveButtons[c] = CreateRadioIconButton(icons[c], labels[c], helps[c], c == selectedCurve_,
                                                [this, c] { SelectCurve(c); });
        curves->AddChild(curveButtons[c]);
    }
    const SettingDescription& shape = lfo_->Layout()->settings[kShapeSetting];
    waveformButton =
        CreateIconButton(IconCode("!sin"), IconCode("!sin"), true, shape.help, -5, 0, 0);
    NameControl(shape.name, waveformButton);
    ShowLFOShapeIcon(waveformButton, lfo_->shape.load());
    waveformButton->SetClickHandler([this](UIButton* button) { OpenWaveforms(button); });

    // The shape's button goes under the others in a box too narrow for all of them.
    UIElement* modes = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    modes->SetSpacing(2);
    modes->AddChildren({frequencyButton, partialButton, FixedSpacer(10), curves, FixedSpacer(10)});
    UIBackground* modeRow = CreateModeRow(2);
    modeRow->StackWhenNarrow();
    modeRow->AddChildren({modes, waveformButton});

    body->SetSpacing(0);
    body->SetFlags(body->Flags() | UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT);
    body->AddChildren({modeRow, editor, scale, timelineRow});
    // Must come last: it uses the editor, scale, timeline row and buttons made above. After a
    // replacement selectedCurve_ still holds the user's choice, so the same curve comes back.
    SelectCurve(selectedCurve_);
}

void UIFrequencyLFOPanel::OpenWaveforms(UIButton* button) {
    if (button->Window() == nullptr) return;
    OpenPopup(button, 0, CreateLFOShapeEditor(button, &lfo_->shape, false),
              SettingLabel(lfo_->Layout()->settings[kShapeSetting]));
}

// The default case means phase, since SelectCurve lets no value outside 0 to 2 into
// selectedCurve_.
int32_t UIFrequencyLFOPanel::ShownCurveMode() const {
    switch (selectedCurve_) {
        case kRate:
            return lfo_->rateCurves.GetMode();
        case kDepth:
            return lfo_->depthCurves.GetMode();
        default:
            return lfo_->initialPhase.GetMode();
    }
}

void UIFrequencyLFOPanel::WriteShownCurveMode(int32_t mode) {
    // A refresh usually finds the mode it shows: the sound's lock only for a change.
    if (ShownCurveMode() == mode) return;
    // The step lives until the method returns, so the write below happens inside it. If no step is
    // given, the curve keeps its mode.
    ModuleHandle::EditStep step = Module().Edit();
    if (!step) return;
    switch (selectedCurve_) {
        case kRate:
            lfo_->rateCurves.SetMode(mode);
            break;
        case kDepth:
            lfo_->depthCurves.SetMode(mode);
            break;
        default:
            lfo_->initialPhase.SetMode(mode);
            break;
    }
}

// Serves the curve buttons, Build and every refresh, so selecting the curve already shown must
// work too: it binds the editor again and rereads the mode. The range check also guards the arrays
// indexed by curve below.
void UIFrequencyLFOPanel::SelectCurve(int32_t curve) {
    if (curve < kRate || curve > kPhase) return;
    UIWindowScopedLock lock(Window());
    if (!lock.Held()) return;
    // Set before the calls below, because ShownCurveMode and SetFrequencyMode act on
    // selectedCurve_; set later, they would read and write the previous curve's mode.
    selectedCurve_ = curve;
    const float maxRate = EditorSettings::maxLfoRate;
    if (curve == kPhase) {
        // Phase is a single curve with no keyframes, so the editor gets no envelope array and the
        // timeline row is hidden.
        editor->SetRangeLimits(0, 1);
        editor->flags = kPlainEditing;
        editor->SetCurve(&lfo_->initialPhase.curve, nullptr);
        ShowTimelineRow(timelineRow, body, false);
    } else {
        FreqEnvelopeArray& array = curve == kRate ? lfo_->rateCurves : lfo_->depthCurves;
        editor->SetRangeLimits(0, curve == kRate ? maxRate : 1);
        editor->flags = curve == kRate ? kRateEditing : kPlainEditing;
        if (curve == kRate) editor->minimumTop = maxRate;
        editor->SetCurve(FirstCurve(array), &array);
        timeline->envelopes = &array;
        // Envelope 0 is the one whose curve the editor was just given, so timeline and editor
        // start on the same keyframe.
        timeline->SelectEnvelope(0);
        ShowTimelineRow(timelineRow, body, true);
    }
    const int32_t kinds[3] = {kCurveFrequency, kCurvePercentage, kCurvePhase};
    const char* labels[3] = {texts_.rateLabel, texts_.depthLabel, texts_.phaseLabel};
    editor->valueKind = kinds[curve];
    editor->valueLabel = labels[curve];
    // The mode comes from the curve and goes back through SetFrequencyMode, which sets the axis
    // and read-out. For a curve over partials, 3 becomes 1 and then 3 again, so
    // WriteShownCurveMode finds no change and takes no edit step.
    const bool partials = ShownCurveMode() == kOverPartials;
    SetFrequencyMode(partials ? 1 : 0);
    frequencyButton->SetStateQuiet(partials ? 0 : 1);
    partialButton->SetStateQuiet(partials ? 1 : 0);
    for (int32_t c = 0; c < 3; ++c) curveButtons[c]->SetStateQuiet(c == curve ? 1 : 0);
    timeline->Invalidate(false);
}

void UIFrequencyLFOPanel::SetFrequencyMode(int32_t mode) {
    if (mode != 0 && mode != 1) return;
    frequencyMode_ = mode;
    SetFrequencyCurveAxis(scale, editor, mode == 1 ? &lfo_->storedA : nullptr,
                          HalfSampleRate(lfo_));
    if (selectedCurve_ < kRate || selectedCurve_ > kPhase) return;
    WriteShownCurveMode(mode == 1 ? kOverPartials : kOverFrequency);
    // The columns run opposite to the mode: partials come first. Depth over partials is row 1,
    // column 0, "%.1fx ▸ %.1f %%"; over frequency it is column 1.
    editor->readoutFormat = kReadoutFormats[selectedCurve_][mode == 1 ? 0 : 1];
    editor->Invalidate(false);
}

void UIFrequencyLFOPanel::UpdateFromProcessor() {
    UIPartialProcessor::UpdateFromProcessor();
    ShowLFOShapeIcon(waveformButton, lfo_->shape.load());
    SelectCurve(selectedCurve_);
}

void UIFrequencyLFOPanel::SetLiveMode(bool on) {
    editor->SetLiveMode(on);
    timeline->SetPowerState(on);
    Invalidate(false);
    UIPartialProcessor::SetLiveMode(on);
}

// A null replacement or one that is no FrequencyLFO fails the cast and leaves the panel as it was.
// Otherwise lfo_ must change before Build, which binds the new controls to it.
void UIFrequencyLFOPanel::ProcessorReplaced(PartialProcessor* replacement) {
    auto* lfo = dynamic_cast<FrequencyLFO*>(replacement);
    if (lfo == nullptr) return;
    UIPartialProcessor::ProcessorReplaced(replacement);
    lfo_ = lfo;
    body->RemoveAllChildren(false, true);
    Build();
}

UITremolo::UITremolo(Tremolo* tremolo, UIWorkspace* workspace)
    : UIFrequencyLFOPanel(tremolo, workspace, kTremoloTexts) {}

// Differs from UITremolo only in its LFO type and texts; all behaviour is in the shared base.
UIVibrato::UIVibrato(Vibrato* vibrato, UIWorkspace* workspace)
    : UIFrequencyLFOPanel(vibrato, workspace, kVibratoTexts) {}
