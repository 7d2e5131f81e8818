/*
 * Converts k-subsets and permutations to and from their position in lexicographic order, steps
 * through them, and builds random draws on top of that. A draw scales a random number to a
 * position, unranks it into 1-based element numbers and then maps those to the caller's values.
 * Binomials weigh the subset positions and factorials the permutation positions. The public subset
 * routines read k and n from two shared atomics, while the random draws pass both directly but
 * also overwrite the shared pair.
 */
#include "base/system/Combinatorics.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <vector>

#include "base/system/Random.h"

namespace {

constexpr int32_t kMaxPermutationSize = 12;
constexpr int32_t kFactorials[kMaxPermutationSize + 1] = {
    1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880, 3628800, 39916800, 479001600};
constexpr int32_t kListEnd = 0xFFFF;

std::atomic<int32_t> g_subset_k{0};
std::atomic<int32_t> g_subset_n{0};

// Walks x upward and skips whole blocks of subsets: Binomial(n - x, k - i) of them have x at place
// i. With k = 2, n = 4 and index 3, the three subsets starting with 1 are skipped, x becomes 2
// with index 0, and the result is {2, 3}.
void UnrankSubset(int32_t k, int32_t n, int32_t index, int32_t* T) {
    int32_t x = 1;
    for (int32_t i = 1; i <= k; ++i) {
        // T[i] is at most n - k + i; the bound also ends the walk (which would otherwise
        // never stop) for an index past the last subset.
        while (x < n - k + i && Binomial(n - x, k - i) <= index) {
            index -= Binomial(n - x, k - i);
            ++x;
        }
        T[i] = x;
        ++x;
    }
}

bool PermutationSizeAccepted(int32_t n) {
    return n >= 1 && n <= kMaxPermutationSize;
}

// Index in [0, range) from the low 16 bits of the upper output word.
int64_t ScaledIndex(int64_t range) {
    uint64_t bits = (RandomNextUInt64(nullptr) >> 32) & 0xFFFF;
    // Stays below range because bits is below 65536: for range 10, bits 32768 gives 5 and 65535
    // gives 9.
    return static_cast<int64_t>((bits * static_cast<uint64_t>(range)) >> 16);
}

// Draws k of the candidates; dst holds k + 1 elements.
void DrawSubset(const int32_t* candidates, int32_t n, int32_t k, int32_t* dst, bool random_order) {
    SetSubsetParameters(k, n);
    int64_t r = ScaledIndex(Binomial(n, k));
    UnrankSubset(k, n, static_cast<int32_t>(r), dst);
    // Above 12 elements there is no permutation index, so the subset keeps its ascending order of
    // candidates.
    if (random_order && PermutationSizeAccepted(k)) {
        int32_t order = static_cast<int32_t>(ScaledIndex(Factorial(k)));
        int32_t perm[kMaxPermutationSize + 1];
        int32_t chosen[kMaxPermutationSize + 1];
        PermLexUnrank(k, order, perm);
        // A copy is needed because the loop below overwrites dst while still reading the chosen
        // numbers.
        std::copy(dst + 1, dst + k + 1, chosen + 1);
        for (int32_t i = 1; i <= k; ++i) dst[i] = chosen[perm[i]];
    }
    // Moves from 1-based to 0-based in place. Going upward, each write lands on a slot already
    // read, and slot k is left free for the end mark.
    for (int32_t i = 1; i <= k; ++i) dst[i - 1] = candidates[dst[i] - 1];
    dst[k] = kListEnd;
}

}  // namespace

