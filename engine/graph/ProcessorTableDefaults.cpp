// The processor base's table-driven operations: what a processor does by its layout when
// its class does not say otherwise. Settings come before parameters throughout, so that
// ranges that follow a mode are in place when the parameters take their values.

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/ParameterMutation.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"

namespace {

// A value drawn from the setting's random range, both ends included.
int32_t RandomSetting(const SettingDescription& setting) {
    const int32_t span = setting.randomHigh - setting.randomLow;
    const auto drawn = static_cast<int32_t>(RandomFloatInRange(0.0f, static_cast<float>(span + 1)));
    return setting.randomLow + std::clamp(drawn, 0, span);
}

// A decimal row's draw: one of its drawn choices, all alike, or a value of its random range.
float RandomDecimal(const SettingDescription& setting) {
    if (setting.decimalChoices.empty())
        return RandomFloatInRange(setting.decimalRandomLow, setting.decimalRandomHigh);
    const auto drawn = std::count_if(setting.decimalChoices.begin(), setting.decimalChoices.end(),
                                     [](const DecimalChoice& choice) { return choice.drawn; });
    if (drawn == 0) return setting.decimalDefault;
    const auto last = static_cast<int32_t>(drawn) - 1;
    const auto pick = static_cast<int32_t>(RandomFloatInRange(0.0f, static_cast<float>(drawn)));
    int32_t k = std::clamp(pick, 0, last);
    for (const DecimalChoice& choice : setting.decimalChoices)
        if (choice.drawn && k-- == 0) return choice.value;
    return setting.decimalDefault;
}

// A decimal number moved by up to amount x half its first range, held in its random range.
// A value below 0 of a negated mode (a number of beats) moves in that mode instead, by up
// to amount x half its range and within it, never to 0, which would make it a time.
float MovedDecimal(const SettingDescription& setting, float value, float amount) {
    if (value < 0) {
        for (const DecimalRange& range : setting.ranges) {
            if (!range.negated) continue;
            const float d = (range.max - range.min) * amount / 2.0f;
            const float shown = RandomFloatInRange(-value - d, -value + d);
            return -std::clamp(shown, std::max(range.min, range.step), range.max);
        }
    }
    const DecimalRange& range = setting.ranges.front();
    const float d = (range.max - range.min) * amount / 2.0f;
    return std::clamp(RandomFloatInRange(value - d, value + d), setting.decimalRandomLow,
                      setting.decimalRandomHigh);
}

// Whether a decimal number lies in one of its row's ranges, in the stored form; a menu's row
// takes any number (a newer file's value is kept as it is).
bool InDecimalRanges(const SettingDescription& setting, float value) {
    if (!std::isfinite(value)) return false;
    if (setting.ranges.empty()) return true;
    return std::any_of(setting.ranges.begin(), setting.ranges.end(), [&](const DecimalRange& r) {
        const float shown = r.negated ? -value : value;
        return (r.negated ? value <= 0 : value >= 0) && shown >= r.min && shown <= r.max;
    });
}

// What the row's control can give: one of its menu's values (anything else is refused, as
// the menu offers nothing else), or a number held to its range, as its number field holds a
// typed one. A row without a control (a panel's own editor sets it, or the chunk alone
// holds it) takes any value. Chunks are read by accept alone: stored files read as before.
bool ControlTakes(const SettingDescription& setting, int32_t& value) {
    if (setting.storedOnly) return true;
    if (!setting.choices.empty()) {
        return std::any_of(setting.choices.begin(), setting.choices.end(),
                           [&](const SettingChoice& choice) { return choice.value == value; });
    }
    if (setting.displayMin != 0 || setting.displayMax != 0)
        value = std::clamp(value, setting.displayMin, setting.displayMax);
    return true;
}

bool HasChunk(const ProcessorLayout* layout) {
    return layout != nullptr && layout->tag != 0;
}

}  // namespace

