// From a note to its sound through the JACK output at 256 and 1024 frames a cycle, with
// the JACK output's own cushion and join fade: a JACK server of its own (dummy backend,
// 48 kHz, synchronous), the device manager, the render thread and the engine as the
// program runs them (the JACK port's messages reach the engine on the server's thread, the
// rest follows on the port's own), and a JACK client of the benchmark that records the
// program's left output with the server's frame count. Three ways in, note after note,
// each after a silence:
// - the JACK MIDI port: a second client sends the note at a frame of the server's clock
//   into "midi_in"; the latency is from that frame to the first frame heard;
// - the same into Debian's jack_midisine on the same server in the same run, recorded the
//   same way: what a minimal JACK synth that renders in its cycle takes;
// - the ALSA sequencer's way: the note is handed to the device manager's input as the
//   sequencer's thread hands it over, at once; the latency is from the server's frame at
//   that moment (JACK's estimate from the time of day, a few cycles off where the machine
//   delays the server's cycles) to the first frame heard.
// Both with the idle output (the render thread asleep in the silence, as in the program)
// and without it (the render thread renders silence every cycle). The machine's one-minute
// load average is reported beside them. VORL_LATENCY_LIST set prints every note's latency.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ASIOHost.h"
#include "app/EngineIdleWatch.h"
#include "app/JackMIDIInput.h"
#include "app/MIDIDeviceManager.h"
#include "bench/ChildProcess.h"
#include "bench/JackDummyServer.h"
#include "bench/LiveOutput.h"
#include "tests/app/JackRecorder.h"
#include "tests/support/JackMidiSender.h"

namespace {

// Of each way; the recorder holds 20 s.
constexpr int kNotes = 12;

void Deliver(void* engine, uint32_t word, uint64_t time) {
    static_cast<SoundManager*>(engine)->HandleMIDIMessage(word, time);
}
bool Sound(void* engine, uint32_t word, uint64_t time) {
    return static_cast<SoundManager*>(engine)->QueueMIDIMessage(word, time);
}
void Follow(void* engine, uint32_t word, uint64_t time) {
    static_cast<SoundManager*>(engine)->FollowMIDIMessage(word, time);
}

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0.0;
    in >> load;
    return load;
}

struct Latencies {
    std::vector<int64_t> jack;
    std::vector<int64_t> sequencer;
};

// The first frame heard at or after each note's frame, as its latency.
std::vector<int64_t> Heard(const std::vector<double>& left, uint32_t first,
                           const std::vector<uint32_t>& sent) {
    std::vector<int64_t> latencies;
    for (uint32_t frame : sent) {
        const size_t from = static_cast<size_t>(frame - first);
        for (size_t i = from; i < left.size(); ++i) {
            if (std::fabs(left[i]) > live::kAudible * 32768.0) {
                latencies.push_back(static_cast<int64_t>(i - from));
                break;
            }
        }
    }
    return latencies;
}

void Count(benchmark::State& state, const char* way, std::vector<int64_t> latencies) {
    if (std::getenv("VORL_LATENCY_LIST") != nullptr) {
        std::fprintf(stderr, "%s:", way);
        for (int64_t l : latencies) std::fprintf(stderr, " %lld", static_cast<long long>(l));
        std::fprintf(stderr, "\n");
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) return;
    const std::string name(way);
    state.counters[name + "_notes"] = static_cast<double>(latencies.size());
    state.counters[name + "_min"] = static_cast<double>(latencies.front());
    state.counters[name + "_median"] = static_cast<double>(latencies[latencies.size() / 2]);
    state.counters[name + "_max"] = static_cast<double>(latencies.back());
}

