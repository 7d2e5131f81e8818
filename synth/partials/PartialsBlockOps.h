#pragma once
// Block-wide helpers every kernel shares: phase units, phase increments, and plain scaling
// and clearing of the per-block targets. They run on the rendering thread and never
// allocate.

#include "synth/partials/Partials.h"

// Phases x 16384 and the phase-unit flag set, unless the phases already are in table units.
void ConvertPhasesToTableUnits(Partials& set);
// Phases x 2^-14 and the flag cleared, when the phases are in table units.
void ConvertPhasesToCycles(Partials& set);

// Phase increment = frequency x frequency scale x 16384 / rate, 0 above 8192 (beyond the
// Nyquist frequency). The first reads the current frequency, the second the target.
void UpdateIncrementsFromCurrent(Partials& set, float sampleRate);
void UpdateIncrements(Partials& set, float sampleRate);

// Target amplitudes x x; 1 changes nothing, 0 clears them.
void ScaleAmplitudes(Partials& set, float x);
// Target amplitudes x x with no shortcut.
void MultiplyTargetAmplitudes(Partials& set, float x);
// Target frequencies x x; 1 changes nothing.
void ScaleTargetFrequencies(Partials& set, float x);
void ClearTargetAmplitudes(Partials& set);
void ClearAmplitudes(Partials& set);
void ClearPhases(Partials& set);
