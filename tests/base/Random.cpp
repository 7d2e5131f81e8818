/*
 * Checks the random generator against fixed outputs, its conversions to floats and ranges,
 * seeding, serialization and use from several threads. Draws step either a state passed by the
 * caller or one shared by the whole process. Tests that touch the shared state hold a
 * SharedStateGuard, which restores it at the end, so the fixed starting value can still be
 * checked. Edge cases are reached by building a state whose next output is known, instead of
 * waiting for a rare draw.
 */
#include "base/system/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/threads/SystemTime.h"
#include "tests/base/RandomStateGuard.h"

namespace {

constexpr RandomState kStart{0x2001DEC171800ABCull, 0x1969FEB24FEB6030ull};

// A state whose next output is x.
RandomState StateGiving(uint64_t x) {
    // A draw returns s0 + s1 of the state before stepping it, so with s1 at 0 the output is s0.
    return RandomState{x, 0};
}

}  // namespace

// Must see the process-wide state untouched: every test here puts the state back.
TEST(Random, ProcessWideStateStartsFromTheFixedValue) {
    SharedStateGuard guard;
    RandomState now;
    GetRandomState(&now);
    ASSERT_EQ(now.s0, kStart.s0);
    ASSERT_EQ(now.s1, kStart.s1);
    EXPECT_EQ(RandomNextUInt64(), 0x396BDD73C16B6AECull);
    GetRandomState(&now);
    EXPECT_EQ(now.s0, 0xD86A9E12E8C76B52ull);
    EXPECT_EQ(now.s1, 0xCD6D51872D040E67ull);
    // The sum of the two words above passes 2^64 and keeps its low 64 bits: 0xD86A9E12E8C76B52 +
    // 0xCD6D51872D040E67 gives 0xA5D7EF9A15CB79B9.
    EXPECT_EQ(RandomNextUInt64(), 0xA5D7EF9A15CB79B9ull);
    EXPECT_EQ(RandomNextUInt32(), 0x80E773E0u);
}

TEST(Random, PrivateStatesFollowTheirOwnSequence) {
    SharedStateGuard guard;
    RandomState before;
    GetRandomState(&before);

    RandomState mine{1, 2};
    const uint64_t expected[] = {0x3, 0x6001030003, 0x20C102C302000C03, 0x810180670D23AD61};
    for (uint64_t x : expected) EXPECT_EQ(RandomNextUInt64(&mine), x);

    RandomState a = kStart;
    RandomState b;
    CopyRandomState(&b, &a);
    // A null destination must not fall back to the shared state; the comparison at the end of this
    // test would show it.
    CopyRandomState(nullptr, &a);
    EXPECT_EQ(RandomNextUInt64(&b), 0x396BDD73C16B6AECull);

    RandomState after;
    GetRandomState(&after);
    EXPECT_EQ(after.s0, before.s0) << "private draws leave the shared state alone";
    EXPECT_EQ(after.s1, before.s1);
}

TEST(Random, UnitFloatUsesBits32To62AndReachesOne) {
    // The expected value is bits 32 to 62 divided by 2^31, for instance 0x40000000 / 2^31 = 0.5.
    struct Case {
        uint64_t x;
        float expected;
    } cases[] = {
        {0, 0.0f},
        {0x00000001FFFFFFFFull, 0x1p-31f},  // low word ignored
        {0x8000000000000000ull, 0.0f},      // bit 63 ignored
        {0x4000000000000000ull, 0.5f},
        {0x7FFFFFC000000000ull, 1.0f},  // 2^31 - 64 rounds up to 1
        {0xFFFFFFFF00000000ull, 1.0f},
    };
    for (const Case& c : cases) {
        RandomState s = StateGiving(c.x);
        EXPECT_EQ(RandomUnitFloat(&s), c.expected) << std::hex << c.x;
    }
    // Floats just below 2^31 are 128 apart. 2^31 - 65 is nearer to 2^31 - 128 and stays below 1,
    // while 2^31 - 64 is a tie that rounds to the even neighbour, 2^31.
    RandomState below = StateGiving(0x7FFFFFBF00000000ull);
    EXPECT_LT(RandomUnitFloat(&below), 1.0f);

    RandomState s{7, 11};
    for (int i = 0; i < 100000; ++i) {
        float u = RandomUnitFloat(&s);
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
}

TEST(Random, RangesAndBothArgumentOrders) {
    RandomState s{3, 5};
    for (int i = 0; i < 20000; ++i) {
        int32_t v = RandomIntInRange(-3, 4, &s);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 4);
        float f = RandomFloatInRange(2.0f, 3.0f, &s);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
    }
    EXPECT_EQ(RandomIntInRange(5, 5, &s), 5);
    RandomState one = StateGiving(0x7FFFFFC000000000ull);
    EXPECT_EQ(RandomIntInRange(&one, 0, 10), 10) << "b itself comes out when u is 1";
    // The width of this range is 2^32 - 1, which does not fit in int32_t, so the scaling must not
    // be done in 32 bits.
    RandomState extreme = StateGiving(0x7FFFFFC000000000ull);
    EXPECT_EQ(RandomIntInRange(INT32_MIN, INT32_MAX, &extreme), INT32_MAX);

    // Equal states stay in step only if both argument orders use the same number of draws, so a
    // difference in one line also disturbs the next.
    RandomState a{9, 10}, b{9, 10};
    EXPECT_EQ(RandomFloatInRange(-1.0f, 1.0f, &a), RandomFloatInRange(&b, -1.0f, 1.0f));
    EXPECT_EQ(RandomIntInRange(0, 100, &a), RandomIntInRange(&b, 0, 100));
    EXPECT_EQ(RandomAround(0.5f, 0.3f, 0.0f, 1.0f, &a), RandomAround(&b, 0.5f, 0.3f, 0.0f, 1.0f));
}

