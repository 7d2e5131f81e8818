#pragma once
// Pairing the partials of two neighbouring breakpoints by frequency. First every partial of
// A takes the first free partial of B (index order) of exactly its frequency; then, when the
// match distance is above 0, partials left over pair with their mutual nearest neighbour
// among those left over (distance larger / smaller - 1, the lower index on equal
// distances), within the match distance. Partials of A left unpaired die, those of B are
// born. Each pass is n log n: sets of a few thousand partials over thousands of breakpoints
// are analysed while the window waits.

#include <cstdint>

#include "base/containers/TArray.h"

struct PartialMatch {
    TArray<int32_t> pairA;  // pairs (pairA[k], pairB[k])
    TArray<int32_t> pairB;
    TArray<int32_t> deaths;  // partials of A, ascending
    TArray<int32_t> births;  // partials of B, ascending
};

// a and b: the frequencies of the na partials of A and the nb partials of B.
void MatchFrequencies(const float* a, int32_t na, const float* b, int32_t nb, float matchDistance,
                      PartialMatch& match);
