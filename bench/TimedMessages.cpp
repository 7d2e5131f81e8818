// Real-time factor of the engine's block entry while timed messages fall inside its blocks:
// the basic sound (waveforms of 200 harmonics, detune, ADSR envelope) with 32 notes held,
// at 48 kHz in device blocks of 480 frames, the messages handed to HandleMIDIMessage with
// their frames before each block, on 1, 4 and 8 render threads. The cases: none, a bend
// every 32, 8 and 96 frames, a controller that nothing reads (CC 1) every 32 frames, one
// bend per block and 1,000 bends in a block. Measured in wall-clock time, since the work
// is spread over threads; on a busy machine the _max row's rate is the least disturbed run.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BestOfRepetitions.h"
#include "bench/HeldNotes.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace {

constexpr int32_t kFrames = 480;
constexpr int32_t kNotes = 32;

enum MessageCase : int64_t {
    kNone,
    kBendEvery32,
    kBendEvery8,
    kBendEvery96,
    kUnusedControllerEvery32,
    kBendPerBlock,
    kThousandBends,
};

// The messages of the block that starts at `position`: each at its own frame.
void HandBlockMessages(SoundManager& manager, int64_t kind, uint64_t position, uint32_t& step) {
    auto bend = [&](int32_t frame) {
        // A bend that moves a little each time, so that every one changes the pitch.
        const uint32_t value = 8192 + (step++ % 64) * 16;
        manager.HandleMIDIMessage(0xE0u | ((value & 0x7F) << 8) | ((value >> 7) << 16),
                                  position + static_cast<uint64_t>(frame));
    };
    auto every = [&](int32_t spacing, auto&& send) {
        for (int32_t frame = spacing / 2; frame < kFrames; frame += spacing) send(frame);
    };
    switch (kind) {
        case kBendEvery32:
            every(32, bend);
            break;
        case kBendEvery8:
            every(8, bend);
            break;
        case kBendEvery96:
            every(96, bend);
            break;
        case kUnusedControllerEvery32:
            every(32, [&](int32_t frame) {
                manager.HandleMIDIMessage(0xB0u | (1u << 8) | ((step++ % 128) << 16),
                                          position + static_cast<uint64_t>(frame));
            });
            break;
        case kBendPerBlock:
            bend(kFrames / 2);
            break;
        case kThousandBends:
            for (int32_t i = 0; i < 1000; ++i) bend(i * kFrames / 1000);
            break;
        default:
            break;
    }
}

// Arguments: the case, render threads.
void BM_TimedMessages(benchmark::State& state) {
    SoundManager manager;
    manager.SetRenderThreads(static_cast<int32_t>(state.range(1)));
    Sound* sound = manager.CreateBasicSound();
    sound->ForEachProcessorPrivate([](PartialProcessor* p) {
        if (auto* waves = dynamic_cast<SimpleWaveforms*>(p)) waves->harmonicCount.store(200);
    });
    uint32_t step = 0;
    const int64_t kind = state.range(0);
    RenderHeldNotes(state, manager, kNotes,
                    [&](uint64_t position) { HandBlockMessages(manager, kind, position, step); });
    state.counters["threads"] = manager.GetRenderThreads();
}

BENCHMARK(BM_TimedMessages)->Apply([](benchmark::internal::Benchmark* b) {
    for (int64_t kind : {kNone, kBendEvery32, kBendEvery8, kBendEvery96, kUnusedControllerEvery32,
                         kBendPerBlock, kThousandBends}) {
        for (int64_t threads : {1, 4, 8}) b->Args({kind, threads});
    }
    BestOfRepetitions(b);
    b->UseRealTime();
});

}  // namespace
