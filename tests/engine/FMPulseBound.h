#pragma once
// The most a note of an FM source followed by a pulse shaper can reach: the sum of the FM
// spectrum's amplitudes, each weighted as the pulse shaper weights it (the envelopes and
// decays after it only lower them). A sample beyond it is no peak the partials make.

#include <cmath>
#include <cstdint>

#include "engine/processors/modulation/SpectrumShapers.h"
#include "engine/processors/sources/FrequencyModulator.h"
#include "synth/dsp/ModulationKernels.h"
#include "synth/partials/Partials.h"

inline float FMPulsePeakBound(FrequencyModulator& fm, const PWM* pwm, uint8_t note) {
    Partials spectrum;
    fm.GenerateSpectrum(nullptr, spectrum, note);
    const bool shaped = pwm != nullptr && pwm->muted.load() == 0;
    const float duty = shaped ? pwm->duty.GetValue() / 100.0f : 0.0f;
    const int32_t kind = shaped ? pwm->type.load() : -1;
    double sum = 0.0;
    for (int32_t i = 0; i < spectrum.GetCount(); ++i) {
        const float f = spectrum.FieldOf(i, Partials::kFrequency);
        double s = shaped ? PulseFactor(duty, f) : 1.0;
        if (kind == kPWMStrong) s *= std::sqrt(f);
        if (kind == kPWMAggressive) s *= f;
        sum += std::fabs(spectrum.FieldOf(i, Partials::kAmplitude)) * s;
    }
    return static_cast<float>(sum * spectrum.outputGain);
}
