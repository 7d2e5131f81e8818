#pragma once
// The display options that all spectrum editors share for their vertical axis: amplitudes
// in decibels or linear, the decibel value printed for the loudest partial, the decibel
// range from top to bottom, and phase labels in degrees or radians. They are plain
// process-wide values; the main editor keeps them in its settings and sets them here, and
// a click on an editor's label strip flips them for all editors at once.

#include <cstdint>

struct SpectrumDisplayOptions {
    bool useDecibels = true;      // "use_dB_for_amplitude"
    int32_t maximumDecibels = 0;  // "dB_for_maximum_amplitude": 0, 60, 80 or 100
    int32_t decibelRange = 60;    // "number_of_decibels_to_display": 60, 80 or 100
    bool useDegrees = false;      // "use_degrees_for_labels"
};

SpectrumDisplayOptions GetSpectrumDisplayOptions();
// Values out of their choices are taken as the nearest allowed one.
void SetSpectrumDisplayOptions(const SpectrumDisplayOptions& options);
