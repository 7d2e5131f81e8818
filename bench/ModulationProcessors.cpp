// What each modulation, shaping, envelope and decay processor adds to a sound: one second
// at 48 kHz of a 200-harmonic waveform source, the processor under test and an ADSR
// envelope, 16 notes held, for each type id (0: no processor, the baseline). The counter
// realtime_factor is seconds of sound per second of rendering on one core.

#include <benchmark/benchmark.h>

#include "bench/BenchSound.h"
#include "bench/BestOfRepetitions.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "engine/processors/sources/SimpleWaveforms.h"

namespace {

void RenderWithProcessor(benchmark::State& state) {
    BenchSound bench;
    const auto type = static_cast<int32_t>(state.range(0));
    auto* waves = new SimpleWaveforms();
    waves->harmonicCount.store(200);
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(waves, nullptr);
    if (type != 0) {
        PartialProcessor* p = PartialProcessor::CreateByType(type);
        // A natural envelope needs samples to play and holds them for the whole second.
        if (auto* natural = dynamic_cast<InstrumentEnvelope*>(p)) {
            for (int32_t i = 0; i < 200; ++i) natural->samples.AddItem(1.0f);
        }
        queue->InsertProcessor(p, nullptr);
    }
    queue->InsertProcessor(new ADSREnvelopeProcessor(), nullptr);
    bench.sound->AddQueue(queue);
    bench.HoldNotes(36, 16);
    for (auto _ : state) bench.RenderSecond();
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(RenderWithProcessor)
    ->ArgName("type")
    ->Arg(0)
    ->Arg(6)
    ->Arg(7)
    ->Arg(9)
    ->Arg(10)
    ->Arg(16)
    ->Arg(17)
    ->Arg(18)
    ->Arg(24)
    ->Arg(25)
    ->Arg(26)
    ->Arg(27)
    ->Unit(benchmark::kMillisecond)
    ->Apply(BestOfRepetitions);

}  // namespace
