/*
 * Checks a curve made of points sorted by x, where the point on the left gives each segment its
 * type and shape, and a table of random offsets can be added to the result. The tests build curves
 * through InsertPoint, then cover lookup, editing, randomizing, copying and the chunk form that
 * Flatten writes and Unflatten reads. The table follows entirely from its seeds, count, amount and
 * damping, so a chunk holds those settings and loading rebuilds the entries. In the budget test
 * the loads share one allowance, so their order decides which one is refused.
 */
#include "synth/curves/MultiSegmentCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "synth/bank/SharedTables.h"
#include "synth/curves/CurveTableBudget.h"
#include "synth/dsp/SynthMath.h"
#include "tests/synth/ChunkRejection.h"

using namespace chunktest;

namespace {

// NaN compares false with every number, so a lookup given it must still end on a defined point.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The first point's type and shape govern the whole segment from x 0 to 10; those of the second
// point play no part inside it. With a width of 10, the fraction g of the segment lies at x = 10 *
// g.
MultiSegmentCurve TwoPoints(float v0, float v1, int32_t type, float shape) {
    MultiSegmentCurve c;
    c.InsertPoint(0.0f, v0, shape, type, 0);
    c.InsertPoint(10.0f, v1, 1.0f, kCurveSCurve, 0);
    return c;
}

// Keeps the storage order, so one comparison checks both which points exist and that they are
// sorted.
std::vector<float> Xs(const MultiSegmentCurve& c) {
    std::vector<float> xs;
    for (const CurvePoint& p : c.points) xs.push_back(p.x);
    return xs;
}

TEST(MultiSegmentCurve, EmptyAndSinglePoint) {
    MultiSegmentCurve c;
    EXPECT_EQ(c.GetValue(3.0f), 0.0f);
    bool inside = true;
    // inside starts out true, so the check below passes only if the call really writes false.
    EXPECT_EQ(c.FindSegmentIndex(3.0f, &inside), -1);
    EXPECT_FALSE(inside);
    // An empty curve answers a zeroed scratch point rather than nothing.
    ASSERT_NE(c.GetPoint(0), nullptr);
    EXPECT_EQ(c.GetPoint(5)->value, 0.0f);

    c.InsertPoint(4.0f, 0.7f, 1.0f, kCurveSCurve, 0);
    for (float x : {-100.0f, 0.0f, 4.0f, 5.0f, 1e9f, kNaN}) {
        EXPECT_EQ(c.GetValue(x), 0.7f) << x;
    }
    // One point makes no segment: the index still names that point, and only inside tells that the
    // position is not within a segment.
    EXPECT_EQ(c.FindSegmentIndex(100.0f, &inside), 0);
    EXPECT_FALSE(inside);
}

TEST(MultiSegmentCurve, EverySegmentType) {
    BuildSharedTables();
    const float v0 = 2.0f, v1 = 6.0f;
    struct Case {
        int32_t type;
        float shape;
        float g;
        float expected;
    };
    // With v0 = 2 and v1 = 6, power at g 0.5 and shape 2 gives 0.5^2 = 0.25, so 2 + 4 * 0.25 = 3.
    // The S-curve bends each half on its own: g 0.25 gives 0.5 * (2 * 0.25)^2 = 0.125, and g 0.75
    // mirrors it to 0.875. Decay uses (1 - g)^shape, so g 0.5 gives 6 - 4 * 0.25 = 5. A type
    // outside the known range, such as 7 or -1, gives 0 and not a point's value.
    const Case cases[] = {
        {kCurvePower, 2.0f, 0.5f, v0 + (v1 - v0) * 0.25f},
        {kCurvePower, 1.0f, 0.3f, v0 + (v1 - v0) * 0.3f},
        {kCurvePower, 0.5f, 0.25f, v0 + (v1 - v0) * 0.5f},
        {kCurveSCurve, 2.0f, 0.25f, v0 + (v1 - v0) * 0.125f},
        {kCurveSCurve, 2.0f, 0.75f, v0 + (v1 - v0) * 0.875f},
        {kCurveSCurve, 1.0f, 0.4f, v0 + (v1 - v0) * 0.4f},
        {kCurveSincRise, 1.0f, 0.5f, v0 + (v1 - v0) * SincKernel(-0.5f)},
        {kCurveSincRise, 1.0f, 0.0f, v0 + (v1 - v0) * SincKernel(-1.0f)},
        {kCurveJump, 1.0f, 0.2f, v1},
        {kCurveSincFall, 1.0f, 0.5f, v1 + (v0 - v1) * SincKernel(0.5f)},
        {kCurveSincFall, 1.0f, 0.0f, v0},
        {kCurveHold, 1.0f, 0.9f, v0},
        {kCurveDecay, 2.0f, 0.5f, v1 + (v0 - v1) * 0.25f},
        {kCurveDecay, 1.0f, 0.0f, v0},
        {7, 1.0f, 0.5f, 0.0f},
        {-1, 1.0f, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        MultiSegmentCurve curve = TwoPoints(v0, v1, c.type, c.shape);
        EXPECT_NEAR(curve.GetValue(c.g * 10.0f), c.expected, 1e-5f)
            << "type " << c.type << " shape " << c.shape << " g " << c.g;
        // Names the segment directly and so bypasses the search; both ways must agree.
        EXPECT_NEAR(curve.InterpolateSegment(0, c.g * 10.0f), c.expected, 1e-5f);
    }
}

TEST(MultiSegmentCurve, OutsideThePointsGivesTheLastValue) {
    MultiSegmentCurve c;
    c.InsertPoint(1.0f, 0.2f, 1.0f, kCurveSCurve, 0);
    c.InsertPoint(2.0f, 0.4f, 1.0f, kCurveSCurve, 0);
    c.InsertPoint(3.0f, 0.9f, 1.0f, kCurveSCurve, 0);
    EXPECT_EQ(c.GetValue(3.0f), 0.9f);
    EXPECT_EQ(c.GetValue(50.0f), 0.9f);
    EXPECT_EQ(c.GetValue(0.5f), 0.9f);  // below the first point the search ends at the last
    EXPECT_EQ(c.GetValue(kNaN), 0.9f);
    // An S-curve of shape 1 is a straight line, so halfway gives 0.2 + 0.2 * 0.5 = 0.3.
    EXPECT_FLOAT_EQ(c.GetValue(1.5f), 0.3f);
    // A position on an inner point belongs to the segment that starts there, so the stored value
    // comes back exactly.
    EXPECT_EQ(c.GetValue(2.0f), 0.4f);

    bool inside = false;
    EXPECT_EQ(c.FindSegmentIndex(2.5f, &inside), 1);
    EXPECT_TRUE(inside);
    // No segment holds 0.5, so the result is the last index, 2. A caller that ignores inside
    // cannot tell this from a position past the end.
    EXPECT_EQ(c.FindSegmentIndex(0.5f, &inside), 2);
    EXPECT_FALSE(inside);
    EXPECT_EQ(c.GetSegmentPointAt(1.2f, &inside), c.GetPoint(0));
    EXPECT_TRUE(inside);
    // The inside result is optional, so null is accepted.
    EXPECT_EQ(c.GetSegmentPointAt(7.0f, nullptr), c.GetPoint(2));
}

// Two points at the same x form a jump. Dividing by the width of the segment between them would be
// a division by zero, so the search has to pass over it.
TEST(MultiSegmentCurve, ZeroWidthSegmentIsNeverSelected) {
    MultiSegmentCurve c;
    c.InsertPoint(0.0f, 1.0f, 1.0f, kCurveSCurve, 0);
    c.InsertPoint(5.0f, 2.0f, 1.0f, kCurveSCurve, 0);
    c.InsertPoint(5.0f, 3.0f, 1.0f, kCurveSCurve, 0);
    c.InsertPoint(10.0f, 4.0f, 1.0f, kCurveSCurve, 0);
    // Points 1 and 2 both lie at 5; the later one wins, so the value at 5 is already 3.
    EXPECT_EQ(c.FindSegmentIndex(5.0f, nullptr), 2);
    EXPECT_EQ(c.GetValue(5.0f), 3.0f);
    // Just left of the jump, segment 0 still applies: 4.999 / 5 = 0.9998 of the way from 1 to 2.
    EXPECT_FLOAT_EQ(c.GetValue(4.999f), 1.0f + 0.9998f);
    // Asking for segment 1 by index skips the search's protection, so the interpolation itself
    // must handle zero width; it gives the left point's value.
    EXPECT_EQ(c.InterpolateSegment(1, 5.0f), 2.0f);
}

// The return value is the index the new point took. Equal x goes after the points already there,
// so the order of insertion decides which value holds from the jump onwards.
TEST(MultiSegmentCurve, InsertPointKeepsXOrder) {
    MultiSegmentCurve c;
    EXPECT_EQ(c.InsertPoint(5.0f, 0.5f, 1.0f, kCurveSCurve, 1), 0);
    EXPECT_EQ(c.InsertPoint(2.0f, 0.2f, 1.0f, kCurveSCurve, 0), 0);   // single: before
    EXPECT_EQ(c.InsertPoint(8.0f, 0.8f, 1.0f, kCurveSCurve, 0), 2);   // beyond: append
    // The curve holds 2, 5, 8 at this step, so 3 falls into segment 0 and takes index 1.
    EXPECT_EQ(c.InsertPoint(3.0f, 0.3f, 2.0f, kCurvePower, 1), 1);    // inside a segment
    EXPECT_EQ(c.InsertPoint(5.0f, 0.55f, 1.0f, kCurveSCurve, 0), 3);  // after equal x
    EXPECT_EQ(c.InsertPoint(8.0f, 0.85f, 1.0f, kCurveSCurve, 0), 5);  // at the last x
    EXPECT_EQ(c.InsertPoint(-1.0f, 0.0f, 1.0f, kCurveSCurve, 0), 0);  // below the first
    EXPECT_EQ(Xs(c), (std::vector<float>{-1, 2, 3, 5, 5, 8, 8}));
    // The point inserted at index 1 moved to 2 when -1 went in front, and all its fields must have
    // moved with it.
    const CurvePoint* p = c.GetPoint(2);
    EXPECT_EQ(p->value, 0.3f);
    EXPECT_EQ(p->shape, 2.0f);
    EXPECT_EQ(p->type, kCurvePower);
    EXPECT_EQ(p->flag, 1);
    EXPECT_EQ(c.GetPoint(3)->value, 0.5f);
    EXPECT_EQ(c.GetPoint(4)->value, 0.55f);

    MultiSegmentCurve single;
    single.InsertPoint(5.0f, 0, 1, 1, 0);
    EXPECT_EQ(single.InsertPoint(5.0f, 1, 1, 1, 0), 1);  // equal x goes after
}

// The first point stays whatever the flag says, the last goes only when the flag is true, and
// inner points go either way. An index outside the list does nothing.
TEST(MultiSegmentCurve, RemovePointRules) {
    MultiSegmentCurve c;
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f}) c.InsertPoint(x, x, 1.0f, kCurveSCurve, 0);
    c.RemovePoint(0, true);
    c.RemovePoint(3, false);
    c.RemovePoint(4, true);
    c.RemovePoint(-1, true);
    EXPECT_EQ(Xs(c), (std::vector<float>{0, 1, 2, 3}));
    c.RemovePoint(1, false);
    EXPECT_EQ(Xs(c), (std::vector<float>{0, 2, 3}));
    // Three points remain, so index 2 is now the last point and needs the true flag.
    c.RemovePoint(2, true);
    EXPECT_EQ(Xs(c), (std::vector<float>{0, 2}));
    c.RemovePoint(1, true);
    c.RemovePoint(0, true);
    EXPECT_EQ(Xs(c), (std::vector<float>{0}));
}

