// One effect processing one voice's block of 200 partials (256 frames at 48 kHz), for each
// of the spectral effects: Harmonizer (28), Jitter&Shimmer (29), Duplicate (30),
// Compressor (31), Ring Modulator (33). Each round also refills the set's 200 targets, as
// the source before it would. The counter partials_per_second is the throughput on one core.

#include <benchmark/benchmark.h>

#include "bench/BestOfRepetitions.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/VoiceContext.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/bank/SharedTables.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 256;
constexpr int32_t kPartials = 200;

void FillSet(Partials& set) {
    for (int32_t i = 0; i < set.GetCount(); ++i) {
        set.FieldOf(i, Partials::kTargetAmplitude) = 1.0f / static_cast<float>(i + 1);
        set.FieldOf(i, Partials::kTargetFrequency) = static_cast<float>(i + 1) * 1.003f;
    }
}

void EffectBlock(benchmark::State& state) {
    BuildSharedTables();
    SetRenderThreadFloatMode();
    SoundManager manager(1);  // the render thread alone
    auto* sound = new Sound();
    SoundChannel channel(0, sound);
    channel.manager = &manager;
    sound->SetChannel(&channel);
    sound->SetSampleRate(kRate);
    PartialProcessor* effect = PartialProcessor::CreateByType(static_cast<int32_t>(state.range(0)));
    effect->SetVoiceCount(1);
    effect->ResetVoice(0);
    effect->VoiceState(0).noteOnNote = 60;

    Partials set;
    set.Clear();
    for (int32_t k = 1; k <= kPartials; ++k) set.AddPartial(static_cast<float>(k), 1.0f, 0.0f);
    set.frequencyScale = 130.0f;
    set.secondsPerSample = 1.0f / kRate;
    PartialList list(false);
    list.sets.Reserve(8);
    VoiceContext context = sound->MakeVoiceContext(0, 0);
    uint64_t time = 0;
    for (auto _ : state) {
        list.sets.MakeEmpty();
        list.sets.AddItem(&set);
        FillSet(set);
        PartialList* out = nullptr;
        time += kFrames;
        effect->Process(context, 0, time, kFrames, &list, &out);
        benchmark::DoNotOptimize(out);
    }
    state.counters["partials_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kPartials, benchmark::Counter::kIsRate);
    effect->Release();
}

BENCHMARK(EffectBlock)
    ->Arg(28)
    ->Arg(29)
    ->Arg(30)
    ->Arg(31)
    ->Arg(33)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(BestOfRepetitions);

}  // namespace
