// One second of a sound at 48 kHz: a waveform source of 200 harmonics, six-voice detune and
// an ADSR envelope, 16 notes held. The counter realtime_factor is seconds of sound per
// second of rendering on one core; partial_samples counts the oscillator bank's work.

#include <benchmark/benchmark.h>

#include "bench/BenchSound.h"
#include "bench/BestOfRepetitions.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/sources/SimpleWaveforms.h"

namespace {

constexpr int32_t kNotes = 16;

void RenderSecond(benchmark::State& state) {
    BenchSound bench;
    auto* waves = new SimpleWaveforms();
    waves->harmonicCount.store(200);
    auto* envelope = new ADSREnvelopeProcessor();
    envelope->decayTime.SetValue(2000.0f);
    envelope->releaseTime.SetValue(1000.0f);
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(waves, nullptr);
    queue->InsertProcessor(new Detune(), nullptr);
    queue->InsertProcessor(envelope, nullptr);
    bench.sound->AddQueue(queue);
    bench.HoldNotes(static_cast<uint8_t>(state.range(0)), kNotes);
    int64_t partials = 0;
    for (auto _ : state) {
        bench.RenderSecond();
        partials = bench.sound->CountRenderedPartials();
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["partials"] = static_cast<double>(partials);
    state.counters["partial_samples"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(partials) * BenchSound::kRate,
        benchmark::Counter::kIsRate);
}

// Notes from C1 (all 200 harmonics below the Nyquist frequency) and from C3 (about half).
BENCHMARK(RenderSecond)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond)->Apply(BestOfRepetitions);

}  // namespace
