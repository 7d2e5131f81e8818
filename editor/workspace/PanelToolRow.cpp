// The drawn sources' panel rows: tool strip pieces, the editor column and the timeline row.

#include "editor/workspace/PanelToolRow.h"

#include <cmath>

#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/scale/UIFrequencyScaledElement.h"
#include "editor/curves/timelines/KeyframeTimeline.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonFlags.h"

namespace {

// Assembles the rows and the editor column of a panel from toolkit groups, strips, spacers and
// buttons. ToolGroup and ToolStrip return empty rows for the caller to fill, and TimelineRow
// builds on both. AppendEditorWithScale and TimelineRow place controls the caller already made,
// and hand back the new piece the caller still has to connect. Nothing is remembered between
// calls.
constexpr uint32_t kToolRowToken = 0x20000;
constexpr uint16_t kMinimumHeightRule = 0x1000;  // minimum height := the value
constexpr const char* kTimelineHelp =
    "The timeline can be controlled by MIDI CC's or automation (e.g. 'Passing Time')";

}  // namespace

// Each size is passed twice, as both ends of its range, so layout cannot stretch or shrink it:
// FixedSpacer(2) is 2 wide and 1 high.
UIElement* FixedSpacer(float width, float height) {
    return UIElement::UIElementLimits(0, width, width, height, height, 0, 0);
}

UIElement* FlexibleSpacer() {
    return UIElement::UIElementLimits(0, 1, 64000, 1, 1, 1, 0);
}

UIElement* ToolGroup(float spacing) {
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->SetSpacing(spacing);
    return row;
}

UIBackground* ToolStrip(float spacing) {
    auto* strip = new UIBackground(kToolRowToken, 1);
    strip->SetGroupType(UI_HORIZONTAL);
    strip->SetSpacing(spacing);
    return strip;
}

UIButton* ToolRadioButton(uint32_t icon, const char* help, bool on) {
    UIButton* button = CreateIconButton(icon, icon, false, help, kToolIconSize, 0, 0);
    button->SetButtonFlags(kButtonToggle | kButtonRadio);
    // Adds to the element's existing flags rather than replacing them.
    button->SetFlags(button->Flags() | UI_RADIO_BUTTON);
    button->SetStateQuiet(on ? 1 : 0);
    return button;
}

FrequencyScale* AppendEditorWithScale(UIElement* body, UIFrequencyScaledElement* editor,
                                      float maximum) {
    // Usable at the default module width: the box grows to hold it.
    editor->AddLayoutRule(kMinimumHeightRule, UIPartialProcessor::kEditorMinHeight);
    // The scale copies the editor's kind at this point, so scaleKind must be set before the call;
    // switching the kind from the scale is then disabled.
    auto* scale = new FrequencyScale(maximum, editor->scaleKind, editor);
    scale->allowKindSwitch = false;
    scale->allowMaxEdit = true;
    scale->zoomable = true;
    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    column->SetSpacing(0);
    column->AddChildren({editor, scale});
    body->SetSpacing(0);
    body->AddChild(column);
    body->SetFlags(body->Flags() | UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT);
    return scale;
}

UIElement* TimelineRow(KeyframeTimeline* timeline, UIButton** timeModeButton) {
    // The height must be set before this call. It is rounded down to whole pixels, so 24.7 gives
    // an icon size of 24.
    const auto iconSize = static_cast<int32_t>(std::floor(timeline->height));
    UIButton* button =
        CreateIconButton(IconCode("timl"), IconCode("timl"), true, kTimelineHelp, iconSize, 0, 0);
    UIBackground* strip = ToolStrip(0);
    strip->AddChildren({button, FixedSpacer(2)});
    UIElement* row = ToolGroup(0);
    row->SetFlags(row->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN |
                  UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    timeline->SetFlags(timeline->Flags() | UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    row->AddChildren({strip, timeline});
    *timeModeButton = button;
    // The row holds the button, so the pointer handed back is for access and not for deletion.
    return row;
}
