#pragma once
// Edits of a set's noise segments, addressed by their index in the set's list (invalid
// indices change nothing and read 0): scaling, shifting, moving the ends, the peak, and
// converting a segment's shape. The "Selected" forms act on every segment whose selected
// flag is set. f is a point's frequency, a its amplitude.

#include <cstdint>

#include "synth/partials/Partials.h"

// a x x.
void ScaleNoiseSegment(Partials& set, int32_t s, float x);
void ScaleSelectedNoiseSegments(Partials& set, float x);
// f = (f - m) x x + m about the middle m of the segment's ends.
void ScaleNoiseSegmentWidth(Partials& set, int32_t s, float x);
void ScaleSelectedNoiseSegmentWidths(Partials& set, float x);
// f x x.
void ScaleNoiseSegmentFrequencies(Partials& set, int32_t s, float x);
void ScaleSelectedNoiseSegmentFrequencies(Partials& set, float x);
// f + dx.
void ShiftNoiseSegment(Partials& set, int32_t s, float dx);
void ShiftSelectedNoiseSegments(Partials& set, float dx);

float GetNoiseSegmentPeak(const Partials& set, int32_t s);
// Scales the segment so its peak becomes max(x, 0.001) (a silent segment stays silent);
// returns that value.
float SetNoiseSegmentPeak(Partials& set, int32_t s, float x);
float GetNoiseSegmentStart(const Partials& set, int32_t s);
float GetNoiseSegmentEnd(const Partials& set, int32_t s);
// Stretches the segment so it starts at x, keeping its end; x at or beyond the end (or a
// segment of zero width) changes nothing and returns the old start. Returns x otherwise.
float SetNoiseSegmentStart(Partials& set, int32_t s, float x);
// The same for the end, keeping the start.
float SetNoiseSegmentEnd(Partials& set, int32_t s, float x);
// Removes the segment from the list and deletes it.
void RemoveNoiseSegment(Partials& set, int32_t s);

// Shape conversions keeping the ends F0, F1 and the peak P. All but the rectangle replace
// the points by 160 points at F0 + j (F1 - F0) / 160.
void ConvertNoiseSegmentToSinc(Partials& set, int32_t s);
void ConvertSelectedNoiseSegmentsToSinc(Partials& set);
// Two points: (F0, P) and (F1, P).
void ConvertNoiseSegmentToRectangle(Partials& set, int32_t s);
void ConvertSelectedNoiseSegmentsToRectangle(Partials& set);
// Falling 3 dB (pink) or 6 dB (brown) per octave from P at F0.
void ConvertNoiseSegmentToPink(Partials& set, int32_t s);
void ConvertSelectedNoiseSegmentsToPink(Partials& set);
void ConvertNoiseSegmentToBrown(Partials& set, int32_t s);
void ConvertSelectedNoiseSegmentsToBrown(Partials& set);
