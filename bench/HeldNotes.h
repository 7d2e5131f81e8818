#pragma once
// Renders a manager's sound with state.range(0) notes held, from C2 up, in device blocks
// of 480 frames at 48 kHz, past the attacks first; reports the real-time factor (seconds
// of audio per second of processor time), the sounding voices and the partials they
// rendered in the last block.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/sound/SoundManager.h"

// The same with `notes` held, and `before_block(position)` called before each block (to
// hand the engine the block's timed messages, say).
inline void RenderHeldNotes(benchmark::State& state, SoundManager& manager, int32_t notes,
                            const std::function<void(uint64_t)>& before_block) {
    constexpr int32_t kRate = 48000;
    constexpr int32_t kFrames = 480;
    manager.SetSampleRate(kRate);
    for (int32_t i = 0; i < notes; ++i) {
        auto note = static_cast<uint32_t>(36 + i);
        manager.HandleMIDIMessage(0x90u | (note << 8) | (100u << 16));
    }
    std::vector<float> out(2 * kFrames);
    uint64_t position = 0;
    for (int32_t i = 0; i < 20; ++i, position += kFrames) {
        if (before_block) before_block(position);
        manager.RenderBlock(position, kFrames, out.data());
    }
    for (auto _ : state) {
        if (before_block) before_block(position);
        manager.RenderBlock(position, kFrames, out.data());
        position += kFrames;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrames / kRate, benchmark::Counter::kIsRate);
    state.counters["voices"] = manager.CountSoundingVoices();
    int32_t generated = 0;
    int32_t rendered = 0;
    manager.CountPartials(&generated, &rendered);
    state.counters["partials"] = rendered;
}

inline void RenderHeldNotes(benchmark::State& state, SoundManager& manager) {
    RenderHeldNotes(state, manager, static_cast<int32_t>(state.range(0)), {});
}
