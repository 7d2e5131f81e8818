/*
 * Checks a frequency envelope, which is a curve with a mode, a position and a selection flag,
 * through its defaults, copying and its chunk form. Sample builds an envelope whose fields differ
 * from the defaults, so a field lost in a copy or a round trip shows up. The last test feeds
 * damaged versions of the sample's chunk to a different envelope, which must come through
 * unchanged.
 */
#include "synth/curves/FreqEnvelope.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/chunks/PBuffer.h"
#include "tests/synth/ChunkRejection.h"

using namespace chunktest;

namespace {

FreqEnvelope Sample() {
    FreqEnvelope e;
    e.curve.InsertPoint(20.0f, 0.5f, 1.0f, kCurveSCurve, 1);
    e.curve.InsertPoint(1000.0f, 1.0f, 2.0f, kCurvePower, 0);
    e.curve.InsertPoint(8000.0f, 0.1f, 1.0f, kCurveSCurve, 0);
    // Nine entries spaced 1000 apart; the third argument is the one kept as seed1.
    e.curve.BuildRandomTable(9, 5, 6, 1000, 0.2f, 0.0f);
    e.curve.randomEnabled = true;
    e.mode = FreqEnvelope::kModeHarmonics;
    e.position = 0.4f;
    e.selected = true;
    return e;
}

TEST(FreqEnvelope, DefaultsAndConstant) {
    FreqEnvelope e;
    EXPECT_EQ(e.mode, 0);
    EXPECT_EQ(e.position, 0.0f);
    EXPECT_FALSE(e.selected);
    EXPECT_EQ(e.curve.CountPoints(), 0);
    EXPECT_EQ(e.curve.randomAmount, 1.0f);
    EXPECT_EQ(e.curve.randomDensity, 1);
    EXPECT_EQ(e.GetValue(440.0f), 0.0f);

    // Starting from the sample shows that the reset drops all three points and switches the random
    // values off.
    e = Sample();
    e.ResetToConstant(0.3f);
    ASSERT_EQ(e.curve.CountPoints(), 1);
    const CurvePoint* p = e.curve.GetPoint(0);
    EXPECT_EQ(p->x, 0.0f);
    EXPECT_EQ(p->value, 0.3f);
    EXPECT_EQ(p->shape, 1.0f);
    EXPECT_EQ(p->type, kCurveSCurve);
    EXPECT_FALSE(e.curve.randomEnabled);
    // A single point holds its value at any x, however far away.
    EXPECT_EQ(e.GetValue(12345.0f), 0.3f);
    e.SetMode(3);
    EXPECT_EQ(e.GetMode(), 3);
}

TEST(FreqEnvelope, CopyTakesEverything) {
    FreqEnvelope a = Sample();
    FreqEnvelope b(a);
    FreqEnvelope c;
    c = a;
    for (const FreqEnvelope* e : {&b, &c}) {
        EXPECT_EQ(e->mode, a.mode);
        EXPECT_EQ(e->position, a.position);
        EXPECT_EQ(e->selected, a.selected);
        ASSERT_EQ(e->curve.CountPoints(), 3);
        EXPECT_EQ(e->curve.GetPoint(0)->flag, 1);
        EXPECT_EQ(e->curve.randomTable.Count(), 9);
        EXPECT_EQ(e->curve.seed1, 6u);
        for (float x : {10.0f, 500.0f, 4000.0f}) EXPECT_EQ(e->GetValue(x), a.GetValue(x));
    }
}

TEST(FreqEnvelope, ChunkRoundTrip) {
    FreqEnvelope a = Sample();
    PBuffer w;
    a.Flatten(w);
    // The envelope's tag opens the record and the curve follows as a record of its own at offset
    // 20. The patches in the next test rely on this layout.
    EXPECT_EQ(0, std::memcmp(w.data, "vnEF", 4));
    EXPECT_EQ(0, std::memcmp(w.data + 20, "vrcM", 4));

    FreqEnvelope b;
    PBuffer r = Prefix(w, w.position);
    ASSERT_EQ(b.Unflatten(r), 0);
    // Unflatten must consume exactly what was written, or a record stored after this one would be
    // read from the wrong place.
    EXPECT_EQ(r.position, w.position);
    EXPECT_EQ(b.mode, 3);
    EXPECT_EQ(b.position, 0.4f);
    EXPECT_TRUE(b.selected);
    ASSERT_EQ(b.curve.CountPoints(), 3);
    EXPECT_EQ(b.curve.GetPoint(0)->flag, 0);  // not stored
    for (float x : {10.0f, 500.0f, 4000.0f, 9000.0f}) EXPECT_EQ(b.GetValue(x), a.GetValue(x));
}

TEST(FreqEnvelope, RejectedChunksLeaveTheEnvelopeAlone) {
    PBuffer w;
    Sample().Flatten(w);

    FreqEnvelope target;
    target.ResetToConstant(0.75f);
    target.position = 0.9f;
    // The target differs from the sample in each of these values, so a field written before the
    // refusal would be noticed.
    auto unchanged = [&target] {
        return target.curve.CountPoints() == 1 && target.GetValue(0) == 0.75f &&
               target.position == 0.9f && target.mode == 0 && !target.selected;
    };
    // Each tag patch changes one byte: 0x46456E77 lies in little-endian memory as "wnEF" where
    // "vnEF" belongs. Offsets 20, 24 and 28 are the nested curve's tag, version and point count,
    // and the count of 1000 claims far more points than the record holds.
    ExpectRejected(target, w, unchanged,
                   {{0, 0x46456E77, "tag"},
                    {4, 7, "version"},
                    {20, 0x4D637277, "curve tag"},
                    {24, 0, "curve version"},
                    {28, 1000, "curve point count"}});
}

}  // namespace
