#pragma once
// The 24-bit key under which attribute records are stored (Object's chunk keys them by
// (hash << 8) | record kind).

#include <cstdint>

// Sum of the name's bytes (unsigned) weighted 1, 256, 65536, 1, 256, 65536 ... in turn,
// kept to its low 24 bits. Null or empty names give 0.
int32_t AttributeNameHash(const char* name);
