// What the detune editor does with the mouse over its body: selecting and dragging a bar
// (ratio sideways, amplitude by the top or with Ctrl; Shift snaps to whole ratios, Ctrl
// during a sideways drag holds the start ratio), the hover and cursor a bar shows, and the
// value pop-up with its typed ratio and amplitude.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/detune/UIDetuneEditor.h"
#include "editor/curves/text/TextWidth.h"
#include "synth/dsp/SynthMath.h"
#include "ui/controls/UITextControl.h"
#include "ui/core/input/InputState.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
constexpr float kDecibelFloor = -100;
constexpr uint32_t kEntryStyle = 0xC3;
constexpr uint16_t kPreferredWidthRule = 0x0100;

PString Formatted(float value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return PString(text);
}

// Text that is not a number reads as 0; infinities, NaN and numbers beyond a float are
// refused.
bool ReadNumber(const char* text, float* out) {
    const double n = std::strtod(text != nullptr ? text : "", nullptr);
    if (!std::isfinite(n) || std::fabs(n) > 3.0e38) return false;
    *out = static_cast<float>(n);
    return true;
}

}  // namespace

void UIDetuneEditor::BodyPress(PPoint where, int buttons, int, int modifiers) {
    int32_t part = kHitNone;
    const int32_t i = FindOscillatorAt(where, &part);
    selected = i;
    Invalidate(false);
    if (i < 0) return;
    UIWindowBase* window = Window();
    if (buttons != 1) {
        OpenPopup(i, where);
        return;
    }
    if (window != nullptr && window->WaitForDragStart()) {
        const bool ctrl = (modifiers & kCtrl) != 0;
        DragOscillator(where, i, !ctrl, part == kHitTop || ctrl);
        module_.Changed();
        UpdateRatioRange();
        UpdateAmplitudeScale();
        Invalidate(false);
    } else if (modifiers & kAlt) {
        OpenPopup(i, where);
    }
}

void UIDetuneEditor::OpenPopup(int32_t i, PPoint where) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    // A pop-up of this editor that is still open goes first.
    if (popupLayer_ != 0 && window->HasLayer(popupLayer_))
        window->CloseLayer(popupLayer_, true, true);
    popupLayer_ = 0;
    UIElement* popup = GeneratePartialEditor(i);
    if (popup == nullptr) return;
    popupLayer_ = window->OpenStandardModalLayer(
        PRect(where.x, where.y, where.x, where.y), 0, popup, nullptr, UIWindowBase::kModalNoButtons,
        0, std::function<void()>(), true, false, false, false, -1, -1, nullptr, nullptr);
}

void UIDetuneEditor::DragOscillator(PPoint press, int32_t i, bool horizontal, bool vertical) {
    UIWindowBase* window = Window();
    if (window == nullptr || i < 0 || i >= Count()) return;
    const PRect frame = Frame();
    const float lo = maxRatio * visibleLow, hi = maxRatio * visibleHigh;
    const float r0 = ratios[i];
    const float x0 = frame.Width() * (r0 - lo) / (hi - lo);
    const float h0 = AmplitudeToHeight(Amplitude(i));
    PPoint last = press;
    window->TrackMouse(
        [&](PPoint p) {
            bool changed = false;
            if (horizontal && p.x != last.x) {
                const float dx = (GetModifierKeys() & kCtrl) ? 0 : p.x - press.x;
                float r = maxRatio *
                          (visibleLow + (dx + x0) * (visibleHigh - visibleLow) / frame.Width());
                if (GetModifierKeys() & kShift) r = std::floor(r + 0.5f);
                // The module may have gone while the drag waited for the pointer.
                auto step = module_.Edit();
                if (!step) return;
                ratios[i] = std::max(r, 0.0f);
                changed = true;
            }
            if (vertical && p.y != last.y && amplitudes != nullptr) {
                const float a = HeightToAmplitude(h0 - (p.y - press.y));
                auto step = module_.Edit();
                if (!step) return;
                amplitudes[i] = std::max(a, 0.0f);
                changed = true;
            }
            last = p;
            if (changed) Invalidate(false);
        },
        true);
}

UIFrequencyScaledElement::BodyAim UIDetuneEditor::AimAt(PPoint where) {
    int32_t part = kHitNone;
    const int32_t i = FindOscillatorAt(where, &part);
    if (i < 0) return {i, 0};
    if (GetModifierKeys() & kCtrl) return {i, 2};
    if (part == kHitTop) return {i, amplitudes != nullptr ? 3 : -1};
    return {i, 1};
}

