#pragma once
// TuningDef: one tuning preset as the tuning settings hand it to Tuning::SetFromPreset.

#include <cstdint>

#include "base/strings/PString.h"
#include "base/containers/TArray.h"

struct TuningDef {
    PString name;
    // 0: table holds twelve cent offsets; 1: one frequency in Hz per MIDI note.
    uint8_t perNoteTable = 0;
    TArray<float> table;
};
