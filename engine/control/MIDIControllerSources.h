#pragma once
// Controller sources: the byte that tells what a MIDI parameter assignment listens to,
// and the pairing table that tells how a controller number is read.

#include <cstdint>

enum MIDIControllerSource : uint8_t {
    kSourcePitchBend = 128,
    kSourceNoteOnVelocity = 129,
    kSourceNoteOffVelocity = 130,
    kSourceChannelAftertouch = 131,
    kSourceKeyPressure = 132,
    kSourceNoteNumber = 133,
    kSourceAutomation = 254,
};

// Pairing entry of a controller number (clamped to 0-127): 0 a 7-bit controller; a
// positive entry is the distance to the least significant partner of a 14-bit pair; -1 the
// least significant half lies one below; -128 not usable as a source.
int8_t MIDIControllerPairing(int32_t controller);
