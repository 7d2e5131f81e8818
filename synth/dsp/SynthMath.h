#pragma once

// Small free functions shared by the engine, the analysis code and the editors:
// pitch and level conversions, interpolation, tempo conversions, the sinc kernel
// and the shape transfers that turn a 0..1 setting into a curve.

#include <cstdint>

#include "base/curves/ShapeCurves.h"

// Pitch and level.
float MIDINoteToFrequency(float note);
float FrequencyToMIDINote(float frequency);
float OctavesBetween(float a, float b);
float TransposeByOctaves(float octaves, float value);
float AmplitudeToDB(float amplitude, float floor);
float DBToAmplitude(float level, float floor);

// Interpolation.
float InterpolateLinear(float x, float x0, float y0, float x1, float y1);
void LerpPoint(float t, float x0, float y0, float x1, float y1, float* outY, float* outX);

// Time grid.
float BeatsToMilliseconds(float beats, float tempo);
float BarDivisionRate(int32_t n, float tempo);
int32_t BarDivisionCount(float a, float tempo);

// Sinc kernel: 1 at 0, 0 at -1 and +1, small negative lobes between.
constexpr float kSincKernelScale = 0.82153815f;
constexpr float kSincKernelOffset = 0.17846185f;

// Computes the kernel directly; used to fill the shared sinc table.
float SincKernelValue(float x);
// Reads the shared sinc table at trunc((x + 1) * 8192); x belongs in [-1, 1].
float SincKernel(float x);
// SincKernel inside [-1, 1], 0 outside.
float SincKernelWindowed(float u);
// SincKernel(x - 1) for x - 1 inside [-1, 1], 0 outside.
float ShiftedSincKernel(float x);

// Shape transfers (ShapeToExponent, PowNonNegative, SCurve) come from base/ShapeCurves.h.
