// Oscillator-bank throughput in partial-samples per second (one partial for one sample),
// for every kernel this processor has, with and without glide, against a plain scalar
// oscillator that calls std::sin per partial and sample; and the chosen kernel on a set
// like a detuned copy, whose glide has arrived and whose upper partials are above the
// Nyquist frequency.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "base/system/CPUFeatures.h"
#include "synth/bank/SharedTables.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

constexpr int32_t kFrames = 256;
constexpr float kSampleRate = 48000.0f;

using Kernel = void (Partials::*)(int32_t, float*);

// count partials between 20 Hz and 20 kHz, with small amplitude steps so that a long run
// neither fades nor leaves the audible range. The glide sets move their frequencies by
// 0.01% per call, up and down in turn (see FlipGlide), so that every sample really glides.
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
    set.ComputeSteps(glide ? kFrames : 1 << 20);
}

// Sends a glide set back the way it came, with steps for one call.
void FlipGlide(Partials& set, int32_t count, bool up) {
    const float ratio = up ? 1.0001f : 1.0f / 1.0001f;
    for (int32_t i = 0; i < count; ++i) {
        set.FieldOf(i, Partials::kTargetFrequency) = set.FieldOf(i, Partials::kFrequency) * ratio;
    }
    set.ComputeSteps(kFrames);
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
    bool up = false;
    for (auto _ : state) {
        (set.*kernel)(kFrames, out.data());
        if (glide) FlipGlide(set, count, up = !up);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state, count);
}

// A detuned copy of a 70 Hz sawtooth as the voice renderer meets it, block after block:
// the frequencies sit a few units in the last place below their targets (the rounding a
// finished glide leaves), so the glide flag is set while no frequency can move, and the
// increments are rewritten from the targets before each block; about a third of the
// partials are above the Nyquist frequency.
void RunDetuned(benchmark::State& state) {
    BuildSharedTables();
    SetRenderThreadFloatMode();
    const auto count = static_cast<int32_t>(state.range(0));
    Partials set;
    set.Clear();
    set.harmonicMode = 0;
    set.phasesInTableUnits = true;
    for (int32_t i = 0; i < count; ++i) {
        float frequency = 70.0f * 1.003f * static_cast<float>(i + 1);
        set.AddPartial(frequency, 0.5f / static_cast<float>(i + 1), 0.0f);
        set.FieldOf(i, Partials::kPhase) = static_cast<float>((i * 977) % 16384);
        set.FieldOf(i, Partials::kTargetAmplitude) = set.FieldOf(i, Partials::kAmplitude);
        float target = frequency;
        for (int32_t ulp = 0; ulp < i % 3; ++ulp) target = std::nextafter(target, 1e9f);
        set.FieldOf(i, Partials::kTargetFrequency) = target;
    }
    set.SetBaseFrequency(1.0f, kSampleRate, true);
    set.outputGain = 1.0f;
    std::vector<float> out(kFrames, 0.0f);
    for (auto _ : state) {
        UpdateIncrements(set, kSampleRate);
        set.ComputeSteps(kFrames);
        set.Render(kFrames, out.data());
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
#if defined(__aarch64__)
        {"NEON", &Partials::RenderNEON, &Partials::RenderNEONGlide, -1},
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
    benchmark::RegisterBenchmark("OscillatorBank/RenderDetuned", RunDetuned)->Arg(512);
    benchmark::RegisterBenchmark("OscillatorBank/ScalarSin", ScalarReference)
        ->Arg(8)
        ->Arg(64)
        ->Arg(512)
        ->Arg(4096);
}

const bool registered = (RegisterAll(), true);

}  // namespace
