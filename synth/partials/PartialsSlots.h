#pragma once
// The 16 processor-state slots of every partial's side record, and the registrations that
// give each (processor, key) pair one of them. Processors keep LFO phases, decay levels
// and similar per-partial state there between blocks of a voice.

#include <cstdint>

#include "synth/partials/Partials.h"

class FreqEnvelope;

// Slot number of (processor, key): the registered one, else the lowest free number, which
// is then registered and cleared in every side record. -1 when all 16 slots are taken;
// every slot operation ignores a slot number outside 0 to 15. `fresh` (when given) tells
// whether the slot was registered by this call: its values are then 0, set by nobody, and
// a processor whose state does not start at 0 must set it before reading it. A set that is
// copied, rebuilt or cleared may lose registrations its processors made in earlier blocks.
int32_t GetProcessorSlot(Partials& set, const void* processor, int32_t key, bool* fresh = nullptr);
// Removes every registration of the processor (all of them for null); slot values stay.
void ReleaseProcessorSlots(Partials& set, const void* processor);

// Every side record: one slot, all slots, or one slot set to a value.
void ClearSlot(Partials& set, int32_t slot);
void ClearAllSlots(Partials& set);
void SetSlotForAll(Partials& set, int32_t slot, float value);
// Per partial: the slot = the envelope's curve at the partial's current frequency, read by
// the envelope's frequency mode; 0 for a mode other than frequency or harmonics.
void SetSlotFromEnvelope(Partials& set, int32_t slot, const FreqEnvelope& envelope);
