#pragma once
// The curve shapes shared by shape tables and the synthesis layer: a shape setting (0..1)
// becomes an exponent, which bends a power curve or an S-curve over 0..1.

// exp(clamp(5s - 2.5, -2.5, 2.5)): 0.5 gives 1, a straight line.
float ShapeToExponent(float s);
// a^b with a negative or NaN base taken as 0.
float PowNonNegative(float a, float b);
// (2x)^k / 2 below 0.5, else 1 - (2 - 2x)^k / 2.
float SCurve(float x, float k);
