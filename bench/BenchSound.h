#pragma once
// A sound in channel 0 of a sound manager at 48 kHz for the whole-sound benchmarks, with
// the helpers they share: holding notes and rendering one second in sub-blocks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/control/MIDIInputState.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/bank/SharedTables.h"

struct BenchSound {
    static constexpr int32_t kRate = 48000;
    static constexpr int32_t kSubBlock = 256;

    BenchSound() : sound(new Sound()), channel(0, sound) {
        BuildSharedTables();
        SetRenderThreadFloatMode();
        channel.manager = &manager;
        sound->SetChannel(&channel);
        sound->SetSampleRate(kRate);
    }

    // Notes first, first + 1, ... struck at velocity 100 and held.
    void HoldNotes(uint8_t first, int32_t count) {
        MIDIInputState& input = *manager.GetMIDIInputState();
        for (int32_t i = 0; i < count; ++i) {
            auto note = static_cast<uint8_t>(first + i);
            input.ProcessMessage(0x90u | (note << 8) | (100u << 16), nullptr, nullptr);
            sound->NoteOn(0, note, 0.8f, 0);
        }
    }

    void RenderSecond() {
        for (int32_t done = 0; done < kRate; done += kSubBlock) {
            std::fill(buffer.begin(), buffer.end(), 0.0f);
            sound->Render(time, kSubBlock, buffer.data());
            time += kSubBlock;
            benchmark::DoNotOptimize(buffer.data());
        }
    }

    SoundManager manager{1};  // the render thread alone
    Sound* sound;
    SoundChannel channel;
    std::vector<float> buffer = std::vector<float>(kSubBlock);
    uint64_t time = 0;
};
