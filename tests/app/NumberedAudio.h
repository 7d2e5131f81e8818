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
#include <cmath>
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

// A played sample as a frame number times the gain it was played at: frame k at full
// level is k + 0.5 (0 for silence).
inline double FloatLevel(float sample) {
    return static_cast<double>(sample) * 32768.0;
}
inline double Int16Level(int16_t sample) {
    if (sample == 0) return 0.0;
    return (sample + (sample > 0 ? 0.5 : -0.5)) * 32768.0 / 32767.0;
}

// The frame `since` frames after frame `last`.
inline int FrameAfter(int last, int64_t since) {
    return static_cast<int>((last - 1 + since) % kNumberCycle) + 1;
}

// Whether a level is frame k played at full level.
inline bool IsFrame(double level, int k) {
    return std::fabs(level - (k + 0.5)) <= 0.75;
}

// Counts the numbered frames of a played stream (levels, 0 for silence) and fails the test
// at the first frame out of order. Frames played below full level (the fades at the edges
// of a silence) count as the silence does, and the stream may go on after it at any frame
// ahead, up to half the cycle; a run of frames at full level behind the stream is a fault.
inline int CountFramesInOrder(const std::vector<double>& left, const std::vector<double>& right) {
    int last = 0;
    int played = 0;
    int behind = 0;
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        if (std::fabs(left[i] + right[i]) > 1.0e-3 * std::max(1.0, std::fabs(left[i]))) {
            ADD_FAILURE() << "channels differ at frame " << i;
            return played;
        }
        if (left[i] == 0.0) continue;
        const int frame = static_cast<int>(std::floor(left[i]));
        if (last != 0) {
            const int step = (frame - last + kNumberCycle) % kNumberCycle;
            const bool forward = step > 0 && step < kNumberCycle / 2;
            if (!forward || !IsFrame(left[i], frame)) {
                // Played at less than the level due: part of a fade.
                if (left[i] < FrameAfter(last, 1) + 0.5 && left[i] > 0.0) {
                    behind = step == 1 ? behind + 1 : 0;
                    if (behind < 8 || frame < 100) continue;
                }
                ADD_FAILURE() << "frame " << frame << " after " << last << " at " << i;
                return played;
            }
        }
        behind = 0;
        last = frame;
        ++played;
    }
    return played;
}

