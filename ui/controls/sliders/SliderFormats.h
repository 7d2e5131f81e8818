#pragma once
// The value texts of the sliders. A slider's format is a printf-style format that may hold
// one specifier of this toolkit for a musical or scaled quantity: "%s" a note name, "%8s"
// and "%8S" beats in eighths (with and without the unit), "%16S" and "%32S" note lengths,
// "%4B" quarters, "%0F" and "%1F" a fraction as percent, "%0R" the reversed percent,
// "%.0f" a value rounded half up and "%0dB" decibels with -inf below -60. The same format
// reads a typed value back. Every number conversion is printed by its own type (an integer
// conversion gets the value truncated), so no format reads what it was not given, and
// formats of any length are taken. A format is the caller's data: it is never changed and
// never handed to printf as a whole.

#include <cstdint>

#include "base/strings/NoteNames.h"
#include "base/strings/PString.h"

// The text of one value.
void FormatSliderValue(PString& out, const char* format, float value);
// The text of a range low..high: a format with two conversions, the first showing a and
// the second b.
void FormatSliderRange(PString& out, const char* format, float a, float b);
// The value typed as text; a null format reads a plain number. Text that is no number
// reads as 0.
float ParseSliderValue(const char* text, const char* format);

// An amount in eighths of a beat as "1 1/2 beats". The text stays valid until the next
// call of the same form on the same thread; withUnit false is the second form, which
// prints the whole beats unsigned.
const char* FormatBeatFraction(int16_t eighths, bool withUnit);

// max(20 log10(amplitude), floor).
float AmplitudeToDecibels(float amplitude, float floorDecibels);
// 10^(dB / 20) above the floor, else 0.
float DecibelsToAmplitude(float decibels, float floorDecibels);

// A signed percentage -100..100 in steps of 5 packed in a byte (0 is 0, 255 is 100, 1 is
// -100), and back.
int32_t PercentFromByte(uint8_t byte);
uint8_t ByteFromPercent(int32_t percent);

// The name with the octave of MIDI note 0..127, kept for the program's life; null outside.
const char* SliderNoteName(int32_t note);
