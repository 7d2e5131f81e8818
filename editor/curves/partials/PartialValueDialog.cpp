// The partial editor's value dialog: one partial's frequency, amplitude (linear or in dB
// below the loudest partial) and initial phase (radians or degrees) typed in exactly, with
// buttons for phase 0 and half a cycle and the radians/degrees switch.
//
// The dialog follows its partial by index and by the frequency it last knew: a typed
// frequency can merge the partial into its neighbour, after which the index names another
// partial, or none; a handler that finds its partial gone closes the dialog instead of
// writing to whatever the index names now. Infinite and undefined numbers are refused and
// the field shows the stored value again.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/curves/text/TextWidth.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/dsp/SynthMath.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr float kDecibelFloor = -100;
constexpr uint32_t kEntryStyle = 195;
constexpr uint16_t kPreferredWidthRule = 0x0100;  // preferred width := the value
constexpr uint32_t kUnitChoiceLook = 1028;

PString Formatted(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%f", value);
    return PString(text);
}

// Text that is no number reads as 0; infinities, NaN and numbers beyond a float are
// refused.
bool ReadNumber(const char* text, float* out) {
    const double n = std::strtod(text != nullptr ? text : "", nullptr);
    if (!std::isfinite(n) || std::fabs(n) > 3.0e38) return false;
    *out = static_cast<float>(n);
    return true;
}

const char* HalfCycleLabel(bool degrees) {
    return degrees ? "180°" : "π";
}

// What every handler of one dialog shares.
struct PartialDialogState {
    UIPartialEditor* editor;
    int32_t index;
    float frequency;  // the partial's frequency as the dialog last knew it
    UIElement* root = nullptr;
    UITextControl* frequencyEntry = nullptr;
    UITextControl* amplitudeEntry = nullptr;
    UITextControl* phaseEntry = nullptr;
    UIButton* halfButton = nullptr;

    // The set, when the index still names the dialog's partial.
    Partials* Partial() const {
        Partials* set = editor->EditedPartials();
        if (set == nullptr || index < 0 || index >= set->GetCount()) return nullptr;
        return GetFrequency(*set, index) == frequency ? set : nullptr;
    }
    float ShownAmplitude(const Partials& set) const {
        const float a = GetAmplitude(set, index);
        const SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
        if (!options.useDecibels) return a;
        return static_cast<float>(options.maximumDecibels) +
               AmplitudeToDB(a / editor->ReferenceAmplitude(), kDecibelFloor);
    }
    float ShownPhase(const Partials& set) const {
        return GetSpectrumDisplayOptions().useDegrees ? GetPhaseDegrees(set, index)
                                                      : GetPhaseRadians(set, index);
    }
    // Closes the pop-up that holds the dialog; the caller touches nothing of it afterwards.
    void Close() const {
        UIWindowBase* window = editor->Window();
        if (window == nullptr || root == nullptr) return;
        const layer_id layer = window->LayerIdContaining(root);
        if (layer != 0) window->CloseLayer(layer, true, true);
    }
    // Writes one value of the partial as one edit step of the editor's module; false when
    // the partial (or the module) is gone.
    template <typename Write>
    bool Edit(Write write) const {
        auto step = editor->Handle().Edit();
        if (!step) return false;
        Partials* set = Partial();
        if (set == nullptr) return false;
        write(*set);
        return true;
    }
};

void FrequencyEntered(const std::shared_ptr<PartialDialogState>& s, UITextControl* entry) {
    Partials* set = s->Partial();
    if (set == nullptr) return s->Close();
    float value = 0;
    if (!ReadNumber(entry->Text(), &value)) {
        entry->SetTextString(Formatted(GetFrequency(*set, s->index)));
        return;
    }
    if (!s->Edit([&](Partials& p) { SetFrequency(p, s->index, value); })) return s->Close();
    s->frequency = value;
    s->editor->ValuesTyped();
    // Merged into the partial below it: the index names another partial now.
    if (s->Partial() == nullptr) s->Close();
}

void AmplitudeEntered(const std::shared_ptr<PartialDialogState>& s, UITextControl* entry) {
    Partials* set = s->Partial();
    if (set == nullptr) return s->Close();
    float value = 0;
    if (!ReadNumber(entry->Text(), &value)) {
        entry->SetTextString(Formatted(s->ShownAmplitude(*set)));
        return;
    }
    const SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    float amplitude = value;
    if (options.useDecibels) {
        // Nothing above the loudest partial; the floor and below are silence.
        const float below = std::min(value - static_cast<float>(options.maximumDecibels), 0.0f);
        amplitude = s->editor->ReferenceAmplitude() * DBToAmplitude(below, kDecibelFloor);
    }
    if (!s->Edit([&](Partials& p) { SetAmplitude(p, s->index, amplitude); })) return s->Close();
    s->editor->ValuesTyped();
}

void PhaseEntered(const std::shared_ptr<PartialDialogState>& s, UITextControl* entry) {
    Partials* set = s->Partial();
    if (set == nullptr) return s->Close();
    float value = 0;
    if (!ReadNumber(entry->Text(), &value)) {
        entry->SetTextString(Formatted(s->ShownPhase(*set)));
        return;
    }
    const bool degrees = GetSpectrumDisplayOptions().useDegrees;
    const bool written = s->Edit([&](Partials& p) {
        if (degrees)
            SetPhaseDegrees(p, s->index, value);
        else
            SetPhaseRadians(p, s->index, value);
    });
    if (!written) return s->Close();
    s->editor->ValuesTyped();
}

