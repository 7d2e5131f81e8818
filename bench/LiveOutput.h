#pragma once
// What the live output benchmarks (JACK, ALSA, SDL) share: a user's run of the program's
// output on a busy machine, watched where the device takes each block.
//
// - Notes: handed to the engine as the MIDI input thread does, one at a time; for each,
//   the frames from the first device callback after the message reached the engine to
//   the note's first audible sample (min, median, max), and whether the note started with
//   a step: its first audible sample larger than a fade of kAllowedFade frames allows
//   (the note's attack was lost).
// - Damage: numbered frames written in place of the engine's blocks (the engine still
//   renders, so the render thread takes its usual time), checked as the device took them:
//   frames lost (played as silence, faded or left out), gaps (joins that are not the
//   stream), clicks (a step in gain larger than a fade of kAllowedFade frames allows) and
//   frames out of order, per minute.
//
// VORL_LIVE_SECONDS sets the seconds of each measurement (default 30); VORL_LIVE_CUSHION
// the frames the render thread keeps ahead of the device and VORL_LIVE_FADE the frames of
// the join fade (default: the program's own).

#include <benchmark/benchmark.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "app/AudioDeviceManager.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace live {

constexpr int kRate = 48000;
constexpr int kNumberCycle = 16000;
// Below this the output counts as quiet; a note starts with its first sample above it.
constexpr float kAudible = 1.0e-4f;
// The longest fade a join may take and still count as one: a step in gain larger than a
// linear fade of this many frames makes (with room for rounding) is a click.
constexpr int kAllowedFade = 64;
constexpr double kClickStep = 2.5 / kAllowedFade;

