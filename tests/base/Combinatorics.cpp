/*
 * Checks counting functions, the lexicographic ranking of subsets and permutations, and random
 * subset draws. Rank, unrank and successor are run side by side over the same handwritten order,
 * so that they must agree with it and with one another. These functions keep their elements from
 * index 1 on and use element 0 as working space, while the random and fraction-based ones fill
 * their output from index 0. The subset functions take their sizes from process-wide state, so
 * SetSubsetParameters has to come first.
 */
#include "base/system/Combinatorics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <vector>

#include "base/system/Random.h"
#include "tests/base/RandomStateGuard.h"

namespace {

using Subset = std::array<int32_t, 4>;  // element 0 unused

// The process-wide generator's next output becomes x.
void NextSharedOutput(uint64_t x) {
    RandomState s{x, 0};
    SetRandomState(&s);
}

// The 3-subsets of {1..5} in lexicographic order, written out by hand.
const Subset kSubsets[] = {{0, 1, 2, 3}, {0, 1, 2, 4}, {0, 1, 2, 5}, {0, 1, 3, 4}, {0, 1, 3, 5},
                           {0, 1, 4, 5}, {0, 2, 3, 4}, {0, 2, 3, 5}, {0, 2, 4, 5}, {0, 3, 4, 5}};

}  // namespace

TEST(Combinatorics, Binomial) {
    struct Case {
        int32_t n, k, expected;
    } cases[] = {{5, 2, 10},
                 {5, 3, 10},
                 {5, 7, 0},
                 {5, -1, 0},
                 {0, 0, 1},
                 {5, 5, 1},
                 {5, 0, 1},
                 {10, 4, 210},
                 {-1, 0, 0},
                 {52, 5, 2598960},
                 {33, 16, 1166803110},
                 {40, 20, INT32_MAX},
                 {1000, 500, INT32_MAX}};
    // A result that does not fit is held at INT32_MAX: 40 over 20 is 137846528820, while 33 over
    // 16 still fits. A negative n, a negative k or a k above n gives 0.
    for (const Case& c : cases) EXPECT_EQ(Binomial(c.n, c.k), c.expected) << c.n << " " << c.k;
}

TEST(Combinatorics, SmallHelpers) {
    EXPECT_EQ(IntPower(3, 4), 81u);
    EXPECT_EQ(IntPower(7, 0), 1u);
    EXPECT_EQ(IntPower(2, 32), 0u) << "modulo 2^32";

    uint8_t digits[3] = {9, 9, 9};
    // Digits come lowest first: 5 = 2 + 1 x 3 + 0 x 9. The array starts with nines, so a digit
    // left unwritten would show.
    Base3Digits(5, digits, 3);
    EXPECT_EQ(digits[0], 2);
    EXPECT_EQ(digits[1], 1);
    EXPECT_EQ(digits[2], 0);
    Base3Digits(27, digits, 3);
    EXPECT_EQ(digits[0], 0);
    EXPECT_EQ(digits[1], 0);
    EXPECT_EQ(digits[2], 3) << "a value of 3^length leaves a highest digit above 2";

    const int32_t values[] = {3, 1, 4, 1};
    int32_t minimum = 0, found = 0, indices[4] = {};
    // The minimum 1 occurs at indices 1 and 3. The number of occurrences is both returned and
    // stored through the last pointer, which may be null.
    EXPECT_EQ(FindMinimumIndices(values, 4, &minimum, indices, &found), 2);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 3);
    const int32_t huge[] = {2000000000, 1500000000};
    // The search starts from a bound of 1000000000. Both values lie above it, so the bound comes
    // back as the minimum and no index is found.
    EXPECT_EQ(FindMinimumIndices(huge, 2, &minimum, indices, nullptr), 0);
    EXPECT_EQ(minimum, 1000000000);

    EXPECT_EQ(Factorial(0), 1);
    EXPECT_EQ(Factorial(5), 120);
    EXPECT_EQ(Factorial(12), 479001600);
    // 13! = 6227020800 no longer fits in 32 bits, so larger arguments get the value for 12.
    EXPECT_EQ(Factorial(20), 479001600) << "capped at 12!";
    EXPECT_EQ(Factorial(-4), 1);
}

