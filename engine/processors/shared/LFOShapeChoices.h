#pragma once
// The LFO shape menu as a setting's choices: its entries and names in menu order, as every
// LFO shape row of a table shows them.

#include <array>
#include <cstddef>

#include "engine/model/SettingDescription.h"
#include "synth/dsp/LFOShapeNames.h"

constexpr std::array<SettingChoice, kLFOShapeMenuCount> LFOShapeChoices() {
    std::array<SettingChoice, kLFOShapeMenuCount> choices{};
    for (size_t i = 0; i < choices.size(); ++i) {
        choices[i] = {kLFOShapeMenu[i].shape, kLFOShapeMenu[i].name};
    }
    return choices;
}
inline constexpr std::array<SettingChoice, kLFOShapeMenuCount> kLFOShapeChoices = LFOShapeChoices();
