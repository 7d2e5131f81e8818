#include "editor/curves/preview/WaveformPreview.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/chunks/PBufferWindow.h"
#include "synth/bank/SharedTables.h"
#include "synth/partials/Partials.h"

namespace {

constexpr float kPreviewFrequency = 220.0f;
constexpr float kPreviewSampleRate = 44100.0f;
constexpr int32_t kPreviewCutFrequency = 22050;
// The preview's amplitude as a share of the frame's height; below 10 pixels it is left out.
constexpr float kHeightShare = 0.225f;
constexpr float kLeastHeight = 10;

}  // namespace

WaveformPreview::WaveformPreview() {
    samples_.SetCount(kSamples);
    std::fill(samples_.begin(), samples_.end(), 0.0f);
}

void WaveformPreview::Update(Partials* set) {
    std::fill(samples_.begin(), samples_.end(), 0.0f);
    valid_ = true;
    if (set == nullptr) return;
    BuildSharedTables();  // the oscillator bank renders nothing without them
    set->UpdateGain();
    auto scratch = std::make_unique<Partials>();
    set->CopyTo(*scratch, kPreviewCutFrequency, kPreviewFrequency, true);
    scratch->SetBaseFrequency(kPreviewFrequency, kPreviewSampleRate, true);
    scratch->CopyAsTargetsTo(*scratch);
    scratch->Render(kSamples, samples_.Data());
}

bool WaveformPreview::Fits(const PRect& frame) {
    return frame.Height() * kHeightShare >= kLeastHeight;
}

void WaveformPreview::Draw(PBufferWindow* buffer, const PRect& frame, uint32_t colour) const {
    const float g = frame.Height() * kHeightShare;
    const float y0 = std::floor(frame.top + frame.Height() * 0.25f);
    const auto row = [&](float s) { return std::floor(y0 - g * s + 0.5f); };
    float previous = row(samples_[0]);
    int32_t n = 1;
    for (float x = frame.left + 1; x < frame.right; x += 1, ++n) {
        // Half a period of 220 Hz across as many columns as the preview is high.
        const auto k = static_cast<int32_t>(std::floor(static_cast<float>(n) * 100 / g + 0.5f));
        if (k >= kSamples) break;
        const float y = row(samples_[k]);
        buffer->DrawLine(x - 1, previous, x, y, colour, 1, 1);
        previous = y;
    }
}
