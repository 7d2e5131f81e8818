#pragma once
// SplitSubBlock: a sub-block that timed bends and controllers cut into parts, planned
// before any part renders, so that each voice can run through all of its parts on one
// render thread without waiting for the other voices between them. It holds what each
// part's messages do to a voice and, for every message, the MIDI input as that message
// left it: a voice's calls and passes of part k read what they would have read had the
// whole sound rendered part by part.

#include <cstdint>

class MIDIInputState;

struct SplitMessage {
    static constexpr int32_t kPitchBend = -1;
    // A message that reaches no voice (a key pressure): it only moves the input state.
    static constexpr int32_t kNoVoiceCall = -2;

    uint64_t time = 0;       // where it takes effect: its frame, or its part's start
    int32_t channel = 0;     // the MIDI channel it came on
    int32_t controller = 0;  // a controller number, kPitchBend or kNoVoiceCall
    float value = 0.0f;      // the bend (-1 to 1) or the controller's value (0 to 1)
    bool reaches = false;    // the sound reads its source: the voices take new targets
    const MIDIInputState* input = nullptr;  // the input as the message left it
};

struct SplitPart {
    uint64_t at = 0;  // its first frame
    int32_t firstMessage = 0;
    int32_t messages = 0;                   // applied at `at`, before the part renders
    const MIDIInputState* input = nullptr;  // what the part's passes read
};

struct SplitSubBlock {
    // More messages than this render part by part as before: a copy of the input state per
    // message is what the plan costs.
    static constexpr int32_t kMaxMessages = 15;
    static constexpr int32_t kMaxParts = kMaxMessages + 1;

    uint64_t time = 0;
    uint64_t end = 0;
    int32_t partCount = 0;
    int32_t messageCount = 0;
    SplitPart parts[kMaxParts];
    SplitMessage messages[kMaxMessages];
};
