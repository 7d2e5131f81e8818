#pragma once
// A dry run of a processor's stored 'MPar' chunks: whether they read, without touching the
// processor, so that a chunk refused halfway leaves it as it was.

#include <cstdint>

#include "engine/model/ParameterDescription.h"

class PBuffer;

// Reads storedCount parameters of the table into scratch parameters of no processor and
// puts the buffer back where it was. True when every chunk read.
bool StoredParametersRead(ParameterTable table, int32_t storedCount, PBuffer& buffer);
