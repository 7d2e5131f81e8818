#pragma once
// Editing operations the partial editors and the partial sources apply to a set they own:
// per-partial accessors, selection, set-wide scaling, random mutation and removal. They
// run on the caller's thread and take no lock. Index arguments outside the set are
// ignored (getters answer 0); a side record index is clamped to the last record.

#include <cstdint>
#include <functional>

#include "base/strings/PString.h"
#include "synth/partials/Partials.h"

// Per-partial accessors; phases in cycles.
float GetAmplitude(const Partials& set, int32_t i);
void SetAmplitude(Partials& set, int32_t i, float value);
float GetFrequency(const Partials& set, int32_t i);
void SetFrequency(Partials& set, int32_t i, float value);
float GetPhase(const Partials& set, int32_t i);
void SetPhase(Partials& set, int32_t i, float value);
float GetPhaseRadians(const Partials& set, int32_t i);
void SetPhaseRadians(Partials& set, int32_t i, float value);
float GetPhaseDegrees(const Partials& set, int32_t i);
void SetPhaseDegrees(Partials& set, int32_t i, float value);
// A uniform phase in [0, 1) from the process-wide generator.
void RandomizePhase(Partials& set, int32_t i);
float GetIncrement(const Partials& set, int32_t i);
// An increment of 16384 or more is stored as 0.
void SetIncrement(Partials& set, int32_t i, float value);
float GetAmplitudeStep(const Partials& set, int32_t i);
void SetAmplitudeStep(Partials& set, int32_t i, float value);
float GetFrequencyStep(const Partials& set, int32_t i);
void SetFrequencyStep(Partials& set, int32_t i, float value);
float GetTargetAmplitude(const Partials& set, int32_t i);
void SetTargetAmplitude(Partials& set, int32_t i, float value);
float GetTargetFrequency(const Partials& set, int32_t i);
void SetTargetFrequency(Partials& set, int32_t i, float value);
int32_t GetCount(const Partials& set);
// Frequency to the nearest multiple of grid 1, 0.5 or 0.25 (halves up); another grid keeps
// it. A result at or below 0 silences the partial and keeps its frequency.
void SnapFrequency(Partials& set, int32_t i, float grid);
// Frequency + delta when that stays above 0; otherwise the partial is silenced.
void ShiftFrequency(Partials& set, int32_t i, float delta);

// Selection.
void DeselectAll(Partials& set);
// Partials a, a + 2, a + 4 ...
void SelectEveryOther(Partials& set, int32_t a);
void DeselectEveryOther(Partials& set, int32_t a);
// Partial a and every later one at exactly 1, 2, 4, 8 ... times its frequency.
void SelectOctavesOf(Partials& set, int32_t a);
void DeselectOctavesOf(Partials& set, int32_t a);
void ForEachSelectedPartial(Partials& set,
                            const std::function<void(PartialRecord&, int32_t)>& function);

// Set-wide edits.
// Selected partials: amplitude and target amplitude x x; with seed, an amplitude of exactly
// 0 becomes 0.01 first when x > 1 (so a silent partial can be raised).
void ScaleSelectedAmplitudes(Partials& set, float x, bool seed);
// Selected partials: phase x x, wrapped into [0, 360] degrees; with seed, a result of
// exactly 0 becomes 0.01 degrees when x > 1.
void ScaleSelectedPhases(Partials& set, float x, bool seed);
// Every frequency x x; 1 changes nothing.
void ScaleFrequencies(Partials& set, float x);
// A negative amplitude becomes positive with its phase moved by half a cycle.
void FlipNegativeAmplitudes(Partials& set);
// Every amplitude a to a uniform value in [a - r, a + r), r = min(8 / i, 1) x a x x / 2,
// from the process-wide generator; then flipped and the output gain recomputed.
void RandomizeAmplitudes(Partials& set, float x);
void RemovePartial(Partials& set, int32_t i);
void RemoveSelectedPartials(Partials& set);
// Moves the block data of the partials after i down by one and lowers the count; the side
// records stay.
void RemovePartialData(Partials& set, int32_t i);
void CopyHeaderTo(const Partials& set, Partials& destination);
PString ReturnEmptyPString();