TEST(MultiSegmentCurve, ResetToSinglePoint) {
    MultiSegmentCurve c;
    c.InsertPoint(0.0f, 1.0f, 1.0f, kCurveSCurve, 1);
    c.InsertPoint(1.0f, 2.0f, 1.0f, kCurveSCurve, 1);
    // The count has to be set first, because enabling builds the table with the count stored in
    // the curve.
    c.randomCount = 4;
    c.EnableRandomTable(true, false);
    c.ResetToSinglePoint(3.0f, 0.25f, 2.0f, kCurveDecay);
    ASSERT_EQ(c.CountPoints(), 1);
    const CurvePoint* p = c.GetPoint(0);
    EXPECT_EQ(p->x, 3.0f);
    EXPECT_EQ(p->value, 0.25f);
    EXPECT_EQ(p->shape, 2.0f);
    EXPECT_EQ(p->type, kCurveDecay);
    EXPECT_EQ(p->flag, 0);
    // Were the table still enabled, the lookup below could add an offset to 0.25.
    EXPECT_FALSE(c.randomEnabled);
    EXPECT_EQ(c.GetValue(100.0f), 0.25f);
}

TEST(MultiSegmentCurve, RandomTableFollowsItsSeeds) {
    MultiSegmentCurve c;
    c.BuildRandomTable(50, 0x1234, 0x5678, 4, 0.5f, 1.5f);
    EXPECT_EQ(c.randomCount, 50);
    EXPECT_EQ(c.seed0, 0x1234u);
    EXPECT_EQ(c.seed1, 0x5678u);
    EXPECT_EQ(c.randomDensity, 4);
    EXPECT_EQ(c.inverseDensity, 0.25f);
    EXPECT_EQ(c.randomAmount, 0.5f);
    EXPECT_EQ(c.randomDamping, 1.5f);
    ASSERT_EQ(c.randomTable.Count(), 50);

    // Replays the generator from the same seeds. Entry i is the next draw times the amount times
    // (i + 1)^-damping, so entry 3 is scaled by 0.5 * 4^-1.5 = 0.0625. One draw per entry, in
    // order, is part of the rule: an extra draw would change the rest of the table.
    RandomState state;
    state.s0 = 0x1234;
    state.s1 = 0x5678;
    for (int32_t i = 0; i < 50; ++i) {
        float expected = RandomUnitFloat(&state) * 0.5f * std::pow(float(i + 1), -1.5f);
        EXPECT_FLOAT_EQ(c.randomTable[i], expected) << i;
    }
    MultiSegmentCurve again;
    again.BuildRandomTable(50, 0x1234, 0x5678, 4, 0.5f, 1.5f);
    // Compared byte for byte, since a loaded curve must sound the same as the stored one without
    // its entries being saved.
    EXPECT_EQ(0, std::memcmp(again.randomTable.Data(), c.randomTable.Data(), 50 * sizeof(float)));

    // A negative count empties the table that was there.
    c.BuildRandomTable(-3, 1, 2, 1, 1.0f, 0.0f);
    EXPECT_EQ(c.randomTable.Count(), 0);
}

