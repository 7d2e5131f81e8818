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

// Sources as a set (controller numbers and the sources above them): what the parameters
// and processors of a sound read, so that a message no one reads changes nothing.
struct MIDISourceSet {
    uint64_t words[4] = {};

    void Add(int32_t source) {
        if (source >= 0 && source < 256) words[source / 64] |= uint64_t{1} << (source % 64);
    }
    bool Has(int32_t source) const {
        return source >= 0 && source < 256 && (words[source / 64] >> (source % 64) & 1u) != 0;
    }
    void AddAll() {
        for (uint64_t& word : words) word = ~uint64_t{0};
    }
};
