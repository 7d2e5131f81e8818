// What the waveform-mix panels share: the control column and the period picture.

#include "editor/workspace/panels/UIWaveformMixPanel.h"

#include <utility>

#include "base/containers/TArray.h"
#include "editor/curves/lines/UILineSegmentView.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "engine/graph/PartialProcessor.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsPeriod.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr int32_t kMostHarmonics = 1000;

constexpr const char* kAutoAdjustHelp =
    "Adjust gain levels to avoid clipping.\nPlease note that if the waveform clips in the "
    "preview,\nthat does not mean that the preset sound will also clip.\nOther modules and "
    "the preset volume will affect the volume.";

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

UIWaveformMixPanel::UIWaveformMixPanel(PartialProcessor* processor, UIWorkspace* workspace)
    : UIPartialProcessor(processor, workspace), shownType_(processor->typeId) {}

float UIWaveformMixPanel::LabelWidth() {
    return TextWidth("Octaves Damping") + 16;
}

UIElement* UIWaveformMixPanel::Labelled(const char* label, UIElement* control) {
    return MakeLabelledControl(label, LabelWidth(), control);
}

UIValueSelector<int32_t>* UIWaveformMixPanel::MakeHarmonicsSelector(
    std::function<void(int32_t)> set) {
    auto* selector = new UIValueSelector<int32_t>(0);
    selector->SetRange(1, kMostHarmonics, 1, 1, "%d", "");
    selector->SetHelpText("Set the number of harmonics");
    selector->SetChangeHandler(
        [set = std::move(set)](UIValueSelector<int32_t>* control) { set(control->GetValue()); });
    return selector;
}

UIUniversalControllerT<int32_t>* UIWaveformMixPanel::MakeSwitch(const char* label, const char* help,
                                                                std::function<void(int32_t)> set) {
    auto* control = new UIUniversalControllerT<int32_t>(
        kChoiceOneOf, label != nullptr ? kChoiceCheckBoxWithLabel : kChoiceCheckBox);
    if (label != nullptr) control->SetLabel(label);
    control->AddItem("No", 0);
    control->AddItem("Yes", 1);
    if (help != nullptr) control->SetHelpText(help);
    control->SetActionHandler([set = std::move(set)](UIUniversalControllerT<int32_t>* chosen,
                                                     ui_action) { set(chosen->GetValue()); });
    control->FixSizeToPreferred();
    return control;
}

UIValueSelector<int32_t>* UIWaveformMixPanel::MakeOctaveOffsetSelector(
    int32_t flags, const char* help, std::function<void(int32_t)> set) {
    auto* selector = new UIValueSelector<int32_t>(flags);
    selector->SetRange(-4, 4, 1, 1, "%+d", "");
    selector->SetHelpText(help);
    selector->SetChangeHandler(
        [set = std::move(set)](UIValueSelector<int32_t>* control) { set(control->GetValue()); });
    selector->FixSizeToPreferred();
    return selector;
}

UIBackground* UIWaveformMixPanel::StartColumn() {
    controlsColumn = new UIBackground(kSynthBackgroundToken, 0);
    controlsColumn->SetGroupType(UI_VERTICAL);
    controlsColumn->SetFlags(controlsColumn->Flags() |
                             UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    controlsColumn->SetMargins(10, 10, 10, 10);
    controlsColumn->SetLimits(1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0);
    controlsColumn->FixWidthToPreferred();
    controlsColumn->FixHeightToPreferred();
    return controlsColumn;
}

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
    if (view == nullptr) return;
    TArray<float> samples;
    RenderOnePeriod(mix, samples);
    view->SetWaveform(samples, 0, kPeriodSamples, -1, 1, false);
    view->SetFromPartials(&mix, false, fixedMaximum);
    view->Invalidate(false);
}

void UIWaveformMixPanel::ProcessorReplaced(PartialProcessor* replacement) {
    if (replacement == nullptr || replacement->typeId != shownType_) return;
    UIPartialProcessor::ProcessorReplaced(replacement);
    body->RemoveAllChildren(false, true);
    controlsColumn = nullptr;
    waveformView = nullptr;
    Build();
    UpdateFromProcessor();
}
