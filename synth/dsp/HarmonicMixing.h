#pragma once
// Amplitude families added onto the partials of a set: each accumulates an amount at every
// harmonic k = 1 .. n (creating missing harmonics, possibly with amount 0; an existing one
// takes the signed sum with phase 0, or 0.5 when the sum is negative). With renormalise
// the output gain is then recomputed; otherwise it is left alone.

#include <cstdint>

#include "synth/partials/Partials.h"

void MixSineHarmonics(Partials& set, int32_t n, float x, bool renormalise);
// Odd harmonics falling with 1/k, the amounts adding up to x.
void MixSquareHarmonics(Partials& set, int32_t n, float x, bool renormalise);
// All harmonics falling with 1/k, adding up to x (saw down: -x).
void MixSawHarmonics(Partials& set, int32_t n, float x, bool renormalise);
void MixSawDownHarmonics(Partials& set, int32_t n, float x, bool renormalise);
// Odd harmonics falling with 1/k^2, alternating in sign.
void MixTriangleHarmonics(Partials& set, int32_t n, float x, bool renormalise);
void MixCubicHarmonics(Partials& set, int32_t n, float x, bool renormalise);
// x / (n / 2) at every even (odd) harmonic.
void MixEvenHarmonics(Partials& set, int32_t n, float x, bool renormalise);
void MixOddHarmonics(Partials& set, int32_t n, float x, bool renormalise);
// x / L at harmonics 1, 2, 4, 8 ..., L the number of binary digits of n.
void MixOctaveHarmonics(Partials& set, int32_t n, float x, bool renormalise);
// Even (odd) harmonics falling with k^-damping, adding up to x.
void MixEvenDampedHarmonics(Partials& set, int32_t n, float x, float damping, bool renormalise);
void MixOddDampedHarmonics(Partials& set, int32_t n, float x, float damping, bool renormalise);
