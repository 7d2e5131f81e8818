#pragma once
// How kernels read a FreqEnvelope at a partial: mode "Harmonics" at the frequency value,
// mode "Frequency" at the value x frequency scale (Hz); any other mode switches the
// envelope off and the kernel uses its own neutral value.

#include "synth/curves/FreqEnvelope.h"

inline float EnvelopeAt(const FreqEnvelope& envelope, float frequency, float scale, float neutral) {
    switch (envelope.mode) {
        case FreqEnvelope::kModeHarmonics:
            return envelope.curve.GetValue(frequency);
        case FreqEnvelope::kModeFrequency:
            return envelope.curve.GetValue(frequency * scale);
        default:
            return neutral;
    }
}
