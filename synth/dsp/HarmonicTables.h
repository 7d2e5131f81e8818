#pragma once
// Tables of harmonic amplitudes (entry k - 1 for harmonic k) that the waveform mixer adds
// up before it builds a set from them. Each sets the table to n zeroed entries first; a
// table of n <= 0 entries is left empty.

#include <cstdint>

#include "base/containers/TArray.h"

void FillSineHarmonics(TArray<float>& table, int32_t n, float x);
// Odd harmonics with total / (k S), S = sum of 1/k over the odd k.
void FillSquareHarmonics(TArray<float>& table, int32_t n, float total);
// (x / S) x -0.5 / k, S = sum of 0.5 / k: the entries add up to -x.
void FillSawHarmonics(TArray<float>& table, int32_t n, float x);
// Odd harmonics with +-t / k^2 (+ for k mod 4 = 1), t = total / (sum of 1/k^2 over odd k).
void FillTriangleHarmonics(TArray<float>& table, int32_t n, float total);
// x / (n / 2) at every even (odd) harmonic.
void FillEvenHarmonics(TArray<float>& table, int32_t n, float x);
void FillOddHarmonics(TArray<float>& table, int32_t n, float x);
// total / (k^d S) at harmonics 1, 2, 4, 8 ... (fifths: 3, 6, 12, 24 ...), S the sum of
// k^-d over those harmonics.
void FillOctaveHarmonics(TArray<float>& table, int32_t n, float damping, float total);
void FillFifthHarmonics(TArray<float>& table, int32_t n, float damping, float total);
// Even (odd) harmonics with sign x t x k^-d, t = total / (sum of k^-d) for d > 0, else
// total / (n / 2); with alternate, every other one (k mod 4 = 0, resp. 3) is negative.
void FillEvenDampedHarmonics(TArray<float>& table, int32_t n, float damping, bool alternate,
                             float total);
void FillOddDampedHarmonics(TArray<float>& table, int32_t n, float damping, bool alternate,
                            float total);
