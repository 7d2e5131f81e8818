// Block rendering: every channel's sound into a mono buffer in sub-blocks, then, for the
// standalone devices, the stereo delay, the output gain, the peak holds and clipping.
// Nothing here allocates; the engine mutex is the only lock taken here (each sound takes
// its own inside, after it). While no voice sounds a block is silence at the cost of
// clearing it: no channel is rendered, and the delay and the output stage are skipped
// once the delay line has played out.

#include <algorithm>
#include <cstring>

#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

void SoundManager::RenderMono(uint64_t position, int32_t n, float* out) {
    RenderChannels(position, n, out);
}

bool SoundManager::RenderChannels(uint64_t position, int32_t n, float* out) {
    samplePosition.store(position);
    if (n <= 0 || out == nullptr) return false;
    nextBlockPosition_.store(position + static_cast<uint64_t>(n));
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(n));

    std::lock_guard<std::mutex> lock(mutex);
    // Messages that arrived since the last block take effect at this block's first frame,
    // which is where their notes' envelopes start, or at their own frame in it.
    ApplyQueuedEventsLocked(position, position + static_cast<uint64_t>(n));
    if (!renderingEnabled.load(std::memory_order_relaxed) ||
        renderingPauses.load(std::memory_order_relaxed) > 0)
        return false;
    bool sounding = false;
    for (SoundChannel* channel : channels) {
        if (channel->sound != nullptr && channel->sound->NeedsRendering()) sounding = true;
    }
    if (!sounding) return false;
    // A sub-block below one frame would never finish the block.
    const int32_t chunk = std::clamp(subBlockSize.load(std::memory_order_relaxed), 1, n);
    for (int32_t offset = 0; offset < n; offset += chunk) {
        const int32_t frames = std::min(chunk, n - offset);
        const uint64_t time = position + static_cast<uint64_t>(offset);
        for (SoundChannel* channel : channels) {
            if (channel->sound != nullptr) channel->sound->Render(time, frames, out + offset);
        }
    }
    return true;
}

bool SoundManager::RenderBlock(uint64_t position, int32_t n, float* out) {
    const bool rendered = RenderChannels(position, n, out);
    if (n <= 0 || out == nullptr) return false;
    const float amount = stereoDelayAmount.load(std::memory_order_relaxed);
    if (!rendered) {
        if (amount <= 0.0f || stereoDelay.IsSettledAndSilent(amount)) {
            ApplySilentOutputStage(out, n);
            // A paused engine is not silent: its voices wait.
            return keptBackCount_.load(std::memory_order_relaxed) == 0 &&
                   renderingEnabled.load(std::memory_order_relaxed) &&
                   renderingPauses.load(std::memory_order_relaxed) == 0;
        }
        // The delay line still plays out what the last voices left in it.
        stereoDelay.ProcessSilence(out, n, amount, sampleRate.load(std::memory_order_relaxed));
        ApplyOutputStage(out, n);
        return false;
    }
    if (amount <= 0.0f) {
        // Backwards, so each mono sample is read before its slot takes a stereo frame.
        for (int32_t i = n - 1; i >= 0; --i) out[2 * i + 1] = out[2 * i] = out[i];
    } else {
        stereoDelay.Process(out, n, amount, sampleRate.load(std::memory_order_relaxed));
    }
    ApplyOutputStage(out, n);
    return false;
}

void SoundManager::ContinueClockAt(uint64_t position) {
    samplePosition.store(position);
    nextBlockPosition_.store(position);
}

void SoundManager::ApplySilentOutputStage(float* out, int32_t n) {
    // Silence leaves the peak holds as they are: a hold never falls below 0, and not
    // touching them keeps a reset from the GUI that races this block.
    std::memset(out, 0, 2 * sizeof(float) * static_cast<size_t>(n));
}

void SoundManager::ApplyOutputStage(float* out, int32_t n) {
    const float g = gain.load(std::memory_order_relaxed) * GetVolume();
    // The holds are kept locally for the block and stored once: the same maxima, without
    // an atomic write per frame.
    float peaks[kPeakHoldCount];
    for (int32_t k = 0; k < kPeakHoldCount; ++k) {
        peaks[k] = peakHolds[k].load(std::memory_order_relaxed);
    }
    bool clip = false;
    for (int32_t i = 0; i < n; ++i) {
        float l = g * out[2 * i];
        float r = g * out[2 * i + 1];
        peaks[0] = std::max(peaks[0], l);
        peaks[1] = std::max(peaks[1], r);
        peaks[2] = std::max(peaks[2], l);
        peaks[3] = std::max(peaks[3], r);
        float cl = std::clamp(l, -1.0f, 1.0f);
        float cr = std::clamp(r, -1.0f, 1.0f);
        if (cl != l || cr != r) clip = true;
        out[2 * i] = cl;
        out[2 * i + 1] = cr;
    }
    for (int32_t k = 0; k < kPeakHoldCount; ++k) {
        peakHolds[k].store(peaks[k], std::memory_order_relaxed);
    }
    if (clip) clipped.store(true, std::memory_order_relaxed);
}