bool PartialProcessor::ListsSetting(const SettingDescription& setting) const {
    if (layout_ == nullptr) return false;
    const SettingTable settings = layout_->settings;
    return std::any_of(settings.begin(), settings.end(),
                       [&](const SettingDescription& own) { return &own == &setting; });
}

bool PartialProcessor::SetSetting(const SettingDescription& setting, int32_t value) {
    if (setting.value == nullptr || !ListsSetting(setting)) return false;
    if (setting.accept != nullptr && !setting.accept(value)) return false;
    if (!ControlTakes(setting, value)) return false;
    if ((this->*setting.value).exchange(value) == value) return false;
    SettingsChanged();
    return true;
}

int32_t PartialProcessor::GetSetting(const SettingDescription& setting) const {
    return ListsSetting(setting) ? StoredWord(setting) : setting.defaultValue;
}

bool PartialProcessor::SetDecimalSetting(const SettingDescription& setting, float value) {
    if (setting.decimal == nullptr || !ListsSetting(setting)) return false;
    if (!InDecimalRanges(setting, value)) return false;
    if ((this->*setting.decimal).exchange(value) == value) return false;
    SettingsChanged();
    return true;
}

float PartialProcessor::GetDecimalSetting(const SettingDescription& setting) const {
    if (setting.decimal == nullptr || !ListsSetting(setting)) return setting.decimalDefault;
    return (this->*setting.decimal).load();
}

int32_t PartialProcessor::StoredWord(const SettingDescription& setting) const {
    if (setting.value != nullptr) return (this->*setting.value).load();
    if (setting.decimal != nullptr) return std::bit_cast<int32_t>((this->*setting.decimal).load());
    if (setting.countsParameters) return static_cast<int32_t>(layout_->parameters.size());
    return setting.defaultValue;
}

void PartialProcessor::FlattenSpecific(PBuffer& buffer) {
    if (!HasChunk(layout_)) return;
    buffer.WriteInt32(static_cast<int32_t>(layout_->tag));
    buffer.WriteInt32(layout_->version);
    for (const SettingDescription& setting : layout_->settings) {
        buffer.WriteInt32(StoredWord(setting));
    }
    WriteParameters(buffer);
}

int32_t PartialProcessor::UnflattenSpecific(PBuffer& buffer) {
    if (!HasChunk(layout_)) return 0;
    int32_t version = 0;
    const int32_t newest = std::max(layout_->version, layout_->newestVersion);
    if (!FetchChunkTag(buffer, layout_->tag, version) || version < layout_->version ||
        version > newest) {
        return -1;
    }
    // Everything is read and checked before anything changes: a chunk refused halfway
    // leaves the processor as it was.
    const SettingTable settings = layout_->settings;
    if (buffer.Remaining() < 4 * static_cast<int32_t>(settings.size())) return -1;
    std::vector<int32_t> stored(settings.size());
    for (size_t k = 0; k < settings.size(); ++k) {
        buffer.ReadInt32(stored[k]);
        if (settings[k].accept != nullptr && !settings[k].accept(stored[k])) return -1;
        if (settings[k].decimal != nullptr && !std::isfinite(std::bit_cast<float>(stored[k])))
            return -1;
    }
    const auto count = static_cast<int32_t>(layout_->parameters.size());
    if (!ParametersReadable(buffer, count)) return -1;
    for (size_t k = 0; k < settings.size(); ++k) {
        if (settings[k].value != nullptr) (this->*settings[k].value).store(stored[k]);
        if (settings[k].decimal != nullptr)
            (this->*settings[k].decimal).store(std::bit_cast<float>(stored[k]));
    }
    SettingsChanged();
    return ReadParameters(buffer, count);
}

