#pragma once
// The two classifications of presets: the instrument type (one per preset, a single bit)
// and the tags (any combination of bits). Both tables are constants, read from any thread.

#include <cstdint>

#include "base/containers/TArray.h"

struct InstrumentType {
    const char* name;
    uint64_t bit;
};

struct PresetTag {
    const char* name;
    uint64_t bit;
};

constexpr int32_t kInstrumentTypeCount = 22;
constexpr int32_t kPresetTagCount = 29;

extern const InstrumentType InstrumentTypeTable[kInstrumentTypeCount];
extern const PresetTag PresetTagTable[kPresetTagCount];

// Copies of the tables sorted by name in byte order.
TArray<InstrumentType> InstrumentTypesSorted();
TArray<PresetTag> PresetTagsSorted();
