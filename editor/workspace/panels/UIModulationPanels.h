#pragma once
// The registry's entries for the effects that add or move partials by a modulation (the
// generated panel dressed by them, under the names UIIrregulator, UIDuplicatePartials,
// UIRingModulator and UIFrequencyModulator): the jitter and shimmer (their depths and rates
// and the LFO shape), the duplicate (a copy at a frequency ratio, mixed and detuned), the
// ring modulator (a sine modulator in hertz or in harmonics, the unit's buttons beside its
// row) and the two-operator FM source (ratio with its presets, and index).
//
// Switching the ring modulator's unit gives the modulator that unit's range and starting
// value (1.1 harmonics, 10 Hz); a refresh shows the unit stored and keeps the value a preset
// brought. A ratio preset sets the ratio within its range and refreshes the rows.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

class UIPartialProcessor;

void DressIrregulator(UIPartialProcessor& panel);
void DressDuplicatePartials(UIPartialProcessor& panel);
void DressFrequencyModulator(UIPartialProcessor& panel);
// A preset's ratio, held within the ratio's range, then the rows show it.
void SetFrequencyModulatorRatio(UIPartialProcessor& panel, float ratio);

// The modulator's starting value in each unit.
constexpr float kRingStartHarmonics = 1.1f;
constexpr float kRingStartHertz = 10.0f;

void DressRingModulator(UIPartialProcessor& panel);