// ---- the value pop-up ----

float UIDetuneEditor::ShownRatio(int32_t i) const {
    return i >= 0 && i < Count() ? ratios[i] : 0.0f;
}

float UIDetuneEditor::ShownAmplitude(int32_t i) const {
    if (i < 0 || i >= Count()) return 0;
    const SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    if (!options.useDecibels) return Amplitude(i);
    return static_cast<float>(options.maximumDecibels) +
           AmplitudeToDB(Amplitude(i) / amplitudeTop, kDecibelFloor);
}

bool UIDetuneEditor::CommitRatioEntry(int32_t i, const char* text) {
    float v = 0;
    if (i < 0 || i >= Count() || !ReadNumber(text, &v)) return false;
    {
        auto step = module_.Edit();
        if (!step) return false;
        ratios[i] = std::clamp(v, kRatioMin, kRatioMax);
    }
    module_.Changed();
    UpdateAmplitudeScale();
    UpdateRatioRange();
    Invalidate(false);
    return true;
}

bool UIDetuneEditor::CommitAmplitudeEntry(int32_t i, const char* text) {
    float v = 0;
    if (amplitudes == nullptr || i < 0 || i >= Count() || !ReadNumber(text, &v)) return false;
    const SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    float a = std::max(v, 0.0f);
    if (options.useDecibels) {
        // The top of the axis is the loudest a typed level may reach.
        const float relative = std::min(v - static_cast<float>(options.maximumDecibels), 0.0f);
        a = DBToAmplitude(relative, kDecibelFloor) * amplitudeTop;
    }
    {
        auto step = module_.Edit();
        if (!step) return false;
        amplitudes[i] = a;
    }
    module_.Changed();
    UpdateAmplitudeScale();
    UpdateRatioRange();
    Invalidate(false);
    return true;
}

UIElement* UIDetuneEditor::GeneratePartialEditor(int32_t i) {
    if (i < 0 || i >= Count()) return nullptr;
    const bool decibels = GetSpectrumDisplayOptions().useDecibels;
    const float labelWidth = TextWidth(decibels ? "Amplitude (dB):" : "Frequency:") + 10;
    // The whole number field beside the label column, whichever label sets its width.
    const float entryWidth = labelWidth + TextWidth("21000.1234567") + 10;
    auto* ratio = new UITextControl("Frequency:", labelWidth, kEntryStyle);
    ratio->AddLayoutRule(kPreferredWidthRule, entryWidth);
    ratio->SetTextString(Formatted(ShownRatio(i)));
    ratio->SetHelpText("Frequency, relative to 1.0");
    auto* amplitude =
        new UITextControl(decibels ? "Amplitude (dB):" : "Amplitude:", labelWidth, kEntryStyle);
    amplitude->AddLayoutRule(kPreferredWidthRule, entryWidth);
    amplitude->SetTextString(Formatted(ShownAmplitude(i)));
    amplitude->SetHelpText(decibels ? "Amplitude in decibels (compared to the loudest partial)."
                                    : "Amplitude, typically between 0.0 and 1.0.");
    if (amplitudes == nullptr) amplitude->SetEnabled(false);

    // The pop-up may outlive the editor (or its arrays): each entry checks both first, and
    // changes what the editor draws under the window lock (entries run without it).
    const UIElementWatcher watcher(this);
    ratio->SetEnterHandler([watcher, i](UITextControl* c) {
        auto* editor = static_cast<UIDetuneEditor*>(watcher.Get());
        if (editor == nullptr) return;
        const UIWindowLockGuard hold(editor->Window(), false);
        if (editor->Window() != nullptr && !hold.Locked()) return;
        editor->CommitRatioEntry(i, c->Text());
        c->SetTextString(Formatted(editor->ShownRatio(i)));
    });
    amplitude->SetEnterHandler([watcher, i](UITextControl* c) {
        auto* editor = static_cast<UIDetuneEditor*>(watcher.Get());
        if (editor == nullptr) return;
        const UIWindowLockGuard hold(editor->Window(), false);
        if (editor->Window() != nullptr && !hold.Locked()) return;
        editor->CommitAmplitudeEntry(i, c->Text());
        c->SetTextString(Formatted(editor->ShownAmplitude(i)));
    });
    UIElement* group = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    group->AddChild(ratio);
    group->AddChild(amplitude);
    return group;
}
