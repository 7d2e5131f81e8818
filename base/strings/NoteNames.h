#pragma once
// Note names, for the sliders, the keyboard, the editors and the analysis listings: the
// sharp pitch name ("C#") and, with the octave, its number note / 12 - 1 ("C#4" for note
// 61, "C-1" for note 0). Other numbers than 0..127 are named on the same pattern.

#include <cstdint>

#include "base/strings/PString.h"

extern const char* const kSharpNoteNames[12];

void NoteName(PString& out, int32_t note, bool withOctave);
