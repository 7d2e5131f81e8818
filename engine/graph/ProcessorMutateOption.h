#pragma once
// What preset mutation may change in a processor: one entry per parameter, numbered by
// the processor itself from 1. An entry is applied when it is selected or its name
// contains '|'.

#include <cstdint>

#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

class PartialProcessor;

// A mutation option a class offers besides those of its layout (a setting of its own).
struct MutateOptionName {
    const char* name;
    int32_t id;
};

struct ProcessorParameterMutateOption {
    PString name;
    int32_t id = 0;
    bool selected = true;
    int64_t reserved = 0;

    bool Applies() const { return selected || name.Contains('|'); }
};

class ProcessorMutateOption {
public:
    PartialProcessor* processor = nullptr;
    // What preset mutation may do with the processor: anything at all, give it a random
    // preset of its type, change its parameters.
    bool enabled = true;
    bool allowPresetSelection = false;
    bool allowParameterChanges = true;
    TObjectList<ProcessorParameterMutateOption*> parameters;

    // The entry with that id, or null.
    const ProcessorParameterMutateOption* Find(int32_t id) const {
        for (ProcessorParameterMutateOption* option : parameters) {
            if (option->id == id) return option;
        }
        return nullptr;
    }
};
