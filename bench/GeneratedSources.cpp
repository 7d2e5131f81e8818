// What the generated-spectrum sources cost in a sound: one second at 48 kHz of the source
// and an ADSR envelope, 16 notes held. Case 0 is the 200-harmonic waveform source for
// comparison; 1 the white noise band and 2 the pink one, both 200 partials; 3 the FM pair
// at its defaults; 4 the white band with its amplitude moved every block, so that every
// voice rebuilds its band each block. realtime_factor is seconds of sound per second of
// rendering on one core.

#include <benchmark/benchmark.h>

#include "bench/BenchSound.h"
#include "bench/BestOfRepetitions.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/sources/FrequencyModulator.h"
#include "engine/processors/sources/Noise.h"
#include "engine/processors/sources/SimpleWaveforms.h"

namespace {

void RenderGeneratedSource(benchmark::State& state) {
    BenchSound bench;
    const auto which = static_cast<int32_t>(state.range(0));
    PartialProcessor* source = nullptr;
    Noise* noise = nullptr;
    if (which == 0) {
        auto* waves = new SimpleWaveforms();
        waves->harmonicCount.store(200);
        source = waves;
    } else if (which == 3) {
        source = new FrequencyModulator();
    } else {
        noise = new Noise();
        noise->noiseType.store(which == 2 ? 1 : 0);
        source = noise;
    }
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(source, nullptr);
    queue->InsertProcessor(new ADSREnvelopeProcessor(), nullptr);
    bench.sound->AddQueue(queue);
    bench.HoldNotes(36, 16);
    float level = 0.5f;
    for (auto _ : state) {
        if (which != 4) {
            bench.RenderSecond();
            continue;
        }
        for (int32_t done = 0; done < BenchSound::kRate; done += BenchSound::kSubBlock) {
            level = level > 0.5f ? 0.4f : 0.6f;
            noise->amplitude.SetValue(level);
            std::fill(bench.buffer.begin(), bench.buffer.end(), 0.0f);
            bench.sound->Render(bench.time, BenchSound::kSubBlock, bench.buffer.data());
            bench.time += BenchSound::kSubBlock;
            benchmark::DoNotOptimize(bench.buffer.data());
        }
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(RenderGeneratedSource)
    ->ArgName("source")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Apply(BestOfRepetitions);

}  // namespace
