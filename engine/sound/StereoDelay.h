#pragma once
// StereoDelay: puts a delayed copy of a mono block on the right channel of an interleaved
// stereo block. The delay is a share of 30 ms; when the share changes, the length glides
// towards the new one by at most 32 frames per block, resampling what the line holds so
// the right channel does not click. All storage is made by the constructor: processing a
// block never allocates.

#include <cstdint>

#include "base/containers/TArray.h"

class StereoDelay {
public:
    static constexpr int32_t kMaxLength = 9600;
    static constexpr int32_t kGlideStep = 32;

    StereoDelay();
    StereoDelay(const StereoDelay&) = delete;
    StereoDelay& operator=(const StereoDelay&) = delete;

    // out holds n mono samples in its first n floats and room for 2n; afterwards it holds
    // n frames with the mono signal on the left and the left delayed on the right.
    void Process(float* out, int32_t n, float amount, int32_t sampleRate);
    // The same for a block the caller knows to be silence (its n samples need not be
    // cleared). Once the line holds only silence and its length has settled, the block is
    // only cleared: a line of zeros plays the same from wherever its ring stands.
    void ProcessSilence(float* out, int32_t n, float amount, int32_t sampleRate);
    // The line holds only silence and keeps its length: a silent block leaves it silent.
    bool IsSettledAndSilent(float amount) const;

    // Frames for a share of the maximum delay time at a rate, capped at kMaxLength.
    int32_t LengthFor(float amount, int32_t sampleRate) const;

    int32_t TargetLength() const { return targetLength; }
    int32_t CurrentLength() const { return currentLength; }
    int32_t RingPosition() const { return ringPosition; }
    // Entry k of the ring in playing order (k = 0 is the next one to come out).
    float RingValue(int32_t k) const;

    float maximumDelayTime = 30.0f;  // milliseconds
    float lastAmount = -1.0f;        // none yet

private:
    void GlideLength();
    void Resample(int32_t newLength);
    void Delay(float* out, int32_t n, float amount, int32_t sampleRate);

    TArray<float> line;
    TArray<float> scratch;
    int32_t targetLength = 0;
    int32_t currentLength = 0;
    int32_t ringPosition = 0;
    // Silent frames written last (up to kMaxLength): the line is silent once they fill it.
    int32_t silentFrames = kMaxLength;
};
