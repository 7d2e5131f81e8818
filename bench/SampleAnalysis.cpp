// Analysis of 10 s of 48 kHz mono audio (a decaying harmonic series at 110 Hz) into a
// timeline of peak lists, on one core. The counter audio_per_second is seconds of audio
// analysed per second; windows counts the analysis windows of one pass.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/containers/TObjectList.h"
#include "base/math/FFT.h"
#include "synth/analysis/AudioSample.h"
#include "synth/analysis/PeakList.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kSeconds = 10;

AudioSample MakeRecording() {
    AudioSample sample;
    sample.sampleRate = kRate;
    sample.channels.SetCount(1);
    TArray<float>& x = sample.channels[0];
    x.SetCount(kRate * kSeconds);
    for (int32_t i = 0; i < x.Count(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0.0;
        for (int32_t k = 1; k <= 16; ++k) v += std::sin(2.0 * M_PI * 110.0 * k * t) / (2.0 * k);
        x[i] = static_cast<float>(v * std::exp(-0.2 * t));
    }
    return sample;
}

// Arguments: lowest frequency (Hz) and sampling strategy.
void AnalyzeTenSeconds(benchmark::State& state) {
    const AudioSample sample = MakeRecording();
    const auto lowest = static_cast<float>(state.range(0));
    const auto strategy = static_cast<int32_t>(state.range(1));
    int32_t windows = 0;
    for (auto _ : state) {
        TObjectList<PeakList*> lists;
        sample.AnalyzeTimeframes(lists, 0, 0.0f, lowest, strategy, 1.0f, -60.0f, -90.0f);
        windows = lists.CountItems();
        benchmark::DoNotOptimize(lists.FirstItem());
    }
    state.counters["windows"] = windows;
    state.counters["audio_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSeconds, benchmark::Counter::kIsRate);
}

// Automatic hop (half a period of the lowest frequency) and every 100 ms.
BENCHMARK(AnalyzeTenSeconds)
    ->Args({55, kSampleByHop})
    ->Args({110, kSampleByHop})
    ->Args({55, kSampleEvery100ms})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The transform alone, at the sizes the analysis uses.
void Transform(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    std::vector<ComplexDouble> in(n);
    std::vector<ComplexDouble> out(n);
    for (uint32_t i = 0; i < n; ++i) in[i] = {std::sin(0.1 * i), 0.0};
    for (auto _ : state) {
        FFTForward(in.data(), out.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["transforms"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Transform)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMicrosecond);

}  // namespace