// What a played numbered stream shows between its first and last numbered frame.
struct StreamCheck {
    int first = -1;  // where the check began (the strict readings), -1 when nothing played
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

// The reading for outputs that fade at their joins: after the first frame of the stream,
// every frame played is the frame due on the device's clock (the silences and fades stand
// for as many frames of the stream), silence, or that frame faded: between two runs of
// the stream, a fade to zero of at most `fade` frames, silence, and a fade in of at most
// `fade` frames (a stream that comes back for less than a fade may rise and fall again).
// No step of a fade is larger than a linear fade of `fade` frames takes. A silence at the
// end of the recording is not looked at.
inline StreamCheck CheckFadedJoins(const std::vector<double>& left,
                                   const std::vector<double>& right, int fade) {
    StreamCheck check;
    // The stream starts with a run of frames in order at full level, past the frames a
    // first fade in may have played at lower levels.
    constexpr size_t kRun = 8;
    size_t i = 0;
    for (; i + kRun < left.size(); ++i) {
        const int k = static_cast<int>(std::floor(left[i]));
        if (k <= fade + 100) continue;
        size_t n = 0;
        while (n < kRun && IsFrame(left[i + n], FrameAfter(k, static_cast<int64_t>(n)))) ++n;
        if (n == kRun) break;
    }
    if (i + kRun >= left.size()) return check;
    check.first = static_cast<int>(i);
    int last = static_cast<int>(std::floor(left[i]));
    check.played = 1;
    std::vector<double> gains;  // of the frames since the last one at full level
    std::vector<double> slack;  // how far each gain may be off by the output's rounding
    const double step = 1.0 / (fade + 1);
    auto close = [&](size_t at) {
        if (gains.empty()) return;
        const std::string where = " in the join of " + std::to_string(gains.size()) +
                                  " frames before " + std::to_string(at);
        double previous = 1.0;
        int silence = 0;
        int longest = 0;
        // Runs of frames above silence, each checked for its shape.
        size_t run_start = 0;
        auto run_end = [&](size_t end, bool at_start, bool at_end) {
            const size_t length = end - run_start;
            if (length == 0) return;
            size_t peak = run_start;
            for (size_t j = run_start; j < end; ++j) {
                if (gains[j] > gains[peak]) peak = j;
            }
            if (at_start) peak = run_start;
            if (at_end) peak = end - 1;
            const size_t limit = static_cast<size_t>(at_start || at_end ? fade : 2 * fade);
            if (length > limit) {
                check.faults.push_back("a fade of " + std::to_string(length) + " frames" + where);
            }
            for (size_t j = run_start + 1; j < end; ++j) {
                const bool rising = j <= peak;
                const double change = gains[j] - gains[j - 1];
                const double allowed = slack[j] + slack[j - 1];
                if ((rising && change < -allowed) || (!rising && change > allowed)) {
                    check.faults.push_back("a fade that turns back" + where);
                    return;
                }
            }
        };
        for (size_t j = 0; j < gains.size(); ++j) {
            const double g = gains[j];
            if (g < -slack[j] || g > 1.0 + slack[j]) {
                check.faults.push_back("gain " + std::to_string(g) + where);
            }
            if (std::fabs(g - previous) > step + slack[j] + 1.0e-3) {
                check.faults.push_back("a step of " + std::to_string(g - previous) + where);
            }
            previous = g;
            if (std::fabs(g) <= slack[j]) {
                run_end(j, run_start == 0, false);
                run_start = j + 1;
                longest = std::max(longest, ++silence);
            } else {
                silence = 0;
            }
        }
        run_end(gains.size(), run_start == 0, true);
        if (std::fabs(1.0 - previous) > step + slack.back() + 1.0e-3) {
            check.faults.push_back("a step of " + std::to_string(1.0 - previous) + where);
        }
        if (longest > 0) {
            ++check.silences;
            check.longest_silence = std::max(check.longest_silence, longest);
        }
        gains.clear();
        slack.clear();
    };
    int behind = 0;
    for (++i; i < left.size() && i < right.size(); ++i) {
        if (std::fabs(left[i] + right[i]) > 1.0e-3 * std::max(1.0, std::fabs(left[i]))) {
            check.faults.push_back("channels differ at " + std::to_string(i));
            continue;
        }
        const int due = FrameAfter(last, static_cast<int64_t>(gains.size()) + 1);
        if (IsFrame(left[i], due)) {
            close(i);
            last = due;
            ++check.played;
            continue;
        }
        // A run at full level off the clock: frames left out or played again.
        const int frame = static_cast<int>(std::floor(left[i]));
        const int previous = static_cast<int>(std::floor(left[i - 1]));
        const bool consecutive = frame > 0 && !gains.empty() && IsFrame(left[i], frame) &&
                                 IsFrame(left[i - 1], previous) && frame == FrameAfter(previous, 1);
        behind = consecutive ? behind + 1 : 0;
        if (behind >= 8 && frame >= 100) {
            check.faults.push_back("frame " + std::to_string(frame) + " at " + std::to_string(i) +
                                   " (due: " + std::to_string(due) + ")");
            return check;
        }
        gains.push_back(left[i] / (due + 0.5));
        slack.push_back(1.0 / (due + 0.5) + 1.0e-4);
    }
    return check;
}

inline std::string Faults(const StreamCheck& check) {
    std::string text;
    for (size_t i = 0; i < check.faults.size() && i < 10; ++i) text += check.faults[i] + "\n";
    return text;
}

// Interleaved little-endian 16-bit stereo, as the outputs play it, to levels.
inline void ReadInt16Levels(const std::vector<char>& bytes, std::vector<double>* left,
                            std::vector<double>* right) {
    left->clear();
    right->clear();
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        auto sample = [&](size_t at) {
            return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                        (static_cast<uint8_t>(bytes[at + 1]) << 8));
        };
        left->push_back(Int16Level(sample(i)));
        right->push_back(Int16Level(sample(i + 2)));
    }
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
    // For the tests of the tests: every drop_every-th block is rendered and then not
    // written, as a program that loses blocks (0: none is). A test may arm it while the
    // render thread runs.
    std::atomic<int> drop_every{0};
    int next_frame = 1;
    // A rig that plays less than it should: above 0, every block of that number is
    // written as silence (its frames still counted and numbered), as a block lost on its
    // way to the device would sound.
    int silence_every = 0;
    // While set, the render loop holds back its next block, as a render thread the
    // machine does not run would: the test lets go once the output has played silence
    // for as long as it needs.
    std::atomic<bool> hold{false};
};

// Frames between the first and the last frame of a played stream that did not play at
// full level, beyond what the device accounts for: the frames it played as silence because
// their block came late (`late`, as the FIFO counts them), and the fade on either side
// of each such silence (`fade` frames each). Above 0, frames went missing that were not
// late.
inline int64_t UnexplainedSilence(const std::vector<double>& left, int64_t late, int fade) {
    size_t first = 0;
    while (first < left.size() && left[first] == 0.0) ++first;
    size_t last = left.size();
    while (last > first && left[last - 1] == 0.0) --last;
    int64_t quiet = 0;
    int64_t runs = 0;
    bool in_run = false;
    for (size_t i = first; i < last; ++i) {
        const int frame = static_cast<int>(std::floor(left[i]));
        const bool full = left[i] != 0.0 && IsFrame(left[i], frame);
        if (!full) {
            ++quiet;
            if (!in_run) ++runs;
        }
        in_run = !full;
    }
    return quiet - late - 2 * int64_t{fade} * runs;
}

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
        while (probe->hold.load()) sched_yield();
        // As the program's loop: the frames the device already played silence for are not
        // rendered, and the numbers go on past them, so the stream stays on the clock.
        const int late = frames - probe->manager->SkipLateFrames(&position, frames);
        probe->next_frame = FrameAfter(probe->next_frame, late);
        frames -= late;
        std::vector<float> block;
        const bool lost =
            probe->silence_every > 0 && (probe->blocks.load() + 1) % probe->silence_every == 0;
        for (int i = 0; i < frames; ++i) {
            block.push_back(lost ? 0.0f : NumberedSample(probe->next_frame));
            block.push_back(lost ? 0.0f : -NumberedSample(probe->next_frame));
            probe->next_frame = probe->next_frame % kNumberCycle + 1;
        }
        const int drop_every = probe->drop_every.load();
        const bool dropped = drop_every > 0 && (probe->blocks.load() + 1) % drop_every == 0;
        if (!dropped) probe->manager->GetFIFO().Write(block.data(), frames);
        probe->blocks.fetch_add(1);
        probe->frames.fetch_add(frames);
    }
    return 0;
}
