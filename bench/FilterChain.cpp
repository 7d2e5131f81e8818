// Real-time factor of the basic sound (waveforms, detune, ADSR envelope) with the filters
// and level setters chained in after the detune, and of the basic sound with the wave
// morpher as its source, next to the plain basic sound: 8 and 32 notes held, 48 kHz,
// device blocks of 480 frames.

#include "engine/sound/SoundManager.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BestOfRepetitions.h"
#include "engine/processors/ControllerFilters.h"
#include "engine/processors/EnvelopeFilters.h"
#include "engine/processors/HarmonicLevelFilters.h"
#include "engine/processors/WaveMorpher.h"
#include "engine/sound/Sound.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 480;

enum Variant { kPlain, kFilters, kMorpher };

void BuildVariant(Sound& sound, Variant variant) {
    ProcessorQueue* queue = sound.queues.FirstItem();
    PartialProcessor* waveforms = queue->processors.ItemAt(0);
    PartialProcessor* detune = queue->processors.ItemAt(1);
    if (variant == kFilters) {
        PartialProcessor* after = detune;
        for (PartialProcessor* p : {static_cast<PartialProcessor*>(new FilterCC()),
                                    static_cast<PartialProcessor*>(new ResonanceCC()),
                                    static_cast<PartialProcessor*>(new OctaveFilterCC()),
                                    static_cast<PartialProcessor*>(new HarmonicsSetterCC()),
                                    static_cast<PartialProcessor*>(new EvenOddHarmonicsCC()),
                                    static_cast<PartialProcessor*>(new Filter()),
                                    static_cast<PartialProcessor*>(new OctaveFilter())}) {
            sound.InsertProcessorBetween(p, after, nullptr);
            after = p;
        }
    } else if (variant == kMorpher) {
        sound.RemoveProcessor(waveforms);
        waveforms->Release();
        sound.InsertProcessorBetween(new WaveformsWithTimeline(), nullptr, detune);
    }
}

void RenderHeldNotes(benchmark::State& state, Variant variant) {
    const auto notes = static_cast<int32_t>(state.range(0));
    SoundManager manager;
    Sound* sound = manager.CreateBasicSound();
    BuildVariant(*sound, variant);
    manager.SetSampleRate(kRate);
    for (int32_t i = 0; i < notes; ++i) {
        auto note = static_cast<uint32_t>(36 + i);
        manager.HandleMIDIMessage(0x90u | (note << 8) | (100u << 16));
    }
    std::vector<float> out(2 * kFrames);
    uint64_t position = 0;
    for (int32_t i = 0; i < 20; ++i, position += kFrames) {
        manager.RenderBlock(position, kFrames, out.data());
    }
    for (auto _ : state) {
        manager.RenderBlock(position, kFrames, out.data());
        position += kFrames;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrames / kRate, benchmark::Counter::kIsRate);
    state.counters["voices"] = manager.CountSoundingVoices();
}

void BM_BasicSoundPlain(benchmark::State& state) {
    RenderHeldNotes(state, kPlain);
}

void BM_BasicSoundWithFilters(benchmark::State& state) {
    RenderHeldNotes(state, kFilters);
}

void BM_BasicSoundWithMorpher(benchmark::State& state) {
    RenderHeldNotes(state, kMorpher);
}

BENCHMARK(BM_BasicSoundPlain)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);
BENCHMARK(BM_BasicSoundWithFilters)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);
BENCHMARK(BM_BasicSoundWithMorpher)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);

}  // namespace
