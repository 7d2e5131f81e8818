/*
 * Tests whether stored parameters can be read by running the usual reader on temporary ones.
 */
#include "engine/processors/shared/StoredParameters.h"

#include <memory>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/containers/TList.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/ProcessorParameters.h"

bool StoredParametersRead(ParameterTable table, int32_t storedCount, PBuffer& buffer) {
    std::vector<std::unique_ptr<MIDIParameter>> scratch;
    TList<MIDIParameter*> list;
    for (const ParameterDescription& entry : table) {
        scratch.push_back(std::make_unique<MIDIParameter>(entry));
        // The list only borrows the pointer; scratch keeps the parameters alive until the read is
        // over.
        list.AddItem(scratch.back().get());
    }
    const int32_t start = buffer.position;
    const bool read = UnflattenParameters(list, table, storedCount, buffer) == 0;
    // Rewound after success too, so the caller can read the same chunks again.
    buffer.position = start;
    return read;
}