TEST(MultiSegmentCurve, RandomOffsetLookup) {
    MultiSegmentCurve c;
    c.InsertPoint(0.0f, 1.0f, 1.0f, kCurveSCurve, 0);
    // A density of 100 puts the entries 100 apart in x, so 250 lies halfway between entries 2 and
    // 3. Damping 0 leaves the entries unfaded.
    c.BuildRandomTable(6, 11, 22, 100, 1.0f, 0.0f);
    c.randomEnabled = true;
    const TArray<float>& t = c.randomTable;
    EXPECT_FLOAT_EQ(c.GetValue(250.0f), 1.0f + t[2] + (t[3] - t[2]) * 0.5f);
    EXPECT_FLOAT_EQ(c.GetValue(0.0f), 1.0f + t[0]);
    // 500 falls exactly on entry 5, the last; there is no entry 6 to interpolate towards, so this
    // and larger positions hold entry 5.
    EXPECT_FLOAT_EQ(c.GetValue(500.0f), 1.0f + t[5]);
    EXPECT_FLOAT_EQ(c.GetValue(1e7f), 1.0f + t[5]);
    EXPECT_FLOAT_EQ(c.GetValue(kNaN), 1.0f);  // the curve's last value, no offset
    EXPECT_EQ(c.GetValue(-50.0f), 1.0f);      // a negative position adds nothing
    c.randomEnabled = false;
    EXPECT_EQ(c.GetValue(250.0f), 1.0f);

    // Enabled with an empty table: nothing is added.
    MultiSegmentCurve empty;
    empty.InsertPoint(0.0f, 1.0f, 1.0f, kCurveSCurve, 0);
    empty.EnableRandomTable(true, false);
    EXPECT_EQ(empty.randomTable.Count(), 0);
    EXPECT_EQ(empty.GetValue(3.0f), 1.0f);

    // A count written ahead of the rebuild does not make the lookup read past the table.
    c.randomEnabled = true;
    // Position 1e5 maps to entry 1000, which this count would nearly allow, while the table still
    // has 6 entries. The bound must come from the table's own length.
    c.randomCount = 1000;
    EXPECT_FLOAT_EQ(c.GetValue(1e5f), 1.0f + t[5]);

    // A zero density must not turn into an undefined conversion.
    c.SetRandomResolution(0);
    // Both results fit an inverse density of infinity: 5 times it lies past the end and gives the
    // last entry, while 0 times it is NaN and adds nothing.
    EXPECT_FLOAT_EQ(c.GetValue(5.0f), 1.0f + t[5]);
    EXPECT_EQ(c.GetValue(0.0f), 1.0f);
}

