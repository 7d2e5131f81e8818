/*
 * Turns a mono block into interleaved stereo, the input on the left and a delayed copy on the
 * right. Process and ProcessSilence both run through Delay, which picks a target length when the
 * amount changes, moves the current length one step towards it and then swaps samples with the
 * ring. The first currentLength entries of line form that ring, and ringPosition is both the next
 * slot to read and the next to write.
 */
#include "engine/sound/StereoDelay.h"

#include <algorithm>
#include <cmath>

StereoDelay::StereoDelay() : line(kMaxLength), scratch(kMaxLength) {}

// At 48000 Hz, a maximum of 30 ms and an amount of 0.5 this gives 720 frames.
int32_t StereoDelay::LengthFor(float amount, int32_t sampleRate) const {
    float frames = static_cast<float>(sampleRate) * amount * (maximumDelayTime * 0.001f);
    // Checked before the conversion: a value outside int32 (or NaN) has no defined result.
    if (!(frames > 0.0f)) return 0;
    if (frames >= static_cast<float>(kMaxLength)) return kMaxLength;
    return static_cast<int32_t>(frames);
}

float StereoDelay::RingValue(int32_t k) const {
    if (currentLength <= 0) return 0.0f;
    return line[(ringPosition + k) % currentLength];
}

void StereoDelay::Resample(int32_t newLength) {
    const int32_t length = currentLength;
    float* from = line.Data();
    float* to = scratch.Data();
    int32_t written = 0;
    // Drops d entries spread evenly over the ring. From 100 to 68, d is 32 and the interval 2, so
    // entries 2, 4 up to 64 go. With an interval of 0 nothing is dropped and the oldest newLength
    // entries stay.
    if (newLength < length) {
        const int32_t d = length - newLength;
        const int32_t interval = length / (d + 2);
        int32_t dropped = 0;
        for (int32_t k = 0; k < length; ++k) {
            float value = from[(ringPosition + k) % length];
            if (k > 0 && interval > 0 && k % interval == 0 && dropped < d) {
                ++dropped;
                continue;
            }
            if (written < newLength) to[written++] = value;
        }
    } else {
        const int32_t d = newLength - length;
        const int32_t interval = length / (d + 2);
        int32_t doubled = 0;
        for (int32_t k = 0; k < length; ++k) {
            float value = from[(ringPosition + k) % length];
            to[written++] = value;
            if (k > 0 && interval > 0 && k % interval == 0 && doubled < d) {
                ++doubled;
                to[written++] = value;
            }
        }
    }
    // A line too short to double enough entries is filled up with silence.
    std::fill(to + written, to + newLength, 0.0f);
    // The scratch copy is needed because entries are read in rotated order. The result starts at
    // entry 0, so the position restarts there.
    std::copy(to, to + newLength, from);
    ringPosition = 0;
    currentLength = newLength;
}

void StereoDelay::GlideLength() {
    if (currentLength == targetLength) return;
    int32_t next = currentLength < targetLength
                       ? std::min(currentLength + kGlideStep, targetLength)
                       : std::max(currentLength - kGlideStep, targetLength);
    Resample(next);
}

void StereoDelay::Process(float* out, int32_t n, float amount, int32_t sampleRate) {
    Delay(out, n, amount, sampleRate);
    silentFrames = 0;
}

bool StereoDelay::IsSettledAndSilent(float amount) const {
    return amount == lastAmount && currentLength == targetLength && silentFrames >= currentLength;
}

void StereoDelay::ProcessSilence(float* out, int32_t n, float amount, int32_t sampleRate) {
    if (n <= 0) return;
    if (IsSettledAndSilent(amount)) {
        std::fill(out, out + 2 * n, 0.0f);
        return;
    }
    std::fill(out, out + n, 0.0f);
    const int32_t before = currentLength;
    Delay(out, n, amount, sampleRate);
    // A glide resampled what the line held: only the frames written since count as silent.
    const int32_t run = currentLength == before ? silentFrames : 0;
    // Both terms are at most kMaxLength, so the sum cannot overflow however long the block is.
    silentFrames = std::min(kMaxLength, run + std::min(n, kMaxLength));
}

void StereoDelay::Delay(float* out, int32_t n, float amount, int32_t sampleRate) {
    if (amount != lastAmount) {
        targetLength = LengthFor(amount, sampleRate);
        // A negative lastAmount marks the first use: the length is adopted at once instead of
        // gliding up from 0.
        if (lastAmount < 0.0f) {
            ringPosition = 0;
            currentLength = targetLength;
        }
        lastAmount = amount;
    }
    // One step per call, whatever n is, so shorter blocks glide faster in time.
    GlideLength();

    // Spread backwards so the mono samples are read before their slots are overwritten.
    for (int32_t i = n - 1; i >= 0; --i) out[2 * i] = out[i];

    const int32_t length = currentLength;
    float* ring = line.Data();
    int32_t p = ringPosition;
    if (n <= length) {
        for (int32_t i = 0; i < n; ++i) {
            out[2 * i + 1] = ring[p];
            ring[p] = out[2 * i];
            if (++p == length) p = 0;
        }
    } else {
        // With length 4 and n 10, right frames 0 to 3 come from the ring, the ring takes left
        // frames 6 to 9, and right frames 4 to 9 repeat left frames 0 to 5. At length 0 the right
        // equals the left.
        for (int32_t k = 0; k < length; ++k) {
            out[2 * k + 1] = ring[p];
            ring[p] = out[2 * (n - length + k)];
            if (++p == length) p = 0;
        }
        for (int32_t i = length; i < n; ++i) out[2 * i + 1] = out[2 * (i - length)];
    }
    ringPosition = p;
}
