// Live MIDI: messages handed to the manager between blocks take effect at the next block's
// first frame; notes start with their whole attack; a full event queue drops what it must
// and never a note-off; several threads may send at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/control/MIDIEventQueue.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/SoundManagerTesting.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 480;

// Mono output of the default sound from the block after `silentBlocks` silent ones; the
// note A4 is sent live (as a MIDI word between blocks) or, for reference, started exactly
// at that block's first frame.
std::vector<float> PlayDefaultSound(int32_t silentBlocks, int32_t soundingBlocks, bool live) {
    SoundManager manager;
    manager.CreateDefaultSound();
    manager.SetSampleRate(kRate);
    std::vector<float> block(kBlock);
    uint64_t position = 0;
    for (int32_t b = 0; b < silentBlocks; ++b, position += kBlock) {
        manager.RenderMono(position, kBlock, block.data());
    }
    if (live) {
        manager.HandleMIDIMessage(Word(0x90, 69, 127));
    } else {
        manager.NoteOn(position, 0, 69, 1.0f);
    }
    std::vector<float> out;
    for (int32_t b = 0; b < soundingBlocks; ++b, position += kBlock) {
        manager.RenderMono(position, kBlock, block.data());
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

float PeakOf(const std::vector<float>& samples, size_t from, size_t count) {
    float peak = 0.0f;
    for (size_t i = from; i < from + count && i < samples.size(); ++i) {
        peak = std::max(peak, std::fabs(samples[i]));
    }
    return peak;
}

TEST(SoundManagerLiveMIDI, NoteSentBetweenBlocksStartsWithItsWholeAttack) {
    // The default waveform is a sawtooth: its first wrap comes after one period of A4.
    constexpr size_t kPeriod = kRate / 440;
    for (int32_t silent : {1, 2, 5}) {
        std::vector<float> out = PlayDefaultSound(silent, 6, true);
        const float steady = PeakOf(out, out.size() - 4 * kPeriod, 4 * kPeriod);
        ASSERT_GT(steady, 0.5f) << silent;

        // It starts from silence and rises without a jump up to its first wrap.
        EXPECT_LT(std::fabs(out[0]), 0.01f * steady) << silent;
        EXPECT_GT(PeakOf(out, 0, kPeriod), 0.0f) << silent;
        float step = 0.0f;
        for (size_t i = 1; i < kPeriod - 4; ++i) {
            step = std::max(step, std::fabs(out[i] - out[i - 1]));
        }
        EXPECT_LT(step, 0.05f * steady) << silent;
        EXPECT_LT(PeakOf(out, 0, kPeriod / 2), 0.1f * steady) << silent;

        // Frame for frame the note that starts at the block's first frame: the attack
        // is counted from the first frame the note sounds.
        std::vector<float> reference = PlayDefaultSound(silent, 6, false);
        ASSERT_EQ(out.size(), reference.size());
        float difference = 0.0f;
        for (size_t i = 0; i < out.size(); ++i) {
            difference = std::max(difference, std::fabs(out[i] - reference[i]));
        }
        EXPECT_LT(difference, 1e-5f) << silent;
    }
}

TEST(SoundManagerLiveMIDI, KeyTriggeredControllersStartWithTheNoteTheyFollow) {
    struct Case {
        int32_t trigger;
        uint32_t status;  // the message that starts the controller
    };
    for (const Case& c : {Case{kTriggerKeyPress, 0x90}, Case{kTriggerKeyRelease, 0x80}}) {
        SoundManager manager;
        manager.CreateDefaultSound();
        manager.SetSampleRate(kRate);
        VirtualControllerRoster* roster = manager.GetVirtualControllerRoster();
        VirtualControllerInstance* ramp = nullptr;
        const int32_t id = roster->CreateVirtualController(kVirtualControllerPassingTime, &ramp);
        ASSERT_NE(ramp, nullptr);
        ramp->trigger = c.trigger;
        ramp->p[0] = 1.0f;  // rises over one second

        std::vector<float> block(kBlock);
        uint64_t position = 0;
        for (int32_t b = 0; b < 3; ++b, position += kBlock) {
            manager.RenderMono(position, kBlock, block.data());
        }
        manager.HandleMIDIMessage(Word(c.status, 60, 100));
        // The block in which the message takes effect starts the controller's time.
        manager.RenderMono(position, kBlock, block.data());
        EXPECT_FLOAT_EQ(roster->GetValue(static_cast<uint32_t>(id), 60), 0.0f) << c.trigger;
        position += kBlock;
        manager.RenderMono(position, kBlock, block.data());
        EXPECT_NEAR(roster->GetValue(static_cast<uint32_t>(id), 60), 0.01f, 1e-6f) << c.trigger;
    }
}

TEST(SoundManagerLiveMIDI, QueuedMessagesWaitForTheNextBlockAndStartAtItsFirstFrame) {
    SoundManager manager;
    RecordingSource* recorder = AddRecordingChannel(manager, 0);
    std::vector<float> out(100);
    manager.RenderMono(1000, 100, out.data());
    manager.HandleMIDIMessage(Word(0x90, 60, 100));
    manager.HandleMIDIMessage(Word(0xB0, 7, 127));
    manager.HandleMIDIMessage(Word(0x80, 60, 0));
    EXPECT_TRUE(recorder->events.empty());

    manager.RenderMono(1100, 100, out.data());
    std::vector<char> kinds;
    for (const auto& e : recorder->events) {
        if (e.kind == 'R') continue;
        kinds.push_back(e.kind);
        // The note-off of a note that starts at the same frame comes one frame later.
        EXPECT_EQ(e.time, e.kind == 'F' ? 1101u : 1100u) << e.kind;
    }
    EXPECT_EQ(kinds, (std::vector<char>{'N', 'C', 'F'}));
}

// The notes the recorder saw end, each once.
std::vector<int32_t> EndedNotes(const RecordingSource* recorder) {
    std::vector<int32_t> ended;
    for (const auto& e : recorder->Of('F')) ended.push_back(e.value);
    std::sort(ended.begin(), ended.end());
    ended.erase(std::unique(ended.begin(), ended.end()), ended.end());
    return ended;
}

TEST(SoundManagerLiveMIDI, FullQueueDropsOtherMessagesButKeepsRoomForNoteOffs) {
    SoundManager manager;
    RecordingSource* recorder = AddRecordingChannel(manager, 0);
    // A sounding voice on MIDI channel 1, so that every controller of that channel reaches
    // the recorder once, and one on channel 2 for the note-on of velocity 0 to end.
    Deliver(manager, Word(0x91, 60, 100));
    Deliver(manager, Word(0x92, 62, 100));
    const uint32_t open = MIDIEventQueue::kCapacity - MIDIEventQueue::kReservedForReleases;
    for (uint32_t i = 0; i < open + 10; ++i) manager.HandleMIDIMessage(Word(0xB1, 1, i % 128));
    EXPECT_EQ(manager.CountDroppedMIDIEvents(), 10u);
    // Note-ons are not releases: refused as well.
    manager.HandleMIDIMessage(Word(0x90, 65, 100));
    EXPECT_EQ(manager.CountDroppedMIDIEvents(), 11u);
    // The reserved room takes note-offs, a note-on of velocity 0 and channel releases.
    manager.HandleMIDIMessage(Word(0x80, 60, 0));
    manager.HandleMIDIMessage(Word(0x92, 62, 0));
    manager.HandleMIDIMessage(Word(0xB3, 123, 0));
    EXPECT_EQ(manager.CountDroppedMIDIEvents(), 11u);
    EXPECT_EQ(manager.CountOverflowReleases(), 0u);

    manager.ApplyQueuedEvents();
    EXPECT_EQ(recorder->Of('C').size(), static_cast<size_t>(open));
    ASSERT_EQ(recorder->Of('N').size(), 2u);
    EXPECT_EQ(recorder->Of('N')[1].value, 62);
    EXPECT_EQ(EndedNotes(recorder), (std::vector<int32_t>{60, 62}));
    // Emptied: everything fits again.
    manager.HandleMIDIMessage(Word(0x90, 64, 100));
    manager.ApplyQueuedEvents();
    EXPECT_EQ(recorder->Of('N').size(), 3u);
    EXPECT_EQ(manager.CountDroppedMIDIEvents(), 11u);
}

TEST(SoundManagerLiveMIDI, NoteOffBeyondTheReservedRoomStillEndsItsNote) {
    SoundManager manager;
    RecordingSource* recorder = AddRecordingChannel(manager, 0);
    Deliver(manager, Word(0x95, 60, 100));
    Deliver(manager, Word(0x90, 61, 100));
    ASSERT_EQ(recorder->Of('N').size(), 2u);
    for (uint32_t i = 0; i < MIDIEventQueue::kCapacity; ++i) {
        manager.HandleMIDIMessage(Word(0x80, 100, 0));
    }
    EXPECT_EQ(manager.CountOverflowReleases(), 0u);
    manager.HandleMIDIMessage(Word(0x85, 60, 0));
    manager.HandleMIDIMessage(Word(0xB0, 120, 0));
    EXPECT_EQ(manager.CountOverflowReleases(), 2u);
    EXPECT_EQ(manager.CountDroppedMIDIEvents(), 0u);

    std::vector<float> out(64);
    manager.RenderMono(64, 64, out.data());
    // Both notes end: 60 by its own note-off, 61 by the channel release.
    EXPECT_EQ(EndedNotes(recorder), (std::vector<int32_t>{60, 61}));
}

TEST(SoundManagerLiveMIDI, SeveralSendersWhileRenderingLoseNothingThatFits) {
    SoundManager manager;
    RecordingSource* recorder = AddRecordingChannel(manager, 0);
    Deliver(manager, Word(0x90, 60, 100));
    constexpr int32_t kSenders = 4;
    constexpr int32_t kPerSender = 200;
    std::vector<std::thread> senders;
    for (int32_t s = 0; s < kSenders; ++s) {
        senders.emplace_back([&manager, s] {
            for (int32_t i = 0; i < kPerSender; ++i) {
                manager.HandleMIDIMessage(Word(0xB0, 1, static_cast<uint32_t>(s)));
            }
        });
    }
    std::vector<float> out(32);
    uint64_t position = 0;
    for (int32_t b = 0; b < 200; ++b, position += 32) manager.RenderMono(position, 32, out.data());
    for (std::thread& t : senders) t.join();
    manager.RenderMono(position, 32, out.data());
    EXPECT_EQ(static_cast<int64_t>(recorder->Of('C').size()) +
                  static_cast<int64_t>(manager.CountDroppedMIDIEvents()),
              kSenders * kPerSender);
}

}  // namespace
