/*
 * Fills a lookup table when a curve is set up and reads it back by nearest entry, or computes a
 * straight line while linear is set. The Make methods size the table through PrepareTable, write
 * the entries and then clear linear, which switches ValueAt over to the table.
 */
#include "base/curves/ShapeTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/curves/ShapeCurves.h"

int ShapeTable::PrepareTable(int steps) {
    if (steps < 1) steps = 1;
    count = steps;
    size = static_cast<float>(steps);
    table.SetCount(steps + 1);
    return steps;
}

void ShapeTable::SetLinear(int steps) {
    linear = true;
    start = 0.0f;
    end = 1.0f;
    unipolar = true;
    count = steps;
    size = static_cast<float>(steps);
}

void ShapeTable::MakeSine(int steps) {
    int n = PrepareTable(steps);
    for (int i = 0; i < n; ++i)
        table[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / n));
    // Copied rather than computed, so the cycle closes on exactly the value it starts with.
    table[n] = table[0];
    unipolar = false;
    linear = false;
}

void ShapeTable::MakeUnipolarCurve(int steps, float shape, float (*curve)(float x, float k)) {
    int n = PrepareTable(steps);
    float k = ShapeToExponent(shape);
    float step = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) table[i] = curve(static_cast<float>(i) * step, k);
    table[n] = 1.0f;
    unipolar = true;
    linear = false;
}

void ShapeTable::MakePower(int steps, float shape) {
    MakeUnipolarCurve(steps, shape, PowNonNegative);
}

void ShapeTable::MakeSCurve(int steps, float shape) {
    MakeUnipolarCurve(steps, shape, SCurve);
}

void ShapeTable::MakeRamp() {
    bool keepUnipolar = unipolar;
    // PrepareTable overwrites size, so the current one is carried across it; a count of 0 gives
    // one step and size 1.
    float keepSize = count >= 1 ? size : 1.0f;
    int n = PrepareTable(count);
    float step = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) table[i] = static_cast<float>(i) * step * (end - start) + start;
    table[n] = end;
    unipolar = keepUnipolar;
    size = keepSize;
    linear = false;
}

float ShapeTable::ValueAt(float x) const {
    if (linear) return start + (end - start) * x;
    if (table.Count() == 0) return 0.0f;
    // Rounds to the nearest entry: with size 4, x = 0.4 gives floor(2.1) = 2, the entry for x =
    // 0.5.
    float position = std::floor(x * size + 0.5f);
    // Clamped as a float first: NaN or a huge x must not reach the integer conversion.
    float last = static_cast<float>(table.Count() - 1);
    // Written as a negated test so that NaN, which fails every comparison, also ends up at entry
    // 0.
    if (!(position > 0.0f)) position = 0.0f;
    if (position > last) position = last;
    return table[static_cast<int>(position)];
}
