/*
 * Compares MatchFrequencies with a slow reference that states the pairing rules as plain scans.
 * Both take two lists of frequencies and a largest distance, first pair equal values, then pair
 * mutual nearest neighbours, and report what is left of the first list as deaths and of the second
 * as births. Random sets rich in ties, duplicates and odd floats go through both, and the results
 * must agree in content and in order. Fixed cases pin the tie rules, and a large shuffled spectrum
 * checks the same agreement at size.
 */
#include "synth/partials/PartialMatching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// The pairing written as plainly as it reads: scans in index order over every candidate.
struct Reference {
    // Entries at the same position of pairA and pairB are partners, in the order in which they
    // were made. The deaths index A and the births index B, both rising.
    std::vector<int32_t> pairA, pairB, deaths, births;
};

// A ratio, so 2 is as far from 4 as from 1: both give 1. The order of the arguments matters with a
// NaN: as x it makes the result NaN, but as y both max and min return x, and an ordinary x gives
// 0. Swapping the arguments would change the expected pairs.
float Distance(float x, float y) {
    return std::max(x, y) / std::min(x, y) - 1.0f;
}

// Returns the candidate with the smallest distance, or -1 when there is none or each distance is
// NaN. The strict comparison keeps the lowest index on a tie.
int32_t ScanNearest(const std::vector<float>& f, const std::vector<bool>& candidate, float x,
                    float* distance) {
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (size_t j = 0; j < f.size(); ++j) {
        if (!candidate[j]) continue;
        const float d = Distance(x, f[j]);
        // A NaN taken as the first best would stay there, because no later distance compares as
        // smaller than it.
        if (std::isnan(d)) continue;
        if (best < 0 || d < bestDistance) {
            best = static_cast<int32_t>(j);
            bestDistance = d;
        }
    }
    *distance = bestDistance;
    return best;
}

Reference ScanMatch(const std::vector<float>& a, const std::vector<float>& b, float distance) {
    Reference r;
    std::vector<bool> takenA(a.size()), takenB(b.size());
    auto pair = [&](int32_t i, int32_t j) {
        r.pairA.push_back(i);
        r.pairB.push_back(j);
        takenA[i] = true;
        takenB[j] = true;
    };
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < b.size(); ++j) {
            // Equality never holds for NaN, so a NaN finds no exact partner, while 0 and -0 do
            // pair.
            if (!takenB[j] && b[j] == a[i]) {
                pair(static_cast<int32_t>(i), static_cast<int32_t>(j));
                break;
            }
        }
    }
    // False for 0, for negative limits and for NaN, which leaves just the exact pairs.
    if (distance > 0.0f) {
        // A snapshot of what the exact pass left over. It is not updated while pairs are made
        // below, so a nearest neighbour may turn out to be taken already, and the taken flags are
        // checked before pairing.
        std::vector<bool> candidateA(a.size()), candidateB(b.size());
        for (size_t i = 0; i < a.size(); ++i) candidateA[i] = !takenA[i];
        for (size_t j = 0; j < b.size(); ++j) candidateB[j] = !takenB[j];
        for (size_t i = 0; i < a.size(); ++i) {
            if (takenA[i]) continue;
            float f = 0.0f, ignored = 0.0f, h = 0.0f;
            const int32_t e = ScanNearest(b, candidateB, a[i], &f);
            if (e < 0) continue;
            const int32_t o = ScanNearest(a, candidateA, b[e], &ignored);
            if (o == static_cast<int32_t>(i) && f <= distance) {
                if (!takenB[e]) pair(o, e);
                continue;
            }
            // Another partial o of A lies nearer to e. If the two choose each other they are
            // paired now, ahead of o's own turn. With A = {10, 10.5}, B = {11} and a limit of 0.1,
            // the step for 10 already makes the pair of 10.5 and 11. The value of o is -1 when
            // b[e] is NaN, for example.
            const int32_t g = o >= 0 ? ScanNearest(b, candidateB, a[o], &h) : -1;
            if (g == e && h <= distance && !takenA[o] && !takenB[e]) pair(o, e);
        }
    }
    for (size_t i = 0; i < a.size(); ++i)
        if (!takenA[i]) r.deaths.push_back(static_cast<int32_t>(i));
    for (size_t j = 0; j < b.size(); ++j)
        if (!takenB[j]) r.births.push_back(static_cast<int32_t>(j));
    return r;
}

std::vector<int32_t> Items(const TArray<int32_t>& array) {
    return std::vector<int32_t>(array.Data(), array.Data() + array.Count());
}

// Frequencies of one kind of set, drawn with the generator.
enum class Kind { Pool, PowersOfTwo, Noise, Drift, Special };

std::vector<float> Draw(Kind kind, int32_t n, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int32_t> pick(0, 1 << 20);
    const float inf = std::numeric_limits<float>::infinity();
    // Twelve values, matching the % 12 in the Special case below. 1e-40f is subnormal.
    const float specials[] = {std::nanf(""), -inf,   inf,   0.0f, -0.0f,  -3.0f,
                              -1e-30f,       1e-40f, 1e38f, 2.0f, 440.0f, 441.0f};
    std::vector<float> f(static_cast<size_t>(n));
    for (float& x : f) {
        switch (kind) {
            case Kind::Pool:  // few values: exact pairs, duplicates on both sides
                x = 100.0f + 10.0f * static_cast<float>(pick(random) % 8);
                break;
            case Kind::PowersOfTwo:  // neighbours above and below at the same distance
                // Either 1 or 1.5 times a power of two from 1 to 64, where ratios such as 4 / 2
                // and 2 / 1 are exact and ties are real ones.
                x = std::ldexp(1.0f + 0.5f * static_cast<float>(pick(random) % 2),
                               pick(random) % 7);
                break;
            case Kind::Noise:  // distances equal only after rounding
                // Floats just above 1 lie about 1.2e-7 apart, so ratios that differ by millionths
                // have few distinct results.
                x = 1000.0f * (1.0f + 1e-6f * static_cast<float>(pick(random) % 16));
                break;
            case Kind::Drift:  // a spectrum and its slightly moved neighbour
                x = static_cast<float>(pick(random) % 64 + 1) * (1.0f + 0.03f * unit(random));
                break;
            case Kind::Special:  // every kind of float among ordinary ones
                x = pick(random) % 3 == 0 ? specials[pick(random) % 12]
                                          : 1.0f + 50.0f * unit(random);
                break;
        }
    }
    return f;
}

