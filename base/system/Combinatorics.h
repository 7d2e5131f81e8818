#pragma once
// Binomials, k-subsets and permutations in lexicographic order, and random subsets.
// Subset and permutation arrays are 1-based: element 0 is a sentinel and elements 1 to k
// (or 1 to n) hold the values. The k-subset routines take k and n from the process-wide
// parameters of SetSubsetParameters; callers on several threads must not interleave.

#include <cstdint>

// 0 when k < 0 or n < k. Saturates at INT32_MAX instead of overflowing.
int32_t Binomial(int32_t n, int32_t k);
// a^n modulo 2^32; 1 for n <= 0.
uint32_t IntPower(uint32_t a, int32_t n);
// length base-3 digits, least significant first; a value of 3^length or more leaves a
// highest digit above 2.
void Base3Digits(int32_t value, uint8_t* digits, int32_t length);
// The smallest value (no larger than 1,000,000,000) and the indices holding it; returns
// their number.
int32_t FindMinimumIndices(const int32_t* values, int32_t count, int32_t* min_out, int32_t* indices,
                           int32_t* found_out);

void SetSubsetParameters(int32_t k, int32_t n);
// Kept for callers that prepare the factorial table: the table 0! to 12! is built in, so
// there is nothing to make. Permutation routines accept n from 1 to 12 (12! is the
// largest factorial that fits 32 bits) and refuse larger sizes.
void InitFactorials(int32_t m);
// min(n, 12)! (1 for n < 0).
int32_t Factorial(int32_t n);

// Next k-subset of {1..n}: more = 0 and T unchanged when T is the last one.
void KSubsetLexSuccessor(int32_t* T, int32_t* more);
// Index of T among the k-subsets of {1..n}; sets T[0] = 0.
void KSubsetLexRank(int32_t* T, int32_t* index);
void KSubsetLexUnrank(int32_t index, int32_t* T);

// Next permutation of Pi[1..n]; sets Pi[0] = 0; more = 0 and Pi unchanged at the last.
void PermLexSuccessor(int32_t n, int32_t* Pi, int32_t* more);
// -1 for a size that is refused.
int32_t PermLexRank(int32_t n, const int32_t* Pi);
// Pi unchanged for a refused size or a negative index.
void PermLexUnrank(int32_t n, int32_t index, int32_t* Pi);
// out[0..n-1] = the permutation of 1..n with that index; out needs n + 1 elements.
// Nothing for a null out, n <= 0 or index <= 0.
void PermutationFromRank(int32_t* out, int32_t n, int32_t index);
// As PermutationFromRank with index trunc(n! * min(x, 1)); nothing unless x > 0.
void PermutationFromFraction(int32_t* out, int32_t n, float x);

// k of the n source values into dst[0..k-1], 0xFFFF in dst[k] (dst needs k + 1
// elements). k above n is refused: dst[0] = 0xFFFF.
void RandomSubset(const int32_t* source, int32_t n, int32_t k, int32_t* dst, bool random_order);
// k candidates (values[i], or i when values is null, that are not excluded) into
// dst[0..k-1], 0xFFFF in dst[k] and k in found. Fewer than k candidates: found = 0 and
// dst[0] = 0xFFFF.
void RandomSubsetExcluding(int32_t k, const int32_t* values, int32_t count, int32_t* dst,
                           int32_t* found, const int32_t* excluded, int32_t excluded_count);

// Prints values[1..count] as "[a,b,c]" to the standard output.
void PrintIntArray(int32_t count, const int32_t* values);
