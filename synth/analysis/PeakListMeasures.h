#pragma once
// Measures on lists of peaks: a PeakList or a time_frame (anything with a peaks array of
// values that have a frequency and an amplitude). The harmonic measures need positive
// frequencies; a frequency of 0 or less has no harmonics.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/containers/TArray.h"
#include "synth/analysis/PeakList.h"

// abs(a - b) <= c.
inline bool IsClose(float a, float b, float c) {
    return std::fabs(a - b) <= c;
}

// a <= b and b / a within c of a whole number (from either side).
inline bool IsNearMultiple(float a, float b, float c) {
    if (!(a > 0.0f) || a > b) return false;
    const float r = b / a;
    const float fraction = r - std::floor(r);
    return fraction < c || fraction > 1.0f - c;
}

// Peaks that lie within t of a multiple k f (k >= 1) of f.
template <typename List>
int32_t CountHarmonics(const List& list, float f, float t) {
    if (!(f > 0.0f)) return 0;
    int32_t count = 0;
    for (const auto& q : list.peaks) {
        // The nearest multiple decides; no need to walk every k up to it.
        const float k = std::max(1.0f, std::round(q.frequency / f));
        if (std::fabs(k * f - q.frequency) <= t) ++count;
    }
    return count;
}

// The peak frequency with the most harmonics within t (the first on ties), or 0 when that
// count is below minCount.
template <typename List>
float FindMostHarmonics(const List& list, float t, int32_t minCount) {
    float best = 0.0f;
    int32_t bestCount = -1;
    for (const auto& p : list.peaks) {
        int32_t count = CountHarmonics(list, p.frequency, t);
        if (count > bestCount) {
            bestCount = count;
            best = p.frequency;
        }
    }
    return bestCount >= minCount && bestCount >= 0 ? best : 0.0f;
}

// The same within 1 Hz, answered only when more than 3 peaks are harmonics of it.
template <typename List>
float FindMostHarmonics(const List& list) {
    return FindMostHarmonics(list, 1.0f, 4);
}

// Indices of the peaks that are harmonics (within 1 Hz) of FindMostHarmonics(list); none
// when there is no such frequency.
template <typename List>
TArray<int32_t> HarmonicIndices(const List& list) {
    TArray<int32_t> indices;
    const float base = FindMostHarmonics(list);
    if (!(base > 0.0f)) return indices;
    for (int32_t i = 0; i < list.peaks.Count(); ++i) {
        const float q = list.peaks[i].frequency;
        const float k = std::max(1.0f, std::round(q / base));
        if (std::fabs(k * base - q) <= 1.0f) indices.AddItem(i);
    }
    return indices;
}

// Count and amplitude sum of the peaks at or above f whose ratio to f lies within 0.02 of
// a whole number.
template <typename List>
void HarmonicSum(const List& list, float f, int32_t* count, float* sum) {
    int32_t n = 0;
    float total = 0.0f;
    if (f > 0.0f) {
        for (const auto& q : list.peaks) {
            if (q.frequency >= f && IsNearMultiple(f, q.frequency, 0.02f)) {
                ++n;
                total += q.amplitude;
            }
        }
    }
    if (count != nullptr) *count = n;
    if (sum != nullptr) *sum = total;
}

// Index of the peak of largest amplitude (the first on ties), -1 for none.
template <typename List>
int32_t LoudestPeak(const List& list) {
    int32_t best = -1;
    for (int32_t i = 0; i < list.peaks.Count(); ++i) {
        if (best < 0 || list.peaks[i].amplitude > list.peaks[best].amplitude) best = i;
    }
    return best;
}

template <typename List>
float AmplitudeSum(const List& list) {
    float sum = 0.0f;
    for (const auto& p : list.peaks) sum += p.amplitude;
    return sum;
}

template <typename List>
float PeakEnergy(const List& list) {
    float sum = 0.0f;
    for (const auto& p : list.peaks) sum += p.amplitude * p.amplitude;
    return sum;
}

// Energy of b over energy of a; 0 when a has none.
template <typename List>
float EnergyRatio(const List& a, const List& b) {
    const float energy = PeakEnergy(a);
    return energy != 0.0f ? PeakEnergy(b) / energy : 0.0f;
}

// Every frequency divided by x (left alone for x = 0).
template <typename List>
void ScaleFrequencies(List& list, float x) {
    if (x == 0.0f) return;
    const float factor = 1.0f / x;
    for (auto& p : list.peaks) p.frequency *= factor;
}

// Index of the frame with the largest amplitude sum (the first on ties), -1 for none.
int32_t LoudestFrame(const TArray<time_frame>& frames);
// Index of the frame with the most peaks (the first on ties), -1 for none.
int32_t FullestFrame(const TArray<time_frame>& frames);
