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
    auto* group = new UILabelGroup(label, labelWidth, control, 0, font, kLabelColorToken);
    if (font != nullptr) font->Release();
    return group;
}

UIControllerRowsPanel::UIControllerRowsPanel(PartialProcessor* processor, UIWorkspace* workspace)
    : UIPartialProcessor(processor, workspace), typeId_(processor->typeId) {}

UIBackground* UIControllerRowsPanel::AddRowsColumn() {
    auto* column = new UIBackground(kPanelFillToken, 0);
    column->SetGroupType(UI_VERTICAL);
    column->SetMargins(10, 10, 10, 10);
    body->AddChild(column);
    return column;
}

UIMIDIParameter* UIControllerRowsPanel::MakeRow(int32_t index, float labelWidth) {
    // The panel refreshes it with its other generated controls (0: the name's own width).
    auto* row =
        static_cast<UIMIDIParameter*>(MakeParameterControl(index, std::max(labelWidth, 0.0f)));
    if (row != nullptr) rows_.push_back(row);
    return row;
}

UIElement* UIControllerRowsPanel::MakeLevelModeRow(float labelWidth) {
    // The mode's generated menu, written through its binding in an edit step, as the render
    // thread reads it under the sound's lock.
    modeControl = MakeSettingSelector(
        *this, kLevelModeSetting, SettingLabel(processor->Layout()->settings[kLevelModeSetting]),
        labelWidth, kChoiceMenuField | kChoiceButtons);
    UIElement* modeRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    modeRow->AddChild(modeControl);
    return modeRow;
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

// The harmonics setter: the twelve listed harmonics in three columns of four, the rest
// beside them, and the mode under them.

UIHarmonicsSetterCC::UIHarmonicsSetterCC(HarmonicsSetterCC* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

void UIHarmonicsSetterCC::Build() {
    UIBackground* column = AddRowsColumn();
    // One column at the widest name: three columns of sliders do not fit a module's box.
    MIDIParameter* others = processor->Parameter(HarmonicsSetterCC::kLevelCount - 1);
    const float width = others != nullptr ? RowLabelWidth(others->name) : -1;
    for (int32_t i = 0; i < HarmonicsSetterCC::kLevelCount; ++i)
        column->AddChild(MakeRow(i, width));
    column->AddChild(MakeLevelModeRow(width));
}

// The even/odd filter: three levels and the mode.

UIEvenOddHarmonicsCC::UIEvenOddHarmonicsCC(EvenOddHarmonicsCC* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

void UIEvenOddHarmonicsCC::Build() {
    UIBackground* column = AddRowsColumn();
    MIDIParameter* first = processor->Parameter(0);
    const float width = first != nullptr ? RowLabelWidth(first->name) : -1;
    for (int32_t i = 0; i < EvenOddHarmonicsCC::kLevelCount; ++i)
        column->AddChild(MakeRow(i, width));
    column->AddChild(MakeLevelModeRow(width));
}
