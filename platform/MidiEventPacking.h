#pragma once
// MIDI events as the sequencer delivers them, and their conversion into packed short
// messages: status in bits 0-7, first data byte in bits 8-15, second in bits 16-23.

#include <cstdint>

namespace platform {

enum class MidiEventKind : uint8_t {
    kOther,  // nothing a short message carries (system exclusive, port notices ...)
    kNoteOn,
    kNoteOff,
    kKeyPressure,
    kController,
    kProgramChange,
    kChannelPressure,
    kPitchBend,
    kController14,  // 14-bit controller value
    kRegisteredParameter,
    kNonRegisteredParameter,
    kQuarterFrame,
    kSongPosition,
    kSongSelect,
    kTuneRequest,
    kClock,
    kStart,
    kContinue,
    kStop,
    kActiveSensing,
    kReset,
};

struct MidiEvent {
    MidiEventKind kind = MidiEventKind::kOther;
    uint8_t channel = 0;
    uint8_t note = 0;
    uint8_t velocity = 0;  // also the pressure of kKeyPressure
    uint32_t param = 0;    // controller or parameter number
    int32_t value = 0;     // controller, program, pressure, bend (-8192..8191) ...
};

constexpr int kMaxPackedWordsPerEvent = 4;

// Writes the short messages that carry the event (a 14-bit controller below 32 takes two,
// a parameter number four) and returns their count; 0 for kOther. Data bytes out of range
// are held to 0..127, a pitch bend to -8192..8191.
int PackMidiEvent(const MidiEvent& event, uint32_t (&words)[kMaxPackedWordsPerEvent]);

}  // namespace platform
