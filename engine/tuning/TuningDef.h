#pragma once
// TuningDef: one tuning preset as the tuning settings hand it to Tuning::SetFromPreset.

#include <cstdint>

#include "base/containers/TArray.h"
#include "base/strings/PString.h"

struct TuningDef {
    PString name;
    // 0: table holds twelve cent offsets; 1: one frequency in Hz per MIDI note.
    uint8_t perNoteTable = 0;
    TArray<float> table;
};
