// Real-time factor of the engine's block entry: seconds of audio rendered per second of
// processor time, for the default sound (one waveform source) and the basic sound
// (waveforms, detune, ADSR envelope) with 8 and 32 notes held, at 48 kHz in device blocks
// of 480 frames cut into the default sub-blocks of 100 frames.

#include "engine/sound/SoundManager.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BestOfRepetitions.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 480;

void RenderHeldNotes(benchmark::State& state, bool basic) {
    const auto notes = static_cast<int32_t>(state.range(0));
    SoundManager manager;
    if (basic) {
        manager.CreateBasicSound();
    } else {
        manager.CreateDefaultSound();
    }
    manager.SetSampleRate(kRate);
    manager.stereoDelayAmount = 0.5f;
    for (int32_t i = 0; i < notes; ++i) {
        auto note = static_cast<uint32_t>(36 + i);
        manager.HandleMIDIMessage(0x90u | (note << 8) | (100u << 16));
    }
    std::vector<float> out(2 * kFrames);
    uint64_t position = 0;
    // Past the attacks, so every note is in its steady state.
    for (int32_t i = 0; i < 20; ++i, position += kFrames) {
        manager.RenderBlock(position, kFrames, out.data());
    }
    for (auto _ : state) {
        manager.RenderBlock(position, kFrames, out.data());
        position += kFrames;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrames / kRate, benchmark::Counter::kIsRate);
    state.counters["voices"] = manager.CountSoundingVoices();
}

void BM_DefaultSound(benchmark::State& state) {
    RenderHeldNotes(state, false);
}

void BM_BasicSound(benchmark::State& state) {
    RenderHeldNotes(state, true);
}

BENCHMARK(BM_DefaultSound)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);
BENCHMARK(BM_BasicSound)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);

}  // namespace
