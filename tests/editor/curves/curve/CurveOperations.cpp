// The whole-curve operations of the curve editor's context menu: ramps over a full cycle,
// the segment type swap that leaves other types alone, straightening a segment, and
// removing all points in the curve or in every curve of the envelope array.
#include <gtest/gtest.h>

#include "synth/curves/FreqEnvelopeArray.h"
#include "tests/editor/curves/curve/CurveEditorKit.h"

namespace {

using CurveOperations = CurveEditorTest;

TEST_F(CurveOperations, PhaseRampsCoverEveryCycle) {
    struct Case {
        const char* what;
        int32_t xKind;
        float xMax;
        bool increasing;
        float cycle;
        int32_t points;
        float lastX;
    };
    const Case cases[] = {
        {"8 harmonics rise up to 496", kAxisHarmonics, 1000, true, 8, 1 + 2 * 62, 496},
        {"8 harmonics fall the same way", kAxisHarmonics, 1000, false, 8, 1 + 2 * 62, 496},
        {"500 Hz cycles up to xMax", kAxisLinearHz, 2000, true, 500, 1 + 2 * 3, 1500},
        {"a cycle of 500 harmonics or more makes no ramps", kAxisHarmonics, 1000, true, 500, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        editor_->xKind = c.xKind;
        editor_->SetValueRange(0, c.xMax);
        editor_->MakePhaseRamps(c.increasing, c.cycle);
        ASSERT_EQ(curve_.CountPoints(), c.points);
        const float low = c.increasing ? 0.0f : 1.0f;
        EXPECT_EQ(curve_.GetPoint(0)->value, low);
        for (int32_t i = 1; i < c.points; i += 2) {
            const float t = c.cycle * static_cast<float>((i + 1) / 2);
            EXPECT_FLOAT_EQ(curve_.GetPoint(i)->x, t);
            EXPECT_FLOAT_EQ(curve_.GetPoint(i + 1)->x, t);
            EXPECT_EQ(curve_.GetPoint(i)->value, 1 - low) << "the ramp's top at " << t;
            EXPECT_EQ(curve_.GetPoint(i + 1)->value, low) << "then the drop";
            EXPECT_EQ(curve_.GetPoint(i)->type, kCurvePower);
        }
        EXPECT_FLOAT_EQ(curve_.GetPoint(c.points - 1)->x, c.lastX);
    }
}

TEST_F(CurveOperations, SegmentTypeSwapsOnlyPowerAndSCurve) {
    Build();
    FreqEnvelopeArray array;
    FreqEnvelope e;
    e.curve = curve_;
    array.InsertEnvelope(e, -1);
    editor_->SetCurve(&curve_, &array);
    struct Case {
        int32_t before, after;
    };
    for (const Case& c : {Case{kCurvePower, kCurveSCurve}, Case{kCurveSCurve, kCurvePower},
                          Case{kCurveSincRise, kCurveSincRise}, Case{kCurveDecay, kCurveDecay}}) {
        SCOPED_TRACE(c.before);
        curve_.GetPoint(1)->type = c.before;
        array.GetEnvelope(0)->curve.GetPoint(1)->type = c.before;
        editor_->ChangeSegmentType(1);
        EXPECT_EQ(curve_.GetPoint(1)->type, c.after);
        EXPECT_EQ(array.GetEnvelope(0)->curve.GetPoint(1)->type, c.after) << "mirrored";
    }
    curve_.GetPoint(2)->shape = 3;
    editor_->SetSegmentLinear(2);
    EXPECT_EQ(curve_.GetPoint(2)->shape, 1.0f);
}

TEST_F(CurveOperations, RemovingAllPointsKeepsTheFirst) {
    Build();
    curve_.GetPoint(0)->shape = 2;
    curve_.GetPoint(0)->type = kCurveSCurve;
    curve_.randomEnabled = true;
    editor_->RemoveAllPoints();
    ASSERT_EQ(curve_.CountPoints(), 1);
    EXPECT_FLOAT_EQ(curve_.GetPoint(0)->value, 0.2f);
    EXPECT_FLOAT_EQ(curve_.GetPoint(0)->shape, 2);
    EXPECT_EQ(curve_.GetPoint(0)->type, kCurveSCurve);
    EXPECT_FALSE(curve_.randomEnabled) << "random values go with the points";

    Build();
    FreqEnvelopeArray array;
    FreqEnvelope e;
    e.curve = curve_;
    array.InsertEnvelope(e, -1);
    array.InsertEnvelope(e, -1);
    editor_->SetCurve(&array.GetEnvelope(0)->curve, &array);
    editor_->RemoveAllPoints();
    for (int32_t i = 0; i < array.CountEnvelopes(); ++i)
        EXPECT_EQ(array.GetEnvelope(i)->curve.CountPoints(), 1) << "envelope " << i;
    editor_->MakePhaseRamps(true, 8);
    EXPECT_EQ(array.GetEnvelope(0)->curve.CountPoints(), 1) << "no ramps into an array";
}

}  // namespace