TEST(Combinatorics, KSubsetsOfFiveTakeThree) {
    // The subset size comes first, then the size of the set. The calls below have no size
    // arguments and rely on this one.
    SetSubsetParameters(3, 5);
    Subset t = kSubsets[0];
    for (int32_t i = 0; i < 10; ++i) {
        ASSERT_EQ(t, kSubsets[i]) << i;
        Subset ranked = t;
        // Ranking works on a copy because it writes to element 0. A stray 77 there must neither
        // change the rank nor survive.
        ranked[0] = 77;
        int32_t index = -1;
        KSubsetLexRank(ranked.data(), &index);
        EXPECT_EQ(index, i);
        EXPECT_EQ(ranked[0], 0);

        Subset built{};
        KSubsetLexUnrank(i, built.data());
        EXPECT_EQ(built, kSubsets[i]) << i;

        int32_t more = -1;
        KSubsetLexSuccessor(t.data(), &more);
        // The flag is 1 when t was moved on to the next subset, and 0 at the tenth, which has
        // none.
        EXPECT_EQ(more, i < 9 ? 1 : 0);
    }
    EXPECT_EQ(t, kSubsets[9]) << "the last subset is left unchanged";

    Subset s{0, 1, 2, 5};
    int32_t more = 0;
    // 5 is already the largest value for the last place, so 2 rises to 3 and the place after it
    // restarts at 4.
    KSubsetLexSuccessor(s.data(), &more);
    EXPECT_EQ(s, (Subset{0, 1, 3, 4}));
}

TEST(Combinatorics, KSubsetIndexPastTheEndStillEnds) {
    SetSubsetParameters(3, 5);
    // Only indices 0 to 9 exist, since 5 over 3 is 10. Beyond them no particular subset is
    // expected, just one that ascends and stays within 1 to 5.
    for (int32_t index : {10, 11, 1000, INT32_MAX}) {
        Subset t{};
        KSubsetLexUnrank(index, t.data());
        EXPECT_LT(t[1], t[2]);
        EXPECT_LT(t[2], t[3]);
        EXPECT_GE(t[1], 1);
        EXPECT_LE(t[3], 5) << index;
    }
}

TEST(Combinatorics, PermutationsOfThree) {
    using Perm = std::array<int32_t, 4>;
    const Perm kOrder[] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3},
                           {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1}};
    InitFactorials(3);
    Perm p = kOrder[0];
    for (int32_t i = 0; i < 6; ++i) {
        ASSERT_EQ(p, kOrder[i]) << i;
        EXPECT_EQ(PermLexRank(3, p.data()), i);
        Perm built{};
        PermLexUnrank(3, i, built.data());
        EXPECT_EQ(built, kOrder[i]) << i;
        // The successor has to put 0 back into element 0 itself, whatever the caller left there.
        p[0] = 55;
        int32_t more = -1;
        PermLexSuccessor(3, p.data(), &more);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(more, i < 5 ? 1 : 0);
    }
    EXPECT_EQ(p, kOrder[5]);

    // Unrank and rank agree over all permutations of 6.
    std::array<int32_t, 7> q{0, 1, 2, 3, 4, 5, 6};
    int32_t more = 1;
    // The successor clears more at the last permutation, which ends the loop; i counts along as
    // the expected rank.
    for (int32_t i = 0; more; ++i) {
        ASSERT_EQ(PermLexRank(6, q.data()), i);
        std::array<int32_t, 7> built{};
        PermLexUnrank(6, i, built.data());
        ASSERT_TRUE(std::equal(built.begin() + 1, built.end(), q.begin() + 1)) << i;
        PermLexSuccessor(6, q.data(), &more);
    }

    // Sizes whose factorial does not fit are refused instead of read out of bounds.
    std::array<int32_t, 14> big{};
    // 13! is beyond 32 bits, so ranking answers -1 and unranking leaves the array as it was.
    EXPECT_EQ(PermLexRank(13, big.data()), -1);
    PermLexUnrank(13, 5, big.data());
    EXPECT_EQ(big, (std::array<int32_t, 14>{}));
    int32_t none[2] = {9, 9};
    PermLexSuccessor(0, none, &more);
    EXPECT_EQ(more, 0);
}

