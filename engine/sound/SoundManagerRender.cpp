// Block rendering: every channel's sound into a mono buffer in sub-blocks, then, for the
// standalone devices, the stereo delay, the output gain, the peak holds and clipping.
// Nothing here allocates; the engine mutex is the only lock taken here (each sound takes
// its own inside, after it). While no voice sounds a block is silence at the cost of
// clearing it: no channel is rendered, and the delay and the output stage are skipped
// once the delay line has played out.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/threads/AtomicDecay.h"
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
    messageRound_.fetch_add(1, std::memory_order_relaxed);
    // Messages that arrived since the last block take effect at their own frames, or at
    // this block's first frame when theirs has passed.
    const uint64_t end = position + static_cast<uint64_t>(n);
    TakeQueuedEventsLocked();
    ApplyDueEventsLocked(position, position);
    ApplyOverflowReleasesLocked(position);
    if (!renderingEnabled.load(std::memory_order_relaxed) ||
        renderingPauses.load(std::memory_order_relaxed) > 0) {
        // Nothing renders: what falls in this block takes effect at once.
        ApplyDueEventsLocked(position, end - 1);
        return false;
    }
    bool sounding = NextPendingTimeLocked() < end;
    for (SoundChannel* channel : channels) {
        if (channel->sound != nullptr && channel->sound->NeedsRendering()) sounding = true;
    }
    if (!sounding) return false;
    // A sub-block below one frame would never finish the block.
    const int32_t chunk = std::clamp(subBlockSize.load(std::memory_order_relaxed), 1, n);
    for (int32_t offset = 0; offset < n; offset += chunk) {
        const int32_t frames = std::min(chunk, n - offset);
        const uint64_t time = position + static_cast<uint64_t>(offset);
        const uint64_t subEnd = time + static_cast<uint64_t>(frames);
        const bool begun = ApplyDueEventsLocked(time, time);
        if (PendingCutsLocked(subEnd)) {
            RenderPartsLocked(time, subEnd, begun, out + offset);
            continue;
        }
        for (SoundChannel* channel : channels) {
            if (channel->sound != nullptr) channel->sound->Render(time, frames, out + offset);
        }
        // What fell inside reaches no voice: it takes effect at its own frame, as it would
        // between parts that left every voice on its ramps.
        if (NextPendingTimeLocked() < subEnd) ApplyDueEventsLocked(time, subEnd - 1);
    }
    return true;
}

bool SoundManager::IsFirstChannelOfSoundLocked(int32_t index) const {
    Sound* sound = channels.ItemAt(index)->sound;
    if (sound == nullptr) return false;
    for (int32_t i = 0; i < index; ++i) {
        if (channels.ItemAt(i)->sound == sound) return false;
    }
    return true;
}

void SoundManager::RenderPartsLocked(uint64_t time, uint64_t end, bool begun, float* out) {
    // Messages fall inside this sub-block: it renders in parts between their frames. Each
    // sound stays locked over all of it, so that the ramps its voices began are still
    // theirs when the next part goes on; the messages reach the sounds through their
    // locked entries meanwhile.
    const int32_t count = channels.CountItems();
    for (int32_t i = 0; i < count; ++i) {
        if (IsFirstChannelOfSoundLocked(i)) channels.ItemAt(i)->sound->Mutex().lock();
    }
    soundsLocked_ = true;
    auto forEachSound = [&](auto&& call) {
        for (int32_t i = 0; i < count; ++i) {
            if (IsFirstChannelOfSoundLocked(i)) call(*channels.ItemAt(i)->sound);
        }
    };
    // Each part that messages begin takes new targets for the voices they reach: dense
    // automation waits for the part's shortest length, so that the passes stay few (it
    // takes effect a little after its frame, never before); a note never waits.
    uint64_t at = NextPartEndLocked(time, end, begun);
    // All parts in one batch where the plan allows it; else part by part, a batch each.
    if (at < end && RenderSplitLocked(time, end, at, out)) {
        at = end;
    } else {
        forEachSound([&](Sound& sound) {
            sound.RenderPartLocked(time, static_cast<int32_t>(end - time),
                                   static_cast<int32_t>(at - time), out);
        });
    }
    while (at < end) {
        ++partsAfterMessages_;
        ApplyDueEventsLocked(at, at);
        // The next part ends at the next message, or where a voice started meanwhile is
        // due to begin.
        uint64_t next = NextPartEndLocked(at, end, true);
        forEachSound([&](Sound& sound) { next = sound.NextVoiceStartLocked(at, next); });
        forEachSound([&](Sound& sound) {
            sound.ContinueRenderLocked(at, end, static_cast<int32_t>(next - at), out + (at - time));
        });
        at = next;
    }
    soundsLocked_ = false;
    for (int32_t i = count - 1; i >= 0; --i) {
        if (IsFirstChannelOfSoundLocked(i)) channels.ItemAt(i)->sound->Mutex().unlock();
    }
}

