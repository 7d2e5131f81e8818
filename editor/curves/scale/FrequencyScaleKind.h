#pragma once
// The axis kinds of the frequency ruler and the interface through which a ruler keeps
// its editor on the same visible part of the axis. Every spectrum editor and its ruler
// hold that part as two fractions low < high of the full axis, both in [0, 1].

#include <cstdint>

enum FrequencyScaleKind : int32_t {
    FS_LINEAR = 0,              // Hz, 0 .. maximum
    FS_LOG10 = 1,               // Hz, 1 .. maximum, decades
    FS_LOG2_HZ = 2,             // Hz, 1 .. maximum, octaves
    FS_LOG2_A_OCTAVE = 3,       // octaves on A (A4 = 440 Hz) and note names
    FS_LOG2_C_OCTAVE = 4,       // octaves on C (C4 = 261.63 Hz) and note names
    FS_PARTIAL_FREQUENCY = 10,  // harmonic numbers, 0 .. maximum
    FS_OCTAVE_FRACTIONS = 11,   // one octave in sixteenths
    FS_OCTAVE_SEMITONES = 12,   // one octave in semitones
    FS_TIME_MSEC = 13,          // seconds, labelled in milliseconds
};

// The log kinds draw the whole axis: they neither zoom nor scroll.
inline bool IsLogScaleKind(int32_t kind) {
    return kind >= FS_LOG10 && kind <= FS_LOG2_C_OCTAVE;
}

// What an editor does when its ruler changes. Implementers keep the values themselves.
class FrequencyScaleTarget {
public:
    virtual ~FrequencyScaleTarget() = default;
    // Store the end and invalidate the editor.
    virtual void SetVisibleLow(float low) = 0;
    virtual void SetVisibleHigh(float high) = 0;
    // Store both; immediate redraws the editor's frame at once, else an ordinary invalidate.
    virtual void SetVisibleRange(float low, float high, bool immediate) = 0;
    // Store and invalidate (an editor drawing alike for every kind may ignore it).
    virtual void SetScaleKind(FrequencyScaleKind kind) = 0;
    // The full axis now runs from min to max (an editor starting at 0 keeps max only).
    virtual void SetValueRange(float min, float max) = 0;
    // The value at the right end of the full axis.
    virtual float GetValueMaximum() = 0;
};
