#pragma once
// Kernels that modulate or reshape partials by frequency: tremolo and vibrato with their
// LFO, pulse-width shaping, inharmonicity, the octave filters and the harmonic-level
// setters. Each runs once per voice and block on one set, writes only target amplitudes,
// target frequencies, state slots and (the level setters in replace mode) the output
// gain, and never allocates. f below is a partial's target frequency, a its target
// amplitude.

#include <cstdint>

#include "synth/dsp/LFOShape.h"
#include "synth/partials/Partials.h"

class FreqEnvelope;

// Per partial: rate and depth from the envelopes at f (0 for a mode that is off); the LFO
// phase in the slot advances by rate x seconds per sample x frames (wrapped into [0, 1));
// w = the shape at the new phase. Tremolo: a = a + a x depth x w; vibrato:
// f = f + f x depth x w.
void ApplyTremolo(Partials& set, const FreqEnvelope& depth, const FreqEnvelope& rate, int32_t slot,
                  float frames, LFOShape shape);
void ApplyVibrato(Partials& set, const FreqEnvelope& depth, const FreqEnvelope& rate, int32_t slot,
                  float frames, LFOShape shape);

enum PWMType : int32_t { kPWMNormal = 0, kPWMStrong = 1, kPWMAggressive = 2 };
// a x |sin(pi d f)| (read from the sine table), times sqrt(f) for "Strong" and f for
// "Aggressive"; another type changes nothing.
void ApplyPWM(Partials& set, float duty, int32_t type);
// |sin(pi d f)|, the pulse's factor for a partial of frequency value f.
float PulseFactor(float duty, float f);

// f = f x sqrt(B f^2 + 1).
void ApplyInharmonicity(Partials& set, float amount);

// a x the envelope's curve over one octave: in mode "Harmonics" at the partial folded into
// [1, 2) by halving, in mode "Frequency" at log2 of its Hz folded into C4 to C5 (1 to 2).
// A partial that cannot be folded (at or below 0 Hz, not finite) is left unchanged.
void ApplyOctaveFilter(Partials& set, const FreqEnvelope& envelope);

// a x the level of the partial's position in its octave (f folded into [1, 2)).
struct OctaveLevels {
    float octave;  // 1
    float fifth;   // 3/2
    float third;   // 5/4, 7/4
    float ninth;   // 9/8, 11/8, 13/8, 15/8
    float other;
};
void ApplyOctaveLevels(Partials& set, const OctaveLevels& levels);

// Harmonics with a level of their own, in the order of the levels array; the 13th level is
// for every other partial.
inline constexpr int32_t kHarmonicLevelCount = 13;
// Change (replace false): a x level. Replace: a listed harmonic gets a = level, the levels
// given are summed and the output gain becomes 1 / sum (1 when not above 0); any other
// partial gets a x other level.
void ApplyHarmonicLevels(Partials& set, bool replace, const float* levels);
// By parity of a whole-numbered f (0 is even); a fractional f takes the other level.
// Change: a x level. Replace: a = level, all levels summed, output gain 1 / sum.
void ApplyEvenOddLevels(Partials& set, bool replace, float even, float odd, float other);

// Folds a harmonic frequency into [1, 2): by 1/32 while at or above 32, then by halves
// while at or above 2; below 1 unchanged. False (r untouched) for a non-finite value.
bool FoldIntoOctave(float f, float* r);
// Folds a frequency in Hz into [261.62558, 523.25116) and maps it to 1 + log2(h / C4)
// with the fast logarithm. False for a frequency not above 0 or not finite.
bool OctavePositionHz(float hertz, float* x);
// The kernel's fast log2 (the float's exponent bits plus a rational fit of the mantissa).
float FastLog2(float v);
