#pragma once
// One voice of a sound: the note it plays and how far the note has come.

#include <cstdint>

class PartialList;

struct SoundVoice {
    uint8_t active;
    uint8_t firstBlockPending;  // the renderer primes the processors in the first block
    uint64_t startTime;         // sample position of the note start
    uint64_t releaseTime;       // sample position of the voice's last note-off; 0: none
    uint8_t note;               // 255: none
    float velocity;             // 0 to 1
    int32_t runningEnvelopes;
    uint8_t stopped;
    uint8_t released;
    int32_t partialCount;    // partials rendered in the last block
    int32_t sourcePartials;  // partials the sources handed on in the last pass
    int32_t midiChannel;
    PartialList* output;  // what the graph handed out in the voice's last pass; not owned
    uint64_t rampEnd;     // where the ramps of the voice's last pass end
    uint8_t retarget;     // a message reached the voice since its last pass

    void Reset() {
        *this = SoundVoice{};
        firstBlockPending = 1;
        note = 255;
    }
};

// Portamento position and frequencies of a sound.
struct GlideState {
    bool active = false;
    float startNote = 0.0f;
    float targetNote = 0.0f;
    float startFrequency = 0.0f;
    float targetFrequency = 0.0f;
    double slope = 0.0;  // octaves per semitone between start and target
    float currentNote = 0.0f;
    float currentFrequency = 0.0f;
    uint64_t startTime = 0;
};
