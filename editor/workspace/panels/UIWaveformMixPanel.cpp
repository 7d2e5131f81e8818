// What the waveform-mix panels share: the control column and the period picture.

#include "editor/workspace/panels/UIWaveformMixPanel.h"

#include <algorithm>
#include <utility>

#include "base/containers/TArray.h"
#include "editor/curves/lines/UILineSegmentView.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsPeriod.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

constexpr const char* kAutoAdjustHelp =
    "Adjust gain levels to avoid clipping.\nPlease note that if the waveform clips in the "
    "preview,\nthat does not mean that the preset sound will also clip.\nOther modules and "
    "the preset volume will affect the volume.";

// The handler passes the clicked button, which no caller here needs, so the wrapper drops it. The
// action moves into the handler and lives as long as the button does; the actions given below
// capture the panel, which therefore has to outlive its buttons.
UIButton* MakeColumnButton(const char* text, const char* help, std::function<void()> action) {
    auto* button =
        UIButton::UIButtonWithHandler(text, [action = std::move(action)](UIButton*) { action(); });
    button->ClearLayoutRules();
    button->SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0);
    button->FixHeightToPreferred();
    button->SetHelpText(help);
    return button;
}

}  // namespace

// Build is not called here: during this constructor a virtual call would not reach the derived
// class. The deriving panel calls Build, then UpdateFromProcessor, from its own constructor.
UIWaveformMixPanel::UIWaveformMixPanel(PartialProcessor* processor, UIWorkspace* workspace)
    : UIPartialProcessor(processor, workspace), shownType_(processor->typeId) {}

// Measures the bare names, so the 16 added at the end has to hold both the colon and the gap: a
// widest name of 90 gives a label column of 106. The mixer's table is used whichever panel asks,
// which keeps the columns of both panels equal.
float UIWaveformMixPanel::LabelWidth() {
    float widest = 0;
    for (const ParameterDescription& row : SimpleWaveforms::kLayout.parameters)
        widest = std::max(widest, TextWidth(row.name));
    return widest + 16;
}

UIElement* UIWaveformMixPanel::Labelled(const char* label, UIElement* control) {
    return MakeLabelledControl(label, LabelWidth(), control);
}

// Has to run before the panel asks for a control by name, as CountAndOffset does through
// ControlOf.
void UIWaveformMixPanel::MakeSettingControls() {
    const ProcessorLayout& layout = *processor->Layout();
    for (int32_t i = 0; i < static_cast<int32_t>(layout.settings.size()); ++i) {
        // Their own label widths: the numbers stand two to a line.
        UIElement* made = MakeSettingControl(i, 0);
        // The cast gives null for a generated control of another kind, which then keeps the label
        // it was made with.
        if (auto* control = dynamic_cast<UIUniversalControllerT<int32_t>*>(made))
            control->SetLabel(RowLabel(layout.settings[static_cast<size_t>(i)]).String());
    }
}

// Static, and without any link to the processor: the control neither reads nor writes a setting
// itself. The caller's set stores the choice, and the panel's refresh has to put the current value
// in.
UIUniversalControllerT<int32_t>* UIWaveformMixPanel::MakeSwitch(const SettingDescription& row,
                                                                std::function<void(int32_t)> set) {
    auto* control = new UIUniversalControllerT<int32_t>(kChoiceOneOf, kChoiceCheckBoxWithLabel);
    control->SetLabel(RowLabel(row).String());
    for (const SettingChoice& choice : row.choices) control->AddItem(choice.label, choice.value);
    // An empty help text is left unset. The pointer itself is dereferenced, so a row must have a
    // help string, even if it is empty.
    if (*row.help != 0) control->SetHelpText(row.help);
    // Hands on the value of the chosen item, not its place in the list, so set receives what the
    // table's row gives for that choice.
    control->SetActionHandler([set = std::move(set)](UIUniversalControllerT<int32_t>* chosen,
                                                     ui_action) { set(chosen->GetValue()); });
    control->FixSizeToPreferred();
    return control;
}

