#pragma once
// WaveformPreview: one period's worth of the waveform a set of partials makes at 220 Hz,
// which the partial and noise editors draw faintly over their upper half. It is rendered
// from a copy of the set, on the window's thread, only when drawn after a change.

#include <cstdint>

#include "base/containers/TArray.h"
#include "base/geometry/PRect.h"

class Partials;
class PBufferWindow;

class WaveformPreview {
public:
    static constexpr int32_t kSamples = 2048;

    WaveformPreview();

    bool Valid() const { return valid_; }
    void Invalidate() { valid_ = false; }
    const TArray<float>& Samples() const { return samples_; }

    // The set's waveform (silence without a set), from a copy cut at the preview's Nyquist
    // frequency; the set's gain is brought up to date first.
    void Update(Partials* set);
    // Whether the frame is tall enough to show the preview at all.
    static bool Fits(const PRect& frame);
    // The polyline across the frame, centred a quarter down it.
    void Draw(PBufferWindow* buffer, const PRect& frame, uint32_t colour) const;

private:
    TArray<float> samples_;
    bool valid_ = false;
};
