#pragma once

// A setting whose value for a voice may follow MIDI input or automation. The engine's MIDI
// parameters implement it; synth code that is driven by such a setting holds a pointer to
// this interface so that it does not depend on the engine.

#include <cstdint>

// The engine's per-voice context. Synth code never looks inside: it hands the context it
// was given back to the setting.
struct VoiceContext;

class ParameterSource {
public:
    // The value for a voice playing this note (255: no voice), in the setting's own units,
    // read against the voice's context (null: no context).
    virtual float GetCurrentValue(const VoiceContext* context, uint8_t note) = 0;

protected:
    ~ParameterSource() = default;
};