void PhaseButton(const std::shared_ptr<PartialDialogState>& s, float degrees) {
    Partials* set = s->Partial();
    if (set == nullptr) return s->Close();
    if (!s->Edit([&](Partials& p) { SetPhaseDegrees(p, s->index, degrees); })) return s->Close();
    s->phaseEntry->SetTextString(Formatted(s->ShownPhase(*set)));
    s->editor->ValuesTyped();
}

void UnitSwitched(const std::shared_ptr<PartialDialogState>& s, bool degrees) {
    Partials* set = s->Partial();
    if (set == nullptr) return s->Close();
    SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    options.useDegrees = degrees;
    SetSpectrumDisplayOptions(options);
    s->phaseEntry->SetTextString(Formatted(s->ShownPhase(*set)));
    s->halfButton->SetLabel(HalfCycleLabel(degrees), true);
    s->editor->Invalidate(false);
}

}  // namespace

void UIPartialEditor::ValuesTyped() {
    EditSet([](Partials& set) {
        set.MergeDuplicateFrequencies();
        set.UpdateGain();
    });
    UpdateAmplitudeScale();
    RefreshMaxFrequency();
    EditDone();
}

UIElement* UIPartialEditor::GeneratePartialEditor(int32_t index) {
    Partials* set = EditedPartials();
    if (set == nullptr || index < 0 || index >= set->GetCount()) return nullptr;
    const SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    auto s = std::make_shared<PartialDialogState>();
    s->editor = this;
    s->index = index;
    s->frequency = GetFrequency(*set, index);

    const float labelWidth = TextWidth(options.useDecibels ? "Amplitude (dB):" : "Frequency:") + 10;
    const float entryWidth = TextWidth("Frequency:21000.1234567") + 10;
    s->frequencyEntry = new UITextControl("Frequency:", labelWidth, kEntryStyle);
    s->frequencyEntry->SetTextString(Formatted(s->frequency));
    s->frequencyEntry->SetHelpText("Frequency, either absolute or relative");
    s->amplitudeEntry = new UITextControl(
        options.useDecibels ? "Amplitude (dB):" : "Amplitude:", labelWidth, kEntryStyle);
    s->amplitudeEntry->SetTextString(Formatted(s->ShownAmplitude(*set)));
    s->amplitudeEntry->SetHelpText(
        options.useDecibels
            ? "Amplitude in decibels (compared to the loudest partial)\nNegative amplitudes will "
              "be turned to positive\nwith the phase adjusted accordingly."
            : "Amplitude, typically between 0.0 and 1.0\nNegative amplitudes will be turned to "
              "positive\nwith the phase adjusted accordingly.");
    s->phaseEntry = new UITextControl("Phase:", labelWidth, kEntryStyle);
    s->phaseEntry->SetTextString(Formatted(s->ShownPhase(*set)));
    s->phaseEntry->SetHelpText("Initial phase, in degrees or radian");
    for (UITextControl* entry : {s->frequencyEntry, s->amplitudeEntry, s->phaseEntry})
        entry->AddLayoutRule(kPreferredWidthRule, entryWidth);
    // Each handler copies the shared state first: closing the dialog deletes the control
    // and with it the handler.
    s->frequencyEntry->SetEnterHandler([s](UITextControl* c) {
        const auto state = s;
        FrequencyEntered(state, c);
    });
    s->amplitudeEntry->SetEnterHandler([s](UITextControl* c) {
        const auto state = s;
        AmplitudeEntered(state, c);
    });
    s->phaseEntry->SetEnterHandler([s](UITextControl* c) {
        const auto state = s;
        PhaseEntered(state, c);
    });

    auto* zero = new UIButton("0", nullptr, nullptr);
    zero->FixSizeToPreferred();
    zero->SetClickHandler([s](UIButton*) {
        const auto state = s;
        PhaseButton(state, 0);
    });
    s->halfButton = new UIButton(HalfCycleLabel(options.useDegrees), nullptr, nullptr);
    s->halfButton->FixSizeToPreferred();
    s->halfButton->SetClickHandler([s](UIButton*) {
        const auto state = s;
        PhaseButton(state, 180);
    });
    auto* unit = new UIUniversalController(kChoiceOneOf, kUnitChoiceLook);
    unit->AddItem("Rad", 0)->AddItem("Deg", 1);
    unit->SetValue(options.useDegrees ? 1 : 0);
    unit->SetHelpText("Use radians or degrees");
    unit->SetActionHandler([s](UIUniversalControllerT<int32_t>* c, ui_action) {
        const auto state = s;
        UnitSwitched(state, c->GetValue() == 1);
    });

    UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    UIElement* phaseRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    phaseRow->AddChild(s->phaseEntry);
    phaseRow->AddChild(unit);
    UIElement* buttons = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    buttons->SetSpacing(0);
    buttons->AddChild(UIElement::UIElementLimits(0, labelWidth, labelWidth, 1, 1, 0, 0));
    buttons->AddChild(zero);
    buttons->AddChild(s->halfButton);
    root->AddChild(s->frequencyEntry);
    root->AddChild(s->amplitudeEntry);
    root->AddChild(phaseRow);
    root->AddChild(buttons);
    s->root = root;
    return root;
}

void UIPartialEditor::OpenPartialEditor(int32_t index, PPoint where) {
    UIWindowBase* window = Window();
    UIElement* dialog = GeneratePartialEditor(index);
    if (window == nullptr || dialog == nullptr) {
        delete dialog;
        return;
    }
    window->OpenStandardModalLayer(PRect(where.x, where.y, where.x, where.y), 0, dialog, nullptr,
                                   UIWindowBase::kModalNoButtons, 0, nullptr, true, false, false,
                                   false, -1, -1, nullptr, nullptr);
}
