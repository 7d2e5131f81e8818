#pragma once
// Kernels that change partials over time or move them in frequency: per-partial decay,
// jitter and shimmer, harmonizing, spectral compression, the shifts of ring modulation and
// the phase offset of detuned copies. Each runs once per voice and block, changes only
// targets, phases and state slots, and never allocates.

#include <cstdint>

#include "base/containers/TArray.h"
#include "synth/dsp/LFOShape.h"
#include "synth/partials/Partials.h"

// level = level slot x factor slot^frames (frames successive multiplications), stored
// back; a = level x a. True when every level is below 1e-5 (also for an empty set); false
// when a partial has no record, which holds no level.
bool ApplyDecay(Partials& set, int32_t levelSlot, int32_t factorSlot, int32_t frames);

// Per partial i, from element i of each array (the last element beyond an array's end):
// jitter depth (Hz) and rate, shimmer depth (percent) and rate. Both LFO phases advance by
// rate x seconds per sample x frames (the jitter phase never backwards);
// f = max(0, f + depth / frequency scale x w), a = a + a x shimmer depth x w x 0.01.
void ApplyJitterShimmer(Partials& set, const TArray<float>& jitterDepth,
                        const TArray<float>& jitterRate, const TArray<float>& shimmerDepth,
                        const TArray<float>& shimmerRate, int32_t jitterSlot, int32_t shimmerSlot,
                        int32_t frames, LFOShape shape);

// Pulls every f toward the nearest multiple of 1 / grid (grid 1, 2 or 4; halves round up)
// by the amount (1 puts it on the grid); another grid changes nothing.
void ApplyHarmonize(Partials& set, float amount, int32_t grid);

// Amount >= 0 moves every a toward the mean by the amount; below 0 spreads them (loud
// louder, quiet quieter, none below 0). The total absolute amplitude is kept.
void ApplyCompression(Partials& set, float amount);

// f + shift / frequency scale; for a negative shift |f + delta|, reflecting partials that
// would fall below 0.
void ShiftTargetFrequenciesHz(Partials& set, float shift);
// f + shift in frequency units, reflected as above for a negative shift; a positive shift
// that reaches 16384 removes the partial (target frequency and amplitude 0).
void ShiftTargetFrequencies(Partials& set, float shift);

// phase = x x f + phase, wrapped into [0, 16384) (sine-table units): a time shift.
void AdvancePhasesByFrequency(Partials& set, float x);