TEST(MultiSegmentCurve, EnableRandomTableSeeds) {
    MultiSegmentCurve c;
    c.randomCount = 20;
    RandomState shared;
    // The draws below come from a copy of the shared state, so they predict the seeds without
    // using them up. Another draw from the shared generator before the enabling call would break
    // the prediction.
    GetRandomState(&shared);
    // The first draw becomes seed1 and the second seed0, so these two lines must keep their order.
    uint64_t expected1 = RandomNextUInt32(&shared) ^ 0xAAAAAAAAu;
    uint64_t expected0 = RandomNextUInt32(&shared) ^ 0xAAAAAAAAu;
    // The second argument asks for new seeds; a curve that has none yet draws them even when it is
    // false.
    c.EnableRandomTable(true, false);
    EXPECT_TRUE(c.randomEnabled);
    EXPECT_EQ(c.seed0, expected0);
    EXPECT_EQ(c.seed1, expected1);
    ASSERT_EQ(c.randomTable.Count(), 20);
    std::vector<float> first(c.randomTable.begin(), c.randomTable.end());

    c.EnableRandomTable(false, false);
    EXPECT_FALSE(c.randomEnabled);
    EXPECT_EQ(c.seed0, expected0);

    // Stored seeds: enabling again gives the same table.
    c.EnableRandomTable(true, false);
    EXPECT_EQ(std::vector<float>(c.randomTable.begin(), c.randomTable.end()), first);

    // New seeds give a new table.
    c.EnableRandomTable(true, true);
    EXPECT_NE(c.seed0, expected0);
    EXPECT_NE(std::vector<float>(c.randomTable.begin(), c.randomTable.end()), first);

    MultiSegmentCurve d;
    d.BuildRandomTableNewSeeds(8, 2, 0.5f, 0.0f);
    // One seed alone may come out as 0, so only both being 0 counts as a failure.
    EXPECT_TRUE(d.seed0 != 0 || d.seed1 != 0);
    EXPECT_EQ(d.randomTable.Count(), 8);
    EXPECT_EQ(d.randomDensity, 2);
}

