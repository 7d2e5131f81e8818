#pragma once
// What a processor remembers of one voice: the last note events and the renderer's marks.

#include <cstdint>

struct ProcessorVoiceState {
    static constexpr uint8_t kNoNote = 255;

    uint8_t done;           // the processor ran for this voice in the current block
    uint8_t finished;       // the processor's part of the note has ended
    uint8_t finishCounted;  // the renderer has counted `finished` once
    uint64_t noteOnTime;    // sample position
    uint8_t noteOnNote;     // kNoNote: none
    float noteOnVelocity;   // 0 to 1
    uint8_t legato;         // the note-on only moved the pitch of a sounding voice
    uint64_t noteOffTime;
    uint8_t noteOffNote;
    float noteOffVelocity;

    void Reset() {
        *this = ProcessorVoiceState{};
        noteOnNote = kNoNote;
        noteOffNote = kNoNote;
    }
};
