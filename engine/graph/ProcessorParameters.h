#pragma once
// The routines a processor's defaults and chunk reading and writing share: they walk its
// parameter table. Entry i of the table describes the i-th parameter of the processor's
// list, because the processor constructs its parameters in table order.

#include <cstdint>

#include "base/containers/TList.h"
#include "engine/model/ParameterDescription.h"

class MIDIParameter;
class PBuffer;

// Every listed parameter back to its table default; controller assignments stay.
void ResetParametersToDefaults(const TList<MIDIParameter*>& parameters, ParameterTable table);

// The parameters' 'MPar' chunks in stored order.
void FlattenParameters(const TList<MIDIParameter*>& parameters, ParameterTable table,
                       PBuffer& buffer);

// Reads the 'MPar' chunks in stored order, stopping before the first parameter that a
// chunk with storedCount parameters does not hold; those keep their values. Returns 0, or
// -1 when a parameter that the chunk holds fails to read: what follows it cannot be found,
// so the class chunk holding it fails as a whole.
int32_t UnflattenParameters(const TList<MIDIParameter*>& parameters, ParameterTable table,
                            int32_t storedCount, PBuffer& buffer);