inline int Seconds() {
    const char* text = std::getenv("VORL_LIVE_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 30;
}

inline int32_t Cushion() {
    const char* text = std::getenv("VORL_LIVE_CUSHION");
    return text ? std::atoi(text) : AudioDeviceManager::kRenderCushionFrames;
}

inline int32_t Fade() {
    const char* text = std::getenv("VORL_LIVE_FADE");
    return text ? std::atoi(text) : AudioDeviceManager::kJoinFadeFrames;
}

// The settings under measurement, on a new manager.
inline void Configure(AudioDeviceManager& audio) {
    audio.SetRenderCushion(Cushion());
    audio.SetJoinFade(Fade());
}

// Drops or restores the calling thread's right to real-time scheduling (threads it starts
// later inherit it): a root user's way to run as a user outside the audio group.
inline bool SetRealtimeRight(bool allowed) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = 1u << CAP_SYS_NICE;
    if (allowed) {
        data[0].effective |= data[0].permitted & bit;
    } else {
        data[0].effective &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

// Spinning threads at normal priority, two for each core.
class Load {
public:
    Load() {
        const unsigned n = 2 * std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i) {
            threads_.emplace_back([this] {
                volatile uint64_t x = 0;
                while (!stop_.load(std::memory_order_relaxed)) x = x * 3 + 1;
            });
        }
    }
    ~Load() {
        stop_.store(true);
        for (std::thread& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// What the device callbacks took; written on the device's thread only, read after the run.
class Watch {
public:
    // Frames of an open join (20 s) past which the stream counts as gone for good.
    static constexpr size_t kLongestJoin = size_t{20} * kRate;

    // The open join grows on the device's thread: room for its longest is made here, so that
    // the measured callbacks never allocate.
    Watch() { join_.reserve(kLongestJoin + 1); }

    std::atomic<int64_t> callbacks{0};
    std::atomic<bool> numbered{false};
    // Set once only numbered frames reach the device.
    std::atomic<bool> counting{false};
    // Notes: the callback count when the note reached the engine, -1 when none waits.
    std::atomic<int64_t> armed_at{-1};
    std::atomic<int64_t> latency{-1};
    std::atomic<float> first_level{0.0f};
    std::atomic<float> peak{0.0f};
    std::atomic<int64_t> quiet_callbacks{0};
    // Damage of the numbered stream.
    int64_t lost = 0;
    int64_t gaps = 0;
    int64_t clicks = 0;
    int64_t disorder = 0;

    // One callback's left channel: frame(i, &number, &level) gives frame i's number (0 for
    // silence) and its level, the number as played (times its gain).
    template <typename Frame>
    void Callback(int frames, Frame frame) {
        const int64_t callback = callbacks.fetch_add(1);
        if (numbered.load(std::memory_order_relaxed)) {
            if (!counting.load(std::memory_order_relaxed)) return;
            for (int i = 0; i < frames; ++i) {
                int number = 0;
                double level = 0.0;
                frame(i, &number, &level);
                Numbered(number, level);
            }
            return;
        }
        int first = -1;
        float peak_here = 0.0f;
        for (int i = 0; i < frames; ++i) {
            int number = 0;
            double level = 0.0;
            frame(i, &number, &level);
            const float v = std::fabs(static_cast<float>(level) / 32768.0f);
            peak_here = std::max(peak_here, v);
            if (first < 0 && v > kAudible) first = i;
        }
        quiet_callbacks.store(first < 0 ? quiet_callbacks.load() + 1 : 0);
        const int64_t armed = armed_at.load();
        if (armed >= 0 && callback >= armed) {
            peak.store(std::max(peak.load(), peak_here));
            if (first >= 0 && latency.load() < 0) {
                latency.store((callback - armed) * frames + first);
                int number = 0;
                double level = 0.0;
                frame(first, &number, &level);
                first_level.store(std::fabs(static_cast<float>(level) / 32768.0f));
            }
        }
    }

    static void Float(const float* left, int i, int* number, double* level) {
        *number = static_cast<int>(left[i] * 32768.0f);
        *level = static_cast<double>(left[i]) * 32768.0;
    }
    static void Int16(const int16_t* interleaved, int i, int* number, double* level) {
        const int s = interleaved[2 * i];
        *number = s;
        *level = s == 0 ? 0.0 : (s + (s > 0 ? 0.5 : -0.5)) * 32768.0 / 32767.0;
    }

private:
    struct Joined {
        int number;
        double level;
    };

    // Frame number `since` frames after `last`.
    static int After(int last, int64_t since) {
        return static_cast<int>((last - 1 + since) % kNumberCycle) + 1;
    }

    void Numbered(int number, double level) {
        if (!started_) {
            if (number == 0) return;
            started_ = true;
            last_ = number;
            return;
        }
        const int64_t since = static_cast<int64_t>(join_.size()) + 1;
        if (number == After(last_, since)) {
            CloseJoin(0);
            last_ = number;
            return;
        }
        // A run of consecutive frames off the expected numbering: the stream goes on
        // from a frame left out or played again.
        if (!join_.empty() && number != 0 && number == After(join_.back().number, 1)) {
            ++run_;
        } else {
            run_ = 0;
        }
        join_.push_back({number, level});
        if (run_ >= 8) {
            const size_t kept = join_.size() - 9;
            const int first = join_[kept].number;
            const int due = After(last_, static_cast<int64_t>(kept) + 1);
            const int step = (first - due + kNumberCycle) % kNumberCycle;
            join_.resize(kept);
            if (step >= kNumberCycle / 2) {
                ++disorder;
                CloseJoin(0);
            } else {
                CloseJoin(step);
            }
            last_ = number;
            run_ = 0;
        }
        // A stream that never comes back is counted once, not kept.
        if (join_.size() > kLongestJoin) CloseJoin(0);
    }

    // The frames between two runs of the stream; `skipped` frames of the stream were left
    // out between them.
    void CloseJoin(int skipped) {
        if (join_.empty() && skipped == 0) return;
        ++gaps;
        lost += static_cast<int64_t>(join_.size()) + skipped;
        if (skipped > 0) {
            // A join over left-out frames is a click unless it takes a fade's time.
            if (join_.size() < kAllowedFade / 2) ++clicks;
        } else {
            double previous = 1.0;
            for (size_t i = 0; i < join_.size(); ++i) {
                const int due = After(last_, static_cast<int64_t>(i) + 1);
                const double gain = join_[i].level / (due + 0.5);
                if (std::fabs(gain - previous) > kClickStep) ++clicks;
                previous = gain;
            }
            if (std::fabs(1.0 - previous) > kClickStep) ++clicks;
        }
        join_.clear();
        run_ = 0;
    }

    bool started_ = false;
    int last_ = 0;
    int run_ = 0;
    std::vector<Joined> join_;
};

// The application's render loop (frames the device played silence for are skipped); in
// the damage run the block is numbered after the engine rendered it, the numbering
// going on past the frames skipped.
struct Render {
    AudioDeviceManager* audio = nullptr;
    SoundManager* engine = nullptr;
    Watch* watch = nullptr;
    int next = 1;
};

inline int RenderLoop(void* argument) {
    auto* r = static_cast<Render*>(argument);
    std::vector<float> buffer(2 * AudioDeviceManager::kMaxBlockFrames);
    uint64_t position = 0;
    int frames = 0;
    while (r->audio->WaitForBlock(&position, &frames)) {
        const int due = r->audio->SkipLateFrames(&position, frames);
        r->next = (r->next - 1 + frames - due) % kNumberCycle + 1;
        if (due <= 0) continue;
        const int n = std::min(due, AudioDeviceManager::kMaxBlockFrames);
        // As the application's loop: the block is reported to an output that may idle.
        const uint64_t activity = r->engine->CountActivity();
        bool silent = r->engine->RenderBlock(position, n, buffer.data());
        if (r->watch != nullptr && r->watch->numbered.load()) {
            silent = false;
            for (int i = 0; i < n; ++i) {
                const float v = (static_cast<float>(r->next) + 0.5f) / 32768.0f;
                buffer[2 * i] = v;
                buffer[2 * i + 1] = -v;
                r->next = r->next % kNumberCycle + 1;
            }
        }
        r->audio->GetFIFO().Write(buffer.data(), n);
        r->audio->NoteBlockWritten(n, silent, activity);
    }
    return 0;
}

// The engine with a sound whose notes rise over a 10 ms attack from zero (so a note
// heard from its start never steps) and fall silent 20 ms after their release.
inline void PrepareEngine(SoundManager& engine) {
    Sound* sound = engine.CreateBasicSound();
    engine.SetSampleRate(kRate);
    if (!sound) return;
    for (ProcessorQueue* queue : sound->GetQueues()) {
        for (int32_t i = 0; i < queue->CountProcessors(); ++i) {
            if (auto* envelope =
                    dynamic_cast<ADSREnvelopeProcessor*>(queue->processors.ItemAt(i))) {
                envelope->releaseTime.SetValue(20.0f);
            }
        }
    }
}

inline uint32_t NoteOn(uint32_t note, uint32_t velocity) {
    return 0x90u | (note << 8) | (velocity << 16);
}

// Notes and then damage, through an output already open and watched; the load runs
// throughout. Fills the counters.
inline void Measure(benchmark::State& state, AudioDeviceManager& audio, SoundManager& engine,
                    Watch& watch) {
    const int seconds = Seconds();
    Render render{&audio, &engine, &watch};
    audio.StartRenderThread(RenderLoop, &render);
    audio.Start();
    Load load;
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // Notes as the MIDI input thread hands them over: held 150 ms, then released, the
    // next once the output has been quiet for a while.
    std::vector<int64_t> latencies;
    int64_t step_starts = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    uint32_t note = 48;
    while (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 1000 && watch.quiet_callbacks.load() < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        watch.latency.store(-1);
        watch.peak.store(0.0f);
        watch.first_level.store(0.0f);
        watch.armed_at.store(watch.callbacks.load());
        engine.HandleMIDIMessage(NoteOn(note, 100));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        engine.HandleMIDIMessage(0x80u | (note << 8));
        // The note may reach the device after its release (SDL's buffers hold more than
        // 150 ms), and the next one waits until it has been heard and has faded.
        for (int i = 0; i < 200 && watch.latency.load() < 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        watch.quiet_callbacks.store(0);
        watch.armed_at.store(-1);
        if (watch.latency.load() >= 0) {
            latencies.push_back(watch.latency.load());
            if (watch.first_level.load() > kClickStep * watch.peak.load()) ++step_starts;
        }
        note = 48 + (note - 47) % 24;
    }

    // Damage: a chord held over the whole run, so the engine renders as for music.
    for (uint32_t n : {48u, 52u, 55u, 60u}) engine.HandleMIDIMessage(NoteOn(n, 100));
    watch.numbered.store(true);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    watch.counting.store(true);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    audio.Stop();
    audio.StopRenderThread();

    std::sort(latencies.begin(), latencies.end());
    const double per_minute = 60.0 / seconds;
    if (!latencies.empty()) {
        state.counters["notes"] = static_cast<double>(latencies.size());
        state.counters["latency_min"] = static_cast<double>(latencies.front());
        state.counters["latency_median"] = static_cast<double>(latencies[latencies.size() / 2]);
        state.counters["latency_max"] = static_cast<double>(latencies.back());
        state.counters["step_starts"] = static_cast<double>(step_starts);
    }
    state.counters["block"] = static_cast<double>(audio.GetBlockSize());
    state.counters["cushion"] = static_cast<double>(audio.GetCushionFrames());
    state.counters["fade"] = static_cast<double>(audio.GetJoinFade());
    state.counters["lost_per_min"] = static_cast<double>(watch.lost) * per_minute;
    state.counters["gaps_per_min"] = static_cast<double>(watch.gaps) * per_minute;
    state.counters["clicks_per_min"] = static_cast<double>(watch.clicks) * per_minute;
    state.counters["disorder"] = static_cast<double>(watch.disorder);
}

// The benchmark's body for one output: `open` opens it on a new manager with the watching
// fill in place of the manager's own, and answers null or why it could not; `close` puts
// the manager's own back and stops the device. `watching` points to the watch meanwhile.
template <typename Open, typename Close>
void Run(benchmark::State& state, Watch*& watching, Open open, Close close) {
    const bool realtime = state.range(0) != 0;
    for (auto _ : state) {
        if (!SetRealtimeRight(realtime)) {
            state.SkipWithError("the right to real-time scheduling cannot be changed");
            break;
        }
        Watch watch;
        watching = &watch;
        SoundManager engine;
        PrepareEngine(engine);
        auto audio = std::make_unique<AudioDeviceManager>();
        Configure(*audio);
        if (const char* error = open(*audio)) {
            SetRealtimeRight(true);
            state.SkipWithError(error);
            break;
        }
        Measure(state, *audio, engine, watch);
        watch.numbered.store(false);
        close(*audio);
        audio.reset();
        watching = nullptr;
        SetRealtimeRight(true);
    }
}

}  // namespace live
