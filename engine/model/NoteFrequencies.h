#pragma once
// The frequency of a note under a sound's tuning: the tuning's table spread by the sound's
// cents per octave; without a tuning, equal temperament around A4 = 440 Hz.

#include <cstdint>

class Tuning;

struct NoteFrequencies {
    const Tuning* tuning = nullptr;
    float centsPerOctave = 1200.0f;

    float Of(int32_t note) const;
    // Between two notes: the geometric mean weighted by the fraction.
    float OfFractional(float note) const;
};
