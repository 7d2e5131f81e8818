// Real-time factor of the basic sound (waveforms, detune, ADSR envelope) with the filters
// and level setters chained in after the detune, and of the basic sound with the wave
// morpher as its source, next to the plain basic sound: 8 and 32 notes held, 48 kHz,
// device blocks of 480 frames.

#include <benchmark/benchmark.h>

#include "bench/BestOfRepetitions.h"
#include "bench/HeldNotes.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "engine/processors/filters/EnvelopeFilters.h"
#include "engine/processors/filters/HarmonicLevelFilters.h"
#include "engine/processors/sources/WaveMorpher.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace {

enum Variant { kPlain, kFilters, kMorpher };

void BuildVariant(Sound& sound, Variant variant) {
    ProcessorQueue* queue = sound.GetQueues().FirstItem();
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

void RenderVariant(benchmark::State& state, Variant variant) {
    SoundManager manager(1);  // the render thread alone
    BuildVariant(*manager.CreateBasicSound(), variant);
    RenderHeldNotes(state, manager);
}

void BM_BasicSoundPlain(benchmark::State& state) {
    RenderVariant(state, kPlain);
}

void BM_BasicSoundWithFilters(benchmark::State& state) {
    RenderVariant(state, kFilters);
}

void BM_BasicSoundWithMorpher(benchmark::State& state) {
    RenderVariant(state, kMorpher);
}

BENCHMARK(BM_BasicSoundPlain)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);
BENCHMARK(BM_BasicSoundWithFilters)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);
BENCHMARK(BM_BasicSoundWithMorpher)->Arg(8)->Arg(32)->Apply(BestOfRepetitions);

}  // namespace
