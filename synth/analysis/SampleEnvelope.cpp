/*
 * Reduces one channel of a sample to an envelope with one value per time step, scaled so that the
 * largest is 1. Smoothing and halving then work in place on such an envelope. A refused extraction
 * leaves the envelope empty.
 */
#include <algorithm>
#include <cmath>

#include "base/attributes/DataItem.h"
#include "synth/analysis/AnalysisStatus.h"
#include "synth/analysis/AudioSample.h"

int32_t AudioSample::ExtractEnvelope(TArray<float>& envelope, int32_t channel, float stepMs,
                                     bool fromZero, int32_t start) const {
    envelope.SetCount(0);
    if (channel < 0) channel = 0;
    if (channel >= ChannelCount()) return kAnalysisNoChannel;
    // The step is cut to whole samples: 1 ms at 11025 Hz gives 11, so a value may span slightly
    // less than stepMs.
    const float samples = std::trunc(std::trunc(sampleRate) * stepMs / 1000.0f);
    // A step under one sample would never move on.
    if (!(samples >= 1.0f)) return kAnalysisBadStep;
    const int64_t step = static_cast<int64_t>(std::min(samples, 2e9f));
    const float* data = channels[channel].Data();
    const int64_t length = channels[channel].Count();
    if (fromZero) envelope.AddItem(0.0f);
    float largest = 0.0f;
    for (int64_t p = std::max<int64_t>(start, 0); p < length;) {
        const int64_t end = std::min(p + step, length);
        // Both extremes start at 0, so a window from -0.4 to 0.8 gives 0.6, but one that stays
        // between 0.2 and 0.6 gives 0.3.
        float high = 0.0f;
        float low = 0.0f;
        for (int64_t i = p; i < end; ++i) {
            high = std::max(high, data[i]);
            low = std::min(low, data[i]);
        }
        const float value = (high - low) / 2.0f;
        envelope.AddItem(value);
        largest = std::max(largest, value);
        p = end;
    }
    if (!(largest > 0.0f)) {
        envelope.SetCount(0);
        return kAnalysisSilent;
    }
    for (float& v : envelope) v /= largest;
    int32_t n = envelope.Count();
    while (n > 0 && envelope[n - 1] < 1e-4f) --n;
    envelope.SetCount(n);
    return kAnalysisOk;
}

void SmoothEnvelope(TArray<float>& envelope) {
    const int32_t n = envelope.Count();
    if (n == 0) return;
    // Averaging needs the old neighbours, which the loop overwrites. The two end values are not
    // averaged, only rescaled.
    TArray<float> copy = envelope;
    for (int32_t i = 1; i + 1 < n; ++i)
        envelope[i] = (copy[i - 1] + copy[i] + copy[i + 1]) * 0.333f;
    float largest = *std::max_element(envelope.begin(), envelope.end());
    if (largest > 0.0f) {
        for (float& v : envelope) v /= largest;
    }
}

void HalveEnvelopeResolution(TArray<float>& envelope, DataItem& stepMs) {
    SmoothEnvelope(envelope);
    const int32_t n = envelope.Count();
    int32_t kept = 0;
    // Smoothing first lets the dropped odd values act on the kept ones; five values keep indices
    // 0, 2 and 4.
    for (int32_t i = 0; i < n; i += 2) envelope[kept++] = envelope[i];
    envelope.SetCount(kept);
    stepMs.SetFloat(stepMs.AsFloat() * 2.0f);
}