bool SoundManager::RenderBlock(uint64_t position, int32_t n, float* out) {
    const bool rendered = RenderChannels(position, n, out);
    if (n <= 0 || out == nullptr) return false;
    const float amount = stereoDelayAmount.load(std::memory_order_relaxed);
    if (!rendered) {
        if (amount <= 0.0f || stereoDelay.IsSettledAndSilent(amount)) {
            ApplySilentOutputStage(out, n);
            // A paused engine is not silent: its voices wait.
            return pendingCount_.load(std::memory_order_relaxed) == 0 &&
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

void SoundManager::MoveMessagesPastSkippedFrames(uint64_t from, uint64_t to) {
    if (to <= from) return;
    std::lock_guard<std::mutex> lock(mutex);
    TakeQueuedEventsLocked();
    // The pending list is in the order the messages came, which is their frames' order:
    // what lies in the stretch is at its front, after the messages already due.
    const int32_t count = pendingCount_.load(std::memory_order_relaxed);
    uint64_t shift = 0;
    for (int32_t i = 0; i < count; ++i) {
        MIDIEvent& event = pending_[(pendingFirst_ + i) % kPendingCapacity];
        if (event.time >= to) break;
        if (event.time < from) continue;
        if (shift == 0) shift = to - event.time;
        event.time += shift;
    }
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
    // The block's largest magnitudes, raised into the holds once: the same maxima without
    // an atomic write per frame.
    float left = 0.0f, right = 0.0f;
    bool clip = false;
    for (int32_t i = 0; i < n; ++i) {
        float l = g * out[2 * i];
        float r = g * out[2 * i + 1];
        left = std::max(left, std::fabs(l));
        right = std::max(right, std::fabs(r));
        float cl = std::clamp(l, -1.0f, 1.0f);
        float cr = std::clamp(r, -1.0f, 1.0f);
        if (cl != l || cr != r) clip = true;
        out[2 * i] = cl;
        out[2 * i + 1] = cr;
    }
    RaisePeakHolds(left, right, clip);
}

void SoundManager::RaisePeakHolds(float left, float right, bool clip) {
    // The level displays lower the holds meanwhile: a raise never puts back what they
    // lowered, nor is lost to them.
    RaiseAtomicTo(peakHolds[0], left);
    RaiseAtomicTo(peakHolds[1], right);
    RaiseAtomicTo(peakHolds[2], left);
    RaiseAtomicTo(peakHolds[3], right);
    if (clip) clipped.store(true, std::memory_order_relaxed);
}

void SoundManager::RaisePeakHolds(const float* frames, int32_t n) {
    float left = 0.0f, right = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        left = std::max(left, std::fabs(frames[2 * i]));
        right = std::max(right, std::fabs(frames[2 * i + 1]));
    }
    RaisePeakHolds(left, right, left > 1.0f || right > 1.0f);
}
