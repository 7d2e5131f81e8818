/*
 * Reduces the bins to single figures for energy, flatness and harmonic content, and lists local
 * maxima. The noise decision combines flatness with the share of energy in peaks. That share and
 * the harmonicity use the interpolated peaks of FindPeaks, while ListPeaks applies its own simpler
 * test. Both kinds of peak search filter on the stored levels, so these must be up to date with
 * the amplitudes.
 */
#include <cmath>

#include "synth/analysis/AudioSpectrum.h"
#include "synth/analysis/PeakList.h"

float AudioSpectrum::Energy() const {
    float sum = 0.0f;
    for (const freq_ampl& b : bins) sum += b.amplitude * b.amplitude;
    return sum;
}

float AudioSpectrum::MaxAmplitude() const {
    float largest = 0.0f;
    for (int32_t i = 0; i < bins.Count(); ++i) {
        // Starting from the first bin rather than 0 lets a list of negative amplitudes return its
        // true largest.
        if (i == 0 || bins[i].amplitude > largest) largest = bins[i].amplitude;
    }
    return largest;
}

float AudioSpectrum::Flatness() const {
    const int32_t n = bins.Count();
    if (n == 0) return 0.0f;
    double logSum = 0.0;
    double sum = 0.0;
    for (const freq_ampl& b : bins) {
        if (b.amplitude > 0.0f) {
            logSum += std::log(b.amplitude);
            sum += b.amplitude;
        }
    }
    if (sum == 0.0) return 0.0f;
    // Geometric mean over arithmetic mean, the former through logarithms so that a long product
    // cannot underflow. Amplitudes 1 and 4 give 2 / 2.5 = 0.8; equal positive ones give 1.
    return static_cast<float>(std::exp(logSum / n) * n / sum);
}

float AudioSpectrum::PeakEnergyRatio() const {
    const float total = Energy();
    if (total == 0.0f) return 0.0f;
    PeakList peaks;
    FindPeaks(peaks, nullptr, -20.0f, 70.0f, 2000.0f, false, false);
    float sum = 0.0f;
    for (const freq_ampl& p : peaks.peaks) sum += p.amplitude * p.amplitude;
    // The peaks come only from 70 to 2000 Hz, but the total covers the whole spectrum, so energy
    // outside that range lowers the ratio.
    return sum / total;
}

float AudioSpectrum::Harmonicity() const {
    PeakList list;
    FindPeaks(list, nullptr, -40.0f, 120.0f, 2000.0f, false, false);
    const TArray<freq_ampl>& p = list.peaks;
    if (p.Count() == 0) return 0.0f;
    int32_t pairs = 0;
    for (int32_t i = 0; i < p.Count(); ++i) {
        for (int32_t j = i + 1; j < p.Count(); ++j) {
            float ratio = p[j].frequency / p[i].frequency;
            if (std::fabs(ratio - std::round(ratio)) <= 0.1f) ++pairs;
        }
    }
    // Divided by the number of peaks, not of pairs: 200, 400 and 600 Hz have ratios 2, 3 and 1.5,
    // so 2 / 3. Four peaks an octave apart give 6 / 4, above 1.
    return static_cast<float>(pairs) / p.Count();
}

bool AudioSpectrum::IsNoiseLike(float* flatness, float* nonPeakEnergy) const {
    // An empty spectrum counts as noise and leaves both outputs unwritten.
    if (bins.Count() == 0) return true;
    const float f = Flatness();
    const float rest = 1.0f - PeakEnergyRatio();
    if (flatness != nullptr) *flatness = f;
    if (nonPeakEnergy != nullptr) *nonPeakEnergy = rest;
    return f > 0.2f || rest > 0.6f;
}

// Needs a neighbour on both sides of i; equal neighbours make no maximum.
bool AudioSpectrum::IsPlainMaximum(int32_t i, float minLevel, float maxFrequency) const {
    return bins[i - 1].amplitude < bins[i].amplitude && bins[i + 1].amplitude < bins[i].amplitude &&
           bins[i].level > minLevel && bins[i].frequency < maxFrequency;
}

bool AudioSpectrum::ListPeaks(AudioSpectrum& out, float* frequency, float minLevel,
                              float maxFrequency) const {
    const int32_t count = bins.Count();
    if (count < 2) return false;
    const float spacing = bins[1].frequency - bins[0].frequency;
    int32_t best = -1;
    float bestFrequency = 0.0f;
    for (int32_t i = 1; i < count - 2; ++i) {
        if (!IsPlainMaximum(i, minLevel, maxFrequency)) continue;
        freq_ampl peak = bins[i];
        // Only the frequency is interpolated. Amplitudes 0.5, 1, 0.75 give an offset of 1/6 bin,
        // so 100 Hz at a spacing of 12 Hz becomes 102 Hz. The limit was tested before this shift,
        // so the result can lie slightly above maxFrequency.
        peak.frequency += InterpolateBinLinear(i, nullptr) * spacing;
        // Appending to the array being walked would add peaks to the bins themselves, so a
        // spectrum passed as its own output gets none.
        if (&out != this) out.bins.AddItem(peak);
        if (best < 0 || bins[i].amplitude > bins[best].amplitude) {
            best = i;
            bestFrequency = peak.frequency;
        }
    }
    if (frequency != nullptr) *frequency = bestFrequency;
    return best >= 0;
}

bool AudioSpectrum::StrongestPeakFrequency(float* frequency, float minLevel,
                                           float maxFrequency) const {
    AudioSpectrum ignored;
    return ListPeaks(ignored, frequency, minLevel, maxFrequency);
}
