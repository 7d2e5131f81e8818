#pragma once

// A set of frequency envelopes at positions 0 to 1 along a controlling parameter. For a
// voice it yields the envelope interpolated at the parameter's current value, so the curve
// itself morphs with the parameter. It also keeps, per voice, what the curve editor shows.
//
// Process, ProcessAt and GetEnvelopeAt run per voice and block on the audio thread: they
// copy or morph into the caller's envelope, reusing its storage, and take no lock.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "synth/curves/FreqEnvelope.h"

class PBuffer;
class ParameterSource;
struct VoiceContext;

// output[j] = t * second[j] + (1 - t) * first[j] over the output's size, each index
// clamped to its table's last entry (an empty table reads as 0).
void LerpTables(TArray<float>& output, const TArray<float>& first, const TArray<float>& second,
                float t);

// Blends A into B by t. Envelopes with different point counts do not morph: the output
// becomes a copy of A. Otherwise the output's points and mode are set (its position and
// flag are kept) and the random tables are blended.
void MorphEnvelopes(const FreqEnvelope& a, const FreqEnvelope& b, float t, FreqEnvelope& output);

// What the curve editor shows for one voice.
struct FreqEnvelopeMonitor {
    std::atomic<float> position{0.0f};  // where the voice was last evaluated
    std::atomic<int32_t> hold{0};       // redraws left to show it
    float shownPosition = -1.0f;        // position the envelope was computed for
    FreqEnvelope envelope;
};

class FreqEnvelopeArray {
public:
    static constexpr uint32_t kTag = FourCC("FTVE");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kMaxMonitors = 16;

    FreqEnvelopeArray() = default;
    FreqEnvelopeArray(const FreqEnvelopeArray&) = delete;
    FreqEnvelopeArray& operator=(const FreqEnvelopeArray&) = delete;
    virtual ~FreqEnvelopeArray() = default;

    // Chunk 'FTVE'. Unflatten: 0, or -1 on a wrong tag or version, a truncated chunk or a
    // member that is not a valid 'FEnv'; on -1 the envelopes are unchanged.
    virtual void Flatten(PBuffer& buffer) const;
    virtual int32_t Unflatten(PBuffer& buffer);

    // Envelope for a voice at the controlling parameter's value for its note (percent);
    // nothing without a controlling parameter.
    void Process(const VoiceContext* context, FreqEnvelope& output, uint8_t note, int32_t voice);
    // The same at a given position (0 to 1).
    void ProcessAt(float x, FreqEnvelope& output, int32_t monitor);
    // Copy of, or morph between, the envelopes around x. Leaves the output alone when the
    // array is empty.
    void GetEnvelopeAt(float x, FreqEnvelope& output) const;
    // Inserts an envelope at x (a copy of its lower neighbour, or the morph there) and
    // returns its index.
    int32_t InsertEnvelopeAt(float x, bool copy, bool select);
    // Limits positions to [0, 1], sorts, and drops envelopes that can never be reached.
    void CheckConsistency();

    void SetMode(int32_t mode);
    // The first envelope's mode; 3 (harmonics) without envelopes.
    int32_t GetMode() const;
    void RandomizeCurves(float amount, int32_t flags, bool clamp);

    // Editing that keeps every curve at the same number of points.
    void PropagatePointInsert(const MultiSegmentCurve& edited, int32_t index);
    void RemovePointFromAll(int32_t index, bool allowLast);
    void ResetAllToFirstPoint();
    void SetPointTypeInAll(int32_t index, int32_t type);

    int32_t CountEnvelopes() const { return envelopes.Count(); }
    // Envelope i, or null outside the array.
    FreqEnvelope* GetEnvelope(int32_t i);
    const FreqEnvelope* GetEnvelope(int32_t i) const;
    // Copies the envelope in at the index (below 0 or at the end appends).
    void InsertEnvelope(const FreqEnvelope& envelope, int32_t index);
    // Nothing outside the array.
    void RemoveEnvelopeAt(int32_t index);

    ParameterSource* controllingParameter = nullptr;  // position per voice, in percent
    TArray<FreqEnvelope> envelopes;                   // sorted by position
    int32_t monitorCount = kMaxMonitors;
    int32_t monitorHold = 10;
    FreqEnvelopeMonitor monitors[kMaxMonitors];

private:
    void Monitor(int32_t index, float x);
};
