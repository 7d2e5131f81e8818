/*
 * Ties each display name to one bit of a mask and hands out name-ordered copies for callers that
 * need them. Both public functions pass their table to SortedByName, which leaves the constant
 * table untouched.
 */
#include "editor/context/presets/PresetClassification.h"

#include <algorithm>
#include <cstring>

// Row i holds bit 1 << i, from 0x1 to 0x200000 in row 21. A row missing from the list would be
// zero-filled, and its null name would break the strcmp in the sort.
const InstrumentType InstrumentTypeTable[kInstrumentTypeCount] = {
    {"Arpeggiated", 0x1}, {"Bass", 0x2},          {"Bells", 0x4},        {"Brass", 0x8},
    {"Chords", 0x10},     {"Drums", 0x20},        {"FX", 0x40},          {"Flute", 0x80},
    {"Guitar", 0x100},    {"Keys", 0x200},        {"Lead", 0x400},       {"Organ", 0x800},
    {"Pad", 0x1000},      {"Percussion", 0x2000}, {"Piano", 0x4000},     {"Pluck", 0x8000},
    {"Reed", 0x10000},    {"Rhythm", 0x20000},    {"Sequence", 0x40000}, {"Strings", 0x80000},
    {"Synth", 0x100000},  {"Vocal", 0x200000},
};

const PresetTag PresetTagTable[kPresetTagCount] = {
    {"Ambient", 0x1},
    {"Analog", 0x2},
    {"Audio Effect", 0x4},
    {"Distorted", 0x8},
    {"Gated", 0x10},
    {"Layered", 0x20},
    {"Legato", 0x40},
    {"Metallic", 0x80},
    {"Monophonic", 0x100},
    {"Noisy", 0x200},
    {"PWM", 0x400},
    {"Pulse", 0x800},
    {"Resonant", 0x1000},
    {"Saw", 0x2000},
    {"Sine", 0x4000},
    {"Square", 0x8000},
    {"Supersaw", 0x10000},
    {"Triangle", 0x20000},
    {"Detuned", 0x40000},
    {"Dissonant", 0x80000},
    {"Fat", 0x100000},
    {"Sharp", 0x200000},
    {"Soft", 0x400000},
    {"Thin", 0x800000},
    {"Percussive", 0x1000000},
    {"Plucked", 0x2000000},
    {"Punchy", 0x4000000},
    {"Sweep", 0x8000000},
    {"Physical Instrument", 0x10000000},
};

namespace {

template <typename Row, int32_t kCount>
TArray<Row> SortedByName(const Row (&table)[kCount]) {
    TArray<Row> rows;
    for (const Row& row : table) rows.AddItem(row);
    // Capitals sort before small letters, so "PWM" precedes "Percussive". Names within a table are
    // distinct, so the unstable sort still gives one fixed order.
    std::sort(rows.begin(), rows.end(),
              [](const Row& a, const Row& b) { return std::strcmp(a.name, b.name) < 0; });
    return rows;
}

}  // namespace

TArray<InstrumentType> InstrumentTypesSorted() {
    return SortedByName(InstrumentTypeTable);
}

// A position here says nothing about the bit: "Detuned" is the nineteenth table row but comes
// fourth in this copy, still with 0x40000.
TArray<PresetTag> PresetTagsSorted() {
    return SortedByName(PresetTagTable);
}
