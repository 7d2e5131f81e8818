// The SDL output as a user hears it on a busy machine: SDL's "disk" driver (which plays
// in real time into a file, here /dev/null) at 48 kHz and the default 50 ms buffers, busy
// threads on every core at normal priority, notes and a numbered stream through the
// device manager, the render thread and the engine, watched where the output's buffer
// thread fills each buffer (see bench/LiveOutput.h for what is measured; the buffers
// queued for the device come on top of the latency).

#include <cstdlib>

#include "app/CSoundOut.h"
#include "bench/LiveOutput.h"

namespace {

live::Watch* gWatch = nullptr;

void WatchingFill(int16_t* buffer, int frames) {
    AudioDeviceManager::InterleavedCallback(buffer, frames);
    gWatch->Callback(frames, [buffer](int i, int* number, double* level) {
        live::Watch::Int16(buffer, i, number, level);
    });
}

constexpr int kBuffers = 3;

void BM_LiveSdlOutput(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    live::Run(
        state, gWatch,
        [](AudioDeviceManager& audio) -> const char* {
            // The watching fill takes the place of the manager's on a second opening.
            if (audio.SelectDevice("SDL Audio", "", live::kRate, 0, 0, false) != 0 ||
                audio.GetSoundOut().Open("", live::kRate, 0, WatchingFill, kBuffers) != 0) {
                return "the SDL output did not open";
            }
            return nullptr;
        },
        [](AudioDeviceManager& audio) { audio.GetSoundOut().Close(); });
}

BENCHMARK(BM_LiveSdlOutput)
    ->ArgName("realtime")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
