// Real-time factor of the engine's block entry: seconds of audio rendered per second of
// processor time, for the default sound (one waveform source) and the basic sound
// (waveforms, detune, ADSR envelope) with 8 and 32 notes held, at 48 kHz in device blocks
// of 480 frames cut into the default sub-blocks of 100 frames.

#include "engine/sound/SoundManager.h"

#include <benchmark/benchmark.h>

#include "bench/BestOfRepetitions.h"
#include "bench/HeldNotes.h"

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

BENCHMARK(BM_DefaultSound)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);
BENCHMARK(BM_BasicSound)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);

}  // namespace
