#pragma once
// MIDIEvent: a packed MIDI word (status in bits 0-7, data bytes in bits 8-14 and 16-22)
// taken apart once, where it enters the engine. The MIDI input state reads it, and the
// event queue carries the same event to the render thread, which applies it at the first
// frame of its next block, or at the stream position it was given when that lies later
// (an input that knows each message's frame, such as a JACK port).

#include <cstdint>

struct MIDIEvent {
    enum Kind : uint8_t {
        kNone,  // program change, system messages: nothing the engine keeps or plays
        kNoteOff,
        kNoteOn,
        kKeyPressure,
        kController,
        kChannelPressure,
        kPitchBend,
    };

    static MIDIEvent FromWord(uint32_t word);
    // A note-on of velocity 0 is MIDI's note-off (running status sends it so): this turns
    // it into one, velocity 0, and leaves every other event as it is.
    MIDIEvent AsPlayed() const;

    // A note-off (a note-on of velocity 0 included) or a channel mode message (controllers
    // 120 to 127): what ends notes.
    bool IsRelease() const;
    // Whether the sounds hear it: notes, controllers, channel pressure and pitch bend.
    bool ReachesSounds() const { return kind != kNone && kind != kKeyPressure; }
    // The second data byte (the first for channel pressure) as 0 to 1.
    float Value() const;
    // The 14-bit pitch bend value.
    int32_t Bend() const { return data2 * 128 + data1; }

    Kind kind = kNone;
    uint8_t channel = 0;  // 0-15
    uint8_t data1 = 0;    // note, controller number, pressure or the bend's low 7 bits
    uint8_t data2 = 0;    // velocity, controller value, key pressure or the bend's high bits
    // The MIDI input state keeps its values when it takes effect (it waited for a later
    // frame), not when it came.
    bool keptAtItsFrame = false;
    uint64_t time = 0;  // the stream position to sound at; 0: the next block's first frame
};
