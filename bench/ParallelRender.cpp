// Real-time factor of the engine's block entry with its voices rendered on 1, 2, 4 and
// all hardware threads: the basic sound (waveforms of 200 harmonics, detune, ADSR
// envelope) with 8, 32 and 64 notes held, the same sound with every parameter of its
// waveform levels, detune and envelope moved by a macro, and the default sound with 32,
// at 48 kHz in device blocks of 480 frames. Measured in wall-clock time, since the work is spread
// over threads; on a busy machine the _max row's rate is the least disturbed run.

#include <benchmark/benchmark.h>

#include "bench/BestOfRepetitions.h"
#include "bench/HeldNotes.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace {

enum class BenchSoundKind { kDefault, kBasic, kAutomated };

// Every parameter of the waveform levels, the detune and the envelope gets a macro
// assignment that adds between minus and plus half its span; with the macros at the
// middle it adds exactly 0, so the sound plays as the basic one while every read goes
// through the controllers.
void AutomateWithMacros(Sound* sound, VirtualControllerRoster* roster) {
    int32_t next = 0;
    sound->ForEachProcessorPrivate([&next](PartialProcessor* p) {
        auto* waves = dynamic_cast<SimpleWaveforms*>(p);
        if (waves == nullptr && dynamic_cast<Detune*>(p) == nullptr &&
            dynamic_cast<ADSREnvelopeProcessor*>(p) == nullptr) {
            return;
        }
        for (MIDIParameter* parameter : p->parameters) {
            if (waves != nullptr && parameter != &waves->sine && parameter != &waves->saw &&
                parameter != &waves->square && parameter != &waves->triangle) {
                continue;
            }
            const uint32_t macro =
                VirtualControllerInstance::kFirstMacroId +
                static_cast<uint32_t>(next++ % VirtualControllerInstance::kMacroCount);
            MIDIControllerInfo* info = parameter->AddController(kSourceAutomation, macro);
            const float half = (parameter->max - parameter->min) / 2.0f;
            info->mode = MIDIControllerInfo::kAdd;
            info->min = -half;
            info->max = half;
            parameter->PublishControllers();
        }
    });
    for (int32_t i = 0; i < VirtualControllerInstance::kMacroCount; ++i) {
        roster->SetMacroValue(i, 0.5f);
    }
}

// Arguments: notes, render threads.
void RenderOnThreads(benchmark::State& state, BenchSoundKind kind) {
    // The macros exist in rosters made while they are enabled.
    VirtualControllerRoster::SetMacrosEnabled(kind == BenchSoundKind::kAutomated);
    SoundManager manager;
    VirtualControllerRoster::SetMacrosEnabled(false);
    manager.SetRenderThreads(static_cast<int32_t>(state.range(1)));
    const bool basic = kind != BenchSoundKind::kDefault;
    Sound* sound = basic ? manager.CreateBasicSound() : manager.CreateDefaultSound();
    // The prepared sounds have 32 voices: more notes need more of them.
    const auto notes = static_cast<int32_t>(state.range(0));
    if (notes > sound->GetVoiceCount()) sound->SetVoiceCount(notes);
    if (basic) {
        sound->ForEachProcessorPrivate([](PartialProcessor* p) {
            if (auto* waves = dynamic_cast<SimpleWaveforms*>(p)) waves->harmonicCount.store(200);
        });
    }
    if (kind == BenchSoundKind::kAutomated) {
        AutomateWithMacros(sound, manager.GetVirtualControllerRoster());
    }
    RenderHeldNotes(state, manager);
    state.counters["threads"] = manager.GetRenderThreads();
}

void BM_BasicSoundOnThreads(benchmark::State& state) {
    RenderOnThreads(state, BenchSoundKind::kBasic);
}

void BM_AutomatedSoundOnThreads(benchmark::State& state) {
    RenderOnThreads(state, BenchSoundKind::kAutomated);
}

void BM_DefaultSoundOnThreads(benchmark::State& state) {
    RenderOnThreads(state, BenchSoundKind::kDefault);
}

void ThreadCounts(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> notes) {
    const int64_t all = SoundManager::DefaultRenderThreads();
    for (int64_t n : notes) {
        for (int64_t threads : {int64_t{1}, int64_t{2}, int64_t{4}}) {
            if (threads < all) b->Args({n, threads});
        }
        b->Args({n, all});
    }
    BestOfRepetitions(b);
    b->UseRealTime();
}

BENCHMARK(BM_BasicSoundOnThreads)->Apply([](benchmark::internal::Benchmark* b) {
    ThreadCounts(b, {8, 32, 64});
});
BENCHMARK(BM_AutomatedSoundOnThreads)->Apply([](benchmark::internal::Benchmark* b) {
    ThreadCounts(b, {32});
});
BENCHMARK(BM_DefaultSoundOnThreads)->Apply([](benchmark::internal::Benchmark* b) {
    ThreadCounts(b, {32});
});

}  // namespace
