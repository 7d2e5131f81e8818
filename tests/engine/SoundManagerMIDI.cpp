// MIDI entry of the sound manager: input hooks, routing to the channels' sounds, the
// channel mode messages and pitch bend.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/control/MIDIInputState.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/SoundManagerTesting.h"

namespace {

constexpr float kVelocity100 = 100.0f / 127.0f;

// A hook that answers with a fixed result and logs its name when asked.
struct Hook {
    const char* name;
    int32_t result;
    std::string* log;

    static int32_t Call(void* context, uint32_t) {
        auto* hook = static_cast<Hook*>(context);
        *hook->log += hook->name;
        return hook->result;
    }
};

TEST(SoundManagerMIDI, ConsumingHookKeepsTheNoteFromTheSoundAndTheInputState) {
    SoundManager manager;
    RecordingSource* recorder = AddRecordingChannel(manager, 0);
    std::string log;
    Hook learner{"L", 1, &log};
    manager.AddMIDIInputHook(&Hook::Call, &learner);

    Deliver(manager, Word(0x93, 60, 100));
    EXPECT_EQ(log, "L");
    EXPECT_TRUE(recorder->Of('N').empty());
    EXPECT_EQ(manager.GetMIDIInputState()->GetLastNote(), 255);
    EXPECT_EQ(manager.GetMIDIInputState()->GetNoteChannel(60), 255);

    manager.RemoveMIDIInputHook(&Hook::Call, &learner);
    Deliver(manager, Word(0x93, 60, 100));
    EXPECT_EQ(log, "L");
    ASSERT_EQ(recorder->Of('N').size(), 1u);
    EXPECT_EQ(manager.GetMIDIInputState()->GetLastNote(), 60);
}

TEST(SoundManagerMIDI, HooksAreAskedLastRegisteredFirstAndTwoEndsTheWalk) {
    struct Case {
        std::vector<int32_t> results;  // in registration order
        const char* asked;             // names in asking order
        bool sounds;
    };
    const Case cases[] = {
        {{0, 0, 0}, "CBA", true},
        {{1, 0, 0}, "CBA", false},  // consumed, later hooks still asked
        {{1, 2, 0}, "CB", true},    // B stops before the consuming A is asked
        {{0, 2, 1}, "CB", false},   // consumed by C before B stops the walk
    };
    for (const Case& c : cases) {
        SoundManager manager;
        RecordingSource* recorder = AddRecordingChannel(manager, 0);
        std::string log;
        Hook hooks[3] = {
            {"A", c.results[0], &log}, {"B", c.results[1], &log}, {"C", c.results[2], &log}};
        for (Hook& hook : hooks) manager.AddMIDIInputHook(&Hook::Call, &hook);
        Deliver(manager, Word(0x90, 64, 100));
        EXPECT_EQ(log, c.asked);
        EXPECT_EQ(recorder->Of('N').size(), c.sounds ? 1u : 0u) << c.asked;
    }
}

TEST(SoundManagerMIDI, HookRegistrationKeepsOnePerPairAndTheOrderOfTheOthers) {
    SoundManager manager;
    std::string log;
    Hook a{"A", 0, &log};
    Hook b{"B", 0, &log};
    Hook c{"C", 0, &log};
    manager.AddMIDIInputHook(&Hook::Call, &a);
    manager.AddMIDIInputHook(&Hook::Call, &b);
    manager.AddMIDIInputHook(&Hook::Call, &a);
    manager.AddMIDIInputHook(&Hook::Call, &c);
    EXPECT_EQ(manager.CountMIDIInputHooks(), 3);
    Deliver(manager, Word(0xB0, 1, 1));
    EXPECT_EQ(log, "CBA");

    manager.RemoveMIDIInputHook(&Hook::Call, &b);
    manager.RemoveMIDIInputHook(&Hook::Call, &b);
    log.clear();
    Deliver(manager, Word(0xB0, 1, 1));
    EXPECT_EQ(log, "CA");
    EXPECT_EQ(manager.CountMIDIInputHooks(), 2);
}

struct SelfRemovingHook {
    SoundManager* manager;
    int32_t calls = 0;

