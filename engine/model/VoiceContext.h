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

// What a render pass of a voice is for. A priming pass (no frames) gives a new voice its
// first targets before its first block; a re-target pass (no frames either) gives a voice
// new targets at the end of its ramps after a message reached it in the middle of a
// sub-block, without moving time: what a processor keeps per pass or over time (a delay's
// snapshots, a phase, a level, a count of blocks) stays as the time-moving pass before it
// left it. A time pass moves the voice on by its frames.
enum class PassKind : uint8_t { kPriming, kRetarget, kTime };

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
    int32_t pitchBendRange = 2;       // semitones
    bool gliding = false;             // a monophonic glide is under way
    float glideFrequency = 0.0f;      // the glide's frequency at `time` while gliding
    float tempo = 0.0f;               // beats per minute; 0 without a tempo
    uint64_t time = 0;                // sample position of the pass's end or of the event
    PassKind pass = PassKind::kTime;  // a render pass's kind; kTime for a note event's
    NoteFrequencies frequencies;

    float Rate() const { return static_cast<float>(sampleRate); }
    // A pass of `frames` that primes a new voice: one of no frames that is no re-target.
    bool IsPriming(uint64_t frames) const { return frames == 0 && pass != PassKind::kRetarget; }
    // One that moves the voice on in time.
    bool MovesTime(uint64_t frames) const { return frames > 0 && pass == PassKind::kTime; }
    float NoteFrequency(int32_t n) const { return frequencies.Of(n); }
};
