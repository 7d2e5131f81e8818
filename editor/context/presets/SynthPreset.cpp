/*
 * Makes one preset a field-by-field copy of another. The metadata store is the exception: it owns
 * its items, so each data item is duplicated.
 */
#include "editor/context/presets/SynthPreset.h"

#include "base/attributes/DataItem.h"

void SynthPreset::CopyFrom(const SynthPreset& other) {
    // A self-copy would replace metadata items while the loop below reads them.
    if (&other == this) return;
    name = other.name;
    author = other.author;
    note = other.note;
    id = other.id;
    flags = other.flags;
    instrumentType = other.instrumentType;
    tags = other.tags;
    version = other.version;
    soundData = other.soundData;
    // Attribute by attribute: the record's keys are owned data items.
    for (int32_t i = 0; i < other.metadata.CountAttributes(); ++i) {
        const ObjectAttribute* attribute = other.metadata.AttributeAt(i);
        if (!attribute->IsDataItem() || attribute->value == nullptr) continue;
        metadata.SetDataItem(new DataItem(*static_cast<const DataItem*>(attribute->value)),
                             attribute->name, false);
    }
    fileName = other.fileName;
    // Both presets then point to the same folder node; neither owns it.
    folder = other.folder;
}