TEST(Random, AroundStaysWithinItsBounds) {
    RandomState s{21, 34};
    for (int i = 0; i < 20000; ++i) {
        float v = RandomAround(0.9f, 0.5f, 0.0f, 1.0f, &s);
        ASSERT_GE(v, 0.65f - 1e-6f);  // centre - (1 - 0) * 0.25
        ASSERT_LE(v, 1.0f);           // centre + 0.25 held at max
    }
    // The upper bound has the last word: no value can satisfy both limits, and the result is 1,
    // not 2.
    EXPECT_EQ(RandomAround(0.5f, 1.0f, 2.0f, 1.0f, &s), 1.0f) << "min > max gives max";
    RandomState zero = StateGiving(0);
    // A draw of 0 gives the lowest value, 0.5 - (1 - 0) * 0.25 = 0.25.
    EXPECT_EQ(RandomAround(0.5f, 0.5f, 0.0f, 1.0f, &zero), 0.25f);
}

TEST(Random, SeedMixesTheClockWithTwoSharedSteps) {
    SharedStateGuard guard;
    RandomState shared;
    GetRandomState(&shared);
    // Steps a copy to learn the two outputs that seeding is about to take from the shared state,
    // which itself has not moved yet.
    uint64_t x1 = RandomNextUInt64(&shared);
    uint64_t x2 = RandomNextUInt64(&shared);

    // The two clock readings enclose the one taken inside SeedRandomState, which bounds the
    // recovered t.
    int64_t before = SystemTimeMicroseconds();
    RandomState seeded;
    SeedRandomState(&seeded);
    int64_t after = SystemTimeMicroseconds();

    RandomState now;
    GetRandomState(&now);
    EXPECT_EQ(now.s0, shared.s0) << "exactly two steps taken";
    EXPECT_EQ(now.s1, shared.s1);
    // s0 = bswap(t) + t + x1 and s1 = bswap(t) + x2 + s0: recover t and check it.
    uint64_t swapped = seeded.s1 - x2 - seeded.s0;
    // Unsigned subtraction wraps, so this undoes the sums even where they passed 2^64.
    uint64_t t = seeded.s0 - x1 - swapped;
    EXPECT_EQ(__builtin_bswap64(t), swapped);
    EXPECT_GE(static_cast<int64_t>(t), before);
    EXPECT_LE(static_cast<int64_t>(t), after);

    SeedRandomState(nullptr);
    RandomState again;
    SeedRandomFromTime(&again);
    EXPECT_FALSE(again.s0 == seeded.s0 && again.s1 == seeded.s1);
}

TEST(Random, GetAndSetTheSharedStateIgnoreNull) {
    SharedStateGuard guard;
    RandomState s{1, 2};
    SetRandomState(&s);
    SetRandomState(nullptr);
    GetRandomState(nullptr);
    // The same outputs as a private state {1, 2}: the null calls changed nothing, and both forms
    // step alike.
    EXPECT_EQ(RandomNextUInt64(), 3u);
    EXPECT_EQ(RandomNextUInt64(), 0x6001030003ull);
}

TEST(Random, FlattenWritesBothWordsAndShortInputReadsZero) {
    RandomState s{0x0102030405060708ull, 0xA0B0C0D0E0F00010ull};
    PBuffer out;
    s.Flatten(out);
    ASSERT_EQ(out.position, 16);
    // s0 comes first and each word has its low byte first, so byte 0 is the low byte of s0 and
    // byte 15 the high byte of s1.
    EXPECT_EQ(out.ByteAt(0), 0x08);
    EXPECT_EQ(out.ByteAt(15), 0xA0);

    PBuffer in;
    in.Borrow(out.data, 16);
    RandomState back;
    back.Unflatten(in);
    EXPECT_EQ(back.s0, s.s0);
    EXPECT_EQ(back.s1, s.s1);

    PBuffer half;
    half.Borrow(out.data, 8);
    // Starts at nonzero values so that the 0 in s1 shows it was overwritten and not just left
    // alone.
    RandomState partial{5, 5};
    partial.Unflatten(half);
    EXPECT_EQ(partial.s0, s.s0);
    EXPECT_EQ(partial.s1, 0u);
}

// Draws from several threads at once each take their own step: together they are
// exactly the first outputs of the sequence, none repeated or lost.
TEST(Random, ConcurrentDrawsShareOneSequence) {
    SharedStateGuard guard;
    RandomState start{0x1234, 0x5678};
    SetRandomState(&start);
    constexpr int kThreads = 4, kDraws = 20000;
    // Sized before the threads start, so the outer vector never reallocates and each thread
    // appends only to its own element.
    std::vector<std::vector<uint64_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&drawn, t] {
            drawn[t].reserve(kDraws);
            for (int i = 0; i < kDraws; ++i) {
                // Mixes the two spellings of a shared draw; a null state means the shared one
                // here.
                if (i % 3 == 0) {
                    drawn[t].push_back(RandomNextUInt64());
                } else {
                    drawn[t].push_back(RandomNextUInt64(nullptr));
                }
            }
        });
    }
    for (auto& t : threads) t.join();

    std::vector<uint64_t> all;
    for (auto& d : drawn) all.insert(all.end(), d.begin(), d.end());
    std::vector<uint64_t> expected;
    RandomState serial = start;
    for (int i = 0; i < kThreads * kDraws; ++i) expected.push_back(RandomNextUInt64(&serial));
    // Which thread gets which step varies from run to run, so only the sorted outputs can be
    // compared.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);

    RandomState end;
    GetRandomState(&end);
    EXPECT_EQ(end.s0, serial.s0);
    EXPECT_EQ(end.s1, serial.s1);
}
