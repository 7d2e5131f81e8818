#pragma once
// The texts and snapping steps of the curve editor that need no element: the display
// switches all curve editors share, the default read-out of a point (value by kind, the
// note and cents of a frequency, the dB of a percentage), and rounding to a step.

#include <cstdint>

#include "base/strings/PString.h"

class MultiSegmentCurve;

// What a curve's values are, for labels, read-outs and snapping.
enum CurveValueKind : int32_t {
    kCurvePlainValue = 0,
    kCurvePercentage = 1,  // shown x 100, or in dB
    kCurveFrequency = 2,   // a rate in Hz, or tempo-synced note lengths
    kCurvePhase = 3,       // a fraction of a cycle, in degrees or radians
};

// Switches shared by every curve editor in the process; the degrees switch is the
// editor setting the other spectrum editors use.
struct CurveDisplayOptions {
    static inline bool decibels = false;
    static inline bool noteLengths = false;
    static bool Degrees();
    static void SetDegrees(bool on);
    // Flips the switch that the kind's labels follow; false for a kind without one.
    static bool Flip(int32_t valueKind);
};

// value rounded in magnitude to the nearest multiple of step, keeping its sign; a step
// of 0 counts as 1, and -0 becomes 0.
float SnapToStep(float value, float step);

// The read-out of the curve at x: format gets (x, value) as two doubles.
struct CurveReadoutSpec {
    const MultiSegmentCurve* curve = nullptr;
    int32_t valueKind = kCurvePlainValue;
    int32_t xKind = 0;
    const char* format = "%.0f ▸ %.3f";
};
void FormatCurveReadout(const CurveReadoutSpec& spec, float x, PString& out);
