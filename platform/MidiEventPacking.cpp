/*
 * Turns one MidiEvent into the MIDI messages that express it, each packed into a 32-bit word with
 * the status byte lowest. PackMidiEvent chooses the form by the event's kind and returns how many
 * words it filled; the caller must send just those, in order, as the rest are left untouched.
 * Values are brought into range first, because a data byte with its top bit set would read as a
 * status byte.
 */
#include "platform/MidiEventPacking.h"

#include <algorithm>

namespace platform {

namespace {

uint32_t DataByte(int64_t value) {
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 127));
}

// Note on for channel 0, note 60 and velocity 100 becomes 0x643C90: 0x90, then 0x3C, then 0x64.
uint32_t Word(uint32_t status, uint32_t data1 = 0, uint32_t data2 = 0) {
    return status | (data1 << 8) | (data2 << 16);
}

// A parameter number is sent as its two selector controllers, then the data entry pair.
int PackParameter(uint32_t status, uint32_t msb_selector, const MidiEvent& e,
                  uint32_t (&words)[kMaxPackedWordsPerEvent]) {
    // Number and value have 14 bits each, sent as two halves of seven. The selectors must go
    // first, since data entry applies to the parameter selected last.
    uint32_t param = std::min<uint32_t>(e.param, 0x3FFF);
    uint32_t value = static_cast<uint32_t>(std::clamp<int32_t>(e.value, 0, 0x3FFF));
    words[0] = Word(status, msb_selector, param >> 7);
    words[1] = Word(status, msb_selector - 1, param & 0x7F);
    words[2] = Word(status, 6, value >> 7);
    words[3] = Word(status, 38, value & 0x7F);
    return 4;
}

}  // namespace

int PackMidiEvent(const MidiEvent& e, uint32_t (&words)[kMaxPackedWordsPerEvent]) {
    // Only the low four bits count, so 16 becomes channel 0 and can't spill into the message type.
    const uint32_t ch = e.channel & 0x0F;
    switch (e.kind) {
        case MidiEventKind::kNoteOn:
            words[0] = Word(0x90 | ch, DataByte(e.note), DataByte(e.velocity));
            return 1;
        case MidiEventKind::kNoteOff:
            words[0] = Word(0x80 | ch, DataByte(e.note), DataByte(e.velocity));
            return 1;
        case MidiEventKind::kKeyPressure:
            words[0] = Word(0xA0 | ch, DataByte(e.note), DataByte(e.velocity));
            return 1;
        case MidiEventKind::kController:
            words[0] = Word(0xB0 | ch, DataByte(e.param), DataByte(e.value));
            return 1;
        case MidiEventKind::kProgramChange:
            words[0] = Word(0xC0 | ch, DataByte(e.value));
            return 1;
        case MidiEventKind::kChannelPressure:
            words[0] = Word(0xD0 | ch, DataByte(e.value));
            return 1;
        case MidiEventKind::kPitchBend: {
            // Moves the signed bend to 0..16383: no bend, 0, becomes 8192 and is sent as low byte
            // 0, high byte 64.
            uint32_t bend = static_cast<uint32_t>(std::clamp<int32_t>(e.value, -8192, 8191) + 8192);
            words[0] = Word(0xE0 | ch, bend & 0x7F, bend >> 7);
            return 1;
        }
        case MidiEventKind::kController14: {
            if (e.param >= 128) return 0;
            uint32_t value = static_cast<uint32_t>(std::clamp<int32_t>(e.value, 0, 0x3FFF));
            // Controllers 0 to 31 have a partner 32 higher for the low seven bits. Value 1000 on
            // controller 7 sends 7 on controller 7, then 104 on controller 39.
            if (e.param < 32) {
                words[0] = Word(0xB0 | ch, e.param, value >> 7);
                words[1] = Word(0xB0 | ch, e.param + 32, value & 0x7F);
                return 2;
            }
            words[0] = Word(0xB0 | ch, e.param, value & 0x7F);
            return 1;
        }
        case MidiEventKind::kRegisteredParameter:
            return PackParameter(0xB0 | ch, 101, e, words);
        case MidiEventKind::kNonRegisteredParameter:
            return PackParameter(0xB0 | ch, 99, e, words);
        case MidiEventKind::kQuarterFrame:
            words[0] = Word(0xF1, DataByte(e.value));
            return 1;
        case MidiEventKind::kSongPosition: {
            uint32_t position = static_cast<uint32_t>(std::clamp<int32_t>(e.value, 0, 0x3FFF));
            words[0] = Word(0xF2, position & 0x7F, position >> 7);
            return 1;
        }
        case MidiEventKind::kSongSelect:
            words[0] = Word(0xF3, DataByte(e.value));
            return 1;
        case MidiEventKind::kTuneRequest:
            words[0] = Word(0xF6);
            return 1;
        case MidiEventKind::kClock:
            words[0] = Word(0xF8);
            return 1;
        case MidiEventKind::kStart:
            words[0] = Word(0xFA);
            return 1;
        case MidiEventKind::kContinue:
            words[0] = Word(0xFB);
            return 1;
        case MidiEventKind::kStop:
            words[0] = Word(0xFC);
            return 1;
        case MidiEventKind::kActiveSensing:
            words[0] = Word(0xFE);
            return 1;
        case MidiEventKind::kReset:
            words[0] = Word(0xFF);
            return 1;
        case MidiEventKind::kOther:
            break;
    }
    // Zero words tell the caller that there is nothing to send.
    return 0;
}

}  // namespace platform
