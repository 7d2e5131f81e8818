#pragma once
// VoiceContext: what a processor may know of the voice it plays and of the pass or event
// at hand. The sound builds one per voice and pass (and per note event) and hands it down
// to the processors' note and render operations, so that nothing on those paths reaches
// back to its queue, sound or manager. Processors read it; they never keep it.

#include <cstdint>

#include "engine/model/NoteFrequencies.h"

struct MIDIChannelState;
class MIDIInputState;
class VirtualControllerRoster;

struct VoiceContext {
    static constexpr uint8_t kNoNote = 255;

    int32_t sampleRate = 0;
    int32_t voice = 0;
    uint8_t note = kNoNote;   // the note the voice plays
    float velocity = 0.0f;    // 0 to 1
    int32_t midiChannel = 0;  // the voice's own channel; 0 the whole keyboard
    // What MIDI said last, and the voice's channel record of it; null without a MIDI input
    // state, when parameters read 0.
    const MIDIInputState* input = nullptr;
    const MIDIChannelState* channelState = nullptr;
    // Current values of the virtual controllers; null without a roster.
    VirtualControllerRoster* controllers = nullptr;
    int32_t pitchBendRange = 2;   // semitones
    bool gliding = false;         // a monophonic glide is under way
    float glideFrequency = 0.0f;  // the glide's frequency at `time` while gliding
    float tempo = 0.0f;           // beats per minute; 0 without a tempo
    uint64_t time = 0;            // sample position of the pass's end or of the event
    NoteFrequencies frequencies;

    float Rate() const { return static_cast<float>(sampleRate); }
    float NoteFrequency(int32_t n) const { return frequencies.Of(n); }
};
