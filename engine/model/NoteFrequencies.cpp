/*
 * Turns a note number, whole or fractional, into a frequency, with OfFractional interpolating
 * between two results of Of.
 */
#include "engine/model/NoteFrequencies.h"

#include <cmath>

#include "engine/tuning/Tuning.h"

float NoteFrequencies::Of(int32_t note) const {
    if (centsPerOctave <= 0.0f) return tuning != nullptr ? tuning->GetA4() : 440.0f;
    if (tuning != nullptr) return tuning->GetNoteFrequency(note, centsPerOctave);
    // Note 81 at 1200 cents: 12 x 1200 / 14400 = 1 octave, so 880 Hz.
    return 440.0f * std::exp2(static_cast<float>(note - 69) * centsPerOctave / 14400.0f);
}

float NoteFrequencies::OfFractional(float x) const {
    float below = std::floor(x);
    float f0 = Of(static_cast<int32_t>(below));
    if (x == below) return f0;
    float f1 = Of(static_cast<int32_t>(below) + 1);
    return f0 * std::exp2(std::log2(f1 / f0) * (x - below));
}
