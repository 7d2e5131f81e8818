#pragma once
// The random moves of preset mutation and the entries of the option list it offers.

#include <cstdint>

class MIDIParameter;
class PList;
class PString;
class ProcessorMutateOption;

// Moves the parameter to a random value within (max - min) x amount / 2 of where it is,
// clamped to its range.
void MoveByRandom(MIDIParameter& parameter, float amount);

// Appends a selected mutation entry with that name and id.
void AddMutateOption(PList* options, const PString& name, int32_t id);

// True when the option list holds an applicable entry with that id.
bool MutateOptionApplies(const ProcessorMutateOption* option, int32_t id);
