#pragma once
// The frequency mode's menu as a setting's choices: a module that works either on absolute
// frequencies or on harmonics of the note (the filters and resonance filters by controller,
// the noise source) offers these two, under the values its chunk stores.

#include <cstdint>

#include "engine/model/SettingDescription.h"

inline constexpr int32_t kFrequencyModeHertz = 0;
inline constexpr int32_t kFrequencyModeHarmonics = 3;

inline constexpr SettingChoice kFrequencyModeChoices[] = {
    {kFrequencyModeHertz, "Frequency"},
    {kFrequencyModeHarmonics, "Harmonics"},
};