int32_t Binomial(int32_t n, int32_t k) {
    if (k < 0 || n < k) return 0;
    // Uses the symmetry of n over k to shorten the loop; the 64-bit product keeps 2 * k from
    // overflowing.
    if (n < 2 * static_cast<int64_t>(k)) k = n - k;
    if (k <= 0) return 1;
    int64_t r = 1;
    for (int32_t i = 0; i < k; ++i) {
        // The division is exact, since r becomes the binomial of n over i + 1: for 5 over 2, r
        // goes 5, then 5 * 4 / 2 = 10. With k at most n / 2 these values do not fall, so passing
        // INT32_MAX once settles the result.
        r = r * (n - i) / (i + 1);
        if (r > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(r);
}

uint32_t IntPower(uint32_t a, int32_t n) {
    uint32_t r = 1;
    for (int32_t i = 0; i < n; ++i) r *= a;
    return r;
}

void Base3Digits(int32_t value, uint8_t* digits, int32_t length) {
    if (!digits || length <= 0) return;
    for (int32_t i = 0; i < length - 1; ++i) {
        digits[i] = static_cast<uint8_t>(value % 3);
        value /= 3;
    }
    // The last digit takes the rest undivided: 14 in three digits gives 2, 1, 1, but in two digits
    // 2, 4.
    digits[length - 1] = static_cast<uint8_t>(value);
}

int32_t FindMinimumIndices(const int32_t* values, int32_t count, int32_t* min_out, int32_t* indices,
                           int32_t* found_out) {
    // Also the answer for null or empty input. If all values are larger, this is reported with no
    // indices found.
    int32_t minimum = 1000000000;
    for (int32_t i = 0; values && i < count; ++i) minimum = std::min(minimum, values[i]);
    int32_t found = 0;
    for (int32_t i = 0; values && i < count; ++i) {
        if (values[i] != minimum) continue;
        if (indices) indices[found] = i;
        ++found;
    }
    if (min_out) *min_out = minimum;
    if (found_out) *found_out = found;
    return found;
}

void SetSubsetParameters(int32_t k, int32_t n) {
    g_subset_k.store(k, std::memory_order_relaxed);
    g_subset_n.store(n, std::memory_order_relaxed);
}

void InitFactorials(int32_t m) {
    (void)m;
}

int32_t Factorial(int32_t n) {
    return kFactorials[std::clamp(n, 0, kMaxPermutationSize)];
}

void KSubsetLexSuccessor(int32_t* T, int32_t* more) {
    int32_t k = g_subset_k.load(std::memory_order_relaxed);
    int32_t n = g_subset_n.load(std::memory_order_relaxed);
    // Finds the last element that can still grow; T[i] is at its limit at n - k + i. For n = 5,
    // {1, 4, 5} has only the 1 free, and the elements from there on restart as 2, 3, 4.
    int32_t i = k;
    while (i >= 1 && T[i] == n - k + i) --i;
    if (i < 1) {
        if (more) *more = 0;
        return;
    }
    int32_t base = T[i];
    for (int32_t j = i; j <= k; ++j) T[j] = base + 1 + j - i;
    if (more) *more = 1;
}

void KSubsetLexRank(int32_t* T, int32_t* index) {
    int32_t k = g_subset_k.load(std::memory_order_relaxed);
    int32_t n = g_subset_n.load(std::memory_order_relaxed);
    T[0] = 0;
    int64_t r = 0;
    for (int32_t i = 1; i <= k; ++i) {
        // Terms with j > n are 0.
        int32_t last = std::min(T[i] - 1, n);
        // Adds the subsets that share the earlier elements but have a smaller one at place i. T[0]
        // = 0 makes the first round start at 1. For {2, 3} with n = 4 this adds 3, undoing the
        // unrank example.
        for (int32_t j = T[i - 1] + 1; j <= last; ++j) r += Binomial(n - j, k - i);
    }
    if (index) *index = static_cast<int32_t>(std::min<int64_t>(r, INT32_MAX));
}

void KSubsetLexUnrank(int32_t index, int32_t* T) {
    UnrankSubset(g_subset_k.load(std::memory_order_relaxed),
                 g_subset_n.load(std::memory_order_relaxed), index, T);
}

void PermLexSuccessor(int32_t n, int32_t* Pi, int32_t* more) {
    if (more) *more = 0;
    if (n < 1) return;
    Pi[0] = 0;
    // Skips the falling tail, which is already the last arrangement of its elements. In 1 3 2 it
    // stops at the 1, swaps it with the 2 and reverses the tail, giving 2 1 3.
    int32_t i = n - 1;
    while (i > 0 && Pi[i + 1] < Pi[i]) --i;
    if (i == 0) return;
    // Stops at i + 1 at the latest, because that element is larger than Pi[i].
    int32_t j = n;
    while (Pi[j] < Pi[i]) --j;
    std::swap(Pi[i], Pi[j]);
    std::reverse(Pi + i + 1, Pi + n + 1);
    if (more) *more = 1;
}

int32_t PermLexRank(int32_t n, const int32_t* Pi) {
    if (!PermutationSizeAccepted(n)) return -1;
    int32_t rho[kMaxPermutationSize + 1];
    std::copy(Pi + 1, Pi + n + 1, rho + 1);
    int64_t r = 0;
    for (int32_t j = 1; j <= n; ++j) {
        r += static_cast<int64_t>(rho[j] - 1) * kFactorials[n - j];
        for (int32_t i = j + 1; i <= n; ++i) {
            // Renumbers the remaining elements as 1 to n - j, so that rho[j] - 1 counts the unused
            // smaller ones. For 2 3 1 the rank is 1 * 2! + 1 * 1! = 3.
            if (rho[i] > rho[j]) --rho[i];
        }
    }
    return static_cast<int32_t>(r);
}

void PermLexUnrank(int32_t n, int32_t index, int32_t* Pi) {
    if (!PermutationSizeAccepted(n) || index < 0) return;
    Pi[n] = 1;
    for (int32_t j = 1; j <= n - 1; ++j) {
        // Takes the factorial-base digits from the lowest up and builds the permutation from its
        // end. An index of n! or more wraps round, so n! itself gives the identity.
        int32_t d = (index % kFactorials[j + 1]) / kFactorials[j];
        index -= d * kFactorials[j];
        Pi[n - j] = d + 1;
        for (int32_t i = n - j + 1; i <= n; ++i) {
            // Makes room for d + 1 by shifting up the later elements that are not below it.
            if (Pi[i] > d) ++Pi[i];
        }
    }
}

void PermutationFromRank(int32_t* out, int32_t n, int32_t index) {
    if (!out || n <= 0 || index <= 0 || !PermutationSizeAccepted(n)) return;
    PermLexUnrank(n, index, out);
    // Drops the sentinel by shifting down one place; out[n] keeps its old value.
    std::copy(out + 1, out + n + 1, out);
}

void PermutationFromFraction(int32_t* out, int32_t n, float x) {
    if (!out || n <= 0 || !(x > 0.0f)) return;
    // The fraction 1 gives n!, which unranking wraps to the identity. Sizes above 12 are refused
    // in PermutationFromRank.
    int32_t index = static_cast<int32_t>(static_cast<float>(Factorial(n)) * std::min(x, 1.0f));
    if (index <= 0) return;
    PermutationFromRank(out, n, index);
}

void RandomSubset(const int32_t* source, int32_t n, int32_t k, int32_t* dst, bool random_order) {
    if (!dst) return;
    if (!source || k < 0 || k > n) {
        dst[0] = kListEnd;
        return;
    }
    DrawSubset(source, n, k, dst, random_order);
}

void RandomSubsetExcluding(int32_t k, const int32_t* values, int32_t count, int32_t* dst,
                           int32_t* found, const int32_t* excluded, int32_t excluded_count) {
    if (!dst) return;
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < count; ++i) {
        int32_t v = values ? values[i] : i;
        bool skip = false;
        for (int32_t e = 0; excluded && e < excluded_count && !skip; ++e) skip = excluded[e] == v;
        if (!skip) candidates.push_back(v);
    }
    int32_t n = static_cast<int32_t>(candidates.size());
    if (k < 0 || k > n) {
        dst[0] = kListEnd;
        if (found) *found = 0;
        return;
    }
    DrawSubset(candidates.data(), n, k, dst, false);
    if (found) *found = k;
}

void PrintIntArray(int32_t count, const int32_t* values) {
    std::fputs("[", stdout);
    for (int32_t i = 1; values && i <= count; ++i) std::printf(i == 1 ? "%d" : ",%d", values[i]);
    std::fputs("]", stdout);
}
