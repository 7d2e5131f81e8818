// The controller level panels.

#include "editor/workspace/panels/UILevelPanels.h"

#include "base/strings/PString.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIParameter.h"
#include "engine/processors/filters/HarmonicLevelFilters.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UILabelGroup.h"

namespace {
constexpr uint32_t kPanelFillToken = 0x020000;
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
    MIDIParameter* parameter = processor->Parameter(index);
    if (parameter == nullptr) return nullptr;
    GeneratedControl control = ::MakeParameterControl(*parameter, labelWidth);
    auto* row = static_cast<UIMIDIParameter*>(control.element);
    rows_.push_back(row);
    refresh_.push_back(std::move(control.refresh));
    return row;
}

UIUniversalControllerT<int32_t>* UIControllerRowsPanel::MakeLevelModeControl(
    ModalLevelSetter* setter) {
    auto* control = new UIUniversalControllerT<int32_t>(kChoiceOneOf, 6);
    control->AddItem("Change", kHarmonicLevelsChange);
    control->AddItem("Replace", kHarmonicLevelsReplace);
    control->SetValue(setter->mode.load());
    control->SetActionHandler([this](UIUniversalControllerT<int32_t>* chosen, ui_action) {
        // The setter may have been replaced by a preset since: the panel's current one.
        if (auto* current = dynamic_cast<ModalLevelSetter*>(processor))
            current->mode.store(chosen->GetValue() != 0 ? kHarmonicLevelsReplace
                                                        : kHarmonicLevelsChange);
    });
    return control;
}

UIMIDIParameter* UIControllerRowsPanel::Row(const char* name) const {
    for (UIMIDIParameter* row : rows_)
        if (row->Parameter().name == name) return row;
    return nullptr;
}

void UIControllerRowsPanel::UpdateFromProcessor() {
    UIPartialProcessor::UpdateFromProcessor();
    for (const auto& refresh : refresh_) refresh();
    auto* setter = dynamic_cast<ModalLevelSetter*>(processor);
    if (modeControl != nullptr && setter != nullptr) modeControl->SetValue(setter->mode.load());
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

// The octave filter by controller: five levels one under the other.

UIOctaveFilterCC::UIOctaveFilterCC(OctaveFilterCC* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

void UIOctaveFilterCC::Build() {
    UIBackground* column = AddRowsColumn();
    const float width = RowLabelWidth("Level 9/8x, 11/8x...");
    for (int32_t i = 0; i < OctaveFilterCC::kLevelCount; ++i) column->AddChild(MakeRow(i, width));
}

// The harmonics setter: the twelve listed harmonics in three columns of four, the rest
// beside them, and the mode under them.

UIHarmonicsSetterCC::UIHarmonicsSetterCC(HarmonicsSetterCC* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

void UIHarmonicsSetterCC::Build() {
    UIBackground* column = AddRowsColumn();
    // The widest of the twelve names (the digits are as wide as each other).
    const float width = RowLabelWidth("Level 16x");
    UIElement* levels = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    for (int32_t part = 0; part < 3; ++part) {
        UIElement* group = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
        for (int32_t i = 0; i < 4; ++i) group->AddChild(MakeRow(part * 4 + i, width));
        levels->AddChild(group);
    }
    UIElement* others = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
    others->AddChild(MakeRow(12, -1));
    levels->AddChild(others);
    modeControl = MakeLevelModeControl(static_cast<ModalLevelSetter*>(processor));
    UIElement* modeRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    modeRow->AddChild(MakeLabelledControl("Mode:", width, modeControl));
    column->AddChildren({levels, modeRow});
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
    modeControl = MakeLevelModeControl(static_cast<ModalLevelSetter*>(processor));
    UIElement* modeRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    modeRow->AddChild(MakeLabelledControl("Mode:", width, modeControl));
    column->AddChild(modeRow);
}