TEST(MultiSegmentCurve, RandomizeStaysInRange) {
    MultiSegmentCurve c;
    for (int i = 0; i <= 10; ++i) {
        c.InsertPoint(float(i), 0.2f + 0.06f * i, 0.1f * i, kCurvePower, 0);
    }
    for (int round = 0; round < 50; ++round) {
        // Each round starts from the previous result, so the limits are measured against a copy
        // taken just before the call.
        MultiSegmentCurve before = c;
        c.Randomize(0.8f,
                    MultiSegmentCurve::kRandomizeValues | MultiSegmentCurve::kRandomizePositions |
                        MultiSegmentCurve::kRandomizeShapes,
                    true);
        ASSERT_EQ(c.CountPoints(), 11);
        // Both end points keep their x, so the curve still covers the same span.
        EXPECT_EQ(c.GetPoint(0)->x, before.GetPoint(0)->x);
        EXPECT_EQ(c.GetPoint(10)->x, before.GetPoint(10)->x);
        for (int i = 0; i <= 10; ++i) {
            const CurvePoint& p = *c.GetPoint(i);
            const CurvePoint& q = *before.GetPoint(i);
            EXPECT_GE(p.value, 0.0f);
            EXPECT_LE(p.value, 1.0f);
            // An amount of 0.8 moves a value by at most half of that share, 0.4 of itself: 0.5
            // stays within 0.3 to 0.7. The small addend absorbs rounding.
            EXPECT_LE(std::fabs(p.value - q.value), std::fabs(q.value) * 0.4f + 1e-6f);
            EXPECT_GE(p.shape, 0.0f);
            EXPECT_LE(p.shape, 1.0f);
            // Points may move but not pass each other, since lookup depends on x being in
            // ascending order.
            if (i > 0) {
                EXPECT_GE(p.x, c.GetPoint(i - 1)->x);
            }
        }
    }
    // Nothing selected: nothing moves.
    MultiSegmentCurve before = c;
    c.Randomize(1.0f, 0, false);
    EXPECT_EQ(Xs(c), Xs(before));
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(c.GetPoint(i)->value, before.GetPoint(i)->value);
}