TEST(Combinatorics, PermutationFromRankAndFraction) {
    int32_t out[4] = {-1, -1, -1, -1};
    // Rank 5 is the last of the 3! = 6 orders. The result starts at out[0], unlike that of
    // PermLexUnrank.
    PermutationFromRank(out, 3, 5);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 1);

    int32_t untouched[4] = {-1, -1, -1, -1};
    // Rank 0 and fraction 0 write nothing, not even the identity; a null output or a size of 0 is
    // accepted and ignored.
    PermutationFromRank(untouched, 3, 0);
    PermutationFromRank(nullptr, 3, 2);
    PermutationFromFraction(untouched, 3, 0.0f);
    PermutationFromFraction(untouched, 0, 0.5f);
    EXPECT_EQ(untouched[0], -1);

    // 0.5 x 3! = 3.
    PermutationFromFraction(out, 3, 0.5f);  // index 3: [2, 3, 1]
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(out[2], 1);
}

TEST(Combinatorics, RandomSubsetDrawsFromTheSharedGenerator) {
    SharedStateGuard guard;
    const int32_t source[] = {10, 20, 30, 40, 50};
    int32_t dst[4] = {};
    // Upper-word low bits 0x8000 pick index (0x8000 * 10) >> 16 = 5: {1, 4, 5}.
    NextSharedOutput(0x0000800000000000ull);
    // The subset {1, 4, 5} counts from 1, so it selects source[0], source[3] and source[4]. The
    // 0xFFFF terminator follows, so dst needs one place more than the subset has.
    RandomSubset(source, 5, 3, dst, false);
    EXPECT_EQ(dst[0], 10);
    EXPECT_EQ(dst[1], 40);
    EXPECT_EQ(dst[2], 50);
    EXPECT_EQ(dst[3], 0xFFFF);

    bool saw_unsorted = false;
    for (int i = 0; i < 200; ++i) {
        // The last argument asks for random order. Five of the six orders of three values are
        // unsorted, so 200 draws practically cannot all come out sorted.
        RandomSubset(source, 5, 3, dst, true);
        std::set<int32_t> chosen(dst, dst + 3);
        ASSERT_EQ(chosen.size(), 3u);
        for (int32_t v : chosen) ASSERT_TRUE(v % 10 == 0 && v >= 10 && v <= 50) << v;
        ASSERT_EQ(dst[3], 0xFFFF);
        saw_unsorted = saw_unsorted || !std::is_sorted(dst, dst + 3);
    }
    EXPECT_TRUE(saw_unsorted) << "random order shuffles the chosen values";

    int32_t refused[4] = {1, 1, 1, 1};
    // Six out of five is impossible, and the terminator lands in the first place, which makes the
    // result an empty list.
    RandomSubset(source, 5, 6, refused, false);
    EXPECT_EQ(refused[0], 0xFFFF);
}

TEST(Combinatorics, RandomSubsetExcludingSkipsExcludedCandidates) {
    SharedStateGuard guard;
    const int32_t excluded[] = {0, 2, 4};
    int32_t dst[4] = {};
    int32_t found = -1;
    // Without a source array the candidates are the numbers 0 to 5. Excluding three leaves exactly
    // 1, 3 and 5, so the outcome is fixed although the function draws at random.
    RandomSubsetExcluding(3, nullptr, 6, dst, &found, excluded, 3);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[1], 3);
    EXPECT_EQ(dst[2], 5);
    EXPECT_EQ(dst[3], 0xFFFF);

    const int32_t values[] = {7, 8, 9, 10};
    const int32_t no_eight[] = {8};
    for (int i = 0; i < 50; ++i) {
        RandomSubsetExcluding(2, values, 4, dst, &found, no_eight, 1);
        ASSERT_EQ(found, 2);
        ASSERT_NE(dst[0], dst[1]);
        for (int j = 0; j < 2; ++j) ASSERT_TRUE(dst[j] == 7 || dst[j] == 9 || dst[j] == 10);
    }

    // Four are wanted, but only three remain once 8 is excluded: nothing is delivered, rather than
    // a shorter subset.
    RandomSubsetExcluding(4, values, 4, dst, &found, no_eight, 1);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(dst[0], 0xFFFF);
}

TEST(Combinatorics, PrintIntArray) {
    const int32_t values[] = {0, 7, 8, 9};
    testing::internal::CaptureStdout();
    // Prints elements 1 to count and skips values[0], in keeping with the arrays that start at
    // index 1.
    PrintIntArray(3, values);
    PrintIntArray(1, values);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[7,8,9][7]");
}
