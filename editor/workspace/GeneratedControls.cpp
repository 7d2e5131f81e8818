// The generated controls of module panels.

#include "editor/workspace/GeneratedControls.h"

#include <cstring>
#include <memory>

#include "editor/workspace/ParameterBinding.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/SettingDescription.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

// Layout rule: the maximum width becomes the rule's value.
constexpr uint16_t kMaxWidthFromValue = 0x0800;

bool IsChoice(const SettingDescription& setting, int32_t value) {
    for (const SettingChoice& choice : setting.choices)
        if (choice.value == value) return true;
    return false;
}

// A switch: "No" and "Yes" alone, shown as a check box carrying the label.
bool IsSwitch(const SettingDescription& setting) {
    return setting.choices.size() == 2 && std::strcmp(setting.choices[0].label, "No") == 0 &&
           std::strcmp(setting.choices[1].label, "Yes") == 0;
}

GeneratedControl MakeSettingMenu(const SettingDescription& setting,
                                 std::shared_ptr<UIValueBinding> binding, float labelWidth) {
    auto* menu = new UIUniversalController(
        kChoiceOneOf, IsSwitch(setting) ? kChoiceCheckBoxWithLabel : kChoiceMenuField);
    menu->SetLabel(SettingLabel(setting));
    if (!IsSwitch(setting)) menu->SetLabelWidth(labelWidth);
    for (const SettingChoice& choice : setting.choices) menu->AddItem(choice.label, choice.value);
    if (*setting.help != 0) menu->SetHelpText(setting.help);
    menu->SetActionHandler([binding](UIUniversalControllerT<int32_t>* control, ui_action) {
        binding->Set(control->GetValue());
    });
    const SettingDescription* s = &setting;
    auto refresh = [menu, binding, s] {
        const int32_t value = binding->GetInt();
        // A stored value that names no choice (a newer file's, say) is shown as its number
        // and kept: only the user's choice writes the setting.
        menu->SetValue(value);
        if (!IsChoice(*s, value)) menu->SetCaption(PString::Format("%d", value));
    };
    refresh();
    return {menu, refresh};
}

GeneratedControl MakeSettingNumber(const SettingDescription& setting,
                                   std::shared_ptr<UIValueBinding> binding, float labelWidth) {
    auto* field = new UIValueSelector<int32_t>(0);
    field->SetRange(setting.displayMin, setting.displayMax, 1, 1, "%d", "");
    if (*setting.help != 0) field->SetHelpText(setting.help);
    field->SetChangeHandler(
        [binding](UIValueSelector<int32_t>* control) { binding->Set(control->GetValue()); });
    auto refresh = [field, binding] { field->SetValue(binding->GetInt()); };
    refresh();
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr ? fonts->SystemFont() : nullptr;
    auto* row = new UILabelGroup(SettingLabel(setting), labelWidth > 0 ? labelWidth : -2, field,
                                 UI_LABEL_SHORTEN_WHEN_NARROW, font, kLabelColorToken);
    if (font != nullptr) font->Release();
    return {row, refresh};
}

}  // namespace

GeneratedControl MakeParameterControl(MIDIParameter& parameter, float labelWidth) {
    auto* row = new UIMIDIParameter(parameter, labelWidth);
    // The slider alone is as wide as four lines, too short for a value with its unit: in a
    // panel it takes the width the name column and the button leave, so that the sliders
    // of a panel end together at its right edge.
    row->Slider()->AddLayoutRule(kMaxWidthFromValue, UI_UNBOUNDED);
    return {row, [row] { row->Refresh(); }};
}

const char* SettingLabel(const SettingDescription& setting) {
    return setting.label != nullptr && *setting.label != 0 ? setting.label : setting.name;
}

bool HasSettingControl(const SettingDescription& setting) {
    return setting.value != nullptr &&
           (!setting.choices.empty() || setting.displayMin != setting.displayMax);
}

GeneratedControl MakeSettingControl(const ModuleHandle& module, const SettingDescription& setting,
                                    float labelWidth) {
    if (!HasSettingControl(setting)) return {};
    auto binding = std::make_shared<UIValueBinding>(BindSetting(module, setting));
    return setting.choices.empty() ? MakeSettingNumber(setting, binding, labelWidth)
                                   : MakeSettingMenu(setting, binding, labelWidth);
}
