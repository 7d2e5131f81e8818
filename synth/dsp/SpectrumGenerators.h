#pragma once
// Generators that fill a set with a spectrum beyond the standard waveforms of Partials
// itself: a geometric series, a table of harmonic amplitudes, an FM pair, a band of noise
// and a vowel. The waveform generators clear the set, flip negative amplitudes into half a
// cycle of phase and set the output gain to 1 / (sum of absolute amplitudes).

#include <cstdint>

#include "base/system/Random.h"
#include "synth/partials/Partials.h"

// n partials: frequency 1 and amplitude 1 first, then frequency (previous + offset) x
// factor and amplitude previous x amplitude factor.
void MakeGeometricSeries(Partials& set, int32_t n, float factor, float offset,
                         float amplitudeFactor);

// Harmonic k with table[k - 1], k = 1 .. n. With random phases, harmonic k's phase is the
// k-th value of a generator seeded from the set's address, so rebuilding the same set gives
// the same phases and different sets get different ones.
void SetFromHarmonicAmplitudes(Partials& set, const float* table, int32_t n, bool randomPhases);

// The generator state a processor or set derives from its own address: word 0 = address
// XOR 0x987654321abcdef0, word 1 = 0x3738023750375209.
RandomState StateSeededFromObject(const void* object);

// Carrier at 1 with sidebands 1 +- k / ratio at amplitude J_k(index), k below n / 2, until
// |J_k| falls below 1e-4; lower sidebands below 0 are reflected and accumulated.
void MakeFMSpectrum(Partials& set, float ratio, float index, int32_t n);

enum NoiseSpectrum : int32_t {
    kNoiseWhite = 0,
    kNoisePink = 1,   // 3 dB/octave: partials evenly spaced in log frequency
    kNoiseBrown = 2,  // 6 dB/octave
    kNoiseSinc = 3,
};
// Adds (no clear, no gain) about count partials of level v from centre - width/2 to
// centre + width/2, in harmonic units or Hz, drawing phases (and jitter) from the caller's
// generator state. Non-finite bands add nothing.
void MakeNoiseBand(Partials& set, float centre, float width, float level, bool harmonicUnits,
                   int32_t spectrum, int32_t count, RandomState* state, bool randomize);

// Three formant partials in Hz (amplitudes 1, 0.9, 0.5) for voice type 0 to 2 and vowel
// 0 to 5; other arguments leave the set empty.
void MakeVowel(Partials& set, int32_t voiceType, int32_t vowel);
