// The curve panels' shared pieces.

#include "editor/workspace/panels/CurvePanelParts.h"

#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/timelines/Timeline.h"
#include "editor/workspace/PanelToolRow.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/TimeModeMenu.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr float kDefaultSampleRate = 48000;
// The layout rule that sets an element's minimum width to its value.
}  // namespace

float HalfSampleRate(const PartialProcessor* processor) {
    const Sound* sound = processor != nullptr ? processor->GetSound() : nullptr;
    const int32_t rate = sound != nullptr ? sound->GetSampleRate() : 0;
    return (rate > 0 ? static_cast<float>(rate) : kDefaultSampleRate) * 0.5f;
}

const char* FrequencyModeHelp(bool octave) {
    return octave ? "[b][*1.2]Edit frequency envelope[/*][/b] (partials converted to "
                    "frequencies).\nHorizontal scale: frequency (from 0 to half sampling rate) "
                    "mapped to 1 octave\n\nNote: it is not possible to convert between the two "
                    "editing modes."
                  : "[b][*1.2]Edit frequency envelope[/*][/b] (partials converted to "
                    "frequencies).\nHorizontal scale: frequency from 0 to half sampling rate\n\n"
                    "Note: it is not possible to convert between the two editing modes.";
}

const char* PartialModeHelp(bool octave) {
    return octave ? "[b][*1.2]Edit partials[/*][/b] (1=fundamental frequency, N=Nth "
                    "harmonic)\nHorizontal scale: partial frequency (multiplier of fundamental "
                    "frequency) mapped to 1 octave\nNote: fractional partial frequencies are "
                    "possible.\n\nNote: it is not possible to convert between the two editing "
                    "modes."
                  : "[b][*1.2]Edit partials[/*][/b] (1=fundamental frequency, N=Nth "
                    "harmonic)\nHorizontal scale: partial frequency (multiplier of fundamental "
                    "frequency)\nNote: fractional partial frequencies are possible.\n\nNote: it "
                    "is not possible to convert between the two editing modes.";
}

UIButton* CreateRadioIconButton(uint32_t icon, const char* label, const char* help, bool on,
                                std::function<void()> action) {
    UIButton* button =
        CreateIconButton(icon, icon, false, help, -4, ModuleIconColor(), kSelectionActiveToken);
    button->SetButtonFlags(kButtonToggle | kButtonRadio);
    // The press clears the buttons beside it in the same group, and only those: the LFO's
    // curve buttons and its mode buttons are two groups.
    button->SetFlags(button->Flags() | UI_RADIO_BUTTON);
    if (label != nullptr) {
        // The icon with its name beside it, flat like the icons around it and as high, so
        // that the row keeps its height. The icon's fixed size goes and the style comes
        // first: the new label measures the button in it.
        const float height = button->DeclaredMaxH();
        button->ClearLayoutRules();
        button->SetStyle(kStyleImageLeft | kStyleNoBox | kStyleAlignLeft);
        button->SetLimits(1, 64000, 1, 64000, 0, 0.5f);
        button->SetLabel(label, false);
        // Left-aligned, the label starts a pixel further in than the button measures it.
        const float width = button->PrefW() + 2;
        button->SetLimits(width, width, height, height, 0, 0.5f);
    }
    button->SetStateQuiet(on ? 1 : 0);
    button->SetClickHandler([action = std::move(action)](UIButton*) { action(); });
    return button;
}

UIBackground* CreateModeRow(float spacing) {
    auto* row = new UIBackground(kSynthBackgroundToken, 0);
    row->SetGroupType(UI_HORIZONTAL);
    row->SetSpacing(spacing);
    // In a box narrower than its buttons they run past the box's edge: the row's width
    // must not make the body drop its scale and timeline.
    row->SetRuleMinWidth(1);
    return row;
}

UIElement* CreateTimelineRow(KeyframeTimeline* timeline, std::function<void(UIButton*)> open) {
    timeline->ComputeLimits();
    const float height = timeline->MinH();
    UIButton* button = CreateIconButton(
        IconCode("timl"), IconCode("timl"), true,
        "The timeline can be controlled by MIDI CC's or automation (e.g. 'Passing Time')",
        static_cast<int32_t>(height), 0, 0);
    button->SetClickHandler([open = std::move(open)](UIButton* pressed) { open(pressed); });
    UIBackground* column = CreateModeRow(0);
    column->AddChildren({button, FixedSpacer(2)});
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->SetSpacing(0);
    row->SetFlags(row->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN |
                  UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    timeline->SetFlags(timeline->Flags() | UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    row->AddChildren({column, timeline});
    return row;
}

void ShowTimelineRow(UIElement* row, UIElement* body, bool show) {
    // Its own state, not whether a window shows it (a panel not yet shown is hidden).
    if (row == nullptr || row->IsHiddenWithin() != show) return;
    if (show)
        row->Show();
    else
        row->Hide();
    if (body == nullptr) return;
    body->RequestLayout(0, PPoint());
    const PRect frame = body->Frame();
    if (frame.Width() > 0 && frame.Height() > 0) body->Relayout(frame.Width(), frame.Height());
}

void OpenTimeModeMenu(UIPartialProcessor* panel, UIButton* button, int32_t target,
                      MIDIParameter* parameter) {
    if (button == nullptr || button->Window() == nullptr) return;
    panel->OpenPopup(button, 0, CreateTimeModeMenuGeneric(panel->processor, target, parameter));
}

void SetFrequencyCurveAxis(FrequencyScale* scale, UICurveEditor* editor, int32_t* partialCount,
                           float halfRate) {
    const bool partials = partialCount != nullptr;
    const float maximum =
        partials ? static_cast<float>(*partialCount > 0 ? *partialCount : 1) : halfRate;
    scale->kind = partials ? FS_PARTIAL_FREQUENCY : FS_LINEAR;
    editor->SetScaleKind(scale->kind);
    scale->zoomable = true;
    scale->allowKindSwitch = !partials;
    scale->allowMaxEdit = partials;
    scale->harmonicCountOut = partialCount;
    scale->maximum = maximum;
    editor->xMin = 0;
    editor->xMax = maximum;
    scale->SetVisibleRange(0, 1, false);
}
