#pragma once
// Sound::VoicePass: one voice's passes through the graph in one call and what they found.
// It lives in the call, so that rendering a voice writes nothing another voice reads.

#include <cstdint>

#include "base/containers/TList.h"
#include "engine/model/VoiceContext.h"
#include "engine/sound/Sound.h"

class Adder;
class MIDIInputState;
class Splitter;

struct Sound::VoicePass : Sound::PassRecord {
    explicit VoicePass(int32_t v) : voice(v) {}

    void Fail(PassFault kind, PartialProcessor* processor) {
        fault = kind;
        faulty = processor;
    }
    bool Failed() const { return fault != PassFault::kNone; }

    int32_t voice;
    // The MIDI state the passes read; null: the manager's as it is now.
    const MIDIInputState* input = nullptr;
    VoiceContext context;
    uint64_t end = 0;
    uint64_t frames = 0;
    TList<Adder*> adders;
    TList<Splitter*> splitters;
};
