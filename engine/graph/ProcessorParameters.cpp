// The processor base's parameters: making, listing and registering them, and the routines
// that walk the layout's table to reset, write and read them. Entry i of the table
// describes the i-th parameter the processor made.

#include <memory>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ProcessorLayout.h"

namespace {

// The table entry stored at position s, or -1 when none is.
int32_t EntryStoredAt(ParameterTable table, int32_t s) {
    // With stored indices 2, 0, 1 in table order, position 0 gives entry 1. If two entries shared
    // a position, the first in the table would win.
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].storedIndex == s) return static_cast<int32_t>(i);
    }
    return -1;
}

ParameterTable TableOf(const ProcessorLayout* layout) {
    // Without a layout the table is empty, so the routines that walk it do nothing and need no
    // null test of their own.
    return layout != nullptr ? layout->parameters : ParameterTable();
}

// Reads the chunks of a stored set into the parameters `at` gives for table entries.
template <typename At>
int32_t ReadStored(ParameterTable table, int32_t storedCount, PBuffer& buffer, At at) {
    const auto n = static_cast<int32_t>(table.size());
    for (int32_t s = 0; s < n; ++s) {
        const int32_t i = EntryStoredAt(table, s);
        // A position that no entry claims takes no bytes from the buffer, just as WriteParameters
        // writes none for it.
        if (i < 0) continue;
        const int32_t from = table[static_cast<size_t>(i)].storedFromCount;
        // An entry with storedFromCount 6 is absent from a chunk of 5 parameters. The read then
        // ends with success, and neither this entry nor those at later positions are touched, so
        // parameters added to a table must be stored behind the older ones.
        if (from > 0 && storedCount < from) return 0;
        MIDIParameter* parameter = at(i);
        if (parameter != nullptr && parameter->Unflatten(buffer) != 0) return -1;
    }
    return 0;
}

}  // namespace

MIDIParameter* PartialProcessor::AddParameter(const ParameterDescription& entry) {
    auto* parameter = new MIDIParameter(entry);
    parameter->owner = this;
    // Appending keeps index and table entry in step while the constructor walks the table;
    // Parameter(i), and with it resetting, writing and reading, relies on this.
    ownedParameters_.AddItem(parameter);
    parameters.AddItem(parameter);
    if (MIDIParameterRoster* roster = GetParameterRoster()) roster->AddParameter(parameter);
    return parameter;
}

void PartialProcessor::DeleteParameter(MIDIParameter* parameter) {
    if (parameter == nullptr || ownedParameters_.IndexOf(parameter) < 0) return;
    // The roster and the parameters list must let go of the pointer while the object still exists,
    // so the removal that deletes it comes last.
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

void PartialProcessor::ResetParametersToDefaults() {
    const ParameterTable table = TableOf(layout_);
    for (size_t i = 0; i < table.size(); ++i) {
        // A processor may have made fewer parameters than its table describes; Parameter then
        // gives null and the entry is skipped.
        if (MIDIParameter* parameter = Parameter(static_cast<int32_t>(i))) {
            parameter->SetValue(table[i].defaultValue);
        }
    }
}

void PartialProcessor::WriteParameters(PBuffer& buffer) {
    const ParameterTable table = TableOf(layout_);
    const auto n = static_cast<int32_t>(table.size());
    for (int32_t s = 0; s < n; ++s) {
        // An unclaimed position gives -1, for which Parameter returns null, so nothing is written.
        if (MIDIParameter* parameter = Parameter(EntryStoredAt(table, s))) {
            parameter->Flatten(buffer);
        }
    }
}

int32_t PartialProcessor::ReadParameters(PBuffer& buffer, int32_t storedCount) {
    // Shares its walk with ParametersReadable, so the trial and the real read stop at the same
    // entry and apply the same count rule.
    return ReadStored(TableOf(layout_), storedCount, buffer,
                      [this](int32_t i) { return Parameter(i); });
}

bool PartialProcessor::ParametersReadable(PBuffer& buffer, int32_t storedCount) const {
    const ParameterTable table = TableOf(layout_);
    std::vector<std::unique_ptr<MIDIParameter>> scratch;
    // One scratch parameter per entry, in table order, so that the entry index also finds its
    // scratch parameter.
    for (const ParameterDescription& entry : table) {
        scratch.push_back(std::make_unique<MIDIParameter>(entry));
    }
    const int32_t start = buffer.position;
    const bool read = ReadStored(table, storedCount, buffer, [&scratch](int32_t i) {
                          return scratch[static_cast<size_t>(i)].get();
                      }) == 0;
    // Put back on failure as well as success, so that a following ReadParameters starts at the
    // same byte.
    buffer.position = start;
    return read;
}
