#pragma once
// Small pieces the modulation and shaping processors share: the key a voice reads its
// parameters with, and the random moves of preset mutation.

#include <cstdint>

#include "base/strings/PString.h"

class MIDIParameter;
class PList;
class ProcessorMutateOption;
struct VoiceContext;

// The voice's note, 0 when it plays none.
uint8_t VoiceKey(const VoiceContext& context);

// A uniform random value in [v - d, v + d], d = (max - min) x amount / 2, clamped by the
// parameter.
void MoveParameterByRandom(MIDIParameter& parameter, float amount);

// Appends a selected mutation entry.
void AddMutateOption(PList* options, const PString& name, int32_t id);

// True when the option list holds an applicable entry with that id.
bool MutateOptionApplies(const ProcessorMutateOption* option, int32_t id);