// Either control may be null. Its half is made all the same, so that a lone second control still
// starts at the middle of the line.
UIElement* UIWaveformMixPanel::SideBySide(UIElement* first, UIElement* second) {
    UIElement* line = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    line->SetSpacing(0);
    // A column too narrow for both puts the second under the first.
    line->StackWhenNarrow();
    for (UIElement* control : {first, second}) {
        // Each half of the line, the control at its start.
        UIElement* half = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 1, 0);
        half->SetSpacing(0);
        if (control != nullptr) half->AddChild(control);
        // The empty filler takes the rest of the half, which leaves the control at the start
        // instead of stretching it.
        half->AddChild(UIElement::UIElementLimits(0, 0, UI_UNBOUNDED, 1, 1, 1, 0));
        line->AddChild(half);
    }
    return line;
}

// Finds the rows by member and not by position, so the table may be reordered freely. A member
// without a row leaves its half of the line empty.
UIElement* UIWaveformMixPanel::CountAndOffset(SettingDescription::Member count,
                                              SettingDescription::Member offset) {
    const ProcessorLayout& layout = *processor->Layout();
    const SettingDescription* countRow = FindSetting(layout, count);
    const SettingDescription* offsetRow = FindSetting(layout, offset);
    return SideBySide(countRow != nullptr ? ControlOf(countRow->name) : nullptr,
                      offsetRow != nullptr ? ControlOf(offsetRow->name) : nullptr);
}

// The new column is not yet a child of the body. The panel adds its rows first and FinishBody then
// places it, so each Build needs both calls, in that order.
UIBackground* UIWaveformMixPanel::StartColumn() {
    controlsColumn = new UIBackground(kSynthBackgroundToken, 0);
    controlsColumn->SetGroupType(UI_VERTICAL);
    controlsColumn->SetFlags(controlsColumn->Flags() |
                             UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    controlsColumn->SetMargins(10, 10, 10, 10);
    controlsColumn->SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0);
    // A box narrower than the rows' own width gives them less, down to what they need.
    controlsColumn->LimitWidthToPreferred();
    controlsColumn->FixHeightToPreferred();
    return controlsColumn;
}

// Comes last in Build, because the buttons are appended below whatever rows the column holds by
// then. Both buttons refresh the panel after their work, so an override of AutoAdjust or
// GenerateRandom need not do so.
void UIWaveformMixPanel::FinishBody(const char* randomHelp, UIElement* picture) {
    autoAdjustButton = MakeColumnButton("Auto Adjust Levels", kAutoAdjustHelp, [this] {
        AutoAdjust();
        UpdateFromProcessor();
    });
    randomButton = MakeColumnButton("Generate Random Waveform", randomHelp, [this] {
        GenerateRandom();
        UpdateFromProcessor();
    });
    controlsColumn->AddChildren({UIElement::UIElementLimits(0, 1, 1, 2, 2, UI_NO_RESIZE, 0),
                                 autoAdjustButton, randomButton,
                                 UIElement::UIElementLimits(0, 1, 1, 1, UI_UNBOUNDED, 0, 0)});

    body->SetSpacing(0);
    body->SetFlags(body->Flags() | UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT);
    body->AddChild(StackRowsAndEditor(controlsColumn, picture));
}

void UIWaveformMixPanel::ShowMix(UILineSegmentView* view, Partials& mix, float fixedMaximum) {
    // Tested before the rendering, so without a view the mix is left as it was.
    if (view == nullptr) return;
    TArray<float> samples;
    RenderOnePeriod(mix, samples);
    view->SetWaveform(samples, 0, kPeriodSamples, -1, 1, false);
    view->SetFromPartials(&mix, false, fixedMaximum);
    view->Invalidate(false);
}

void UIWaveformMixPanel::ProcessorReplaced(PartialProcessor* replacement) {
    // Compared with the stored type because the old processor may no longer be read. A replacement
    // of another type must not get further: the panel casts its processor to one fixed class
    // without a check.
    if (replacement == nullptr || replacement->typeId != shownType_) return;
    // The base class goes first, since Build and UpdateFromProcessor below work on the panel's
    // current processor.
    UIPartialProcessor::ProcessorReplaced(replacement);
    body->RemoveAllChildren(false, true);
    // These pointed at children just removed. Build sets them again, along with the button
    // pointers, which FinishBody assigns.
    controlsColumn = nullptr;
    waveformView = nullptr;
    Build();
    UpdateFromProcessor();
}