    static int32_t Call(void* context, uint32_t) {
        auto* hook = static_cast<SelfRemovingHook*>(context);
        ++hook->calls;
        hook->manager->RemoveMIDIInputHook(&SelfRemovingHook::Call, hook);
        return 0;
    }
};

TEST(SoundManagerMIDI, HookMayUnregisterItselfWhileItIsAsked) {
    SoundManager manager;
    SelfRemovingHook first{&manager};
    SelfRemovingHook second{&manager};
    manager.AddMIDIInputHook(&SelfRemovingHook::Call, &first);
    manager.AddMIDIInputHook(&SelfRemovingHook::Call, &second);
    Deliver(manager, Word(0x90, 60, 1));
    Deliver(manager, Word(0x90, 60, 1));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(manager.CountMIDIInputHooks(), 0);
}

TEST(SoundManagerMIDI, NoteOnOfAnyMIDIChannelPlaysOnlyTheFirstChannel) {
    SoundManager manager;
    RecordingSource* first = AddRecordingChannel(manager, 0);
    RecordingSource* audition = AddRecordingChannel(manager, 16);
    manager.samplePosition = 4800;
    Deliver(manager, Word(0x95, 60, 100));
    auto notes = first->Of('N');
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].value, 60);
    EXPECT_EQ(notes[0].time, 4800u);
    EXPECT_FLOAT_EQ(notes[0].amount, kVelocity100);
    EXPECT_TRUE(audition->Of('N').empty());
    Sound* sound = manager.FindChannel(0)->sound;
    EXPECT_EQ(sound->GetVoices()[0].midiChannel, 5);

    // An auxiliary number selects exactly the channels that bear it.
    manager.NoteOn(0, 16, 45, 1.0f);
    ASSERT_EQ(audition->Of('N').size(), 1u);
    EXPECT_EQ(audition->Of('N')[0].time, 4800u);
    EXPECT_EQ(first->Of('N').size(), 1u);
    manager.NoteOn(777, 17, 45, 1.0f);  // no channel 17
    EXPECT_EQ(audition->Of('N').size(), 1u);
    EXPECT_EQ(first->Of('N').size(), 1u);
}

TEST(SoundManagerMIDI, NotesWithoutChannelsDoNothing) {
    SoundManager manager;
    Deliver(manager, Word(0x90, 60, 100));
    Deliver(manager, Word(0x80, 60, 0));
    Deliver(manager, Word(0xB0, 123, 0));
    Deliver(manager, Word(0xE0, 0, 0));
    manager.ReleaseAllNotes(16);
    EXPECT_EQ(manager.GetMIDIInputState()->GetLastNote(), 60);
}

TEST(SoundManagerMIDI, NoteOffControllersAndPitchBendReachEveryChannel) {
    SoundManager manager;
    RecordingSource* first = AddRecordingChannel(manager, 0);
    RecordingSource* audition = AddRecordingChannel(manager, 16);
    Deliver(manager, Word(0x92, 62, 100));
    manager.NoteOn(0, 16, 62, 1.0f);
    // The audition voice was started with channel 16; controllers addressed to MIDI
    // channel 2 reach the voices of channel 2 in every sound.
    Deliver(manager, Word(0xB2, 7, 127));
    Deliver(manager, Word(0x82, 62, 64));
    for (RecordingSource* recorder : {first, audition}) {
        auto offs = recorder->Of('F');
        ASSERT_EQ(offs.size(), 1u);
        EXPECT_EQ(offs[0].value, 62);
        EXPECT_FLOAT_EQ(offs[0].amount, 64.0f / 127.0f);
    }
    auto controllers = first->Of('C');
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(controllers[0].value, 7);
    EXPECT_FLOAT_EQ(controllers[0].amount, 1.0f);
}

TEST(SoundManagerMIDI, ChannelPressureArrivesAsController131) {
    SoundManager manager;
    RecordingSource* recorder = AddRecordingChannel(manager, 0);
    Deliver(manager, Word(0x91, 60, 100));
    Deliver(manager, Word(0xD1, 127, 0));
    auto controllers = recorder->Of('C');
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(controllers[0].value, 131);
    EXPECT_FLOAT_EQ(controllers[0].amount, 1.0f);
    EXPECT_EQ(manager.GetMIDIInputState()->Channel(1).channelPressure.load(), 127);
}

