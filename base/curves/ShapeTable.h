#pragma once
// ShapeTable: a curve over x in 0 .. 1, either a straight line computed on the fly or a
// lookup table (sine, power curve, S-curve, ramp) of count steps plus a guard entry at x = 1.
// Built once per change so that a curve can be read per sample by index, without exp or pow.

#include <cstdint>

#include "base/containers/TArray.h"
#include "base/geometry/PRect.h"

class PBufferWindow;

class ShapeTable {
public:
    // The straight unipolar line from 0 to 1, no table.
    ShapeTable() = default;

    // Linear on, start 0, end 1, unipolar; the table is left as it is.
    void SetLinear(int count);
    // One sine cycle, bipolar.
    void MakeSine(int count);
    // x^k with k = exp(5 shape - 2.5) (shape 0.5 is the straight line), unipolar.
    void MakePower(int count, float shape);
    // (2x)^k / 2 below x = 0.5, 1 - (2 - 2x)^k / 2 from there on, unipolar.
    void MakeSCurve(int count, float shape);
    // The line from start to end as a table of the current count.
    void MakeRamp();

    // The line's value, or the table entry nearest to x (index clamped into the table).
    float ValueAt(float x) const;

    // Fills rect with the background and draws the curve over it as an anti-aliased
    // polyline, 3 pixels inside the edges. Both colours may be colour tokens. Drawing
    // belongs to the GUI: this is defined in ui/core.
    void Draw(PBufferWindow& target, PRect rect, uint32_t background, uint32_t curve) const;

    bool linear = true;
    float start = 0.0f;
    float end = 1.0f;
    // Values in 0 .. 1; otherwise in -1 .. 1.
    bool unipolar = true;
    int count = 0;
    float size = 0.0f;
    // count + 1 entries: entry i is the value at x = i / count.
    TArray<float> table;

private:
    // A table needs at least one step; returns the step count used.
    int PrepareTable(int steps);
    // A unipolar table of curve(x, k) for the shape's exponent k, ending at 1.
    void MakeUnipolarCurve(int steps, float shape, float (*curve)(float x, float k));
};
