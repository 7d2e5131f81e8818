/*
 * Unpacks MIDI words into events and answers what an event means for notes and values. FromWord
 * keeps a note-on of velocity 0 as it came; AsPlayed makes the note-off of it.
 */
#include "engine/control/MIDIEvent.h"

namespace {

constexpr float kInverse127 = 1.0f / 127.0f;
constexpr uint8_t kFirstChannelModeController = 120;

// Takes the whole word, since the mask drops the channel and the data bytes.
MIDIEvent::Kind KindOf(uint32_t status) {
    switch (status & 0xF0) {
        case 0x80:
            return MIDIEvent::kNoteOff;
        case 0x90:
            return MIDIEvent::kNoteOn;
        case 0xA0:
            return MIDIEvent::kKeyPressure;
        case 0xB0:
            return MIDIEvent::kController;
        case 0xD0:
            return MIDIEvent::kChannelPressure;
        case 0xE0:
            return MIDIEvent::kPitchBend;
        default:
            return MIDIEvent::kNone;
    }
}

}  // namespace

MIDIEvent MIDIEvent::FromWord(uint32_t word) {
    MIDIEvent event;
    event.kind = KindOf(word);
    event.channel = static_cast<uint8_t>(word & 0x0F);
    event.data1 = static_cast<uint8_t>((word >> 8) & 0x7F);
    event.data2 = static_cast<uint8_t>((word >> 16) & 0x7F);
    return event;
}

MIDIEvent MIDIEvent::AsPlayed() const {
    MIDIEvent played = *this;
    if (kind == kNoteOn && data2 == 0) played.kind = kNoteOff;
    return played;
}

// Tests velocity 0 itself, so the answer is the same before and after AsPlayed.
bool MIDIEvent::IsRelease() const {
    return kind == kNoteOff || (kind == kNoteOn && data2 == 0) ||
           (kind == kController && data1 >= kFirstChannelModeController);
}

// Controller value 127 gives 1. Pitch bend needs Bend() instead, as this reads only its high byte.
float MIDIEvent::Value() const {
    return (kind == kChannelPressure ? data1 : data2) * kInverse127;
}
