// Oscillator-bank throughput in partial-samples per second (one partial for one sample),
// for every kernel this processor has, with and without glide, against a plain scalar
// oscillator that calls std::sin per partial and sample.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "base/CPUFeatures.h"
#include "synth/Partials.h"
#include "synth/SharedTables.h"

namespace {

constexpr int32_t kFrames = 256;
constexpr float kSampleRate = 48000.0f;

using Kernel = void (Partials::*)(int32_t, float*);

// count partials between 20 Hz and 20 kHz, with small amplitude and (for glide) frequency
// steps, so that a long run neither fades nor leaves the audible range.
void MakeSet(Partials& set, int32_t count, bool glide) {
    set.Clear();
    set.harmonicMode = 0;
    set.phasesInTableUnits = true;
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int32_t i = 0; i < count; ++i) {
        float frequency = 20.0f + unit(rng) * 19980.0f;
        set.AddPartial(frequency, unit(rng) / count, 0.0f);
        set.FieldOf(i, Partials::kPhase) = unit(rng) * 16384.0f;
        set.FieldOf(i, Partials::kTargetAmplitude) = set.FieldOf(i, Partials::kAmplitude) * 1.001f;
        set.FieldOf(i, Partials::kTargetFrequency) = glide ? frequency * 1.0001f : frequency;
    }
    set.SetBaseFrequency(1.0f, kSampleRate, true);
    set.outputGain = 1.0f;
    set.ComputeSteps(1 << 20);
}

void SetCounters(benchmark::State& state, int32_t count) {
    state.counters["partial_samples"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count * kFrames, benchmark::Counter::kIsRate);
}

void RunKernel(benchmark::State& state, Kernel kernel, bool glide) {
    BuildSharedTables();
    SetRenderThreadFloatMode();
    const auto count = static_cast<int32_t>(state.range(0));
    Partials set;
    MakeSet(set, count, glide);
    std::vector<float> out(kFrames, 0.0f);
    for (auto _ : state) {
        (set.*kernel)(kFrames, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, count);
}

// The plain oscillator the bank replaces: std::sin per partial and sample.
void ScalarReference(benchmark::State& state) {
    SetRenderThreadFloatMode();
    const auto count = static_cast<int32_t>(state.range(0));
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> phase(count), increment(count), amplitude(count);
    for (int32_t i = 0; i < count; ++i) {
        phase[i] = unit(rng);
        increment[i] = (20.0f + unit(rng) * 19980.0f) / kSampleRate;
        amplitude[i] = unit(rng) / count;
    }
    std::vector<float> out(kFrames, 0.0f);
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    for (auto _ : state) {
        for (int32_t s = 0; s < kFrames; ++s) {
            float sum = 0.0f;
            for (int32_t i = 0; i < count; ++i) {
                sum += std::sin(kTwoPi * phase[i]) * amplitude[i];
                phase[i] += increment[i];
                if (phase[i] >= 1.0f) phase[i] -= 1.0f;
            }
            out[s] += sum;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, count);
}

struct KernelEntry {
    const char* name;
    Kernel plain;
    Kernel glide;
    int32_t feature;  // -1: every processor
};

void RegisterAll() {
    const KernelEntry kernels[] = {
        {"Portable", &Partials::RenderPortable, &Partials::RenderPortableGlide, -1},
#if defined(__x86_64__)
        {"SSE", &Partials::RenderSSE, &Partials::RenderSSEGlide, -1},
        {"AVX", &Partials::RenderAVX, &Partials::RenderAVXGlide, kCPUFeatureAVX},
        {"AVX2", &Partials::RenderAVX2, &Partials::RenderAVX2Glide, kCPUFeatureAVX2},
        {"AVX512", &Partials::RenderAVX512, &Partials::RenderAVX512Glide, kCPUFeatureAVX512F},
#endif
    };
    for (const KernelEntry& k : kernels) {
        if (k.feature >= 0 && !HasCPUFeature(k.feature)) continue;
        for (bool glide : {false, true}) {
            std::string name = std::string("OscillatorBank/") + k.name + (glide ? "/Glide" : "");
            Kernel kernel = glide ? k.glide : k.plain;
            benchmark::RegisterBenchmark(
                name.c_str(), [kernel, glide](benchmark::State& s) { RunKernel(s, kernel, glide); })
                ->Arg(8)
                ->Arg(64)
                ->Arg(512)
                ->Arg(4096);
        }
    }
    benchmark::RegisterBenchmark(
        "OscillatorBank/Render",
        [](benchmark::State& s) { RunKernel(s, &Partials::Render, false); })
        ->Arg(8)
        ->Arg(512);
    benchmark::RegisterBenchmark("OscillatorBank/ScalarSin", ScalarReference)
        ->Arg(8)
        ->Arg(64)
        ->Arg(512)
        ->Arg(4096);
}

const bool registered = (RegisterAll(), true);

}  // namespace
