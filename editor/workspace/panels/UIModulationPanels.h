#pragma once
// The panels of the effects that add or move partials by a modulation: UIIrregulator
// (jitter and shimmer, their depths and rates and the LFO shape), UIDuplicatePartials (a
// copy at a frequency ratio, mixed and detuned), UIFrequencyModulator (a two-operator FM
// source: ratio with its presets, and index), and the registry's entry of the ring
// modulator (UIRingModulator, the generated panel dressed by it: a sine modulator in hertz
// or in harmonics, the unit's buttons beside its row).
//
// Switching the ring modulator's unit gives the modulator that unit's range and starting
// value (1.1 harmonics, 10 Hz); a refresh shows the unit stored and keeps the value a preset
// brought. A ratio preset sets the ratio within its range and refreshes the rows.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>

#include "editor/workspace/panels/UILevelPanels.h"

class DuplicatePartials;
class FrequencyModulator;
class Irregulator;
class UIUniversalController;

class UIIrregulator : public UIControllerRowsPanel {
public:
    UIIrregulator(Irregulator* processor, UIWorkspace* workspace);

    UIUniversalControllerT<int32_t>* shapeSelector = nullptr;

private:
    void Build() override;
};

class UIDuplicatePartials : public UIControllerRowsPanel {
public:
    UIDuplicatePartials(DuplicatePartials* processor, UIWorkspace* workspace);

    UIUniversalControllerT<float>* multiplierSelector = nullptr;

private:
    void Build() override;
};

// The modulator's starting value in each unit.
constexpr float kRingStartHarmonics = 1.1f;
constexpr float kRingStartHertz = 10.0f;

void DressRingModulator(UIPartialProcessor& panel);

class UIFrequencyModulator : public UIControllerRowsPanel {
public:
    UIFrequencyModulator(FrequencyModulator* processor, UIWorkspace* workspace);

    // A preset's ratio, held within the ratio's range, then the rows show it.
    void SetRatio(float ratio);

    UIUniversalControllerT<float>* ratioPresets = nullptr;

private:
    void Build() override;
};
