// The delay inside a rendering sound: which earlier block each block hands on, at several
// sample rates and block sizes, and its settings and chunk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/processors/effects/Delay.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/ModulationRig.h"
#include "tests/support/AllocationCounter.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

struct DelayRig : ModulationRig {
    explicit DelayRig(float seconds, int32_t rate = kRate)
        : ModulationRig({delay = new Delay()}, rate) {
        delay->SetDelay(seconds);
    }
    // Plays blocks of `frames` with the saw level set to the block's number, so that each
    // block's level tells which block it came from.
    void PlayNumbered(int32_t blocks, int32_t frames) {
        sound->NoteOn(0, 60, 1.0f, 0);
        for (int32_t b = 0; b < blocks; ++b) {
            waves->saw.SetValue(static_cast<float>(b % 90 + 1));
            Render(static_cast<uint64_t>(b) * static_cast<uint64_t>(frames), frames);
        }
    }
    Delay* delay;
};

}  // namespace

TEST(Delay, HandsOnTheBlockRecordedNearestToOneDelayEarlier) {
    const struct {
        int32_t rate;
        int32_t frames;
        float seconds;
    } cases[] = {{48000, 100, 0.01f}, {44100, 100, 0.01f}, {96000, 100, 0.01f},
                 {48000, 64, 0.02f},  {96000, 256, 0.05f}, {44100, 100, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.frames) + " frames, " +
                     std::to_string(c.seconds) + " s");
        DelayRig rig(c.seconds, c.rate);
        const int64_t d = Delay::DelayInSamples(c.seconds, static_cast<float>(c.rate), 0.0f);
        EXPECT_NEAR(static_cast<double>(d), c.rate * static_cast<double>(c.seconds), 1.0);
        rig.PlayNumbered(60, c.frames);
        // Every pass is recorded, priming passes too; times are the passes' own.
        const std::vector<Capture::Block>& recorded = rig.before->blocks;
        const std::vector<Capture::Block>& out = rig.after->blocks;
        ASSERT_EQ(recorded.size(), out.size());
        ASSERT_GT(out.size(), 40u);
        for (size_t b = 0; b < out.size(); ++b) {
            const int64_t target = static_cast<int64_t>(out[b].time) - d;
            size_t next = 0;  // the first recorded pass later than the target
            while (next <= b && static_cast<int64_t>(recorded[next].time) <= target) ++next;
            ASSERT_LE(next, b) << "the current pass is always later";
            uint64_t chosen = recorded[next].time;
            if (next > 0 && target - static_cast<int64_t>(recorded[next - 1].time) <
                                static_cast<int64_t>(chosen) - target) {
                chosen = recorded[next - 1].time;
            }
            size_t source = 0;  // the last pass recorded at the chosen time
            for (size_t k = 0; k <= b; ++k) {
                if (recorded[k].time == chosen) source = k;
            }
            EXPECT_EQ(out[b].amplitudes[0][0], recorded[source].amplitudes[0][0]) << b;
            if (target > static_cast<int64_t>(c.frames)) {
                // Once a delay has passed, the block handed on is within half a block of it.
                EXPECT_LE(std::llabs(static_cast<int64_t>(chosen) - target), c.frames / 2) << b;
            }
        }
    }
}

TEST(Delay, ZeroPassesThePartialsThrough) {
    DelayRig rig(0.0f);
    rig.PlayNumbered(10, 100);
    auto before = ModulationRig::Processed(rig.before);
    auto after = ModulationRig::Processed(rig.after);
    ASSERT_EQ(before.size(), after.size());
    for (size_t b = 0; b < after.size(); ++b) {
        EXPECT_EQ(after[b].amplitudes, before[b].amplitudes) << b;
        EXPECT_EQ(after[b].frequencies, before[b].frequencies) << b;
    }
}

TEST(Delay, DelaysInSecondsAndInBeats) {
    const struct {
        float value;
        float rate;
        float tempo;
        int64_t samples;
    } cases[] = {
        {0.01f, 48000.0f, 0.0f, 480},    {-1.0f, 48000.0f, 120.0f, 24000},  // 500 ms
        {-2.0f, 44100.0f, 60.0f, 88200}, {-1.0f, 48000.0f, 0.0f, 0},        // no tempo
        {1.0f, 96000.0f, 0.0f, 96000},   {NAN, 48000.0f, 120.0f, 0},
        {0.0f, 48000.0f, 120.0f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Delay::DelayInSamples(c.value, c.rate, c.tempo), c.samples) << c.value;
    }
}

