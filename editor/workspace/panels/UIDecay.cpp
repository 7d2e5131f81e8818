// The decay module's panel.

#include "editor/workspace/panels/UIDecay.h"

#include "editor/context/EditorSettings.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/workspace/PanelToolRow.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "engine/processors/envelopes/Decay.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"

namespace {
// The rate array numbers its modes 3 and 0, the panel's buttons 1 and 0: Build and
// UpdateFromProcessor translate one way, SetEditingMode the other. An array mode other than 3
// counts as frequency.
constexpr int32_t kArrayOverPartials = 3;
constexpr int32_t kArrayOverFrequency = 0;
constexpr int32_t kFrequencyMode = 0;
constexpr int32_t kPartialMode = 1;
}  // namespace

UIDecay::UIDecay(Decay* decay, UIWorkspace* workspace)
    : UIPartialProcessor(decay, workspace), decay_(decay) {
    Build();
}

// Runs from the constructor and again from ProcessorReplaced, so it makes each control anew and
// overwrites the public pointers. SetEditingMode has to come last, as it works on the finished
// editor and ruler.
void UIDecay::Build() {
    const int32_t mode =
        decay_->rateCurves.GetMode() == kArrayOverPartials ? kPartialMode : kFrequencyMode;
    const float halfRate = HalfSampleRate(decay_);
    FreqEnvelope* first = decay_->rateCurves.GetEnvelope(0);
    // An array without an envelope gives a null curve; the editor is made all the same, and a
    // later refresh can hand it one.
    MultiSegmentCurve* curve = first != nullptr ? &first->curve : nullptr;
    const auto preferredKind =
        static_cast<FrequencyScaleKind>(EditorSettings::prefFrequencyScaleKind);
    editor = new UICurveEditor(curve, 0, halfRate, 0, 1);
    editor->SetModule(Module());
    editor->xKind = preferredKind;
    editor->flags = kCurveFirstPinned;
    editor->SetLimits(1, 64000, UIPartialProcessor::kCurveLeastHeight, 64000, 1, 0);

    scale = new FrequencyScale(halfRate, preferredKind, editor);
    scale->allowMaxEdit = true;
    scale->SetFlags(scale->Flags() | UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);

    UIBackground* modeRow = CreateModeRow(2);
    frequencyButton =
        CreateRadioIconButton(IconCode("fren"), nullptr, FrequencyModeHelp(false),
                              mode == kFrequencyMode, [this] { SetEditingMode(kFrequencyMode); });
    partialButton =
        CreateRadioIconButton(IconCode("prtl"), nullptr, PartialModeHelp(false),
                              mode == kPartialMode, [this] { SetEditingMode(kPartialMode); });
    modeRow->AddChildren({frequencyButton, partialButton, FixedSpacer(10)});

    body->SetSpacing(0);
    body->SetFlags(body->Flags() | UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT);
    body->AddChildren({modeRow, editor, scale});

    editor->SetRangeLimits(0, 1);
    editor->SetCurve(curve, &decay_->rateCurves);
    editor->valueKind = kCurvePercentage;
    editor->valueLabel = "Decay Rate";
    SetEditingMode(mode);
}

void UIDecay::UpdateFromProcessor() {
    UIPartialProcessor::UpdateFromProcessor();
    FreqEnvelope* first = decay_->rateCurves.GetEnvelope(0);
    // Handed over even when the mode is unchanged, since the curve shown before may no longer
    // exist.
    editor->SetCurve(first != nullptr ? &first->curve : nullptr, &decay_->rateCurves);
    // The same mode keeps the axis as the user zoomed it and the partial count on its ruler.
    const bool partials = decay_->rateCurves.GetMode() == kArrayOverPartials;
    const int32_t mode = partials ? kPartialMode : kFrequencyMode;
    // Example: the panel shows partials (1) and a reset puts the array at 0; mode becomes 0, the
    // two differ, and the buttons and the axis go back to frequency.
    if (mode != editingMode_) {
        // SetEditingMode does not touch the buttons, so they are set here.
        frequencyButton->SetStateQuiet(partials ? 0 : 1);
        partialButton->SetStateQuiet(partials ? 1 : 0);
        SetEditingMode(mode);
    }
    Invalidate(false);
}

void UIDecay::SetEditingMode(int32_t mode) {
    editingMode_ = mode;
    if (mode != kFrequencyMode && mode != kPartialMode) return;
    const bool partials = mode == kPartialMode;
    // The ruler gets this member's address, so the count must live as long as the panel; each
    // switch starts it at 200 again.
    partialRange_ = kPartialRange;
    SetFrequencyCurveAxis(scale, editor, partials ? &partialRange_ : nullptr,
                          HalfSampleRate(decay_));
    // A build usually finds the mode it shows: the sound's lock only for a change.
    const int32_t arrayMode = partials ? kArrayOverPartials : kArrayOverFrequency;
    // Without an edit step the array keeps its old mode while editingMode_ already holds the new
    // one; the next refresh sees the difference and returns the panel to the array's mode.
    if (decay_->rateCurves.GetMode() != arrayMode)
        if (ModuleHandle::EditStep step = Module().Edit()) decay_->rateCurves.SetMode(arrayMode);
    editor->readoutFormat = partials ? "%.1fx ▸ %.1f %%" : "%.0f Hz ▸ %.1f %%";
    editor->Invalidate(false);
    scale->Invalidate(false);
}

void UIDecay::SetLiveMode(bool on) {
    editor->SetLiveMode(on);
    Invalidate(false);
    UIPartialProcessor::SetLiveMode(on);
}

void UIDecay::ProcessorReplaced(PartialProcessor* replacement) {
    auto* decay = dynamic_cast<Decay*>(replacement);
    if (decay == nullptr) return;
    UIPartialProcessor::ProcessorReplaced(replacement);
    // Build reads decay_, so it is changed first; the old children go before Build adds a full new
    // set.
    decay_ = decay;
    body->RemoveAllChildren(false, true);
    Build();
}
