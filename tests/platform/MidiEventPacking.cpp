/*
 * Turns single MIDI events into packed 32-bit words and compares them with words written out by
 * hand. A word holds the status byte lowest, then the first and second data bytes. Tables of cases
 * go through Pack, which calls PackMidiEvent on a buffer of the largest size one event can need.
 * One event may give no word, one word or several, and the order of several matters to the
 * receiver.
 */
#include "platform/MidiEventPacking.h"

#include <gtest/gtest.h>

#include <vector>

using platform::MidiEvent;
using platform::MidiEventKind;

namespace {

// Keeps just the n words reported as written, so an event that packs to nothing compares equal to
// an empty list.
std::vector<uint32_t> Pack(const MidiEvent& e) {
    uint32_t words[platform::kMaxPackedWordsPerEvent] = {};
    int n = platform::PackMidiEvent(e, words);
    return std::vector<uint32_t>(words, words + n);
}

MidiEvent Note(MidiEventKind kind, int channel, int note, int velocity) {
    MidiEvent e;
    e.kind = kind;
    e.channel = static_cast<uint8_t>(channel);
    e.note = static_cast<uint8_t>(note);
    e.velocity = static_cast<uint8_t>(velocity);
    return e;
}

MidiEvent Control(MidiEventKind kind, int channel, uint32_t param, int32_t value) {
    MidiEvent e;
    e.kind = kind;
    e.channel = static_cast<uint8_t>(channel);
    e.param = param;
    e.value = value;
    return e;
}

struct Case {
    const char* what;
    MidiEvent event;
    std::vector<uint32_t> words;
};

}  // namespace

// Note 60 at velocity 100 on channel 3 gives 0x93, 0x3C, 0x64 from the low byte up, so 0x643C93. A
// bend is signed and shifted by 8192 before it is split into 7-bit halves: +1 becomes 8193, low
// half 0x01, high half 0x40, so 0x4001E0.
TEST(MidiEventPacking, ChannelMessagesBecomeShortMessages) {
    const Case cases[] = {
        {"note on", Note(MidiEventKind::kNoteOn, 3, 60, 100), {0x643C93}},
        {"note on velocity 0 stays a note on", Note(MidiEventKind::kNoteOn, 3, 60, 0), {0x003C93}},
        {"note off keeps its velocity", Note(MidiEventKind::kNoteOff, 15, 127, 64), {0x407F8F}},
        {"key pressure", Note(MidiEventKind::kKeyPressure, 0, 61, 33), {0x213DA0}},
        {"controller", Control(MidiEventKind::kController, 1, 7, 127), {0x7F07B1}},
        {"controller value held to 127",
         Control(MidiEventKind::kController, 1, 7, 300),
         {0x7F07B1}},
        {"negative controller value held to 0",
         Control(MidiEventKind::kController, 1, 7, -5),
         {0x0007B1}},
        {"program change", Control(MidiEventKind::kProgramChange, 2, 0, 5), {0x0005C2}},
        {"channel pressure", Control(MidiEventKind::kChannelPressure, 4, 0, 90), {0x005AD4}},
        {"pitch bend centre", Control(MidiEventKind::kPitchBend, 0, 0, 0), {0x4000E0}},
        {"pitch bend lowest", Control(MidiEventKind::kPitchBend, 0, 0, -8192), {0x0000E0}},
        {"pitch bend highest", Control(MidiEventKind::kPitchBend, 5, 0, 8191), {0x7F7FE5}},
        {"pitch bend beyond range held",
         Control(MidiEventKind::kPitchBend, 5, 0, 20000),
         {0x7F7FE5}},
        {"pitch bend +1", Control(MidiEventKind::kPitchBend, 0, 0, 1), {0x4001E0}},
        {"channel above 15 wraps to its low nibble",
         Note(MidiEventKind::kNoteOn, 17, 60, 1),
         {0x013C91}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pack(c.event), c.words) << c.what;
}

// A controller below 32 sends its high half under its own number and its low half 32 higher, so
// controller 1 uses 0x01 and then 0x21.
TEST(MidiEventPacking, CombinedControllerEventsSplitIntoSeveralMessages) {
    // 14-bit value 0x2345 = MSB 0x46, LSB 0x45.
    EXPECT_EQ(Pack(Control(MidiEventKind::kController14, 0, 1, 0x2345)),
              (std::vector<uint32_t>{0x4601B0, 0x4521B0}));
    // Controller 64 has no partner for a high half, so just the low half 0x45 is sent.
    EXPECT_EQ(Pack(Control(MidiEventKind::kController14, 2, 64, 0x2345)),
              (std::vector<uint32_t>{0x4540B2}));
    // 200 does not fit in a 7-bit controller number, so nothing is sent.
    EXPECT_TRUE(Pack(Control(MidiEventKind::kController14, 2, 200, 1)).empty());
    // Parameter 0x0102 = (2, 2) set to 0x0081 = (1, 1).
    EXPECT_EQ(Pack(Control(MidiEventKind::kNonRegisteredParameter, 9, 0x0102, 0x0081)),
              (std::vector<uint32_t>{0x0263B9, 0x0262B9, 0x0106B9, 0x0126B9}));
    // The parameter is selected first, high half before low, and the value follows through
    // controllers 6 and 38. Registered parameters select with 101 and 100, non-registered ones
    // with 99 and 98.
    EXPECT_EQ(Pack(Control(MidiEventKind::kRegisteredParameter, 0, 0, 0x3FFF)),
              (std::vector<uint32_t>{0x0065B0, 0x0064B0, 0x7F06B0, 0x7F26B0}));
}

// These status bytes have no channel nibble. Song position 0x0102 is 258 = 2 * 128 + 2, low half
// first, so both data bytes are 2.
TEST(MidiEventPacking, SystemMessagesKeepTheirStatusBytes) {
    const Case cases[] = {
        {"clock", Control(MidiEventKind::kClock, 0, 0, 0), {0xF8}},
        {"start", Control(MidiEventKind::kStart, 0, 0, 0), {0xFA}},
        {"continue", Control(MidiEventKind::kContinue, 0, 0, 0), {0xFB}},
        {"stop", Control(MidiEventKind::kStop, 0, 0, 0), {0xFC}},
        {"active sensing", Control(MidiEventKind::kActiveSensing, 0, 0, 0), {0xFE}},
        {"reset", Control(MidiEventKind::kReset, 0, 0, 0), {0xFF}},
        {"tune request", Control(MidiEventKind::kTuneRequest, 0, 0, 0), {0xF6}},
        {"quarter frame", Control(MidiEventKind::kQuarterFrame, 0, 0, 0x35), {0x35F1}},
        {"song position", Control(MidiEventKind::kSongPosition, 0, 0, 0x0102), {0x0202F2}},
        {"song select", Control(MidiEventKind::kSongSelect, 0, 0, 4), {0x04F3}},
        {"system exclusive and notices carry nothing", MidiEvent{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pack(c.event), c.words) << c.what;
}