void PartialProcessor::ResetToDefaults() {
    if (layout_ == nullptr) return;
    for (const SettingDescription& setting : layout_->settings) {
        if (setting.keptOnReset) continue;
        if (setting.value != nullptr) (this->*setting.value).store(setting.defaultValue);
        if (setting.decimal != nullptr) (this->*setting.decimal).store(setting.decimalDefault);
    }
    SettingsChanged();
    ResetParametersToDefaults();
}

bool PartialProcessor::Randomize() {
    if (layout_ == nullptr) return false;
    bool drawn = false;
    bool settingDrawn = false;
    for (const SettingDescription& setting : layout_->settings) {
        if (!setting.randomized) continue;
        if (setting.value != nullptr) {
            (this->*setting.value).store(RandomSetting(setting));
        } else if (setting.decimal != nullptr) {
            (this->*setting.decimal).store(RandomDecimal(setting));
        } else {
            continue;
        }
        drawn = settingDrawn = true;
    }
    if (settingDrawn) SettingsChanged();
    const ParameterTable table = layout_->parameters;
    for (size_t i = 0; i < table.size(); ++i) {
        const ParameterDescription& entry = table[i];
        MIDIParameter* parameter = Parameter(static_cast<int32_t>(i));
        if (parameter == nullptr || !entry.randomized) continue;
        const bool wholeRange = entry.randomLow == 0.0f && entry.randomHigh == 0.0f;
        parameter->SetValue(RandomFloatInRange(wholeRange ? parameter->min : entry.randomLow,
                                               wholeRange ? parameter->max : entry.randomHigh));
        drawn = true;
    }
    return drawn;
}

void PartialProcessor::GetMutateOptions(PList* options) {
    AppendMutateOptions(options, {});
}

void PartialProcessor::AppendMutateOptions(PList* options,
                                           std::initializer_list<MutateOptionName> own) {
    if (options == nullptr) return;
    std::vector<MutateOptionName> all(own);
    if (layout_ != nullptr) {
        for (const ParameterDescription& entry : layout_->parameters) {
            if (entry.mutateId != 0) all.push_back({entry.name, entry.mutateId});
        }
        for (const SettingDescription& setting : layout_->settings) {
            if (setting.mutateId != 0) all.push_back({setting.name, setting.mutateId});
        }
    }
    std::stable_sort(
        all.begin(), all.end(),
        [](const MutateOptionName& a, const MutateOptionName& b) { return a.id < b.id; });
    for (const MutateOptionName& option : all)
        AddMutateOption(options, PString(option.name), option.id);
}

void PartialProcessor::Mutate(ProcessorMutateOption* option, float amount) {
    if (option == nullptr || layout_ == nullptr) return;
    const ParameterTable table = layout_->parameters;
    for (size_t i = 0; i < table.size(); ++i) {
        MIDIParameter* parameter = Parameter(static_cast<int32_t>(i));
        if (parameter != nullptr && table[i].mutateId != 0 &&
            MutateOptionApplies(option, table[i].mutateId)) {
            MoveByRandom(*parameter, amount);
        }
    }
    // A decimal number moves as a parameter does; any other setting takes a new value only
    // for a strong mutation.
    bool changed = false;
    for (const SettingDescription& setting : layout_->settings) {
        if ((setting.value == nullptr && setting.decimal == nullptr) || setting.mutateId == 0 ||
            !MutateOptionApplies(option, setting.mutateId)) {
            continue;
        }
        if (setting.decimal != nullptr && setting.decimalChoices.empty()) {
            if (setting.ranges.empty()) continue;
            auto& member = this->*setting.decimal;
            member.store(MovedDecimal(setting, member.load(), amount));
        } else if (amount < 0.5f) {
            continue;
        } else if (setting.decimal != nullptr) {
            (this->*setting.decimal).store(RandomDecimal(setting));
        } else {
            (this->*setting.value).store(RandomSetting(setting));
        }
        changed = true;
    }
    if (changed) SettingsChanged();
}

void PartialProcessor::SettingsChanged() {}
