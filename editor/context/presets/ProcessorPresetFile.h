#pragma once
// The ".pprst" file of a processor preset, read in two steps: its metadata when the store
// lists it, its state only when the preset is applied. A folder of presets of a hundred
// megabytes each (Partial Editor timelines) costs their names at start, not their states,
// and a preset applied costs its state once.

#include <cstdint>
#include <string>

#include "base/strings/PString.h"

class Object;
class PBuffer;
struct ProcessorPreset;

namespace presetfile {

// Copies the data items (owned copies) into the other object, in place of those of the
// same names.
void CopyDataItems(const Object& from, Object& to);
// Parses the magic and the metadata at the buffer's start into a new record (its metadata
// and names): the offset where the state begins, or -1 when the bytes are no preset.
int64_t ParseHeader(PBuffer& content, ProcessorPreset& preset);
// Reads the metadata of the file of that size into the record and notes where its state
// lies and how long it is: 0, or -1 when the file cannot be read or is no preset.
int32_t ReadHeader(const std::string& path, int64_t fileSize, ProcessorPreset& preset);
// The state of the record's file, read whole into state (position 0, size its length):
// 0, or -1 with why when the file is gone, over the limit, or no longer holds the preset
// of the record's names.
int32_t ReadState(const ProcessorPreset& preset, PBuffer& state, PString* why);

}  // namespace presetfile
