#pragma once
// Filters on the partial list: each computes a gain per partial from its frequency and
// multiplies the target amplitude by it, once per voice and block. Frequencies are
// compared in Hz (target frequency x frequency scale, mode "Frequency") or as harmonic
// numbers (the target frequency itself, mode "Harmonics"); other modes do nothing. Also
// the sums and the gain setter that normalise a set.

#include <cstdint>

#include "synth/partials/Partials.h"

class FreqEnvelope;

enum FilterType : int32_t {
    kFilterLowPass = 0,
    kFilterHighPass = 1,
    kFilterBandPass = 2,
    kFilterBandReject = 3,
};

enum FilterShape : int32_t {
    kFilterShapeExponential = 0,            // max(x, 0)^k
    kFilterShapeExponentialConnecting = 1,  // SCurve(x, k)
    kFilterShapeSinc = 2,                   // the windowed sinc kernel
    kFilterShapeBrickwall = 3,              // pass or remove
};

// a x the curve at f (mode "Harmonics") or at f x frequency scale (mode "Frequency");
// unchanged for other modes.
void ApplyEnvelopeGain(Partials& set, const FreqEnvelope& envelope);
// a + the curve at the partial's current frequency value, whatever the mode.
void AddEnvelopeToTargetAmplitudes(Partials& set, const FreqEnvelope& envelope);

// Low-pass and high-pass fall over a transition band of width w beyond the cutoff c;
// band-pass and band-reject act on c - w/2 to c + w/2. k is the exponent of shapes 0 and 1.
void ApplyFilterShape(Partials& set, int32_t type, int32_t mode, float cutoff, float width,
                      int32_t shape, float exponent);
// A peak (or notch, for negative dB) of gain 10^(dB/20) at c, falling to 1 at c +- w/2.
// Nothing at 0 dB or width 0; -100 dB or less removes the band's centre.
void ApplyResonance(Partials& set, int32_t mode, float center, float gainDB, float width,
                    int32_t shape, float exponent);

// Sums and maximum over whole blocks (the unused lanes are 0 once the tail is cleared).
float SumAbsAmplitudes(const Partials& set);
float SumAbsTargetAmplitudes(const Partials& set);
float GetMaxAbsAmplitude(const Partials& set);
void SetGain(Partials& set, float gain);
