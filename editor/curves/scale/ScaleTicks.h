#pragma once
// Where the frequency ruler puts its ticks and labels for each axis kind, so that labels
// never crowd: the numeric kinds space labels by the width of a reference text ("9999"),
// the log kinds pick which decade multiples or octave steps to label from the pixels per
// decade or octave, and the one-octave kinds thin their sixteen or twelve labels by the
// room there is. The painter (FrequencyScale::DrawTicksAndLabels) draws the plan.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "editor/curves/scale/FrequencyScaleKind.h"

struct ScaleTick {
    float x = 0;  // whole pixel in the frame
    bool major = false;
    char label[16] = {};  // empty: no label
};

// The axis of one ruler: its kind, the full axis' maximum (Hz, harmonic number or
// seconds), the frame's left edge and width, and the visible fractions.
struct ScaleAxis {
    FrequencyScaleKind kind = FS_LINEAR;
    double maximum = 1;
    double left = 0;
    double width = 1;
    double low = 0;
    double high = 1;
};

// Text widths the spacing depends on: "9999" for every numeric kind, "+11/12" for the
// octave fractions, the widest note name for the semitones.
struct ScaleLabelWidths {
    double reference = 0;
    double fraction = 0;
    double semitone = 0;
};

// The x of a value on the axis, unrounded (kind 13 takes milliseconds).
double ScaleValueToPixel(const ScaleAxis& axis, double value);

// The spacing of a linear kind: raw step, major step with its precision code and minor step.
struct LinearScaleSpacing {
    double raw = 0;
    double step = 0;
    int precision = 0;
    double minor = 0;
};
LinearScaleSpacing PlanLinearScaleSpacing(const ScaleAxis& axis, double labelWidth);

// Ticks inside the frame, left to right per pass; nothing for an axis that cannot be drawn
// (no width, no visible part, a maximum the kind cannot show).
void PlanScaleTicks(const ScaleAxis& axis, const ScaleLabelWidths& widths,
                    std::vector<ScaleTick>& out);

// Clears the labels that would not show whole and apart: one reaching past the right edge,
// or coming closer than the gap to a label kept before. Major labels (decades, octaves,
// numbered steps) are kept first, so that a minor label gives way to them.
void DropCrowdedScaleLabels(std::vector<ScaleTick>& ticks, double right, double gap,
                            const std::function<double(const char*)>& widthOf);

// Label texts. Linear kinds: thousands with a k as the precision code allows.
void FormatLinearScaleLabel(double value, int precision, char* out, size_t size);
void FormatLogScaleLabel(double value, char* out, size_t size);
// The name of note index i (0 = C) with the octave the frequency lies in; "?" above
// 532480 Hz.
void NoteName(double frequency, int index, char* out, size_t size);

// The width of "9999" in the default font, measured on first use and kept for the
// process (0 while no font engine is there).
double ScaleReferenceLabelWidth();
