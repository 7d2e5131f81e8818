// Bindings of panel controls to a processor's parameters and settings.

#include "editor/workspace/ParameterBinding.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/control/MIDIInputState.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ParameterDescription.h"
#include "engine/model/SettingDescription.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

uint8_t ShownNote(SoundManager* manager) {
    MIDIInputState* input = manager != nullptr ? manager->GetMIDIInputState() : nullptr;
    const uint8_t note = input != nullptr ? input->GetLastNote() : MIDIParameter::kNoNote;
    return note == MIDIParameter::kNoNote ? MIDIParameter::kDefaultNote : note;
}

UIValueBinding BindParameter(MIDIParameter& parameter) {
    return BindParameter(parameter, ParameterDescription{.format = parameter.format.String(),
                                                         .unit = parameter.unit.String(),
                                                         .step = parameter.step,
                                                         .defaultValue = parameter.defaultValue});
}

UIValueBinding BindParameter(MIDIParameter& parameter, const ParameterDescription& description) {
    // Shared by get and the gesture handler: true while the user moves the value.
    auto inGesture = std::make_shared<bool>(false);
    MIDIParameter* p = &parameter;
    // Taken once: the processor's queue, which leads to it, changes with graph edits while
    // windows draw.
    SoundManager* manager = parameter.GetSoundManager();
    UIValueBinding binding = BindHandler(
        {.get =
             [p, inGesture, manager] {
                 if (*inGesture || !p->HasControllers()) return static_cast<double>(p->GetValue());
                 return static_cast<double>(p->GetCurrentValue(manager, ShownNote(manager)));
             },
         .changed = [p](double value, int32_t) { p->SetValue(static_cast<float>(value)); }});
    // The parameter's own range: a mode may have moved it from the table's.
    binding.SetRange({.min = parameter.min,
                      .max = parameter.max,
                      .step = description.step,
                      .defaultValue = description.defaultValue,
                      .hasDefault = true,
                      .format = description.format,
                      .unit = description.unit});
    binding.SetGestureHandler(
        [inGesture](const UIValueGesture& gesture) { *inGesture = gesture.begin; });
    return binding;
}

namespace {

// Reads the row's value, a word or a decimal row's float, and writes it in the module's edit
// step.
UIValueHandler SettingHandler(const ModuleHandle& module, const SettingDescription& setting) {
    const SettingDescription* s = &setting;
    return {.get =
                [module, s] {
                    PartialProcessor* processor = module.Processor();
                    if (processor == nullptr) return 0.0;
                    return s->decimal != nullptr
                               ? static_cast<double>(processor->GetDecimalSetting(*s))
                               : static_cast<double>(processor->GetSetting(*s));
                },
            .changed =
                [module, s](double value, int32_t) {
                    bool changed = false;
                    {
                        ModuleHandle::EditStep step = module.Edit();
                        PartialProcessor* processor = module.Processor();
                        if (!step || processor == nullptr) return;
                        changed = s->decimal != nullptr
                                      ? processor->SetDecimalSetting(*s, static_cast<float>(value))
                                      : processor->SetSetting(*s, static_cast<int32_t>(value));
                        // A new count may let the module make larger sets: what the graph
                        // keeps of every set it gets (a delay's snapshots) grows now, not
                        // while the render thread copies one in.
                        Sound* sound = changed ? processor->GetSound() : nullptr;
                        if (sound != nullptr) sound->PrepareInputPartials();
                    }
                    // The notice refreshes the panel, which needs no lock of the sound's.
                    if (changed) module.Changed();
                }};
}

// A decimal row's binding: its float, through the same edit step.
UIValueBinding BindDecimalSetting(const ModuleHandle& module, const SettingDescription& setting) {
    UIValueBinding binding = BindHandler(SettingHandler(module, setting));
    // A menu's range spans its choices' values; a number's spans its ranges as stored (a
    // negated mode's below 0), shown in the first's format and unit.
    UIValueRange range;
    range.defaultValue = setting.decimalDefault;
    range.hasDefault = true;
    bool first = true;
    auto cover = [&](double low, double high) {
        range.min = first ? low : std::min(range.min, low);
        range.max = first ? high : std::max(range.max, high);
        first = false;
    };
    for (const DecimalChoice& choice : setting.decimalChoices) cover(choice.value, choice.value);
    for (const DecimalRange& r : setting.ranges) {
        if (r.negated) {
            cover(-r.max, -r.min);
        } else {
            cover(r.min, r.max);
        }
    }
    if (!setting.ranges.empty()) {
        const DecimalRange& shown = setting.ranges.front();
        range.step = shown.step;
        range.format = PString(shown.format);
        range.unit = PString(shown.unit);
    }
    if (!first) binding.SetRange(range);
    return binding;
}

}  // namespace

UIValueBinding BindSetting(const ModuleHandle& module, const SettingDescription& setting) {
    if (setting.decimal != nullptr) return BindDecimalSetting(module, setting);
    UIValueBinding binding = BindHandler(SettingHandler(module, setting));
    // A menu's range spans its choices' values; a number's is its display range.
    int32_t low = setting.displayMin, high = setting.displayMax;
    if (!setting.choices.empty()) low = high = setting.choices.front().value;
    for (const SettingChoice& choice : setting.choices) {
        low = std::min(low, choice.value);
        high = std::max(high, choice.value);
    }
    binding.SetRange({.min = static_cast<double>(low),
                      .max = static_cast<double>(high),
                      .step = 1,
                      .defaultValue = static_cast<double>(setting.defaultValue),
                      .hasDefault = true,
                      .format = PString(*setting.format != 0 ? setting.format : "%d"),
                      .unit = PString()});
    binding.SetInteger(true);
    return binding;
}

bool ReadParameterValue(const MIDIParameter& parameter, const char* text, float* out) {
    if (text == nullptr) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+' || *p == '-') ++p;
    // A number starts with a digit, or a point before one.
    if (!std::isdigit(static_cast<unsigned char>(p[0])) &&
        !(p[0] == '.' && std::isdigit(static_cast<unsigned char>(p[1]))))
        return false;
    *out = ParseParameterValue(parameter, text);
    return true;
}

float ParseParameterValue(const MIDIParameter& parameter, const char* text) {
    return parameter.format.IsEmpty() ? PString(text).ToFloat() : parameter.format.ParseValue(text);
}