TEST(MultiSegmentCurve, RandomizeValuesWithoutClampMayExceedOne) {
    MultiSegmentCurve c;
    c.InsertPoint(0.0f, 1.0f, 1.0f, kCurveSCurve, 0);
    bool above = false;
    // A single draw may lower the value, so up to 100 tries are allowed, ending at the first
    // result above 1.
    for (int i = 0; i < 100 && !above; ++i) {
        c.GetPoint(0)->value = 1.0f;
        c.Randomize(1.0f, MultiSegmentCurve::kRandomizeValues, false);
        above = c.GetPoint(0)->value > 1.0f;
    }
    EXPECT_TRUE(above);
}

TEST(MultiSegmentCurve, ChunkRoundTrip) {
    MultiSegmentCurve c;
    c.InsertPoint(0.0f, 0.1f, 1.0f, kCurveSCurve, 1);
    c.InsertPoint(0.5f, 0.7f, 2.5f, kCurvePower, 1);
    c.InsertPoint(1.0f, 0.3f, 0.5f, kCurveDecay, 0);
    c.BuildRandomTable(12, 77, 88, 3, 0.25f, 0.5f);
    c.randomEnabled = true;

    PBuffer w;
    c.Flatten(w);
    // 12 bytes of header, 16 for each point and 36 of random settings make 96. The 12 table
    // entries would take 48 bytes by themselves and are not stored.
    ASSERT_EQ(w.position, 12 + 3 * 16 + 36);
    EXPECT_EQ(0, std::memcmp(w.data, "vrcM", 4));

    PBuffer r = Prefix(w, w.position);
    MultiSegmentCurve d;
    ASSERT_EQ(d.Unflatten(r), 0);
    // Loading must consume exactly what was written, or whatever follows the chunk in a larger
    // stream would be read from the wrong place.
    EXPECT_EQ(r.position, w.position);
    ASSERT_EQ(d.CountPoints(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.GetPoint(i)->x, c.GetPoint(i)->x);
        EXPECT_EQ(d.GetPoint(i)->value, c.GetPoint(i)->value);
        EXPECT_EQ(d.GetPoint(i)->shape, c.GetPoint(i)->shape);
        EXPECT_EQ(d.GetPoint(i)->type, c.GetPoint(i)->type);
        // A stored point holds x, value, shape and type only, so a flag of 1 comes back as 0.
        EXPECT_EQ(d.GetPoint(i)->flag, 0);
    }
    EXPECT_TRUE(d.randomEnabled);
    EXPECT_EQ(d.randomCount, 12);
    EXPECT_EQ(d.randomDensity, 3);
    EXPECT_FLOAT_EQ(d.inverseDensity, 1.0f / 3.0f);
    EXPECT_EQ(d.randomAmount, 0.25f);
    EXPECT_EQ(d.randomDamping, 0.5f);
    EXPECT_EQ(d.seed0, 77u);
    EXPECT_EQ(d.seed1, 88u);
    ASSERT_EQ(d.randomTable.Count(), 12);
    EXPECT_EQ(0, std::memcmp(d.randomTable.Data(), c.randomTable.Data(), 12 * sizeof(float)));
    for (float x : {0.0f, 0.2f, 0.75f, 3.0f, 40.0f}) EXPECT_EQ(d.GetValue(x), c.GetValue(x));
}

TEST(MultiSegmentCurve, RejectedChunksLeaveTheCurveAlone) {
    MultiSegmentCurve source;
    source.InsertPoint(0.0f, 0.1f, 1.0f, kCurveSCurve, 0);
    source.InsertPoint(1.0f, 0.9f, 1.0f, kCurveSCurve, 0);
    PBuffer w;
    source.Flatten(w);

    MultiSegmentCurve target;
    target.InsertPoint(5.0f, 0.5f, 1.0f, kCurveHold, 0);
    auto unchanged = [&target] {
        return target.CountPoints() == 1 && target.GetPoint(0)->x == 5.0f && !target.randomEnabled;
    };
    // Each row gives a byte offset, the 32-bit value put there and a label. A count of 3 would
    // take 48 of the 68 bytes after the header and leave 20 for the 36 bytes of random settings.
    // The huge count times 16 would wrap to -16 in 32 bits, so a size check must not rely on that
    // product. The random count is the second field after the two points.
    ExpectRejected(
        target, w, unchanged,
        {{0, 0x12345678, "tag"},
         {4, 2, "version"},
         {8, -1, "negative point count"},
         {8, 3, "point count beyond the data"},
         {8, 0x7FFFFFFF, "huge point count"},
         {12 + 2 * 16 + 4, MultiSegmentCurve::kMaxRandomCount + 1, "huge random count"}});
}