// A delay in beats inside a playing sound: the input sets in at one block, the output one
// delay later, at the manager's tempo; before that it is silent.
TEST(Delay, ADelayInBeatsSetsInWhereTheTempoSays) {
    constexpr int32_t kFrames = 100;
    constexpr uint64_t kInputOnset = 2000;  // the first block the input sounds in starts here
    const struct {
        float value;
        float tempo;
        uint64_t samples;  // at 48 kHz
    } cases[] = {
        {-0.5f, 120.0f, 12000}, {-0.5f, 150.0f, 9600}, {-1.0f, 240.0f, 12000}, {0.0f, 120.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(c.tempo));
        DelayRig rig(c.value);
        rig.sound->SetTempoPointer(&rig.manager.tempo);
        rig.manager.SetTempo(c.tempo);
        rig.waves->saw.SetValue(0.0f);
        rig.sound->NoteOn(0, 60, 1.0f, 0);
        std::vector<float> out;
        for (uint64_t t = 0; t < kInputOnset + c.samples + 10 * kFrames; t += kFrames) {
            if (t == kInputOnset) rig.waves->saw.SetValue(100.0f);
            std::vector<float> block = rig.Render(t, kFrames);
            out.insert(out.end(), block.begin(), block.end());
        }
        size_t onset = 0;
        while (onset < out.size() && out[onset] == 0.0f) ++onset;
        EXPECT_GE(onset, kInputOnset + c.samples);
        EXPECT_LT(onset, kInputOnset + c.samples + kFrames);
    }
}

TEST(Delay, AChangedDelayTakesEffectAtTheNextNote) {
    DelayRig rig(0.01f);
    rig.PlayNumbered(20, 100);
    rig.delay->SetDelay(0.0f);
    rig.Play(2000, 2500, 100);
    auto blocks = ModulationRig::Processed(rig.after);
    auto inputs = ModulationRig::Processed(rig.before);
    // Still five blocks behind: the note started with the old delay.
    EXPECT_EQ(blocks.back().amplitudes[0][0], inputs[inputs.size() - 6].amplitudes[0][0]);
}

TEST(Delay, MutationAndRandomizeStayInRange) {
    for (int32_t round = 0; round < 100; ++round) {
        Delay delay;
        ProcessorMutateOption option;
        delay.GetMutateOptions(&option.parameters);
        ASSERT_EQ(option.parameters.CountItems(), 1);
        const float start = round % 2 == 0 ? 0.002f : 0.9f;
        delay.SetDelay(start);
        delay.Mutate(&option, 1.0f);
        EXPECT_GE(delay.delay.load(), 0.001f);
        EXPECT_LE(delay.delay.load(), 1.0f);
        EXPECT_LE(std::fabs(delay.delay.load() - start), 0.5f + 1e-6f);
        EXPECT_TRUE(delay.Randomize());
        EXPECT_GE(delay.delay.load(), 0.001f);
        EXPECT_LT(delay.delay.load(), 1.0f);
    }
}

TEST(Delay, ChunksRoundTripThroughAPresetAndBadOnesAreRefused) {
    SoundRig rig;
    auto* delay = new Delay();
    delay->SetDelay(-1.5f);
    rig.Chain({new SimpleWaveforms(), delay});
    PBuffer written;
    rig.sound->Flatten(written);
    SoundRig other;
    PBuffer in;
    in.Borrow(written.data, written.position);
    ASSERT_EQ(other.sound->Unflatten(in), 0);
    Delay* read = nullptr;
    other.sound->ForEachProcessor([&](PartialProcessor* p) {
        if (auto* d = dynamic_cast<Delay*>(p)) read = d;
    });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->delay.load(), -1.5f);

    const struct {
        const char* name;
        int32_t version;
        float value;
        int32_t bytes;
    } cases[] = {{"version 2", 2, 0.1f, 12},
                 {"not a number", 1, NAN, 12},
                 {"beyond a second", 1, 5.0f, 12},
                 {"cut short", 1, 0.1f, 10}};
    for (const auto& c : cases) {
        PBuffer chunk;
        chunk.WriteInt32(static_cast<int32_t>(Delay::kTag));
        chunk.WriteInt32(c.version);
        chunk.WriteFloat(c.value);
        PBuffer view;
        view.Borrow(chunk.data, c.bytes);
        Delay target;
        EXPECT_EQ(target.UnflattenSpecific(view), -1) << c.name;
        EXPECT_EQ(target.delay.load(), Delay::kDefaultDelay) << c.name;
    }
}

// Blocks shorter than the rings were sized for: the oldest snapshots make room, the delay
// shortens to what a ring holds and nothing is allocated.
TEST(Delay, ARingTooShortForItsBlocksShortensTheDelayWithoutAllocating) {
    constexpr int32_t kFrames = 20;
    DelayRig rig(0.05f);  // 2400 samples: 120 blocks, more than a ring holds
    const int32_t ring = rig.delay->VoiceRecord(0)->capacity;
    ASSERT_LT(ring, 120);
    rig.PlayNumbered(300, kFrames);
    auto before = ModulationRig::Processed(rig.before);
    auto after = ModulationRig::Processed(rig.after);
    ASSERT_EQ(before.size(), after.size());
    // The last block hands on the oldest snapshot the ring still holds.
    const size_t last = after.size() - 1;
    EXPECT_EQ(after[last].amplitudes[0][0], before[last - size_t(ring) + 1].amplitudes[0][0]);

    // The same without the captures, counting allocations once the voice is set up.
    SoundRig plain;
    auto* waves = new SimpleWaveforms();
    auto* delay = new Delay();
    delay->SetDelay(0.05f);
    plain.Chain({waves, delay});
    plain.sound->NoteOn(0, 60, 1.0f, 0);
    plain.Render(0, kFrames);
    std::vector<float> buffer(kFrames);
    AllocationCounter counter;
    for (uint64_t t = kFrames; t < 300 * kFrames; t += kFrames) {
        plain.sound->Render(t, kFrames, buffer.data());
    }
    EXPECT_EQ(counter.Count(), 0);
}

