/*
 * Converts the bins to and from a set of partials and keeps a bin's amplitude and dB level in
 * step. Filling from partials ends with amplitudes scaled to a peak of 1, while the way out hands
 * them over unscaled.
 */
#include <algorithm>
#include <cmath>

#include "synth/analysis/AudioSpectrum.h"
#include "synth/dsp/SynthMath.h"
#include "synth/partials/Partials.h"

namespace {
constexpr float kTwoPi = 6.2831853f;
}

void AudioSpectrum::ToPartials(Partials* partials, float fundamentalHz) {
    if (partials == nullptr) return;
    partials->Clear();
    fundamental = fundamentalHz;
    // Zero asks for an estimate, made before the cut to kMaxPartials so that it sees the full
    // list. The cut and the stored fundamental change this spectrum too, not just the partials.
    if (fundamental == 0.0f) FindFundamental();
    TruncatePeaks(kMaxPartials);
    // Without a positive fundamental there are no harmonic numbers: frequencies stay in Hz.
    const bool harmonic = partials->harmonicMode != 0 && fundamental > 0.0f;
    for (const freq_ampl& b : bins) {
        float frequency = harmonic ? b.frequency / fundamental : b.frequency;
        // Radians become cycles: a phase of pi gives 0.5.
        partials->AddPartial(frequency, b.amplitude, b.phase / kTwoPi);
    }
    partials->SortByFrequency();
}

void AudioSpectrum::FromPartials(const Partials* partials) {
    bins.SetCount(0);
    if (partials == nullptr) return;
    for (int32_t i = 0; i < partials->GetCount(); ++i) {
        // The level is a placeholder until NormalizeAmplitudes fills it in.
        bins.AddItem({partials->FieldOf(i, Partials::kFrequency) * partials->frequencyScale,
                      partials->FieldOf(i, Partials::kAmplitude), 0.0f,
                      partials->FieldOf(i, Partials::kPhase)});
    }
    NormalizeAmplitudes(true);
}

void AudioSpectrum::NormalizeAmplitudes(bool scale) {
    if (scale && bins.Count() > 0) {
        float largest = bins[0].amplitude;
        for (const freq_ampl& b : bins) largest = std::max(largest, b.amplitude);
        // Keeps bins that are all zero at 0 instead of dividing 0 by 0 into NaN.
        if (largest == 0.0f) largest = 1e-4f;
        if (largest > 0.0f) {
            for (freq_ampl& b : bins) b.amplitude /= largest;
        }
    }
    for (freq_ampl& b : bins) b.level = AmplitudeToDB(b.amplitude, kFloorDB);
}

void AudioSpectrum::NormalizeLevels(bool shift) {
    if (shift && bins.Count() > 0) {
        float largest = bins[0].level;
        for (const freq_ampl& b : bins) largest = std::max(largest, b.level);
        // Levels of -30 and -12 become -18 and 0; the amplitudes are then rebuilt from them.
        for (freq_ampl& b : bins) b.level -= largest;
    }
    for (freq_ampl& b : bins) b.amplitude = DBToAmplitude(b.level, kFloorDB);
}

void AudioSpectrum::UpdateLevels() {
    // Levels become relative to the largest bin while the amplitudes keep their values, unlike
    // NormalizeAmplitudes(true).
    float largest = MaxAmplitude();
    if (largest == 0.0f) largest = 1e-4f;
    for (freq_ampl& b : bins) b.level = AmplitudeToDB(b.amplitude / largest, kFloorDB);
}
