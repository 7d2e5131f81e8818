// The JACK output as a user hears it on a busy machine: a JACK server of its own (dummy
// backend, 48 kHz, 256 frames a cycle), busy threads on every core at normal priority,
// and two measurements through the device manager, the render thread and the engine:
//
// - latency: notes handed to the engine as the MIDI input thread does; for each, the
//   frames from the first cycle that began after the message reached the engine to the
//   note's first sample in the JACK buffer (min, median, max);
// - damage: numbered frames written in place of the engine's blocks (the engine still
//   renders, so the render thread takes its usual time), checked in the JACK buffer:
//   frames played as silence mid-stream, frames never played, hard cuts (the numbering
//   jumps between two frames) and faded joins, per minute.
//
// Two set-ups: without real-time rights (a user outside the audio group: the server runs
// without real-time scheduling and this process may not take it) and with them.
// VORL_LIVE_SECONDS sets the seconds of each measurement (default 30); VORL_LIVE_CUSHION
// the frames the render thread keeps ahead of the device (default: the program's own).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ASIOHost.h"
#include "app/AudioDeviceManager.h"
#include "engine/sound/SoundManager.h"
#include "platform/JackClient.h"

namespace {

constexpr int kRate = 48000;
constexpr int kCycleFrames = 256;
constexpr int kNumberCycle = 16000;
// Below this the output counts as quiet; a note starts with its first sample above it.
constexpr float kAudible = 1.0e-4f;

int Seconds() {
    const char* text = std::getenv("VORL_LIVE_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 30;
}

int32_t Cushion() {
    const char* text = std::getenv("VORL_LIVE_CUSHION");
    return text ? std::atoi(text) : AudioDeviceManager::kRenderCushionFrames;
}

// Drops or restores the calling thread's right to real-time scheduling (threads it starts
// later inherit it): a root user's way to run as a user outside the audio group.
bool SetRealtimeRight(bool allowed) {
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

// A JACK server with the dummy backend, ended with the measurement.
class Server {
public:
    explicit Server(bool realtime) {
        name_ = "vorl-live-" + std::to_string(getpid());
        std::vector<std::string> args = {"jackd", "-n", name_};
        if (!realtime) args.push_back("-r");
        for (const char* a : {"-d", "dummy", "-r", "48000", "-p", "256", "-C", "2", "-P", "4"}) {
            args.emplace_back(a);
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp("jackd", argv.data());
            _exit(127);
        }
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        for (int i = 0; i < 100 && !up_; ++i) {
            up_ = platform::JackServerRuns();
            if (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~Server() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Up() const { return up_; }

private:
    std::string name_;
    pid_t pid_ = -1;
    bool up_ = false;
};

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

// What the JACK cycles saw; written on the server's thread only, read after the run.
struct Watch {
    std::atomic<int64_t> cycles{0};
    std::atomic<bool> numbered{false};
    // Set once only numbered frames reach the cycles.
    std::atomic<bool> counting{false};
    // Latency: the cycle count when the note reached the engine, -1 when none waits.
    std::atomic<int64_t> armed_at{-1};
    std::atomic<int64_t> latency{-1};
    std::atomic<int64_t> quiet_cycles{0};
    // Damage of the numbered stream.
    bool started = false;
    int last = 0;
    int64_t silence = 0;
    int64_t deviations = 0;  // non-unit steps in the join being looked at
    int64_t silent_frames = 0;
    int64_t dropped_frames = 0;
    int64_t cuts = 0;
    int64_t faded_joins = 0;
    int64_t disorder = 0;

    void CloseJoin() {
        if (deviations == 1) ++cuts;
        if (deviations > 1) ++faded_joins;
        deviations = 0;
    }

    void Numbered(const float* left, int frames) {
        for (int i = 0; i < frames; ++i) {
            const int frame = static_cast<int>(left[i] * 32768.0f);
            if (frame == 0) {
                if (started) ++silence;
                continue;
            }
            if (!started) {
                started = true;
                last = frame;
                continue;
            }
            const int step = (frame - last + kNumberCycle) % kNumberCycle;
            if (step == 0 || step >= kNumberCycle / 2) {
                ++disorder;
            } else {
                dropped_frames += step - 1;
                if (silence > 0) {
                    silent_frames += silence;
                    CloseJoin();
                } else if (step != 1) {
                    ++deviations;
                } else {
                    CloseJoin();
                }
            }
            silence = 0;
            last = frame;
        }
    }
};

Watch* gWatch = nullptr;

int WatchingFill(float** inputs, float** outputs, int input_count, int output_count, int frames,
                 int position) {
    Watch& w = *gWatch;
    const int64_t cycle = w.cycles.fetch_add(1);
    const int r = AudioDeviceManager::ASIOCallback(inputs, outputs, input_count, output_count,
                                                   frames, position);
    if (output_count < 1 || !outputs[0]) return r;
    const float* left = outputs[0];
    if (w.numbered.load(std::memory_order_relaxed)) {
        if (w.counting.load(std::memory_order_relaxed)) w.Numbered(left, frames);
        return r;
    }
    int first = -1;
    for (int i = 0; i < frames && first < 0; ++i) {
        if (std::fabs(left[i]) > kAudible) first = i;
    }
    w.quiet_cycles.store(first < 0 ? w.quiet_cycles.load() + 1 : 0);
    const int64_t armed = w.armed_at.load();
    if (armed >= 0 && first >= 0 && cycle >= armed) {
        w.latency.store((cycle - armed) * frames + first);
        w.armed_at.store(-1);
    }
    return r;
}

struct Render {
    AudioDeviceManager* audio = nullptr;
    SoundManager* engine = nullptr;
    Watch* watch = nullptr;
    int next = 1;
};

// The application's render loop; in the damage run the block is numbered after the
// engine rendered it.
int RenderLoop(void* argument) {
    auto* r = static_cast<Render*>(argument);
    std::vector<float> buffer(2 * AudioDeviceManager::kMaxBlockFrames);
    uint64_t position = 0;
    int frames = 0;
    while (r->audio->WaitForBlock(&position, &frames)) {
        const int n = std::min(frames, AudioDeviceManager::kMaxBlockFrames);
        r->engine->RenderBlock(position, n, buffer.data());
        if (r->watch->numbered.load()) {
            for (int i = 0; i < n; ++i) {
                const float v = (static_cast<float>(r->next) + 0.5f) / 32768.0f;
                buffer[2 * i] = v;
                buffer[2 * i + 1] = -v;
                r->next = r->next % kNumberCycle + 1;
            }
        }
        r->audio->GetFIFO().Write(buffer.data(), n);
    }
    return 0;
}

uint32_t NoteOn(uint32_t note, uint32_t velocity) {
    return 0x90u | (note << 8) | (velocity << 16);
}

void BM_LiveJackOutput(benchmark::State& state) {
    const bool realtime = state.range(0) != 0;
    const int seconds = Seconds();
    for (auto _ : state) {
        if (!SetRealtimeRight(realtime)) {
            state.SkipWithError("the right to real-time scheduling cannot be changed");
            break;
        }
        Server server(realtime);
        if (!server.Up()) {
            SetRealtimeRight(true);
            state.SkipWithError("no JACK server could be started");
            break;
        }
        Watch watch;
        gWatch = &watch;
        SoundManager engine;
        engine.CreateDefaultSound();
        engine.SetSampleRate(kRate);
        auto audio = std::make_unique<AudioDeviceManager>();
        audio->SetRenderCushion(Cushion());
        audio->InitASIO(nullptr);
        if (audio->SelectDevice("JACK", "", 0, 0, 0, false) != 0 ||
            audio->GetBlockSize() != kCycleFrames) {
            SetRealtimeRight(true);
            state.SkipWithError("the JACK output did not open at 256 frames");
            break;
        }
        ASIOHostCommand(kASIOInit, reinterpret_cast<intptr_t>(&WatchingFill), nullptr);
        Render render{audio.get(), &engine, &watch};
        audio->StartRenderThread(RenderLoop, &render);
        audio->Start();
        Load load;
        std::this_thread::sleep_for(std::chrono::seconds(1));

        // Notes as the MIDI input thread hands them over: held 150 ms, then released,
        // the next once the output has been quiet for a while.
        std::vector<int64_t> latencies;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        uint32_t note = 48;
        while (std::chrono::steady_clock::now() < until) {
            for (int i = 0; i < 1000 && watch.quiet_cycles.load() < 20; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            watch.latency.store(-1);
            watch.armed_at.store(watch.cycles.load());
            engine.HandleMIDIMessage(NoteOn(note, 100));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            engine.HandleMIDIMessage(0x80u | (note << 8));
            if (watch.latency.load() >= 0) latencies.push_back(watch.latency.load());
            watch.armed_at.store(-1);
            note = 48 + (note - 47) % 24;
        }

        // Damage: a chord held over the whole run, so the engine renders as for music.
        for (uint32_t n : {48u, 52u, 55u, 60u}) engine.HandleMIDIMessage(NoteOn(n, 100));
        watch.numbered.store(true);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        watch.counting.store(true);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        audio->Stop();
        audio->StopRenderThread();
        const int32_t cushion = audio->GetCushionFrames();
        watch.numbered.store(false);
        ASIOHostCommand(kASIOInit, reinterpret_cast<intptr_t>(&AudioDeviceManager::ASIOCallback),
                        nullptr);
        audio.reset();
        gWatch = nullptr;
        SetRealtimeRight(true);

        std::sort(latencies.begin(), latencies.end());
        const double per_minute = 60.0 / seconds;
        if (!latencies.empty()) {
            state.counters["notes"] = static_cast<double>(latencies.size());
            state.counters["latency_min"] = static_cast<double>(latencies.front());
            state.counters["latency_median"] = static_cast<double>(latencies[latencies.size() / 2]);
            state.counters["latency_max"] = static_cast<double>(latencies.back());
        }
        state.counters["cushion"] = static_cast<double>(cushion);
        state.counters["silent_per_min"] = static_cast<double>(watch.silent_frames) * per_minute;
        state.counters["dropped_per_min"] = static_cast<double>(watch.dropped_frames) * per_minute;
        state.counters["cuts_per_min"] = static_cast<double>(watch.cuts) * per_minute;
        state.counters["faded_per_min"] = static_cast<double>(watch.faded_joins) * per_minute;
        state.counters["disorder"] = static_cast<double>(watch.disorder);
    }
}

BENCHMARK(BM_LiveJackOutput)
    ->ArgName("realtime")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
