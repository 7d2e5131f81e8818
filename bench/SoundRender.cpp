// One second of a sound at 48 kHz: a waveform source of 200 harmonics, six-voice detune and
// an ADSR envelope, 16 notes held. The counter realtime_factor is seconds of sound per
// second of rendering on one core; partial_samples counts the oscillator bank's work.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BestOfRepetitions.h"
#include "engine/processors/ADSREnvelopeProcessor.h"
#include "engine/processors/Detune.h"
#include "engine/control/MIDIInputState.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/SimpleWaveforms.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/bank/SharedTables.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kSubBlock = 256;
constexpr int32_t kNotes = 16;

void RenderSecond(benchmark::State& state) {
    BuildSharedTables();
    SetRenderThreadFloatMode();
    const auto firstNote = static_cast<uint8_t>(state.range(0));
    SoundManager manager;
    auto* sound = new Sound();
    SoundChannel channel(0, sound);
    channel.manager = &manager;
    sound->SetChannel(&channel);
    sound->SetSampleRate(kRate);
    auto* waves = new SimpleWaveforms();
    waves->harmonicCount.store(200);
    auto* envelope = new ADSREnvelopeProcessor();
    envelope->decayTime.SetValue(2000.0f);
    envelope->releaseTime.SetValue(1000.0f);
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(waves, nullptr);
    queue->InsertProcessor(new Detune(), nullptr);
    queue->InsertProcessor(envelope, nullptr);
    sound->AddQueue(queue);
    MIDIInputState& input = *manager.GetMIDIInputState();
    for (int32_t i = 0; i < kNotes; ++i) {
        auto note = static_cast<uint8_t>(firstNote + i);
        input.ProcessMessage(0x90u | (note << 8) | (100u << 16), nullptr, nullptr);
        sound->NoteOn(0, note, 0.8f, 0);
    }
    std::vector<float> buffer(kSubBlock);
    uint64_t time = 0;
    int64_t partials = 0;
    for (auto _ : state) {
        for (int32_t done = 0; done < kRate; done += kSubBlock) {
            std::fill(buffer.begin(), buffer.end(), 0.0f);
            sound->Render(time, kSubBlock, buffer.data());
            time += kSubBlock;
            benchmark::DoNotOptimize(buffer.data());
        }
        partials = sound->CountRenderedPartials();
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["partials"] = static_cast<double>(partials);
    state.counters["partial_samples"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(partials) * kRate,
        benchmark::Counter::kIsRate);
}

// Notes from C1 (all 200 harmonics below the Nyquist frequency) and from C3 (about half).
BENCHMARK(RenderSecond)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond)->Apply(BestOfRepetitions);

}  // namespace
