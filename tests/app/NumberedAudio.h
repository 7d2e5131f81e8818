#pragma once
// Numbered test streams: frame k holds +-(k + 0.5) / 32768 (left positive, right
// negative), which a 16-bit output plays as +-k. Frame numbers run 1 .. kNumberCycle and
// start again, so a played stream can be checked for order: blocks may be late (silence)
// but never reordered, repeated or altered. The render loop writes such a stream as the
// application's loop writes its blocks.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "app/AudioDeviceManager.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

constexpr int kNumberCycle = 16000;

inline float NumberedSample(int k) {
    return (static_cast<float>(k) + 0.5f) / 32768.0f;
}

// A float sample back to its frame number (0 for silence).
inline int FrameNumber(float sample) {
    return static_cast<int>(sample * 32768.0f);
}

// Counts the numbered frames of a played stream (frame numbers, 0 for silence) and fails
// the test at the first frame out of order.
inline int CountFramesInOrder(const std::vector<int>& left, const std::vector<int>& right) {
    int last = 0;
    int played = 0;
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        if (right[i] != -left[i]) {
            ADD_FAILURE() << "channels differ at frame " << i;
            return played;
        }
        const int frame = left[i];
        if (frame == 0) continue;
        if (last != 0) {
            const int step = (frame - last + kNumberCycle) % kNumberCycle;
            if (step <= 0 || step >= kNumberCycle / 2) {
                ADD_FAILURE() << "frame " << frame << " after " << last << " at " << i;
                return played;
            }
        }
        last = frame;
        ++played;
    }
    return played;
}

// Interleaved little-endian 16-bit stereo, as the outputs play it, to frame numbers.
inline void ReadInt16Frames(const std::vector<char>& bytes, std::vector<int>* left,
                            std::vector<int>* right) {
    auto sample = [&](size_t at) {
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                    (static_cast<uint8_t>(bytes[at + 1]) << 8));
    };
    left->clear();
    right->clear();
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        left->push_back(sample(i));
        right->push_back(sample(i + 2));
    }
}

struct RenderProbe {
    AudioDeviceManager* manager = nullptr;
    std::atomic<int> blocks{0};
    std::atomic<int> frames{0};
    std::atomic<bool> flush_to_zero{false};
    std::atomic<bool> denormals_are_zero{false};
    int next_frame = 1;
};

inline int NumberedRenderLoop(void* argument) {
    auto* probe = static_cast<RenderProbe*>(argument);
#if defined(__SSE__)
    unsigned csr = _mm_getcsr();
    probe->flush_to_zero.store((csr & 0x8000) != 0);
    probe->denormals_are_zero.store((csr & 0x0040) != 0);
#endif
    uint64_t position = 0;
    int frames = 0;
    while (probe->manager->WaitForBlock(&position, &frames)) {
        std::vector<float> block;
        for (int i = 0; i < frames; ++i) {
            block.push_back(NumberedSample(probe->next_frame));
            block.push_back(-NumberedSample(probe->next_frame));
            probe->next_frame = probe->next_frame % kNumberCycle + 1;
        }
        probe->manager->GetFIFO().Write(block.data(), frames);
        probe->blocks.fetch_add(1);
        probe->frames.fetch_add(frames);
    }
    return 0;
}
