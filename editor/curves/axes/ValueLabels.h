#pragma once
// The painters that label the value (vertical) axis of the spectrum and curve editors:
// plain values with an optional unit, decibels over a linear amplitude axis, tempo-synced
// note lengths over a rate axis, and fixed fraction labels such as the phase's. Each
// draws 8 x 1 pixel ticks at the left edge (and, for the rate and fraction labels, grid
// lines across), and its labels through the caller's text layout in the given colour.
// The planning functions say where the labels go without drawing, for the painters and
// for whoever needs the rows.

#include <cstdint>
#include <span>
#include <vector>

#include "base/geometry/PRect.h"

class PBufferWindow;
class PTextLayout;

constexpr uint32_t kValueTickColor = 0xa0ffffff;
constexpr uint32_t kValueGridColor = 0x40ffffff;

// One label of the value axis: the row of its tick (the tick covers the row above it)
// and its text; an empty text draws the tick alone.
struct ValueLabel {
    float y = 0;
    char text[24] = {};
};

// A label and where it stands on the axis, 0 at the bottom and 1 at the top.
struct FractionLabel {
    const char* text;
    float fraction;
};
using FractionLabelList = std::span<const FractionLabel>;

// The phase labels: radians ("0", "π/2" ..) or degrees ("0°", "90°" ..).
FractionLabelList PhaseLabels(bool degrees);
// "1/1024" .. "1/2" for n = 1, 2, 4 .. 512 (n/1024 of a bar); null for other n.
const char* NoteLengthLabel(int n);

// The row of value v on a min..max axis filling the rect: bottom at min, one pixel lower
// when the row reaches the top edge.
float ValueLabelRow(double v, PRect rect, double min, double max);

// Plain values: one label per step of the 1-2-5 series, spaced about 1.4 text heights;
// nothing when the rect is shorter than three text heights.
struct LinearLabelPlan {
    double step = 0;
    int decimals = 0;
    std::vector<ValueLabel> labels;  // text only where it fits the frame
};
LinearLabelPlan PlanLinearValueLabels(PRect rect, float min, float max, float textHeight);
// Decibel labels on a linear amplitude axis: 0 dB, then down by 3 dB and up by 1 dB,
// each label at least a text height and a quarter from the last, so that they never touch.
std::vector<ValueLabel> PlanDecibelLabels(PRect rect, float min, float max, float textHeight);
// Note-length labels on a 0..max Hz rate axis at the tempo (BPM).
std::vector<ValueLabel> PlanNoteLengthLabels(PRect rect, float max, float tempo);
// Fraction labels: every tick, and texts only in frames taller than 60 pixels (below 140
// pixels only at 0, 0.5 and 1).
std::vector<ValueLabel> PlanFractionLabels(FractionLabelList labels, PRect rect);

// A ground colour other than 0 is filled behind each label's text first, for a caller that
// labels over what it has drawn already.
void DrawLinearValueLabels(PBufferWindow* buffer, PRect rect, uint32_t colour, float min, float max,
                           const char* unit, PTextLayout* text, uint32_t ground = 0);
void DrawDecibelLabels(PBufferWindow* buffer, PRect rect, uint32_t colour, float min, float max,
                       PTextLayout* text);
void DrawNoteLengthLabels(PBufferWindow* buffer, PRect rect, uint32_t colour, float max,
                          float tempo, PTextLayout* text);
void DrawPhaseLabels(PBufferWindow* buffer, PRect rect, uint32_t colour, bool degrees,
                     PTextLayout* text);
// In the layout's colour.
void DrawFractionLabels(FractionLabelList labels, PRect rect, PBufferWindow* buffer,
                        PTextLayout* text);

// How far right of the rect's left edge the texts the painters above write reach (the
// last linear label with its unit), so that a caller can keep what it draws clear of
// them; 0 when they write no text. The layout is left holding the last text measured.
float LinearValueLabelsWidth(PRect rect, float min, float max, const char* unit, PTextLayout* text);
float FractionLabelsWidth(FractionLabelList labels, PRect rect, PTextLayout* text);
