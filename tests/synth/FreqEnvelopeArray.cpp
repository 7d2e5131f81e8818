/*
 * Checks an array of envelopes ordered by position: lookup and morphing at some x, repair of the
 * order, inserting, edits that reach all curves, and the chunk form. A lookup finds the neighbours
 * of x and copies one or blends both into an output the caller supplies; Process takes x from a
 * controlling parameter and also feeds a monitor record per voice. Tests build their members with
 * Envelope, where position and level fix the points, so expected values can be worked out by hand.
 */
#include "synth/curves/FreqEnvelopeArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "synth/curves/ParameterSource.h"
#include "tests/synth/ChunkRejection.h"

using namespace chunktest;

namespace {

// An envelope over three points whose values are scaled by level.
FreqEnvelope Envelope(float position, float level, int32_t mode = 3, int32_t points = 3) {
    FreqEnvelope e;
    for (int32_t i = 0; i < points; ++i) {
        // Position 0 and level 1 give x 0, 10, 20 with values 1, 2, 3 and shape 1; position 1 and
        // level 3 give x 0, 20, 40 with values 3, 6, 9 and shape 2. Two envelopes thus differ in
        // x, value and shape, so a morph can be checked in all three.
        e.curve.InsertPoint(float(i) * 10.0f * (1.0f + position), level * float(i + 1),
                            1.0f + position, i == 1 ? kCurvePower : kCurveSCurve, 0);
    }
    e.position = position;
    e.mode = mode;
    return e;
}

// Collects the positions in array order, so that one comparison covers both the order and the
// number of envelopes.
std::vector<float> Positions(const FreqEnvelopeArray& a) {
    std::vector<float> p;
    for (const FreqEnvelope& e : a.envelopes) p.push_back(e.position);
    return p;
}

// A parameter with a value the test sets by hand. It records the note it was asked for; -1 means
// it was never asked.
class FakeParameter final : public ParameterSource {
public:
    float GetCurrentValue(const VoiceContext*, uint8_t note) override {
        lastNote = note;
        return value;
    }
    float value = 0.0f;
    int lastNote = -1;
};

TEST(FreqEnvelopeArray, LookupCopiesAtAndBeyondTheEnds) {
    FreqEnvelopeArray a;
    // An index of -1 appends.
    a.InsertEnvelope(Envelope(0.2f, 1.0f), -1);
    a.InsertEnvelope(Envelope(0.6f, 2.0f, 0), -1);
    a.envelopes[1].selected = true;

    FreqEnvelope out;
    struct Case {
        float x;
        int32_t source;
    };
    // An x below the first position or above the last one takes the end envelope. An x exactly on
    // a position is a full copy as well, including position and flag.
    for (Case c : {Case{-1.0f, 0}, Case{0.2f, 0}, Case{0.6f, 1}, Case{0.9f, 1}}) {
        // A fresh output keeps the result of the previous case from satisfying the checks.
        out = FreqEnvelope();
        a.GetEnvelopeAt(c.x, out);
        const FreqEnvelope& s = a.envelopes[c.source];
        EXPECT_EQ(out.position, s.position) << c.x;
        EXPECT_EQ(out.mode, s.mode) << c.x;
        EXPECT_EQ(out.selected, s.selected) << c.x;
        EXPECT_EQ(out.GetValue(15.0f), s.GetValue(15.0f)) << c.x;
    }

    // Without envelopes the output is left as it was.
    FreqEnvelopeArray empty;
    // A value that no envelope here uses, so that any write would show.
    out.position = 0.123f;
    empty.GetEnvelopeAt(0.5f, out);
    EXPECT_EQ(out.position, 0.123f);
}

TEST(FreqEnvelopeArray, LookupMorphsBetweenNeighbours) {
    FreqEnvelopeArray a;
    a.InsertEnvelope(Envelope(0.0f, 1.0f), -1);
    a.InsertEnvelope(Envelope(1.0f, 3.0f, 0), -1);
    FreqEnvelope out;
    // Neither value occurs in the two envelopes, which shows below whether the morph writes these
    // fields.
    out.position = 0.77f;
    out.selected = true;
    // Between positions 0 and 1 an x of 0.25 weighs the lower envelope 0.75 and the upper 0.25.
    // The middle point gets value 0.75 * 2 + 0.25 * 6 = 3 at x 0.75 * 10 + 0.25 * 20 = 12.5.
    a.GetEnvelopeAt(0.25f, out);
    ASSERT_EQ(out.curve.CountPoints(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const CurvePoint& p = *out.curve.GetPoint(i);
        const CurvePoint& pa = *a.envelopes[0].curve.GetPoint(i);
        const CurvePoint& pb = *a.envelopes[1].curve.GetPoint(i);
        EXPECT_FLOAT_EQ(p.value, 0.75f * pa.value + 0.25f * pb.value);
        EXPECT_FLOAT_EQ(p.x, 0.75f * pa.x + 0.25f * pb.x);
        EXPECT_FLOAT_EQ(p.shape, 0.75f * pa.shape + 0.25f * pb.shape);
        // A curve type cannot be blended, so the lower envelope's is taken.
        EXPECT_EQ(p.type, pa.type);
        EXPECT_EQ(p.flag, 0);
    }
    EXPECT_EQ(out.mode, 3);          // the lower envelope's
    EXPECT_EQ(out.position, 0.77f);  // a morph keeps position and flag
    EXPECT_TRUE(out.selected);

    // Different point counts do not morph: the lower envelope is copied.
    a.envelopes[1] = Envelope(1.0f, 3.0f, 0, 4);
    // Even at 0.99, next to the upper envelope, the lower one is used, and since this is a copy
    // its position comes along.
    for (float x : {0.1f, 0.5f, 0.99f}) {
        a.GetEnvelopeAt(x, out);
        EXPECT_EQ(out.curve.CountPoints(), 3);
        EXPECT_EQ(out.position, 0.0f);
        EXPECT_EQ(out.GetValue(10.0f), a.envelopes[0].GetValue(10.0f));
    }
}

TEST(FreqEnvelopeArray, MorphBlendsRandomTables) {
    FreqEnvelope a = Envelope(0.0f, 1.0f);
    FreqEnvelope b = Envelope(1.0f, 2.0f);
    FreqEnvelope out;
    const float t = 0.25f;

    // Neither has random values: the output's flag goes off.
    out.curve.randomEnabled = true;
    MorphEnvelopes(a, b, t, out);
    EXPECT_FALSE(out.curve.randomEnabled);

    // Equal sizes: entry by entry.
    a.curve.BuildRandomTable(5, 1, 2, 10, 1.0f, 0.0f);
    b.curve.BuildRandomTable(5, 3, 4, 10, 1.0f, 0.0f);
    a.curve.randomEnabled = b.curve.randomEnabled = true;
    MorphEnvelopes(a, b, t, out);
    EXPECT_TRUE(out.curve.randomEnabled);
    ASSERT_EQ(out.curve.randomTable.Count(), 5);
    for (int32_t j = 0; j < 5; ++j) {
        EXPECT_FLOAT_EQ(out.curve.randomTable[j],
                        t * b.curve.randomTable[j] + (1 - t) * a.curve.randomTable[j]);
    }

    // Only one side: that table scaled.
    b.curve.randomEnabled = false;
    // The weights stay as if the missing table were all zeros: a alone is scaled by 0.75, and b
    // alone by 0.25 further down.
    MorphEnvelopes(a, b, t, out);
    ASSERT_EQ(out.curve.randomTable.Count(), 5);
    EXPECT_FLOAT_EQ(out.curve.randomTable[3], a.curve.randomTable[3] * (1 - t));
    a.curve.randomEnabled = false;
    b.curve.randomEnabled = true;
    MorphEnvelopes(a, b, t, out);
    EXPECT_FLOAT_EQ(out.curve.randomTable[3], b.curve.randomTable[3] * t);

    // Different sizes: the smaller table is resampled onto the larger one's spacing.
    a.curve.BuildRandomTable(3, 1, 2, 20, 1.0f, 0.0f);  // entries at 0, 20, 40
    b.curve.BuildRandomTable(6, 3, 4, 10, 1.0f, 0.0f);  // entries at 0, 10, ... 50
    a.curve.randomEnabled = b.curve.randomEnabled = true;
    // A marker to show that the morph does not write this setting.
    out.curve.randomDensity = 42;
    MorphEnvelopes(a, b, t, out);
    ASSERT_EQ(out.curve.randomTable.Count(), 6);
    const TArray<float>& la = a.curve.randomTable;
    // The small table, spaced 20, is read at 0, 10, ... 50: its own entries at 0, 20 and 40, the
    // mean of two neighbours at 10 and 30, and its last entry again at 50, which lies past its
    // end.
    const float resampled[6] = {la[0], (la[0] + la[1]) / 2, la[1], (la[1] + la[2]) / 2, la[2],
                                la[2]};
    for (int32_t d = 0; d < 6; ++d) {
        EXPECT_FLOAT_EQ(out.curve.randomTable[d],
                        (1 - t) * resampled[d] + t * b.curve.randomTable[d])
            << d;
    }
    EXPECT_EQ(out.curve.randomDensity, 42);  // the morph leaves the other settings alone

    // Morphing into one of its own inputs reads nothing it has already overwritten.
    FreqEnvelope expected;
    MorphEnvelopes(a, b, 0.5f, expected);
    // Here a is input and output at once, and its table grows from three entries to six while it
    // is still needed as a source. The morph into a separate object serves as the reference.
    MorphEnvelopes(a, b, 0.5f, a);
    for (int32_t d = 0; d < 6; ++d) {
        EXPECT_EQ(a.curve.randomTable[d], expected.curve.randomTable[d]);
    }
    EXPECT_EQ(a.curve.GetPoint(1)->value, expected.curve.GetPoint(1)->value);
}

TEST(FreqEnvelopeArray, LerpTablesClampsEachSide) {
    TArray<float> first{1.0f, 2.0f};
    TArray<float> second{10.0f, 20.0f, 30.0f};
    TArray<float> out;
    // The result is as long as the longer table, and the shorter one repeats its last entry: the
    // third value is 0.5 * 2 + 0.5 * 30 = 16.
    LerpTables(out, first, second, 0.5f);
    ASSERT_EQ(out.Count(), 3);
    EXPECT_EQ(out[0], 5.5f);
    EXPECT_EQ(out[1], 11.0f);
    EXPECT_EQ(out[2], 16.0f);
}

TEST(FreqEnvelopeArray, PerBlockLookupsReuseTheOutput) {
    FreqEnvelopeArray a;
    a.InsertEnvelope(Envelope(0.0f, 1.0f), -1);
    a.InsertEnvelope(Envelope(0.5f, 2.0f), -1);
    a.InsertEnvelope(Envelope(1.0f, 3.0f), -1);
    // Tables of 30, 20 and 30 entries make the lookups mix sizes, and at 0.5 the copied table
    // shrinks to 20.
    a.envelopes[0].curve.BuildRandomTable(30, 1, 2, 1, 1.0f, 0.0f);
    a.envelopes[1].curve.BuildRandomTable(20, 1, 2, 1, 1.0f, 0.0f);
    a.envelopes[2].curve.BuildRandomTable(30, 1, 2, 1, 1.0f, 0.0f);
    for (FreqEnvelope& e : a.envelopes) e.curve.randomEnabled = true;

    FreqEnvelope out;
    // The first lookup brings the output to its largest size, three points and 30 entries. The
    // later ones must fit into that storage.
    a.GetEnvelopeAt(0.0f, out);
    const CurvePoint* points = out.curve.points.Data();
    const float* table = out.curve.randomTable.Data();
    for (float x : {0.1f, 0.5f, 0.7f, 1.0f, 0.25f, 0.0f, 0.9f}) {
        a.ProcessAt(x, out, 0);
        // Unchanged data pointers show that neither array was reallocated, whether the lookup
        // copied, morphed, shrank or grew the contents.
        EXPECT_EQ(out.curve.points.Data(), points) << x;
        EXPECT_EQ(out.curve.randomTable.Data(), table) << x;
    }
}

TEST(FreqEnvelopeArray, ProcessFollowsTheParameterAndFeedsTheMonitor) {
    FreqEnvelopeArray a;
    a.InsertEnvelope(Envelope(0.0f, 1.0f), -1);
    a.InsertEnvelope(Envelope(1.0f, 3.0f), -1);
    FreqEnvelope out;
    out.position = 0.5f;

    a.Process(nullptr, out, 60, 2);  // no controlling parameter: nothing
    EXPECT_EQ(out.curve.CountPoints(), 0);
    EXPECT_EQ(a.monitors[2].hold.load(), 0);

    FakeParameter parameter;
    // The parameter counts in percent, so 25 becomes the lookup position 0.25.
    parameter.value = 25.0f;  // percent
    a.controllingParameter = &parameter;
    a.Process(nullptr, out, 64, 2);
    EXPECT_EQ(parameter.lastNote, 64);
    // The first points have values 1 and 3, which makes 0.75 + 0.75 = 1.5.
    EXPECT_FLOAT_EQ(out.GetValue(0.0f), 0.75f * 1.0f + 0.25f * 3.0f);
    EXPECT_FLOAT_EQ(a.monitors[2].position.load(), 0.25f);
    EXPECT_EQ(a.monitors[2].hold.load(), 10);
    // Process writes the monitor's position and hold and leaves shownPosition at its starting
    // value.
    EXPECT_EQ(a.monitors[2].shownPosition, -1.0f);

    // Voices outside the monitor records are rendered but not monitored.
    parameter.value = 100.0f;
    // The voice number picks the monitor record, so one outside the range must not write anywhere.
    // The value of 100 percent still gives the last envelope.
    for (int32_t voice : {-1, 16, 200}) a.Process(nullptr, out, 60, voice);
    EXPECT_FLOAT_EQ(out.GetValue(0.0f), 3.0f);
    for (int32_t i = 0; i < FreqEnvelopeArray::kMaxMonitors; ++i) {
        EXPECT_EQ(a.monitors[i].hold.load(), i == 2 ? 10 : 0) << i;
    }
    // With a count of 4 only voices 0 to 3 are monitored: voice 5 is skipped although its record
    // exists, and voice 3 is still served.
    a.monitorCount = 4;
    a.ProcessAt(0.5f, out, 5);
    EXPECT_EQ(a.monitors[5].hold.load(), 0);
    // The hold value written with each monitored lookup comes from this field; up to here it was
    // 10.
    a.monitorHold = 3;
    a.ProcessAt(0.5f, out, 3);
    EXPECT_EQ(a.monitors[3].hold.load(), 3);
    EXPECT_EQ(a.monitors[3].position.load(), 0.5f);
}

TEST(FreqEnvelopeArray, CheckConsistency) {
    FreqEnvelopeArray a;
    for (float p : {0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f}) a.InsertEnvelope(Envelope(p, p), -1);
    a.CheckConsistency();
    // The result is sorted. Of the three envelopes at 0.5 two remain, while positions 0 and 1 keep
    // a single one each.
    EXPECT_EQ(Positions(a), (std::vector<float>{0.0f, 0.5f, 0.5f, 1.0f}));

    FreqEnvelopeArray b;
    for (float p : {1.5f, -0.2f, std::numeric_limits<float>::quiet_NaN(), 0.3f}) {
        b.InsertEnvelope(Envelope(0.0f, 1.0f), -1);
        b.envelopes[b.CountEnvelopes() - 1].position = p;
    }
    b.CheckConsistency();
    // 1.5 is pulled to 1 and -0.2 to 0. The NaN must not survive or upset the sorting, and it
    // leaves no extra entry.
    EXPECT_EQ(Positions(b), (std::vector<float>{0.0f, 0.3f, 1.0f}));

    FreqEnvelopeArray c;
    for (float p : {0.2f, 0.2f, 0.2f, 0.2f, 0.7f}) c.InsertEnvelope(Envelope(p, p), -1);
    c.CheckConsistency();
    // The limit of two per position also holds for a run at the start of the array, as long as it
    // is not at 0.
    EXPECT_EQ(Positions(c), (std::vector<float>{0.2f, 0.2f, 0.7f}));

    FreqEnvelopeArray single;
    single.InsertEnvelope(Envelope(1.0f, 1.0f), -1);
    single.CheckConsistency();
    // A lone envelope stays where it is and is not moved to 0.
    EXPECT_EQ(Positions(single), (std::vector<float>{1.0f}));
}

TEST(FreqEnvelopeArray, InsertEnvelopeAt) {
    FreqEnvelopeArray empty;
    // There is nothing to copy or morph, so nothing is inserted. The answer 0 is also a valid
    // index, so a caller can tell the cases apart only by the count.
    EXPECT_EQ(empty.InsertEnvelopeAt(0.5f, false, true), 0);
    EXPECT_EQ(empty.CountEnvelopes(), 0);

    FreqEnvelopeArray a;
    a.InsertEnvelope(Envelope(0.0f, 1.0f, 3), -1);
    a.InsertEnvelope(Envelope(1.0f, 3.0f, 0), -1);
    a.envelopes[0].selected = true;
    // The answer is the index of the new envelope. The second argument asks for a copy instead of
    // a morph, and the third makes the new envelope the only selected one.
    EXPECT_EQ(a.InsertEnvelopeAt(0.5f, false, true), 1);
    EXPECT_EQ(Positions(a), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_FALSE(a.envelopes[0].selected);
    EXPECT_TRUE(a.envelopes[1].selected);
    EXPECT_FALSE(a.envelopes[2].selected);
    EXPECT_EQ(a.envelopes[1].mode, 3);
    EXPECT_FLOAT_EQ(a.envelopes[1].GetValue(0.0f), 2.0f);  // the morph at 0.5

    // A copy of the lower neighbour; the last envelope is always copied.
    EXPECT_EQ(a.InsertEnvelopeAt(0.25f, true, false), 1);
    // A morph halfway between the neighbours at 0 and 0.5 would have given 1.5.
    EXPECT_EQ(a.envelopes[1].GetValue(0.0f), 1.0f);
    // This is the envelope selected before, moved up one place by the insert.
    EXPECT_TRUE(a.envelopes[2].selected);  // without select the flags stay
    EXPECT_FALSE(a.envelopes[1].selected);
    // The second argument is false, yet past the last position there is no upper neighbour to
    // morph with. The position is stored as given, without being limited to 1.
    EXPECT_EQ(a.InsertEnvelopeAt(1.5f, false, false), 4);
    EXPECT_EQ(a.envelopes[4].GetValue(0.0f), 3.0f);
    EXPECT_EQ(a.envelopes[4].position, 1.5f);
    // The values come from the last envelope, whose mode is 0, but the mode does not: 3 is that of
    // the first envelope.
    EXPECT_EQ(a.envelopes[4].mode, 3);

    // Nothing below x: a copy of the first at position 0, inserted first.
    a.envelopes[0].position = 0.1f;
    EXPECT_EQ(a.InsertEnvelopeAt(0.05f, false, true), 0);
    // The new envelope goes to 0 and not to the requested 0.05.
    EXPECT_EQ(a.envelopes[0].position, 0.0f);
    EXPECT_TRUE(a.envelopes[0].selected);
    EXPECT_EQ(a.envelopes[0].GetValue(0.0f), 1.0f);
    EXPECT_EQ(a.CountEnvelopes(), 6);
}

TEST(FreqEnvelopeArray, ModesAndRandomize) {
    FreqEnvelopeArray a;
    // An empty array answers 3; otherwise the first envelope's mode stands for the whole array,
    // even when the members differ.
    EXPECT_EQ(a.GetMode(), 3);
    a.InsertEnvelope(Envelope(0.0f, 0.5f, 0), -1);
    a.InsertEnvelope(Envelope(1.0f, 0.25f, 3), -1);
    EXPECT_EQ(a.GetMode(), 0);
    a.SetMode(3);
    EXPECT_EQ(a.envelopes[0].mode, 3);
    EXPECT_EQ(a.envelopes[1].mode, 3);

    float before = a.envelopes[1].curve.GetPoint(1)->value;
    bool changed = false;
    // A single random draw may leave the value as it was, so the test allows up to ten tries.
    for (int i = 0; i < 10 && !changed; ++i) {
        a.RandomizeCurves(1.0f, MultiSegmentCurve::kRandomizeValues, true);
        changed = a.envelopes[1].curve.GetPoint(1)->value != before;
    }
    EXPECT_TRUE(changed);
}

TEST(FreqEnvelopeArray, PointEditsReachEveryCurve) {
    FreqEnvelopeArray a;
    a.InsertEnvelope(Envelope(0.0f, 1.0f), -1);  // x 0, 10, 20
    a.InsertEnvelope(Envelope(1.0f, 2.0f), -1);  // x 0, 20, 40

    // Inner insert into the first curve at x 5 (halfway from 0 to 10).
    MultiSegmentCurve& edited = a.envelopes[0].curve;
    // Only the first curve gets the point here. PropagatePointInsert then brings the others in
    // step, using the index returned.
    int32_t index = edited.InsertPoint(5.0f, 0.9f, 1.0f, kCurveSCurve, 1);
    ASSERT_EQ(index, 1);
    a.PropagatePointInsert(edited, index);
    // The edited curve belongs to the array and already has the point, so it must be skipped;
    // otherwise it would count 5.
    ASSERT_EQ(edited.CountPoints(), 4);
    const MultiSegmentCurve& other = a.envelopes[1].curve;
    ASSERT_EQ(other.CountPoints(), 4);
    EXPECT_EQ(other.GetPoint(1)->x, 10.0f);  // halfway from 0 to 20 on its own points
    EXPECT_EQ(other.GetPoint(1)->value, 0.9f);
    EXPECT_EQ(other.GetPoint(1)->shape, edited.GetPoint(0)->shape);
    EXPECT_EQ(other.GetPoint(1)->type, edited.GetPoint(0)->type);

    // End insert: at the edited x, or past the other's own end when that x is not beyond.
    index = edited.InsertPoint(30.0f, 0.4f, 2.0f, kCurvePower, 1);
    a.PropagatePointInsert(edited, index);
    ASSERT_EQ(other.CountPoints(), 5);
    // The edited x of 30 is not past the other curve's end at 40, and taking it as it is would
    // break the order of x. The point lands at 45 instead.
    EXPECT_EQ(other.GetPoint(4)->x, 45.0f);
    EXPECT_EQ(other.GetPoint(4)->value, 0.4f);
    EXPECT_EQ(other.GetPoint(4)->type, kCurvePower);
    // 60 lies beyond both ends, so the other curve takes it unchanged.
    index = edited.InsertPoint(60.0f, 0.3f, 1.0f, kCurveSCurve, 1);
    a.PropagatePointInsert(edited, index);
    EXPECT_EQ(other.GetPoint(5)->x, 60.0f);

    // Index 0 has no point before it, so there is no span in which to place the insert.
    a.PropagatePointInsert(edited, 0);  // nothing
    EXPECT_EQ(other.CountPoints(), 6);

    a.SetPointTypeInAll(2, kCurveHold);
    EXPECT_EQ(edited.GetPoint(2)->type, kCurveHold);
    EXPECT_EQ(other.GetPoint(2)->type, kCurveHold);
    a.SetPointTypeInAll(99, kCurveJump);  // clamped to the last point
    EXPECT_EQ(other.GetPoint(5)->type, kCurveJump);

    // Point 5 is the last of the six. It is removed only when the second argument allows it.
    a.RemovePointFromAll(5, false);
    EXPECT_EQ(other.CountPoints(), 6);
    a.RemovePointFromAll(5, true);
    EXPECT_EQ(edited.CountPoints(), 5);
    EXPECT_EQ(other.CountPoints(), 5);

    // Switched on first, so that the reset has something to switch off.
    a.envelopes[1].curve.EnableRandomTable(true, false);
    a.ResetAllToFirstPoint();
    for (const FreqEnvelope& e : a.envelopes) {
        ASSERT_EQ(e.curve.CountPoints(), 1);
        EXPECT_EQ(e.curve.GetPoint(0)->x, 0.0f);
        EXPECT_FALSE(e.curve.randomEnabled);
    }
    // Each curve keeps the value of its own first point, here 2 * 1, and does not take over the
    // first envelope's.
    EXPECT_EQ(a.envelopes[1].curve.GetPoint(0)->value, 2.0f);
}

// Fills the array with three different members: the second has another mode and is selected, the
// third has random values. A round trip that mixed up members or dropped one of these settings
// would then fail.
FreqEnvelopeArray& Populated(FreqEnvelopeArray& a) {
    a.InsertEnvelope(Envelope(0.0f, 1.0f, 3), -1);
    a.InsertEnvelope(Envelope(0.4f, 2.0f, 0), -1);
    a.InsertEnvelope(Envelope(1.0f, 3.0f, 3), -1);
    a.envelopes[1].selected = true;
    a.envelopes[2].curve.BuildRandomTable(7, 9, 10, 5, 0.5f, 0.0f);
    a.envelopes[2].curve.randomEnabled = true;
    return a;
}

TEST(FreqEnvelopeArray, ChunkRoundTrip) {
    FreqEnvelopeArray a;
    Populated(a);
    PBuffer w;
    a.Flatten(w);
    // The array's own header takes 24 bytes, and the envelope records follow it one after another.
    EXPECT_EQ(0, std::memcmp(w.data, "EVTF", 4));
    EXPECT_EQ(0, std::memcmp(w.data + 24, "vnEF", 4));

    FreqEnvelopeArray b;
    // An envelope already present, which the read has to replace and not add to.
    b.InsertEnvelope(Envelope(0.5f, 9.0f), -1);
    PBuffer r = Prefix(w, w.position);
    ASSERT_EQ(b.Unflatten(r), 0);
    EXPECT_EQ(r.position, w.position);
    EXPECT_EQ(Positions(b), Positions(a));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(b.envelopes[i].mode, a.envelopes[i].mode);
        EXPECT_EQ(b.envelopes[i].selected, a.envelopes[i].selected);
        // 25 and 100 lie past the last point of some or all curves, so the held end value is
        // compared too.
        for (float x : {0.0f, 7.0f, 25.0f, 100.0f}) {
            EXPECT_EQ(b.envelopes[i].GetValue(x), a.envelopes[i].GetValue(x));
        }
    }

    FreqEnvelopeArray none;
    PBuffer w2;
    none.Flatten(w2);
    // An empty array is the header alone. Reading it succeeds and clears the envelopes b held.
    EXPECT_EQ(w2.position, 24);
    PBuffer r2 = Prefix(w2, w2.position);
    EXPECT_EQ(b.Unflatten(r2), 0);
    EXPECT_EQ(b.CountEnvelopes(), 0);
}

TEST(FreqEnvelopeArray, RejectedChunksKeepTheEnvelopes) {
    FreqEnvelopeArray a;
    Populated(a);
    PBuffer w;
    a.Flatten(w);

    FreqEnvelopeArray target;
    target.InsertEnvelope(Envelope(0.5f, 9.0f), -1);
    // Level 9 gives the first point the value 9, which no member of the record has at 0, so taking
    // over any of them would be noticed.
    auto unchanged = [&target] {
        return target.CountEnvelopes() == 1 && target.envelopes[0].position == 0.5f &&
               target.envelopes[0].GetValue(0.0f) == 9.0f;
    };

    // Offsets of the second member and of its curve.
    PBuffer first;
    a.envelopes[0].Flatten(first);
    // The first envelope, flattened on its own, gives the length of its record. Added to the 24
    // header bytes this is where the second one starts; its curve begins 20 bytes later and the
    // curve's point count lies at 28.
    const int32_t second = 24 + first.position;
    // The patches in the second member matter most: the first has been read without error by then,
    // so the old envelopes may be replaced only after every member is accepted. The count of 4
    // runs out of data after the three stored records.
    ExpectRejected(target, w, unchanged,
                   {{0, 0x46545646, "tag"},
                    {4, 2, "version"},
                    {20, -1, "negative count"},
                    {20, 4, "count beyond the data"},
                    {20, 0x7FFFFFFF, "huge count"},
                    {second, 0x464E6576, "member tag"},
                    {second + 4, 2, "member version"},
                    {second + 20, 0x4D637277, "member curve tag"},
                    {second + 28, 0x10000000, "member point count"}});
}

}  // namespace
