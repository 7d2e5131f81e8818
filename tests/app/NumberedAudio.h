#pragma once
// Numbered test streams: frame k holds +-(k + 0.5) / 32768 (left positive, right
// negative), which a 16-bit output plays as +-k. Frame numbers run 1 .. kNumberCycle and
// start again, so a played stream can be checked for order: blocks may be late (silence)
// but never reordered, repeated or altered. The render loop writes such a stream as the
// application's loop writes its blocks.
//
// Where the device played silence for frames that came late, those frames are left out:
// the stream goes on after the silence with the frame that was due, so a jump that the
// silence before it explains is in order.

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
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
// the test at the first frame out of order. A jump of half the cycle or more is forward
// only where the silence before it covers the frames it leaves out.
inline int CountFramesInOrder(const std::vector<int>& left, const std::vector<int>& right) {
    int last = 0;
    int played = 0;
    int silence = 0;
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        if (right[i] != -left[i]) {
            ADD_FAILURE() << "channels differ at frame " << i;
            return played;
        }
        const int frame = left[i];
        if (frame == 0) {
            ++silence;
            continue;
        }
        if (last != 0) {
            const int step = (frame - last + kNumberCycle) % kNumberCycle;
            const bool forward = step > 0 && (step < kNumberCycle / 2 || step - 1 <= silence);
            if (!forward) {
                ADD_FAILURE() << "frame " << frame << " after " << last << " at " << i;
                return played;
            }
        }
        silence = 0;
        last = frame;
        ++played;
    }
    return played;
}

// What a played numbered stream shows between its first and last numbered frame.
struct StreamCheck {
    int played = 0;
    int silences = 0;  // runs of silence
    int longest_silence = 0;
    std::vector<std::string> faults;  // each cut, step back, repeat or channel mismatch
};

// The strict reading: consecutive frames follow each other, and after each run of
// silence comes the frame that was due when it began (the silence took the place of as
// many frames). Anything else is a fault.
inline StreamCheck CheckWholeSilences(const std::vector<int>& left, const std::vector<int>& right) {
    StreamCheck check;
    int last = 0;
    int silence = 0;
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        const int frame = left[i];
        if (right[i] != -frame) {
            check.faults.push_back("channels differ at " + std::to_string(i));
            continue;
        }
        if (frame == 0) {
            ++silence;
            continue;
        }
        if (last != 0) {
            const int due = (last + silence) % kNumberCycle + 1;
            if (frame != due) {
                check.faults.push_back("frame " + std::to_string(frame) + " after " +
                                       std::to_string(last) + " and " + std::to_string(silence) +
                                       " frames of silence at " + std::to_string(i) +
                                       " (due: " + std::to_string(due) + ")");
            }
            if (silence > 0) {
                ++check.silences;
                check.longest_silence = std::max(check.longest_silence, silence);
            }
        }
        silence = 0;
        last = frame;
        ++check.played;
    }
    return check;
}

inline std::string Faults(const StreamCheck& check) {
    std::string text;
    for (size_t i = 0; i < check.faults.size() && i < 10; ++i) text += check.faults[i] + "\n";
    return text;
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
    // The render thread's real-time priority, 0 without real-time scheduling.
    std::atomic<int> realtime_priority{-1};
    int next_frame = 1;
};

// The calling thread's real-time priority, 0 without real-time scheduling.
inline int RealtimePriority() {
    sched_param param{};
    const int policy = sched_getscheduler(0);
    if ((policy != SCHED_FIFO && policy != SCHED_RR) || sched_getparam(0, &param) != 0) return 0;
    return param.sched_priority;
}

inline int NumberedRenderLoop(void* argument) {
    auto* probe = static_cast<RenderProbe*>(argument);
#if defined(__SSE__)
    unsigned csr = _mm_getcsr();
    probe->flush_to_zero.store((csr & 0x8000) != 0);
    probe->denormals_are_zero.store((csr & 0x0040) != 0);
#endif
    probe->realtime_priority.store(RealtimePriority());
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
