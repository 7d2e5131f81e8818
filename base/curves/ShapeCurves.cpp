/*
 * Bends 0..1 curves with an exponent between about 0.08 and 12.2; the S-curve mirrors its lower
 * half about (0.5, 0.5).
 */
#include "base/curves/ShapeCurves.h"

#include <cmath>

float ShapeToExponent(float s) {
    float a = 5.0f * s - 2.5f;
    if (a < -2.5f) a = -2.5f;
    if (a > 2.5f) a = 2.5f;
    return std::exp(a);
}

float PowNonNegative(float a, float b) {
    return std::pow(a > 0.0f ? a : 0.0f, b);
}

float SCurve(float x, float k) {
    if (x < 0.5f) return std::pow(2.0f * x, k) * 0.5f;
    return 1.0f - std::pow(2.0f - 2.0f * x, k) * 0.5f;
}