TEST(MultiSegmentCurve, CopiesReuseStorage) {
    MultiSegmentCurve big;
    for (int i = 0; i < 40; ++i) big.InsertPoint(float(i), float(i), 1.0f, kCurveSCurve, 0);
    big.BuildRandomTable(64, 1, 2, 1, 1.0f, 0.0f);
    MultiSegmentCurve small;
    small.InsertPoint(0.0f, 9.0f, 1.0f, kCurveHold, 0);
    small.BuildRandomTable(3, 3, 4, 7, 0.5f, 2.0f);
    small.randomEnabled = true;

    // Starting from the larger curve gives target enough room for every assignment below, so none
    // has a reason to allocate.
    MultiSegmentCurve target = big;
    const CurvePoint* points = target.points.Data();
    const float* table = target.randomTable.Data();
    for (int round = 0; round < 3; ++round) {
        target = small;
        // Taking over a smaller curve must keep the storage and change only the counts; an
        // unchanged address shows that nothing was reallocated.
        EXPECT_EQ(target.points.Data(), points);
        EXPECT_EQ(target.randomTable.Data(), table);
        EXPECT_EQ(target.CountPoints(), 1);
        EXPECT_EQ(target.randomTable.Count(), 3);
        EXPECT_TRUE(target.randomEnabled);
        EXPECT_EQ(target.randomDensity, 7);
        EXPECT_EQ(target.seed0, 3u);
        EXPECT_EQ(target.randomDamping, 2.0f);
        target = big;
        EXPECT_EQ(target.points.Data(), points);
        EXPECT_EQ(target.CountPoints(), 40);
        EXPECT_EQ(target.GetPoint(39)->value, 39.0f);
    }
}

}  // namespace

// One load may build only so many random-table entries; the outermost open budget is the
// one charged, and a refused curve stays as it was.
TEST(MultiSegmentCurve, RandomTablesAreChargedToTheOpenBudget) {
    // Sets the count and flag directly and never builds a table, which also allows chunks whose
    // count lies above the limit.
    auto stored = [](int32_t count, bool enabled) {
        MultiSegmentCurve c;
        c.ResetToSinglePoint(0.0f, 0.25f, 1.0f, 0);
        c.randomCount = count;
        c.randomEnabled = enabled;
        PBuffer out;
        c.Flatten(out);
        return std::vector<uint8_t>(out.data, out.data + out.position);
    };
    auto load = [](MultiSegmentCurve& c, const std::vector<uint8_t>& bytes) {
        PBuffer in;
        in.Borrow(bytes.data(), static_cast<int32_t>(bytes.size()));
        return c.Unflatten(in);
    };
    const std::vector<uint8_t> sixty = stored(60, true);
    const std::vector<uint8_t> off = stored(60, false);
    {
        // Both budgets stay open until the end of this block. The first load takes 60 of 100,
        // leaving 40, so the second enabled curve of 60 is refused although the inner budget would
        // have had room.
        CurveTableBudget budget(100);
        CurveTableBudget inner(1000);  // nested: the outer one counts
        MultiSegmentCurve a;
        ASSERT_EQ(load(a, sixty), 0);
        EXPECT_EQ(a.randomTable.Count(), 60);
        MultiSegmentCurve b;
        EXPECT_EQ(load(b, off), 0);  // a table switched off builds nothing
        MultiSegmentCurve c;
        EXPECT_EQ(load(c, sixty), -1);
        // The chunk holds one point, so an empty curve shows that the refusal came before anything
        // was stored.
        EXPECT_EQ(c.CountPoints(), 0);
        EXPECT_EQ(c.randomTable.Count(), 0);
    }
    // Without a budget only the per-curve limit holds.
    MultiSegmentCurve free;
    // The budgets closed with the block above, so three loads of 60, 180 entries in all, go
    // through.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(load(free, sixty), 0);
    EXPECT_EQ(load(free, stored(MultiSegmentCurve::kMaxRandomCount, true)), 0);
    EXPECT_EQ(load(free, stored(MultiSegmentCurve::kMaxRandomCount + 1, true)), -1);
}
