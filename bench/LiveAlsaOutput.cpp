// The ALSA output as a user hears it on a busy machine: ALSA's file plugin (into
// /dev/null, a device without a clock of its own, which the output feeds in real time) at
// 48 kHz and its default period, busy threads on every core at normal priority, notes and
// a numbered stream through the device manager, the render thread and the engine,
// watched where the output's writer takes each period (see bench/LiveOutput.h for what is
// measured; ALSA's own buffer comes on top of the latency).

#include <cstdio>
#include <fstream>
#include <string>

#include "app/WASAPIDeviceList.h"
#include "bench/LiveOutput.h"

namespace {

live::Watch* gWatch = nullptr;

void WatchingFill(int16_t* buffer, int frames) {
    AudioDeviceManager::InterleavedCallback(buffer, frames);
    gWatch->Callback(frames, [buffer](int i, int* number, double* level) {
        live::Watch::Int16(buffer, i, number, level);
    });
}

// An ALSA configuration of one file device, replacing the system's for this process.
bool InstallConfig() {
    const std::string path = "/tmp/vorl-live-alsa-" + std::to_string(getpid()) + ".conf";
    std::ofstream out(path);
    out << "pcm.null { type null }\n"
           "pcm.vorllive {\n"
           "    type file\n"
           "    slave.pcm \"null\"\n"
           "    file \"/dev/null\"\n"
           "    format \"raw\"\n"
           "    hint { show on description \"Live benchmark\" }\n"
           "}\n";
    out.close();
    if (!out) return false;
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    return true;
}

void BM_LiveAlsaOutput(benchmark::State& state) {
    static const bool installed = InstallConfig();
    live::Run(
        state, gWatch,
        [](AudioDeviceManager& audio) -> const char* {
            if (!installed) return "no ALSA configuration could be written";
            audio.InitASIO(nullptr);
            // The watching fill takes the place of the manager's on a second opening.
            if (audio.SelectDevice("ALSA Shared Mode", "vorllive", live::kRate, 0, 0, false) != 0 ||
                audio.GetWASAPIDevices().Open("vorllive", live::kRate, 0, WatchingFill, true) !=
                    0) {
                return "the ALSA output did not open";
            }
            return nullptr;
        },
        [](AudioDeviceManager& audio) { audio.GetWASAPIDevices().Stop(); });
}

BENCHMARK(BM_LiveAlsaOutput)
    ->ArgName("realtime")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
