// The JACK output as a user hears it on a busy machine: a JACK server of its own (dummy
// backend, 48 kHz, 256 frames a cycle), busy threads on every core at normal priority,
// notes and a numbered stream through the device manager, the render thread and the
// engine, watched in the JACK buffer (see bench/LiveOutput.h for what is measured).
//
// Two set-ups: without real-time rights (a user outside the audio group: the server runs
// without real-time scheduling and this process may not take it) and with them.

#include "app/ASIOHost.h"
#include "bench/JackDummyServer.h"
#include "bench/LiveOutput.h"

namespace {

constexpr int kCycleFrames = 256;

live::Watch* gWatch = nullptr;

int WatchingFill(float** inputs, float** outputs, int input_count, int output_count, int frames,
                 int position) {
    const int r = AudioDeviceManager::ASIOCallback(inputs, outputs, input_count, output_count,
                                                   frames, position);
    if (output_count < 1 || !outputs[0]) return r;
    const float* left = outputs[0];
    gWatch->Callback(frames, [left](int i, int* number, double* level) {
        live::Watch::Float(left, i, number, level);
    });
    return r;
}

void BM_LiveJackOutput(benchmark::State& state) {
    std::unique_ptr<JackDummyServer> server;
    live::Run(
        state, gWatch,
        [&](AudioDeviceManager& audio) -> const char* {
            JackDummyServer::Options options;
            options.realtime = state.range(0) != 0;
            server = std::make_unique<JackDummyServer>(options);
            if (!server->Up()) return "no JACK server could be started";
            audio.InitASIO(nullptr);
            if (audio.SelectDevice("JACK", "", 0, 0, 0, false) != 0 ||
                audio.GetBlockSize() != kCycleFrames) {
                return "the JACK output did not open at 256 frames";
            }
            ASIOHostCommand(kASIOInit, reinterpret_cast<intptr_t>(&WatchingFill), nullptr);
            return nullptr;
        },
        [](AudioDeviceManager&) {
            ASIOHostCommand(kASIOInit,
                            reinterpret_cast<intptr_t>(&AudioDeviceManager::ASIOCallback), nullptr);
        });
}

BENCHMARK(BM_LiveJackOutput)
    ->ArgName("realtime")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
