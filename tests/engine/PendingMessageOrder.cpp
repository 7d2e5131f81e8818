// Timed messages that wait for a later block keep the order they came in, however many
// wait: a note-off never takes effect before its note-on, and none of them is lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/SoundManagerTesting.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kCycle = 1024;
constexpr int32_t kBlock = 64;
constexpr int32_t kNote = 69;

}  // namespace

TEST(PendingMessageOrder, ControllersBetweenANoteAndItsReleaseNeverReorderThem) {
    for (int32_t controllers : {0, 254, 255, 256, 300, 1000, 3000}) {
        SCOPED_TRACE(::testing::Message() << controllers << " controllers");
        SoundManager manager;
        manager.CreateDefaultSound();
        manager.SetSampleRate(kRate);
        std::vector<float> block(kBlock);
        // A cycle already rendered, and the next one's messages handed in before any of
        // its blocks, as a cycle-based input does: a note at frame 900, the controllers at
        // its frame and its release 100 frames later, all in that cycle.
        uint64_t position = 0;
        for (; position < kCycle; position += kBlock) {
            manager.RenderMono(position, kBlock, block.data());
        }
        const uint64_t on = position + 900;
        manager.HandleMIDIMessage(Word(0x90, kNote, 100), on);
        for (int32_t i = 0; i < controllers; ++i) {
            manager.HandleMIDIMessage(Word(0xB0, 1, static_cast<uint32_t>(i % 128)), on);
        }
        manager.HandleMIDIMessage(Word(0x80, kNote, 64), on + 100);
        EXPECT_EQ(manager.CountDroppedMIDIEvents(), 0u);

        Sound* sound = manager.channels.FirstItem()->sound;
        int32_t started = 0;
        float after = 0.0f;
        // The default sound releases in 10 ms; from 50 ms after the note-off on, nothing.
        const uint64_t quiet = on + 100 + kRate / 20;
        for (; position < on + kRate; position += kBlock) {
            manager.RenderMono(position, kBlock, block.data());
            if (position <= on && on < position + kBlock) started = sound->CountActiveVoices();
            if (position < quiet) continue;
            for (float x : block) after = std::max(after, std::fabs(x));
        }
        // The note came (it sounds at the end of its block) and is gone.
        EXPECT_EQ(started, 1);
        EXPECT_EQ(after, 0.0f);
        EXPECT_EQ(sound->CountActiveVoices(), 0);
    }
}

TEST(PendingMessageOrder, MoreThanThePendingListHoldsWaitInTheQueueInOrder) {
    SoundManager manager;
    manager.CreateDefaultSound();
    manager.SetSampleRate(kRate);
    Sound* sound = manager.channels.FirstItem()->sound;
    std::vector<float> block(kBlock);
    // Messages for a frame a quarter of a second ahead, handed in over several blocks:
    // more than the engine's pending list takes, the rest left in the queue.
    const uint64_t on = kRate / 4;
    uint64_t position = 0;
    manager.HandleMIDIMessage(Word(0x90, kNote, 100), on);
    for (int32_t round = 0; round < 4; ++round) {
        for (int32_t i = 0; i < 3000; ++i) {
            manager.HandleMIDIMessage(Word(0xB0, 1, static_cast<uint32_t>(i % 128)), on);
        }
        manager.RenderMono(position, kBlock, block.data());
        position += kBlock;
    }
    manager.HandleMIDIMessage(Word(0x80, kNote, 64), on + 100);
    EXPECT_EQ(manager.CountDroppedMIDIEvents(), 0u);
    int32_t started = 0;
    float before = 0.0f;
    float after = 0.0f;
    const uint64_t quiet = on + 100 + kRate / 20;
    for (; position < on + kRate / 2; position += kBlock) {
        manager.RenderMono(position, kBlock, block.data());
        if (position <= on && on < position + kBlock) started = sound->CountActiveVoices();
        for (float x : block) {
            if (position + kBlock <= on) before = std::max(before, std::fabs(x));
            if (position >= quiet) after = std::max(after, std::fabs(x));
        }
    }
    EXPECT_EQ(before, 0.0f);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(after, 0.0f);
    EXPECT_EQ(sound->CountActiveVoices(), 0);
}
