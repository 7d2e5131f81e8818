/*
 * Decodes packed MIDI words and checks the fields and derived answers of the resulting event.
 * FromWord splits a word into kind, channel and two data bytes, with the status in the lowest
 * byte; Value, Bend, IsRelease and ReachesSounds then work from those fields, and AsPlayed gives
 * the event as a sound should treat it. The tests are tables of words, so a new rule is covered by
 * adding a row.
 */
#include "engine/control/MIDIEvent.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(MIDIEvent, WordsAreTakenApartOnce) {
    struct Case {
        uint32_t word;
        MIDIEvent::Kind kind;
        uint8_t channel;
        uint8_t data1;
        uint8_t data2;
        bool release;
        bool reachesSounds;
        float value;
    };
    // Read each word from the right: 0x643C93 is status 0x93 (note-on, channel 3), then 0x3C = 60,
    // then 0x64 = 100.
    const Case cases[] = {
        {0x643C93, MIDIEvent::kNoteOn, 3, 60, 100, false, true, 100.0f / 127.0f},
        {0x7F3C90, MIDIEvent::kNoteOn, 0, 60, 127, false, true, 1.0f},
        {0x003C90, MIDIEvent::kNoteOn, 0, 60, 0, true, true, 0.0f},
        {0x403C8F, MIDIEvent::kNoteOff, 15, 60, 64, true, true, 64.0f / 127.0f},
        {0x2A3CA1, MIDIEvent::kKeyPressure, 1, 60, 42, false, false, 42.0f / 127.0f},
        {0x7F01B2, MIDIEvent::kController, 2, 1, 127, false, true, 1.0f},
        {0x0077B0, MIDIEvent::kController, 0, 119, 0, false, true, 0.0f},
        {0x0078B0, MIDIEvent::kController, 0, 120, 0, true, true, 0.0f},
        {0x007BB5, MIDIEvent::kController, 5, 123, 0, true, true, 0.0f},
        {0x007FB0, MIDIEvent::kController, 0, 127, 0, true, true, 0.0f},
        {0x007FD4, MIDIEvent::kChannelPressure, 4, 127, 0, false, true, 1.0f},
        {0x7F7FE0, MIDIEvent::kPitchBend, 0, 127, 127, false, true, 1.0f},
        {0x0005C0, MIDIEvent::kNone, 0, 5, 0, false, false, 0.0f},
        {0x0000F8, MIDIEvent::kNone, 8, 0, 0, false, false, 0.0f},
        // Bit 7 of each data byte and the top byte are not part of the message.
        {0xFFE4BC90, MIDIEvent::kNoteOn, 0, 60, 100, false, true, 100.0f / 127.0f},
    };
    for (const Case& c : cases) {
        char name[16];
        std::snprintf(name, sizeof(name), "%#x", c.word);
        SCOPED_TRACE(name);
        const MIDIEvent event = MIDIEvent::FromWord(c.word);
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.channel, c.channel);
        EXPECT_EQ(event.data1, c.data1);
        EXPECT_EQ(event.data2, c.data2);
        // Releases are note-offs, note-ons of velocity 0 and, among the controllers here, 120, 123
        // and 127; 119 with value 0 is none.
        EXPECT_EQ(event.IsRelease(), c.release);
        EXPECT_EQ(event.ReachesSounds(), c.reachesSounds);
        // Channel pressure takes its value from the first data byte, the other one-byte values
        // from the second.
        EXPECT_FLOAT_EQ(event.Value(), c.value);
    }
}

// The kind alone changes, so velocity 1 stays a note-on and a controller at 0 stays a controller.
TEST(MIDIEvent, ANoteOnOfVelocityZeroIsPlayedAsANoteOff) {
    const struct {
        uint32_t word;
        MIDIEvent::Kind played;
    } cases[] = {
        {0x003C90, MIDIEvent::kNoteOff},    {0x00459A, MIDIEvent::kNoteOff},
        {0x013C90, MIDIEvent::kNoteOn},     {0x003C80, MIDIEvent::kNoteOff},
        {0x0007B0, MIDIEvent::kController}, {0x0000D0, MIDIEvent::kChannelPressure},
    };
    for (const auto& c : cases) {
        const MIDIEvent read = MIDIEvent::FromWord(c.word);
        const MIDIEvent played = read.AsPlayed();
        EXPECT_EQ(played.kind, c.played) << c.word;
        EXPECT_EQ(played.channel, read.channel) << c.word;
        EXPECT_EQ(played.data1, read.data1) << c.word;
        EXPECT_EQ(played.data2, read.data2) << c.word;
    }
}

// The first data byte is the low seven bits: 0x0100E3 gives 1 x 128 + 0 = 128, 0x0001E3 gives 1.
TEST(MIDIEvent, PitchBendJoinsBothDataBytes) {
    const struct {
        uint32_t word;
        int32_t bend;
    } cases[] = {
        {0x0000E0, 0}, {0x4000E0, 8192}, {0x7F7FE0, 16383}, {0x0001E3, 1}, {0x0100E3, 128}};
    for (const auto& c : cases) EXPECT_EQ(MIDIEvent::FromWord(c.word).Bend(), c.bend) << c.word;
}

}  // namespace
