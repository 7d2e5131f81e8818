#include "engine/graph/ProcessorParameters.h"

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"

namespace {

// The table entry stored at position s, or -1 when none is.
int32_t EntryStoredAt(ParameterTable table, int32_t s) {
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].storedIndex == s) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

void ResetParametersToDefaults(const TList<MIDIParameter*>& parameters, ParameterTable table) {
    for (size_t i = 0; i < table.size(); ++i) {
        if (MIDIParameter* parameter = parameters.ItemAt(static_cast<int32_t>(i))) {
            parameter->SetValue(table[i].defaultValue);
        }
    }
}

void FlattenParameters(const TList<MIDIParameter*>& parameters, ParameterTable table,
                       PBuffer& buffer) {
    const int32_t n = static_cast<int32_t>(table.size());
    for (int32_t s = 0; s < n; ++s) {
        if (MIDIParameter* parameter = parameters.ItemAt(EntryStoredAt(table, s))) {
            parameter->Flatten(buffer);
        }
    }
}

int32_t UnflattenParameters(const TList<MIDIParameter*>& parameters, ParameterTable table,
                            int32_t storedCount, PBuffer& buffer) {
    const int32_t n = static_cast<int32_t>(table.size());
    for (int32_t s = 0; s < n; ++s) {
        int32_t i = EntryStoredAt(table, s);
        if (i < 0) continue;
        int32_t from = table[static_cast<size_t>(i)].storedFromCount;
        if (from > 0 && storedCount < from) return 0;
        MIDIParameter* parameter = parameters.ItemAt(i);
        if (parameter != nullptr && parameter->Unflatten(buffer) != 0) return -1;
    }
    return 0;
}

MIDIParameter* PartialProcessor::AddParameter(const ParameterDescription& entry) {
    auto* parameter = new MIDIParameter(entry);
    parameter->owner = this;
    ownedParameters_.AddItem(parameter);
    parameters.AddItem(parameter);
    if (MIDIParameterRoster* roster = GetParameterRoster()) roster->AddParameter(parameter);
    return parameter;
}

void PartialProcessor::DeleteParameter(MIDIParameter* parameter) {
    if (parameter == nullptr || ownedParameters_.IndexOf(parameter) < 0) return;
    ForgetParameter(parameter);
    parameters.RemoveItem(parameter);
    ownedParameters_.RemoveItem(parameter);  // deletes it
}

void PartialProcessor::ForgetParameter(MIDIParameter* parameter) {
    if (MIDIParameterRoster* roster = GetParameterRoster()) {
        roster->RemoveParameter(parameter);
    } else if (VirtualControllerRoster* controllers = GetVirtualControllerRoster()) {
        controllers->RemoveLocalVCCFor(parameter);
    }
}
