#pragma once

// A band of noise drawn as a polyline of (frequency, amplitude) points. A set of partials
// in noise mode owns a list of them and generates its noise partials from them.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "synth/partials/FreqAmpl.h"

class PBuffer;

class NoiseSegment {
public:
    static constexpr uint32_t kTag = FourCC("NSeg");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kDefaultPartialCount = 100;

    // n points (at least 2) evenly from f0 to f1, all with amplitude a.
    void MakeFlat(int32_t n, float f0, float f1, float a);
    // Piecewise linear amplitude, held flat beyond the ends; 0 without points.
    float GetAmplitudeAt(float frequency) const;
    // Largest amplitude, not below 0.
    float GetMaxAmplitude() const;
    void ScaleAmplitudes(float x);
    // Ascending by frequency.
    void Sort();
    // Takes over the other's points that lie outside this segment's range, then sorts.
    void Merge(const NoiseSegment& other);
    // First and last frequency; 0 for a segment without points.
    float GetFirstFrequency() const;
    float GetLastFrequency() const;

    // Chunk 'NSeg'. Unflatten: 0, or -1 on a missing or wrong tag or version, a truncated
    // chunk or an impossible point count; on -1 the segment is unchanged.
    void Flatten(PBuffer& buffer) const;
    int32_t Unflatten(PBuffer& buffer);

    TArray<FreqAmpl> points;
    int32_t partialCount = kDefaultPartialCount;  // noise partials generated (density)
    bool selected = false;
};
