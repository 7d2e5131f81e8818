// The generated controls of module panels.

#include "editor/workspace/GeneratedControls.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>

#include "editor/workspace/ParameterBinding.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/SettingDescription.h"
#include "ui/controls/UIDurationEntry.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

// Layout rule: the maximum width becomes the rule's value.
constexpr uint16_t kMaxWidthFromValue = 0x0800;

// A switch: "No" and "Yes" alone, shown as a check box carrying the label.
bool IsSwitch(const SettingDescription& setting) {
    return setting.choices.size() == 2 && std::strcmp(setting.choices[0].label, "No") == 0 &&
           std::strcmp(setting.choices[1].label, "Yes") == 0;
}

// What a menu of choices of that value type is made of: whole-number settings use the
// controller class the panels look for.
template <typename T>
using MenuOf = std::conditional_t<std::is_same_v<T, int32_t>, UIUniversalController,
                                  UIUniversalControllerT<T>>;

template <typename T, typename Choice>
GeneratedControl MakeMenu(const SettingDescription& setting, std::span<const Choice> choices,
                          std::shared_ptr<UIValueBinding> binding, float labelWidth) {
    const bool isSwitch = IsSwitch(setting);
    auto* menu =
        new MenuOf<T>(kChoiceOneOf, isSwitch ? kChoiceCheckBoxWithLabel : kChoiceMenuField);
    menu->SetLabel(isSwitch ? SettingLabel(setting) : RowLabel(setting).String());
    if (!isSwitch) menu->SetLabelWidth(labelWidth);
    for (const Choice& choice : choices) menu->AddItem(choice.label, choice.value);
    if (*setting.help != 0) menu->SetHelpText(setting.help);
    menu->SetActionHandler([binding](UIUniversalControllerT<T>* control, ui_action) {
        binding->Set(control->GetValue());
    });
    auto refresh = [menu, binding, choices] {
        T value;
        if constexpr (std::is_integral_v<T>) {
            value = binding->GetInt();
        } else {
            value = binding->GetFloat();
        }
        // A stored value that names no choice (a newer file's, say) is shown as its number
        // and kept: only the user's choice writes the setting.
        menu->SetValue(value);
        const bool named =
            std::any_of(choices.begin(), choices.end(),
                        [value](const Choice& choice) { return choice.value == value; });
        if (named) return;
        if constexpr (std::is_integral_v<T>) {
            menu->SetCaption(PString::Format("%d", value));
        } else {
            menu->SetCaption(PString::Format("%g", static_cast<double>(value)));
        }
    };
    refresh();
    return {menu, refresh};
}

UIElement* LabelledRow(const SettingDescription& setting, float labelWidth, UIElement* field) {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr ? fonts->SystemFont() : nullptr;
    auto* row = new UILabelGroup(RowLabel(setting).String(), labelWidth > 0 ? labelWidth : -2,
                                 field, UI_LABEL_SHORTEN_WHEN_NARROW, font, kLabelColorToken);
    if (font != nullptr) font->Release();
    return row;
}

// Two ranges, the second negated: a time or a number of quarter notes, with the unit switch
// of the program's duration entries (times in milliseconds).
GeneratedControl MakeDecimalDuration(const SettingDescription& setting,
                                     std::shared_ptr<UIValueBinding> binding, float labelWidth) {
    const DecimalRange& time = setting.ranges[0];
    const DecimalRange& beats = setting.ranges[1];
    auto* entry = new UIDurationEntry(binding->GetFloat(), kDurationMilliseconds, time.min,
                                      time.max, time.step, beats.min, beats.max, beats.step,
                                      *setting.help != 0 ? setting.help : nullptr);
    entry->SetChangeHandler([binding](float value) { binding->Set(value); });
    auto refresh = [entry, binding] { entry->SetValue(binding->GetFloat()); };
    return {LabelledRow(setting, labelWidth, entry), refresh};
}

// A number field of the shown range, steps, format and unit, with the row's help.
template <typename T>
GeneratedControl MakeNumberField(const SettingDescription& setting,
                                 std::shared_ptr<UIValueBinding> binding, float labelWidth,
                                 const UIValueDescription<T>& shown) {
    auto* field = new UIValueSelector<T>(0);
    field->SetRange(shown.minimum, shown.maximum, shown.step, shown.increment, shown.format,
                    shown.unit);
    if (*setting.help != 0) field->SetHelpText(setting.help);
    field->SetChangeHandler(
        [binding](UIValueSelector<T>* control) { binding->Set(control->GetValue()); });
    auto refresh = [field, binding] {
        if constexpr (std::is_integral_v<T>) {
            field->SetValue(binding->GetInt());
        } else {
            field->SetValue(binding->GetFloat());
        }
    };
    refresh();
    return {LabelledRow(setting, labelWidth, field), refresh};
}

GeneratedControl MakeDecimalNumber(const SettingDescription& setting,
                                   std::shared_ptr<UIValueBinding> binding, float labelWidth) {
    if (setting.ranges.size() == 2 && setting.ranges[1].negated)
        return MakeDecimalDuration(setting, binding, labelWidth);
    const DecimalRange& range = setting.ranges.front();
    UIValueDescription<float> shown;
    shown.minimum = range.min;
    shown.maximum = range.max;
    shown.step = range.step;
    shown.increment = range.coarseStep;
    shown.format = range.format;
    shown.unit = range.unit;
    return MakeNumberField(setting, binding, labelWidth, shown);
}

GeneratedControl MakeSettingNumber(const SettingDescription& setting,
                                   std::shared_ptr<UIValueBinding> binding, float labelWidth) {
    UIValueDescription<int32_t> shown;
    shown.minimum = setting.displayMin;
    shown.maximum = setting.displayMax;
    if (setting.format != nullptr && *setting.format != 0) shown.format = setting.format;
    return MakeNumberField(setting, binding, labelWidth, shown);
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

PString RowLabel(const SettingDescription& setting) {
    return PString(SettingLabel(setting)) + ":";
}

bool HasSettingControl(const SettingDescription& setting) {
    if (setting.storedOnly) return false;
    if (setting.decimal != nullptr)
        return !setting.decimalChoices.empty() || !setting.ranges.empty();
    return setting.value != nullptr &&
           (!setting.choices.empty() || setting.displayMin != setting.displayMax);
}

bool IsSettingMenu(const SettingDescription& setting) {
    return setting.decimal != nullptr ? !setting.decimalChoices.empty() : !setting.choices.empty();
}

GeneratedControl MakeSettingControl(const ModuleHandle& module, const SettingDescription& setting,
                                    float labelWidth) {
    if (!HasSettingControl(setting)) return {};
    auto binding = std::make_shared<UIValueBinding>(BindSetting(module, setting));
    if (setting.decimal != nullptr) {
        return IsSettingMenu(setting)
                   ? MakeMenu<float>(setting, setting.decimalChoices, binding, labelWidth)
                   : MakeDecimalNumber(setting, binding, labelWidth);
    }
    return IsSettingMenu(setting) ? MakeMenu<int32_t>(setting, setting.choices, binding, labelWidth)
                                  : MakeSettingNumber(setting, binding, labelWidth);
}

const SettingDescription* FindSetting(const ProcessorLayout& layout,
                                      SettingDescription::Member member) {
    for (const SettingDescription& setting : layout.settings)
        if (member != nullptr && setting.value == member) return &setting;
    return nullptr;
}