// Rings follow the delay: a few snapshots for the default, each small.
TEST(Delay, RingsAreSizedFromTheDelay) {
    const struct {
        float seconds;
        int32_t snapshots;  // at 96 kHz in blocks of 100, plus three
    } cases[] = {{0.0f, 0}, {0.01f, 13}, {0.1f, 99}, {1.0f, 963}};
    for (const auto& c : cases) {
        Delay delay;
        delay.SetDelay(c.seconds);
        delay.SetVoiceCount(4);
        for (int32_t v = 0; v < 4; ++v) {
            const DelayVoice* record = delay.VoiceRecord(v);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->capacity, c.snapshots) << c.seconds;
            for (int32_t k = 0; k < record->capacity; ++k) {
                EXPECT_LE(record->ring[k].set->blocks.Capacity(), 17 * Partials::kBlockFloats);
            }
        }
    }
}

TEST(Delay, KeepsItsTimeWhileMessagesComeInEverySubBlock) {
    // The waveforms fall silent at a block's start: the echo falls silent one delay later,
    // however many bends (which the waveforms follow, so each re-targets the voice) fall
    // in each sub-block. A re-target pass takes its block's snapshot over instead of
    // adding one to the ring, which would drop the oldest and hand on a later one.
    constexpr float kSeconds = 0.5f;
    constexpr int32_t kSubBlock = SoundManager::kDefaultSubBlockSize;
    constexpr int32_t kBlock = 4 * kSubBlock;
    for (const int32_t rate : {44100, 48000, 96000}) {
        for (const int32_t messages : {0, 1, 2, 20}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(messages) +
                         " message(s) per sub-block");
            SoundManager manager(1);
            auto* sound = new Sound();
            auto* waves = new SimpleWaveforms();
            waves->sine.SetValue(0.0f);
            waves->square.SetValue(0.0f);
            waves->triangle.SetValue(0.0f);
            waves->saw.SetValue(1.0f);
            auto* delay = new Delay();
            delay->SetDelay(kSeconds);
            auto* queue = new ProcessorQueue();
            queue->InsertProcessor(waves, nullptr);
            queue->InsertProcessor(delay, nullptr);
            sound->AddQueue(queue);
            manager.AddChannel(new SoundChannel(0, sound));
            manager.SetSampleRate(rate);
            const int64_t d = Delay::DelayInSamples(kSeconds, static_cast<float>(rate), 0.0f);
            const int64_t silenced = (rate / 5) / kBlock * kBlock;
            manager.HandleMIDIMessage(0x90u | (60u << 8) | (100u << 16), 0);
            std::vector<float> out(static_cast<size_t>(kBlock));
            float peak = 0.0f;
            int64_t quiet = -1;  // the first sub-block of the echo's silence
            uint32_t bend = 0;
            for (int64_t start = 0; start < silenced + d + 4 * kBlock && quiet < 0;
                 start += kBlock) {
                if (start == silenced) waves->saw.SetValue(0.0f);
                for (int32_t s = 0; s < kBlock; s += kSubBlock) {
                    for (int32_t m = 0; m < messages; ++m) {
                        const int64_t frame = start + s + (m + 1) * kSubBlock / (messages + 1);
                        const uint32_t value = 64 + bend++ % 8;
                        manager.HandleMIDIMessage(0xE0u | (value << 16),
                                                  static_cast<uint64_t>(frame));
                    }
                }
                manager.RenderMono(static_cast<uint64_t>(start), kBlock, out.data());
                for (int32_t s = 0; s < kBlock && quiet < 0; s += kSubBlock) {
                    float most = 0.0f;
                    for (int32_t i = s; i < s + kSubBlock; ++i) {
                        most = std::max(most, std::fabs(out[static_cast<size_t>(i)]));
                    }
                    peak = std::max(peak, most);
                    if (start > silenced && most < peak * 1e-3f) quiet = start + s;
                }
            }
            ASSERT_GT(peak, 1e-3f);
            ASSERT_GE(quiet, 0) << "the echo never fell silent";
            // The last loud snapshot is handed on until one delay after it, and its ramp
            // down takes a sub-block.
            EXPECT_GE(quiet, silenced + d - kSubBlock);
            EXPECT_LE(quiet, silenced + d + 2 * kSubBlock);
            // The ring stays within what it was sized for: one snapshot per sub-block.
            const DelayVoice* v = delay->VoiceRecord(0);
            ASSERT_NE(v, nullptr);
            EXPECT_LT(v->count, v->capacity);
        }
    }
}