void ExpectSame(const std::vector<float>& a, const std::vector<float>& b, float distance,
                PartialMatch& match) {
    // The match object comes from the caller and is used again and again, so each call has to
    // replace the earlier results.
    MatchFrequencies(a.data(), static_cast<int32_t>(a.size()), b.data(),
                     static_cast<int32_t>(b.size()), distance, match);
    const Reference expected = ScanMatch(a, b, distance);
    ASSERT_EQ(Items(match.pairA), expected.pairA);
    ASSERT_EQ(Items(match.pairB), expected.pairB);
    ASSERT_EQ(Items(match.deaths), expected.deaths);
    ASSERT_EQ(Items(match.births), expected.births);
}

TEST(PartialMatching, PairsAsTheScanInIndexOrderDoes) {
    const float distances[] = {
        0.0f,  1e-6f,        0.05f, 0.5f, 1.0f, 3.0f, std::numeric_limits<float>::infinity(),
        -1.0f, std::nanf("")};
    const Kind kinds[] = {Kind::Pool, Kind::PowersOfTwo, Kind::Noise, Kind::Drift, Kind::Special};
    std::mt19937 random(84);
    std::uniform_int_distribution<int32_t> count(0, 40);
    PartialMatch match;
    int32_t byProximity = 0;  // pairs the exact pass did not make
    for (Kind kindA : kinds) {
        for (Kind kindB : kinds) {
            for (float distance : distances) {
                for (int32_t trial = 0; trial < 40; ++trial) {
                    const std::vector<float> a = Draw(kindA, count(random), random);
                    const std::vector<float> b = Draw(kindB, count(random), random);
                    SCOPED_TRACE(testing::Message() << "kinds " << static_cast<int>(kindA) << "/"
                                                    << static_cast<int>(kindB) << " distance "
                                                    << distance << " trial " << trial);
                    ExpectSame(a, b, distance, match);
                    // Partners from the exact pass are equal, so an unequal pair can only stem
                    // from the second pass.
                    for (int32_t k = 0; k < match.pairA.Count(); ++k)
                        byProximity += a[match.pairA.Data()[k]] != b[match.pairB.Data()[k]];
                }
            }
        }
    }
    EXPECT_GT(byProximity,
              1000);  // the nearest-neighbour pass was exercised, not only the exact one
}

TEST(PartialMatching, TiesGoToTheLowerIndex) {
    struct Case {
        std::vector<float> a, b;
        float distance;
        std::vector<int32_t> pairA, pairB;
    };
    // In the third case 10.5 is 0.0476 away from 11 but 0.05 from 10, so 11 wins and its first
    // copy, at index 0, is taken.
    const Case cases[] = {
        // 2 lies as far from 1 as from 4: the partial of B listed first wins.
        {{2.0f}, {4.0f, 1.0f}, 2.0f, {0}, {0}},
        {{2.0f}, {1.0f, 4.0f}, 2.0f, {0}, {0}},
        // Equal frequencies in B: the lowest index, wherever it stands among them.
        {{10.5f}, {11.0f, 10.0f, 11.0f, 9.0f}, 0.1f, {0}, {0}},
        {{10.5f}, {9.0f, 11.0f, 11.0f}, 0.1f, {0}, {1}},
        // Exact pass: duplicates of A take the duplicates of B in index order, once each.
        {{5.0f, 5.0f, 5.0f}, {5.0f, 7.0f, 5.0f}, 0.0f, {0, 1}, {0, 2}},
    };
    PartialMatch match;
    for (const Case& c : cases) {
        ExpectSame(c.a, c.b, c.distance, match);
        EXPECT_EQ(Items(match.pairA), c.pairA);
        EXPECT_EQ(Items(match.pairB), c.pairB);
    }
}

TEST(PartialMatching, LargeSpectraPairAsTheScanDoes) {
    std::mt19937 random(1400);
    std::uniform_real_distribution<float> jitter(-0.02f, 0.02f);
    std::vector<float> a(1400), b(1400);
    for (int32_t i = 0; i < 1400; ++i) {
        a[i] = static_cast<float>(i + 1) * 55.0f * (1.0f + jitter(random));
        // Every seventh partial is copied exactly, 200 of the 1400. The demand for more than 700
        // pairs below can therefore not be met by the exact pass alone.
        b[i] = i % 7 == 0 ? a[i] : static_cast<float>(i + 1) * 55.0f * (1.0f + jitter(random));
    }
    // Puts B out of frequency order, so a matcher that relied on sorted input would fail.
    std::shuffle(b.begin(), b.end(), random);
    PartialMatch match;
    ExpectSame(a, b, 0.05f, match);
    EXPECT_GT(match.pairA.Count(), 700);
}

}  // namespace
