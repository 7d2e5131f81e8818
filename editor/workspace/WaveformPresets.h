#pragma once
// The waveform presets of the Partial Editor's set-up pop-up: eight generators by their
// four-character codes, in menu order, and the one call that fills a set from a code.

#include <cstdint>

class Partials;

struct WaveformPreset {
    const char* label;
    uint32_t code;
};

constexpr int32_t kWaveformPresetCount = 8;
extern const WaveformPreset kWaveformPresets[kWaveformPresetCount];

// The preset's generator over n harmonics; m is the asymmetry of 'atri', duty the active
// fraction (0..1) of 'sqdu'. False, with the set untouched, for a code outside the table.
bool MakeWaveformPreset(Partials& set, uint32_t code, int32_t n, float m, float duty);