TEST(SoundManagerMIDI, PitchBendExtremes) {
    struct Case {
        uint32_t word;
        float bend;
    };
    for (const Case& c : {Case{0x7F7FE1, 1.0f}, Case{0x0000E1, -1.0f}, Case{0x4000E1, 0.0f},
                          Case{0x0040E1, -(8192.0f - 64.0f) / 8192.0f}}) {
        SoundManager manager;
        RecordingSource* recorder = AddRecordingChannel(manager, 0);
        Deliver(manager, Word(0x91, 60, 100));
        Deliver(manager, c.word);
        auto bends = recorder->Of('P');
        ASSERT_EQ(bends.size(), 1u) << std::hex << c.word;
        EXPECT_FLOAT_EQ(bends[0].amount, c.bend) << std::hex << c.word;
    }
}

TEST(SoundManagerMIDI, AllNotesOffReleasesTheMIDIChannelsAndLeavesTheAuxiliaryOnes) {
    for (uint32_t status : {0xB0u, 0xB9u, 0xBFu}) {
        for (uint32_t controller : {120u, 123u, 127u}) {
            SoundManager manager;
            RecordingSource* first = AddRecordingChannel(manager, 0);
            RecordingSource* second = AddRecordingChannel(manager, 3);
            RecordingSource* audition = AddRecordingChannel(manager, 16);
            // Channel 3's sound only gets notes on channel 3 through the auxiliary path,
            // so give it a note directly.
            Deliver(manager, Word(0x90, 60, 100));
            Deliver(manager, Word(0x90, 64, 100));
            manager.FindChannel(3)->sound->NoteOn(0, 67, 0.5f, 3);
            manager.NoteOn(0, 16, 45, 1.0f);
            manager.samplePosition = 9600;
            Deliver(manager, Word(status, controller, 0));

            auto offs = first->Of('F');
            ASSERT_EQ(offs.size(), 2u);
            EXPECT_EQ(offs[0].value, 60);
            EXPECT_EQ(offs[1].value, 64);
            EXPECT_EQ(offs[0].time, 9600u);
            EXPECT_EQ(offs[0].amount, 0.0f);
            EXPECT_EQ(second->Of('F').size(), 1u);
            EXPECT_TRUE(audition->Of('F').empty());
            // A channel mode message is not passed on as a controller.
            EXPECT_TRUE(first->Of('C').empty());
        }
    }
}

TEST(SoundManagerMIDI, ReleaseAllNotesOfAnAuxiliaryChannelReleasesOnlyThatChannel) {
    SoundManager manager;
    RecordingSource* first = AddRecordingChannel(manager, 0);
    RecordingSource* audition = AddRecordingChannel(manager, 16);
    RecordingSource* other = AddRecordingChannel(manager, 17);
    Deliver(manager, Word(0x90, 60, 100));
    manager.NoteOn(0, 16, 45, 1.0f);
    manager.NoteOn(0, 17, 46, 1.0f);
    manager.ReleaseAllNotes(16);
    EXPECT_TRUE(first->Of('F').empty());
    EXPECT_TRUE(other->Of('F').empty());
    ASSERT_EQ(audition->Of('F').size(), 1u);
    EXPECT_EQ(audition->Of('F')[0].value, 45);

    manager.ReleaseAllNotes(0);
    EXPECT_EQ(first->Of('F').size(), 1u);
    EXPECT_TRUE(other->Of('F').empty());
}

TEST(SoundManagerMIDI, UnknownMessagesOnlyReachTheHooksAndTheInputState) {
    SoundManager manager;
    RecordingSource* recorder = AddRecordingChannel(manager, 0);
    Deliver(manager, Word(0x90, 60, 100));
    size_t before = recorder->events.size();
    Deliver(manager, Word(0xA0, 60, 90));  // key pressure
    Deliver(manager, Word(0xC0, 5, 0));    // program change
    Deliver(manager, Word(0xF8, 0, 0));    // clock
    EXPECT_EQ(recorder->events.size(), before);
    EXPECT_EQ(manager.GetMIDIInputState()->Channel(0).keyPressure.load(), 90);
}

