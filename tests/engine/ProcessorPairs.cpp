// Every chain sounds as its parts do: two processors after a source make a note that sounds
// whenever each of them alone does, on one render thread and on several. The state a
// processor keeps per partial (decay levels, LFO phases) lives in the sets it reads, so the
// chains that matter most put an effect that copies or rebuilds its sets before one that
// keeps such state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/system/Random.h"
#include "engine/control/MIDIInputState.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/ProcessorTypes.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "synth/bank/SharedTables.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 256;
// A short note: the priming pass, the fade-in and a few blocks past it.
constexpr int32_t kBlocks = 4;
constexpr float kSounds = 0.001f;  // -60 dBFS
constexpr int32_t kManyThreads = 4;

// Every type of the effect class: effects, envelopes, modulation, filters and controller
// processors (the routing types and the sources are not processors after a source).
std::vector<int32_t> EffectTypes() {
    std::vector<int32_t> types;
    for (int32_t id = 1; id <= kHighestProcessorType; ++id) {
        const ProcessorTypeInfo* info = FindProcessorType(id);
        if (info != nullptr && info->factory != nullptr &&
            info->processorClass == kProcessorEffect) {
            types.push_back(id);
        }
    }
    return types;
}

using StageSetup = std::function<void(PartialProcessor&)>;

struct Stage {
    int32_t type;
    StageSetup setup;  // null: default parameters
};

// The peak of a short note (several notes on several threads, so that voices spread over
// them) of Waveforms followed by the stages.
// The manager's clock only moves forward: each note starts where the last one ended.
float Peak(SoundManager& manager, const std::vector<Stage>& stages, int32_t notes,
           uint64_t& position) {
    Sound* sound = manager.CreateTestSound(-1, 0);
    // Room for the notes and no more: every processor sizes its voice storage by it.
    sound->SetVoiceCount(4);
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(new SimpleWaveforms(), nullptr);
    for (const Stage& stage : stages) {
        PartialProcessor* p = PartialProcessor::CreateByType(stage.type);
        if (p == nullptr) return -1.0f;
        if (stage.setup) stage.setup(*p);
        queue->InsertProcessor(p, queue->Tail());
    }
    sound->AddQueue(queue);
    std::vector<float> out(kBlock);
    float peak = 0.0f;
    for (int32_t i = 0; i < notes; ++i) {
        const auto note = static_cast<uint8_t>(57 + 4 * i);
        // What a keyboard's note-on leaves in the input state first: parameters that follow
        // the velocity (the natural envelope's attack level) read it there.
        manager.GetMIDIInputState()->ProcessMessage(0x90u | (note << 8) | (100u << 16), nullptr,
                                                    nullptr);
        manager.NoteOn(position + static_cast<uint64_t>(i), 0, note, 100.0f / 127.0f);
    }
    for (int32_t block = 0; block < kBlocks; ++block, position += kBlock) {
        manager.RenderMono(position, kBlock, out.data());
        for (float s : out) peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

std::string Name(int32_t type) {
    return PartialProcessor::GetTypeName(type).String();
}

struct Renderer {
    int32_t threads;
    int32_t notes;
};
constexpr Renderer kRenderers[] = {{1, 1}, {kManyThreads, 3}};

TEST(ProcessorPairs, EveryOrderedPairSoundsWhenEachHalfDoes) {
    BuildSharedTables();
    const std::vector<int32_t> types = EffectTypes();
    ASSERT_GT(types.size(), 20u);
    for (const Renderer& renderer : kRenderers) {
        SoundManager manager(renderer.threads);
        manager.SetSampleRate(kRate);
        uint64_t clock = 0;
        std::vector<int32_t> sounding;
        for (int32_t type : types) {
            const float alone = Peak(manager, {{type, nullptr}}, renderer.notes, clock);
            ASSERT_GE(alone, 0.0f) << Name(type);
            if (alone > kSounds) sounding.push_back(type);
        }
        // Every type passes a note through at its defaults, but the natural envelope: it
        // holds no samples until one is loaded, and plays nothing (so its pairs are left out).
        std::vector<int32_t> silentAlone;
        for (int32_t type : types) {
            if (std::find(sounding.begin(), sounding.end(), type) == sounding.end())
                silentAlone.push_back(type);
        }
        EXPECT_EQ(silentAlone, std::vector<int32_t>{27});
        int32_t silent = 0;
        for (int32_t first : sounding) {
            for (int32_t second : sounding) {
                const float peak =
                    Peak(manager, {{first, nullptr}, {second, nullptr}}, renderer.notes, clock);
                if (peak <= kSounds) {
                    ++silent;
                    ADD_FAILURE() << Name(first) << " -> " << Name(second) << " peaks at " << peak
                                  << " on " << renderer.threads << " threads";
                }
            }
        }
        EXPECT_EQ(silent, 0);
    }
}

// Effects that copy or rebuild the sets they pass on, at settings other than their
// defaults (drawn from a fixed random state), before every processor that keeps per-partial
// state in its sets' slots (drawn the same way, and at its defaults).
TEST(ProcessorPairs, ACopyingEffectKeepsTheStateOfTheProcessorsAfterIt) {
    BuildSharedTables();
    const int32_t copiers[] = {19, 24, 28, 30, 33};  // Detune, Delay, Harmonizer, Duplicate,
                                                     // Ring Modulator
    const int32_t keepers[] = {6, 7, 25, 26, 29};    // Tremolo, Vibrato, Decay, Random Decay,
                                                     // Jitter&Shimmer
    auto randomized = [](uint64_t seed) -> StageSetup {
        return [seed](PartialProcessor& p) {
            RandomState state{seed * 0x9e3779b97f4a7c15ull + 1, seed ^ 0x5851f42d4c957f2dull};
            SetRandomState(&state);
            p.Randomize();
        };
    };
    for (const Renderer& renderer : kRenderers) {
        SoundManager manager(renderer.threads);
        manager.SetSampleRate(kRate);
        uint64_t clock = 0;
        std::vector<Stage> keeps;
        for (int32_t keeper : keepers) {
            for (const Stage& keep : {Stage{keeper, nullptr}, Stage{keeper, randomized(11)}}) {
                if (Peak(manager, {keep}, renderer.notes, clock) > kSounds) keeps.push_back(keep);
            }
        }
        int32_t pairs = 0;
        for (int32_t copier : copiers) {
            for (uint64_t seed = 1; seed <= 2; ++seed) {
                const Stage copy{copier, randomized(seed)};
                if (Peak(manager, {copy}, renderer.notes, clock) <= kSounds) continue;
                for (const Stage& keep : keeps) {
                    ++pairs;
                    EXPECT_GT(Peak(manager, {copy, keep}, renderer.notes, clock), kSounds)
                        << Name(copier) << " (draw " << seed << ") -> " << Name(keep.type)
                        << (keep.setup ? " (drawn)" : "") << " on " << renderer.threads
                        << " threads";
                }
            }
        }
        // Most draws sound; the loop must not have skipped nearly everything.
        EXPECT_GT(pairs, 2 * 5 * 5);
    }
}

}  // namespace
