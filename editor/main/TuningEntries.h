#pragma once
// What the Tuning tab's entry boxes show and accept: a pitch class as cents from equal
// temperament or as a ratio to the base note, a note's frequency, and the reading of a
// ".tun" or ".scl" file into a per-note preset.

#include <cstdint>

#include "base/strings/PString.h"
#include "engine/tuning/TuningDef.h"

class Tuning;

constexpr const char* kNoNegativeNumbers = "No negative numbers please";
constexpr const char* kRatioAboveZero = "Please enter a ratio above 0";
constexpr const char* kFiniteNumberOnly = "Please enter a finite number";
constexpr const char* kTunFileError = "Error in .TUN file";
constexpr const char* kSclFileError = "Error in .SCL file";

// What an entry reads as: a value, or why it is refused (the message to show).
struct TuningEntryValue {
    double value = 0;
    const char* error = nullptr;
};

// Cents: a decimal number, text that is none counting as 0; infinite and undefined
// numbers are refused.
TuningEntryValue ParseCentsEntry(const char* text);
// A ratio: "a/b" (the numbers before and after the first '/') or a number. Negative
// ratios, 0, a division by 0 and numbers that are not finite are refused: each would give
// a note of no pitch.
TuningEntryValue ParseRatioEntry(const char* text);
// Hz of a note: 0 or more, finite.
TuningEntryValue ParseFrequencyEntry(const char* text);

// Cents of pitch class i at the ratio to a base note of offset 0: 1200 log2(ratio) - 100 i.
float OffsetOfRatio(double ratio, int32_t i);
// "%+.2f" cents, or "%.5f" the ratio 2^((offset(i) + 100 i - offset(0)) / 1200).
PString PitchClassEntryText(const Tuning& tuning, int32_t i, bool asRatio);

// A ".tun" or ".scl" file (by its ending, any case) as a per-note preset of 128
// frequencies, named by the ".scl" description or else the file name without its last
// extension. True; false with error set to the message to show for a file that cannot be
// read, or null for a path that ends in neither.
bool ReadTuningFileAsPreset(const char* path, TuningDef& preset, const char** error);