// A note-on of velocity 0 is MIDI's note-off (what running status sends): hosts, the
// instrument unit and the preview hand it in unchanged, and it must end the note like
// 0x80 does. The basic sound (32 voices, 1 s release) plays each sequence, on the render
// thread alone and on several threads; 5 s after the last message every voice has ended
// and a new key still finds a voice.
TEST(SoundManagerMIDI, NoteOnOfVelocityZeroReleasesLikeANoteOff) {
    // The messages handed in between two blocks, block after block.
    using Blocks = std::vector<std::vector<uint32_t>>;
    struct Case {
        const char* name;
        Blocks blocks;
    };
    Blocks fortyKeys(2);
    for (uint32_t note = 40; note < 80; ++note) {
        fortyKeys[0].push_back(Word(0x90, note, 100));
        fortyKeys[1].push_back(Word(0x90, note, 0));
    }
    const uint32_t on = Word(0x90, 60, 100);
    const uint32_t zero = Word(0x90, 60, 0);
    const Case cases[] = {
        {"40 keys released by velocity 0", fortyKeys},
        {"note-off", {{on}, {Word(0x80, 60, 64)}}},
        {"velocity 0", {{on}, {zero}}},
        {"velocity 0, then a note-off", {{on}, {zero}, {Word(0x80, 60, 0)}}},
        {"struck again after velocity 0", {{on}, {zero}, {Word(0x90, 60, 90)}, {zero}}},
        {"velocity 0 in the block of its note-on", {{on, zero}}},
        {"velocity 0 on another MIDI channel", {{Word(0x93, 60, 100)}, {Word(0x93, 60, 0)}}},
        {"velocity 0 for a key never struck", {{Word(0x90, 61, 0)}}},
    };
    constexpr int32_t kRate = 48000;
    constexpr int32_t kBlock = 480;
    for (int32_t threads : {1, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " thread(s)");
            SoundManager manager(threads);
            manager.CreateBasicSound();
            manager.SetSampleRate(kRate);
            std::vector<float> out(2 * kBlock);
            uint64_t position = 0;
            auto render = [&](int32_t blocks) {
                for (int32_t b = 0; b < blocks; ++b, position += kBlock) {
                    manager.RenderBlock(position, kBlock, out.data());
                }
            };
            for (const std::vector<uint32_t>& words : c.blocks) {
                for (uint32_t word : words) manager.HandleMIDIMessage(word);
                render(2);
            }
            EXPECT_EQ(manager.CountSoundingVoices(), 0);
            render(5 * kRate / kBlock);
            EXPECT_EQ(manager.CountActiveVoices(), 0);

            manager.HandleMIDIMessage(Word(0x90, 72, 100));
            render(1);
            EXPECT_EQ(manager.CountSoundingVoices(), 1);
        }
    }
}

// A message with a time of its own (a JACK port's, which knows each message's frame)
// sounds at that frame: a block before it keeps it back, the block that holds it starts
// the note there, and one whose time has passed starts at the next block's first frame.
// Every note is handed in before the first block; the first frame that is not silence
// tells where each started.
TEST(SoundManagerMIDI, TimedMessagesSoundAtTheirFrames) {
    constexpr int32_t kRate = 48000;
    constexpr int32_t kBlock = 256;
    const struct {
        const char* what;
        uint64_t renderedBefore;  // frames rendered before the message is handed in
        uint64_t time;
        uint64_t starts;  // the frame the note is to start at
    } cases[] = {
        {"inside the next block", 0, 100, 100},
        {"blocks later, kept back", 0, 5 * kBlock + 37, 5 * kBlock + 37},
        {"at a block's first frame", 0, 3 * kBlock, 3 * kBlock},
        {"passed already", 4 * kBlock, kBlock + 5, 4 * kBlock},
        {"no time: the next block", 2 * kBlock, 0, 2 * kBlock},
    };
    // Where a note handed in untimed before the first block begins to be heard: the rest
    // is the frame offset the cases add.
    const auto firstSound = [&](uint64_t renderedBefore, uint64_t time) {
        SoundManager manager(1);
        manager.CreateBasicSound();
        manager.SetSampleRate(kRate);
        std::vector<float> out(2 * kBlock);
        uint64_t position = 0;
        for (; position < renderedBefore; position += kBlock) {
            manager.RenderBlock(position, kBlock, out.data());
        }
        manager.HandleMIDIMessage(Word(0x90, 69, 100), time);
        for (; position < 20 * kBlock; position += kBlock) {
            manager.RenderBlock(position, kBlock, out.data());
            for (int32_t i = 0; i < kBlock; ++i) {
                if (out[2 * static_cast<size_t>(i)] != 0.0f) return position + i;
            }
        }
        return uint64_t{0};
    };
    const uint64_t attack = firstSound(0, 0);
    ASSERT_LT(attack, uint64_t{kBlock}) << "an untimed note starts at the first block";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firstSound(c.renderedBefore, c.time), c.starts + attack);
    }
}

}  // namespace
