// Real-time factor of the engine's block entry: seconds of audio rendered per second of
// processor time, for the default sound (one waveform source) and the basic sound
// (waveforms, detune, ADSR envelope) with 8 and 32 notes held, at 48 kHz in device blocks
// of 480 frames cut into the default sub-blocks of 100 frames. And what a block costs
// while no voice sounds (a device's 256 frames, the delay line played out), with the
// default sound in one channel and with fifteen more channels of 32-voice sounds.

#include "engine/sound/SoundManager.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BestOfRepetitions.h"
#include "bench/HeldNotes.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"

namespace {

void RenderSound(benchmark::State& state, bool basic) {
    SoundManager manager(1);  // the render thread alone
    if (basic) {
        manager.CreateBasicSound();
    } else {
        manager.CreateDefaultSound();
    }
    manager.stereoDelayAmount = 0.5f;
    RenderHeldNotes(state, manager);
}

void BM_DefaultSound(benchmark::State& state) {
    RenderSound(state, false);
}

void BM_BasicSound(benchmark::State& state) {
    RenderSound(state, true);
}

void BM_SilentBlock(benchmark::State& state) {
    constexpr int32_t kFrames = 256;
    SoundManager manager(1);
    manager.CreateDefaultSound();
    manager.SetSampleRate(48000);
    manager.stereoDelayAmount = 0.5f;
    for (int64_t k = 1; k < state.range(0); ++k) {
        manager.AddChannel(new SoundChannel(static_cast<uint8_t>(k), new Sound()));
    }
    std::vector<float> out(2 * kFrames);
    uint64_t position = 0;
    // Long enough for the delay line to play out.
    for (int32_t b = 0; b < 100; ++b, position += kFrames) {
        manager.RenderBlock(position, kFrames, out.data());
    }
    for (auto _ : state) {
        manager.RenderBlock(position, kFrames, out.data());
        benchmark::DoNotOptimize(out.data());
        position += kFrames;
    }
}

BENCHMARK(BM_DefaultSound)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);
BENCHMARK(BM_BasicSound)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);
BENCHMARK(BM_SilentBlock)->ArgName("channels")->Arg(1)->Arg(16)->Apply(BestOfRepetitions);

}  // namespace
