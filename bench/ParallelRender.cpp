// Real-time factor of the engine's block entry with its voices rendered on 1, 2, 4 and
// all hardware threads: the basic sound (waveforms of 200 harmonics, detune, ADSR
// envelope) with 8, 32 and 64 notes held and the default sound with 32, at 48 kHz in
// device blocks of 480 frames. Measured in wall-clock time, since the work is spread over
// threads; on a busy machine the _max row's rate is the least disturbed run.

#include <benchmark/benchmark.h>

#include "bench/BestOfRepetitions.h"
#include "bench/HeldNotes.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace {

// Arguments: notes, render threads.
void RenderOnThreads(benchmark::State& state, bool basic) {
    SoundManager manager;
    manager.SetRenderThreads(static_cast<int32_t>(state.range(1)));
    Sound* sound = basic ? manager.CreateBasicSound() : manager.CreateDefaultSound();
    // The prepared sounds have 32 voices: more notes need more of them.
    const auto notes = static_cast<int32_t>(state.range(0));
    if (notes > sound->GetVoiceCount()) sound->SetVoiceCount(notes);
    if (basic) {
        sound->ForEachProcessorPrivate([](PartialProcessor* p) {
            if (auto* waves = dynamic_cast<SimpleWaveforms*>(p)) waves->harmonicCount.store(200);
        });
    }
    RenderHeldNotes(state, manager);
    state.counters["threads"] = manager.GetRenderThreads();
}

void BM_BasicSoundOnThreads(benchmark::State& state) {
    RenderOnThreads(state, true);
}

void BM_DefaultSoundOnThreads(benchmark::State& state) {
    RenderOnThreads(state, false);
}

void ThreadCounts(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> notes) {
    const int64_t all = SoundManager::DefaultRenderThreads();
    for (int64_t n : notes) {
        for (int64_t threads : {int64_t{1}, int64_t{2}, int64_t{4}}) {
            if (threads < all) b->Args({n, threads});
        }
        b->Args({n, all});
    }
    BestOfRepetitions(b);
    b->UseRealTime();
}

BENCHMARK(BM_BasicSoundOnThreads)->Apply([](benchmark::internal::Benchmark* b) {
    ThreadCounts(b, {8, 32, 64});
});
BENCHMARK(BM_DefaultSoundOnThreads)->Apply([](benchmark::internal::Benchmark* b) {
    ThreadCounts(b, {32});
});

}  // namespace
