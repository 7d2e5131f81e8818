#pragma once
// AudioSample: a WAV or AIFF sound held as one float array per channel for analysis, cut
// into timelines of spectral peaks or into amplitude envelopes.

#include <cstdint>

#include "base/containers/TArray.h"
#include "base/containers/TList.h"
#include "base/strings/PString.h"

class DataItem;
struct PeakList;

// How the analysis position advances: 0 by the hop; 1 to 6 every 50, 100, 200, 300, 400,
// 500 ms; 10 to 13 in steps that widen after the first one or two seconds.
enum SamplingStrategy : int32_t {
    kSampleByHop = 0,
    kSampleEvery50ms = 1,
    kSampleEvery100ms = 2,
    kSampleEvery200ms = 3,
    kSampleEvery300ms = 4,
    kSampleEvery400ms = 5,
    kSampleEvery500ms = 6,
    kSample50Then100ms = 10,
    kSample50Then100Then200ms = 11,
    kSample100Then200ms = 12,
    kSample100Then200Then300ms = 13
};

class AudioSample {
public:
    // Frames read from one file at most.
    static constexpr int32_t kMaxFrames = 10000000;

    AudioSample() { channels.SetGrowStep(128); }
    explicit AudioSample(const PString& path);

    // A name ending in ".wav" (any case) is read as WAV, everything else as AIFF. 0, or
    // kAnalysisFailed with the sample unchanged when no frame could be read.
    int32_t LoadFile(const PString& path);
    int32_t ChannelCount() const { return channels.Count(); }
    int32_t FrameCount() const { return channels.Count() > 0 ? channels[0].Count() : 0; }

    // Appends one PeakList (owned by the caller) per analysis window of length four periods
    // of the lowest frequency; peaks between 30 and 2000 Hz whose level lies above
    // threshold dB of the window's strongest bin, frequencies divided by divisor. Stops at
    // the first window whose largest sample is below minLevel dB. hop (seconds) 0 means
    // half a period. 0, or a refusal before anything is appended: kAnalysisNoChannel,
    // kAnalysisBadFrequency (no window, or a transform above the size limit),
    // kAnalysisBadStep (a hop or strategy step under one sample), kAnalysisBadStrategy.
    int32_t AnalyzeTimeframes(TList<PeakList*>& out, int32_t channel, float hop,
                              float lowestFrequency, int32_t strategy, float divisor,
                              float threshold, float minLevel) const;

    // Replaces envelope with the normalised half peak-to-peak swing of each step of stepMs
    // from start on (a negative channel reads channel 0), with a leading 0 when fromZero
    // is set; quiet values (below 1e-4) at the end are removed. 0, or, with an empty
    // envelope: kAnalysisNoChannel, kAnalysisBadStep (a step under one sample) or
    // kAnalysisSilent (every step silent).
    int32_t ExtractEnvelope(TArray<float>& envelope, int32_t channel, float stepMs, bool fromZero,
                            int32_t start) const;

    PString name;
    float sampleRate = 0.0f;
    TArray<TArray<float>> channels;
};

// Three-point smoothing (weights 0.333), then division by the largest value (left as it
// is when that is not positive).
void SmoothEnvelope(TArray<float>& envelope);
// Smooths, keeps the values at even positions and doubles the step held in stepMs.
void HalveEnvelopeResolution(TArray<float>& envelope, DataItem& stepMs);
