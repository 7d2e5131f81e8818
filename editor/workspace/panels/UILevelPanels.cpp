// The controller level panels.

#include "editor/workspace/panels/UILevelPanels.h"

#include <algorithm>

#include "base/strings/PString.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/filters/HarmonicLevelFilters.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UILabelGroup.h"

namespace {
constexpr uint32_t kPanelFillToken = 0x020000;
// The setters' mode is the first row of their settings table.
constexpr int32_t kLevelModeSetting = 0;
constexpr uint32_t kLabelColorToken = 0xFF0000;

}  // namespace

float RowLabelWidth(const PString& widestName) {
    return TextWidth((widestName + ":").String()) + 10;
}

UIElement* MakeLabelledControl(const char* label, float labelWidth, UIElement* control) {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr ? fonts->SystemFont() : nullptr;
    auto* group = new UILabelGroup(label, labelWidth, control, UI_LABEL_SHORTEN_WHEN_NARROW, font,
                                   kLabelColorToken);
    if (font != nullptr) font->Release();
    return group;
}

UIControllerRowsPanel::UIControllerRowsPanel(PartialProcessor* processor, UIWorkspace* workspace)
    : UIPartialProcessor(processor, workspace), typeId_(processor->typeId) {}

UIBackground* AddRowsColumn(UIPartialProcessor& panel) {
    auto* column = new UIBackground(kPanelFillToken, 0);
    column->SetGroupType(UI_VERTICAL);
    column->SetMargins(10, 10, 10, 10);
    panel.body->AddChild(column);
    return column;
}

UIBackground* UIControllerRowsPanel::AddRowsColumn() {
    return ::AddRowsColumn(*this);
}

UIMIDIParameter* UIControllerRowsPanel::MakeRow(int32_t index, float labelWidth) {
    // The panel refreshes it with its other generated controls (0: the name's own width).
    auto* row =
        static_cast<UIMIDIParameter*>(MakeParameterControl(index, std::max(labelWidth, 0.0f)));
    if (row != nullptr) rows_.push_back(row);
    return row;
}

UIMIDIParameter* UIControllerRowsPanel::Row(const char* name) const {
    for (UIMIDIParameter* row : rows_)
        if (row->Parameter().name == name) return row;
    return nullptr;
}

void UIControllerRowsPanel::UpdateFromProcessor() {
    UIPartialProcessor::UpdateFromProcessor();
    for (const auto& refresh : refresh_) refresh();
}

void UIControllerRowsPanel::ProcessorReplaced(PartialProcessor* replacement) {
    // The processor shown so far is gone already: its type is the one kept.
    if (replacement == nullptr || replacement->typeId != typeId_) return;
    UIPartialProcessor::ProcessorReplaced(replacement);
    rows_.clear();
    refresh_.clear();
    body->RemoveAllChildren(false, true);
    Build();
}

namespace {

// A setter's column: its levels at the width of the named row's name, and the mode's
// generated menu under them, written through its binding in an edit step, as the render
// thread reads it under the sound's lock.
void DressLevelSetter(UIPartialProcessor& panel, int32_t levels, int32_t widthOf) {
    UIBackground* column = AddRowsColumn(panel);
    MIDIParameter* measured = panel.processor->Parameter(widthOf);
    const float width = measured != nullptr ? RowLabelWidth(measured->name) : 0;
    for (int32_t i = 0; i < levels; ++i) column->AddChild(panel.MakeParameterControl(i, width));
    UIElement* modeRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    modeRow->AddChild(
        MakeSettingSelector(panel, kLevelModeSetting, width, kChoiceMenuField | kChoiceButtons));
    column->AddChild(modeRow);
}

}  // namespace

// The harmonics setter: the twelve listed harmonics and the rest in one column at the
// widest name (three columns of sliders do not fit a module's box), the mode under them.
void DressHarmonicsSetterCC(UIPartialProcessor& panel) {
    DressLevelSetter(panel, HarmonicsSetterCC::kLevelCount, HarmonicsSetterCC::kLevelCount - 1);
}

// The even/odd filter: three levels and the mode.
void DressEvenOddHarmonicsCC(UIPartialProcessor& panel) {
    DressLevelSetter(panel, EvenOddHarmonicsCC::kLevelCount, 0);
}
