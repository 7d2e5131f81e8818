#pragma once
// The panels of the effects that add or move partials by a modulation: UIIrregulator
// (jitter and shimmer, their depths and rates and the LFO shape), UIDuplicatePartials (a
// copy at a frequency ratio, mixed and detuned), UIRingModulator (a sine modulator in
// hertz or in harmonics) and UIFrequencyModulator (a two-operator FM source: ratio with
// its presets, and index).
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
class RingModulator;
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

class UIRingModulator : public UIControllerRowsPanel {
public:
    // The modulator's starting value in each unit.
    static constexpr float kStartHarmonics = 1.1f;
    static constexpr float kStartHertz = 10.0f;

    UIRingModulator(RingModulator* processor, UIWorkspace* workspace);

    // The user's choice of unit (RingModulator::kModeHertz or kModeHarmonics); another
    // value changes nothing.
    void SetUnit(int32_t unit);

    UIUniversalController* unitSelector = nullptr;

private:
    void Build() override;
};

class UIFrequencyModulator : public UIControllerRowsPanel {
public:
    UIFrequencyModulator(FrequencyModulator* processor, UIWorkspace* workspace);

    // A preset's ratio, held within the ratio's range, then the rows show it.
    void SetRatio(float ratio);

    UIUniversalControllerT<float>* ratioPresets = nullptr;

private:
    void Build() override;
};
