#pragma once
// Small steps the effect processors share: the key a voice's parameters are read for,
// and the random moves of preset mutation.

#include <cstdint>

class MIDIParameter;
class PList;
class PString;
class PartialProcessor;
class ProcessorMutateOption;
struct VoiceContext;

// The voice's note-on note; with fallBackToNoteOff its note-off note when there is none;
// 0 when neither is known.
uint8_t VoiceKey(PartialProcessor& processor, int32_t voice, bool fallBackToNoteOff);
// The note of the voice the context describes, 0 when it plays none.
uint8_t VoiceKey(const VoiceContext& context);

// Moves the parameter to a random value within (max - min) x amount / 2 of where it is,
// clamped to its range.
void MoveByRandom(MIDIParameter& parameter, float amount);

// Appends a selected mutation entry with that name and id.
void AddMutateOption(PList* options, const PString& name, int32_t id);

// True when the option list holds an applicable entry with that id.
bool MutateOptionApplies(const ProcessorMutateOption* option, int32_t id);
