#pragma once

// A curve over frequency with a frequency mode, a position along a controlling parameter
// and a selected flag. Processors evaluate it at each partial's frequency.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "synth/curves/MultiSegmentCurve.h"

class PBuffer;

class FreqEnvelope {
public:
    static constexpr uint32_t kTag = FourCC("FEnv");
    static constexpr int32_t kVersion = 1;
    // How the curve's axis is read; other modes make the envelope contribute nothing.
    static constexpr int32_t kModeFrequency = 0;  // Hz
    static constexpr int32_t kModeHarmonics = 3;  // harmonic number, 1 = fundamental

    FreqEnvelope() = default;
    FreqEnvelope(const FreqEnvelope& other) = default;
    FreqEnvelope(FreqEnvelope&& other) noexcept = default;
    virtual ~FreqEnvelope() = default;
    // Copies curve, mode, position and flag; reuses this envelope's storage when it is
    // large enough (the audio thread copies into per-voice envelopes every block).
    FreqEnvelope& operator=(const FreqEnvelope& other) = default;
    FreqEnvelope& operator=(FreqEnvelope&& other) noexcept = default;

    // Chunk 'FEnv'. Unflatten: 0, or -1 on a wrong tag or version, a truncated chunk or a
    // failing curve; on -1 the envelope is unchanged.
    virtual void Flatten(PBuffer& buffer) const;
    virtual int32_t Unflatten(PBuffer& buffer);

    float GetValue(float x) const { return curve.GetValue(x); }
    // The curve becomes one point (0, v) of type S-curve and shape 1, random off.
    void ResetToConstant(float v);
    void SetMode(int32_t newMode) { mode = newMode; }
    int32_t GetMode() const { return mode; }
    void RandomizeCurve(float amount, int32_t flags, bool clamp);

    MultiSegmentCurve curve;
    int32_t mode = kModeFrequency;
    float position = 0.0f;  // along the controlling parameter, 0 to 1
    bool selected = false;  // the envelope being edited
};