// jack_midisine on the benchmark's server: notes sent into its port, its output recorded.
std::vector<int64_t> MidisineLatencies(int period) {
    ChildProcess synth({"jack_midisine"});
    JackMidiSender sender;
    Recorder recorder;
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = synth.Runs() && sender.PortExists("midisine:midi_in") &&
             sender.PortExists("midisine:audio_out");
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!up || !recorder.IsOpen() || !sender.ConnectTo("midisine:midi_in") ||
        recorder.Client().ConnectInput("midisine:audio_out", 0) != platform::kJackOk) {
        return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<uint32_t> ons;
    for (int i = 0; i < kNotes; ++i) {
        const uint32_t note = 48 + static_cast<uint32_t>(i % 24);
        const uint32_t at = sender.Now() + 2 * static_cast<uint32_t>(period) + 600 +
                            static_cast<uint32_t>(i * 37 % period);
        sender.SendAt(at, 0x90u | (note << 8) | (100u << 16));
        sender.SendAt(at + 7200, 0x80u | (note << 8));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    const std::vector<uint32_t> sent = sender.Sent();
    for (size_t k = 0; k < sent.size(); k += 2) ons.push_back(sent[k]);
    std::vector<double> left;
    std::vector<double> right;
    recorder.Levels(&left, &right);
    return Heard(left, recorder.FirstFrame(), ons);
}

void BM_JackMIDILatency(benchmark::State& state) {
    const int period = static_cast<int>(state.range(0));
    const bool idle = state.range(1) != 0;
    JackDummyServer::Options options;
    options.synchronous = true;
    options.period = period;
    JackDummyServer server(options);
    if (!server.Up()) {
        state.SkipWithError("no JACK server could be started");
        return;
    }
    const double load_before = LoadAverage();
    for (auto _ : state) {
        SoundManager engine(1);
        live::PrepareEngine(engine);
        // Echoes would fill the silences between the notes.
        engine.stereoDelayAmount.store(0.0f);
        AudioDeviceManager audio;
        audio.InitASIO(nullptr);
        if (audio.SelectDevice("JACK", "", 0, 0, 0, false) != 0 || audio.GetBlockSize() != period) {
            state.SkipWithError("the JACK output did not open at the server's period");
            return;
        }
        MIDIDeviceManager* midi = MIDIDeviceManager::Instance();
        midi->SetInputHook(Deliver, &engine);
        midi->SetJackHooks(Sound, Follow);
        JackMidiSender sender;
        Recorder recorder;
        char port[kASIOPortNameLength] = {};
        if (midi->OpenInput(JackMIDIInput::kName) != 0 || !sender.IsOpen() || !recorder.IsOpen() ||
            ASIOHostCommand(kASIOMidiPortName, 0, port) != 0 || !sender.ConnectTo(port)) {
            state.SkipWithError("the JACK MIDI port could not be reached");
            delete midi;
            return;
        }
        live::Render render{&audio, &engine, nullptr};
        if (idle) audio.SetIdleWatch(WatchEngineWhileIdle, &engine);
        audio.StartRenderThread(live::RenderLoop, &render);
        audio.Start();
        recorder.Listen();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        std::vector<uint32_t> jack;
        std::vector<uint32_t> sequencer;
        for (int i = 0; i < 2 * kNotes; ++i) {
            const uint32_t note = 48 + static_cast<uint32_t>(i % 24);
            const uint32_t on = 0x90u | (note << 8) | (100u << 16);
            const uint32_t off = 0x80u | (note << 8);
            if (i % 2 == 0) {
                // Ahead of the clock by a little more than a cycle, at a frame of its own.
                const uint32_t at = sender.Now() + 2 * static_cast<uint32_t>(period) + 600 +
                                    static_cast<uint32_t>(i * 37 % period);
                sender.SendAt(at, on);
                sender.SendAt(at + 7200, off);
            } else {
                sequencer.push_back(sender.Now());
                MIDIDeviceManager::InputCallback(midi, on);
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                MIDIDeviceManager::InputCallback(midi, off);
            }
            // Released, faded, and long enough silent for the output to idle.
            std::this_thread::sleep_for(std::chrono::milliseconds(idle ? 400 : 300));
        }
        audio.Stop();
        audio.StopRenderThread();
        audio.SetIdleWatch(nullptr, nullptr);
        midi->ClearInputHook();
        std::vector<double> left;
        std::vector<double> right;
        recorder.Levels(&left, &right);
        // The note-ons, every other message, at the frames they really went out at.
        const std::vector<uint32_t> sent = sender.Sent();
        for (size_t k = 0; k < sent.size(); k += 2) jack.push_back(sent[k]);
        Count(state, "jack_midi", Heard(left, recorder.FirstFrame(), jack));
        Count(state, "sequencer", Heard(left, recorder.FirstFrame(), sequencer));
        state.counters["late_sends"] = sender.Late();
        state.counters["cushion"] = audio.GetCushionFrames();
        state.counters["fade"] = audio.GetJoinFade();
        state.counters["period"] = period;
        delete midi;
        // The minimal synth on the same server, right after.
        Count(state, "midisine", MidisineLatencies(period));
    }
    state.counters["load_before"] = load_before;
    state.counters["load_after"] = LoadAverage();
}

BENCHMARK(BM_JackMIDILatency)
    ->ArgNames({"period", "idle"})
    ->Args({256, 0})
    ->Args({256, 1})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
