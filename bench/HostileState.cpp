// Loading sounds whose controller curves ask for random tables: the largest that one load
// may build (accepted), and a small hostile chunk asking for far more (refused). Each
// iteration reads one 'Pres' chunk into a sound of a running manager; the counter gives
// the chunk's size in bytes.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/chunks/PBuffer.h"
#include "bench/BestOfRepetitions.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "synth/curves/CurveTableBudget.h"

namespace {

// The basic sound with `assignments` velocity assignments on one level, each curve with a
// random table of `entries` entries.
PBuffer SoundWithCurveTables(int32_t assignments, int32_t entries) {
    SoundManager manager;
    Sound* sound = manager.CreateBasicSound();
    SimpleWaveforms* waves = nullptr;
    sound->ForEachProcessor([&waves](PartialProcessor* p) {
        if (auto* w = dynamic_cast<SimpleWaveforms*>(p)) waves = w;
    });
    for (int32_t i = 0; i < assignments; ++i) {
        MIDIControllerInfo* info = waves->saw.AddController(kSourceNoteOnVelocity, 0);
        info->curve.ResetToSinglePoint(0.0f, 0.5f, 1.0f, 0);
        info->curve.randomCount = entries;
        info->curve.randomEnabled = true;
    }
    PBuffer chunk;
    sound->Flatten(chunk);
    return chunk;
}

void LoadSound(benchmark::State& state, int32_t assignments, int32_t entries, int32_t expected) {
    const PBuffer chunk = SoundWithCurveTables(assignments, entries);
    SoundManager manager;
    Sound* sound = manager.CreateBasicSound();
    for (auto _ : state) {
        PBuffer in;
        in.Borrow(chunk.data, chunk.position);
        if (sound->Unflatten(in) != expected) state.SkipWithError("unexpected result");
    }
    state.counters["bytes"] = chunk.position;
}

void BM_LoadCurveTablesAtTheBound(benchmark::State& state) {
    const int32_t most = MultiSegmentCurve::kMaxRandomCount;
    LoadSound(state, static_cast<int32_t>(CurveTableBudget::kEntriesPerLoad / most), most, 0);
}

void BM_RefuseHostileCurveTables(benchmark::State& state) {
    // 96 KB asking for 1,200 tables of the largest size: 79 million entries.
    LoadSound(state, 1200, MultiSegmentCurve::kMaxRandomCount, -1);
}

BENCHMARK(BM_LoadCurveTablesAtTheBound)->Unit(benchmark::kMillisecond)->Apply(BestOfRepetitions);
BENCHMARK(BM_RefuseHostileCurveTables)->Unit(benchmark::kMillisecond)->Apply(BestOfRepetitions);

}  // namespace
