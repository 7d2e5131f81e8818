// The longest block render (48 kHz, blocks of 480 frames, the default sound with 8 held
// notes) while one thread loads presets ('Pres' chunks, flattened once) into the playing
// sound in a loop and another floods MIDI, against the same run without them. Each
// iteration renders kBlocks blocks and times each one; the counters give the longest and
// the mean block over the whole run, in microseconds (a block lasts 10,000). A third run,
// the control, aims the same load at a second engine: the difference between loaded and
// control is what the renderer waits for, the rest is processor time taken by the load.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "bench/PacedBlocks.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 480;
constexpr int32_t kBlocks = 100;
constexpr uint32_t kHeldNotes = 8;

uint32_t NoteOn(uint32_t note) {
    return 0x90u | (note << 8) | (100u << 16);
}

// Presets in a loop into the playing sound, until told to stop.
void LoadPresets(SoundManager* manager, const PBuffer* chunk, std::atomic<bool>* stop,
                 std::atomic<int64_t>* loads) {
    while (!stop->load(std::memory_order_relaxed)) {
        PBuffer in;
        in.Borrow(chunk->data, chunk->position);
        if (manager->FindChannel(0)->sound->Unflatten(in) == 0) loads->fetch_add(1);
    }
}

// Controllers, channel pressure, pitch bend and the held notes again (a loaded graph
// starts its voices afresh): bursts of 64 messages a millisecond, some sixty times what a
// MIDI cable carries.
void FloodMIDI(SoundManager* manager, std::atomic<bool>* stop, std::atomic<int64_t>* sent) {
    uint32_t i = 0;
    while (!stop->load(std::memory_order_relaxed)) {
        switch (i % 4) {
            case 0:
                manager->HandleMIDIMessage(0xB0u | (1u << 8) | ((i % 128) << 16));
                break;
            case 1:
                manager->HandleMIDIMessage(0xE0u | ((i % 128) << 16));
                break;
            case 2:
                manager->HandleMIDIMessage(0xD0u | ((i % 128) << 8));
                break;
            default:
                manager->HandleMIDIMessage(NoteOn(48 + (i / 4) % kHeldNotes));
                break;
        }
        ++i;
        sent->fetch_add(1, std::memory_order_relaxed);
        if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// quiet: rendering alone; loaded: presets into the playing sound and a MIDI flood at the
// rendering engine; control: the same load at another engine.
enum Mode : int64_t { kQuiet = 0, kLoaded = 1, kControl = 2 };

void BM_LongestBlock(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    SoundManager manager(1);  // the render thread alone
    manager.CreateDefaultSound();
    manager.SetSampleRate(kRate);
    PBuffer chunk;
    manager.FindChannel(0)->sound->Flatten(chunk);
    for (uint32_t n = 0; n < kHeldNotes; ++n) manager.HandleMIDIMessage(NoteOn(48 + n));
    std::vector<float> out(2 * kFrames);
    uint64_t position = 0;
    // Past the attacks, so every note is in its steady state.
    for (int32_t i = 0; i < 20; ++i, position += kFrames) {
        manager.RenderBlock(position, kFrames, out.data());
    }

    std::atomic<bool> stop{false};
    std::atomic<int64_t> loads{0};
    std::atomic<int64_t> sent{0};
    std::vector<std::thread> load;
    // The control aims the same work at a second engine, which shares no lock with the
    // renderer and never renders (its queue fills and drops): what the load costs in
    // processor time alone.
    SoundManager other;
    other.CreateDefaultSound();
    SoundManager* target = mode == kControl ? &other : &manager;
    if (mode != kQuiet) {
        load.emplace_back(LoadPresets, target, &chunk, &stop, &loads);
        load.emplace_back(FloodMIDI, target, &stop, &sent);
    }

    TimePacedBlocks(state, kBlocks, kFrames, position, [&](uint64_t at) {
        manager.RenderBlock(at, kFrames, out.data());
        benchmark::DoNotOptimize(out.data());
    });
    stop.store(true);
    for (std::thread& thread : load) thread.join();

    state.counters["preset_loads"] = static_cast<double>(loads.load());
    state.counters["midi_sent"] = static_cast<double>(sent.load());
    state.counters["midi_dropped"] = static_cast<double>(target->CountDroppedMIDIEvents());
}

BENCHMARK(BM_LongestBlock)
    ->ArgName("mode")
    ->Arg(kQuiet)
    ->Arg(kLoaded)
    ->Arg(kControl)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace
