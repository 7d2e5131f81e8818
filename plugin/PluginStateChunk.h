#pragma once
// The plug-in's state as a host stores it: one chunk of the tag 'Vorl', the length n of
// the unit's state and its n bytes (little-endian int32s). A host hands back whatever it
// stored, damaged or not: the chunk is read with every bound checked.

#include <cstdint>

#include "base/chunks/FourCC.h"

class PBuffer;

constexpr uint32_t kPluginStateTag = FourCC("Vorl");

// Appends the tag, the length and the state's bytes 0 to position.
void WritePluginStateChunk(const PBuffer& state, PBuffer& chunk);

// The unit's state inside a chunk of size bytes: true with its first byte and length when
// the chunk starts with the tag and holds the whole announced state. Refused (false): a
// chunk shorter than 8 bytes, another tag, a negative length, or fewer bytes than the
// length announces.
bool FindPluginState(const uint8_t* chunk, int64_t size, const uint8_t** state, int32_t* length);
