// The whole-curve operations of the curve editor's context menu: ramps over a full cycle,
// the segment type swap that leaves other types alone, straightening a segment, and
// removing all points in the curve or in every curve of the envelope array.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <vector>

#include "synth/curves/FreqEnvelopeArray.h"
#include "tests/editor/curves/curve/CurveEditorKit.h"

namespace {

using CurveOperations = CurveEditorTest;

// Copies the random table out, so that a test can hold one state of it while the curve rebuilds
// its own.
std::vector<float> Table(const MultiSegmentCurve& c) {
    std::vector<float> out;
    for (int i = 0; i < c.randomTable.Count(); ++i) out.push_back(c.randomTable[i]);
    return out;
}

// A ramp takes two points, the end of the climb and the reset at the same x, so the count is 1 + 2
// * cycles. The point before the first ramp is the one that remains when no ramp fits.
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
    // In harmonics the ramps stop below 500, although xMax is 1000: 62 * 8 = 496 fits and 63 * 8 =
    // 504 does not, which gives 125 points. In Hz they stop before xMax: 500, 1000 and 1500 get a
    // ramp, 2000 itself does not.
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
        // A rising ramp runs from 0 to 1 and drops back to 0. A falling one mirrors it, so the
        // start and every reset are at 1 and the far end is at 0.
        const float low = c.increasing ? 0.0f : 1.0f;
        EXPECT_EQ(curve_.GetPoint(0)->value, low);
        // Point i ends a ramp and point i + 1 resets it at the same x. With a cycle of 8, i = 1
        // gives 8, i = 3 gives 16 and i = 123 gives 62 * 8 = 496.
        for (int32_t i = 1; i < c.points; i += 2) {
            const float t = c.cycle * static_cast<float>((i + 1) / 2);
            EXPECT_FLOAT_EQ(curve_.GetPoint(i)->x, t);
            EXPECT_FLOAT_EQ(curve_.GetPoint(i + 1)->x, t);
            EXPECT_EQ(curve_.GetPoint(i)->value, 1 - low) << "the ramp's top at " << t;
            EXPECT_EQ(curve_.GetPoint(i + 1)->value, low) << "then the drop";
            EXPECT_EQ(curve_.GetPoint(i)->type, kCurvePower);
        }
        // With a single point the loop above does not run, and this checks that the remaining
        // point lies at x = 0.
        EXPECT_FLOAT_EQ(curve_.GetPoint(c.points - 1)->x, c.lastX);
    }
}

// The swap works in both directions between the power and the S-curve type. Each change to the
// edited curve must also reach the same point of the attached envelope.
TEST_F(CurveOperations, SegmentTypeSwapsOnlyPowerAndSCurve) {
    Build();
    FreqEnvelopeArray array;
    FreqEnvelope e;
    e.curve = curve_;
    array.InsertEnvelope(e, -1);
    // With the array attached the editor works on curve_ and writes the same change into envelope
    // 0.
    editor_->SetCurve(&curve_, &array);
    struct Case {
        int32_t before, after;
    };
    for (const Case& c : {Case{kCurvePower, kCurveSCurve}, Case{kCurveSCurve, kCurvePower},
                          Case{kCurveSincRise, kCurveSincRise}, Case{kCurveDecay, kCurveDecay}}) {
        SCOPED_TRACE(c.before);
        curve_.GetPoint(1)->type = c.before;
        // The envelope holds its own curve, so the starting type has to be set there too.
        // Otherwise the mirrored check could pass or fail on what the previous case left behind.
        array.GetEnvelope(0)->curve.GetPoint(1)->type = c.before;
        editor_->ChangeSegmentType(1);
        EXPECT_EQ(curve_.GetPoint(1)->type, c.after);
        EXPECT_EQ(array.GetEnvelope(0)->curve.GetPoint(1)->type, c.after) << "mirrored";
    }
    // Starts from a bent segment, so that the shape of 1 found afterwards can only come from
    // straightening it.
    curve_.GetPoint(2)->shape = 3;
    editor_->SetSegmentLinear(2);
    EXPECT_EQ(curve_.GetPoint(2)->shape, 1.0f);
}

// At least one point has to stay in a curve, so removing all of them leaves the first with its
// value, shape and type. The first half covers a lone curve, the second an envelope array.
TEST_F(CurveOperations, RemovingAllPointsKeepsTheFirst) {
    Build();
    // Shape and type are set apart from the built ones to show that the remaining point is the old
    // first one, not a new default point.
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
    // The edited curve is now the one inside the array, so envelope 1 can only lose its points
    // through the editor's pass over the whole array.
    editor_->SetCurve(&array.GetEnvelope(0)->curve, &array);
    editor_->RemoveAllPoints();
    for (int32_t i = 0; i < array.CountEnvelopes(); ++i)
        EXPECT_EQ(array.GetEnvelope(i)->curve.CountPoints(), 1) << "envelope " << i;
    // The same call with a cycle of 8 fills a lone curve with ramps. With an array attached it
    // must leave the single point as it is.
    editor_->MakePhaseRamps(true, 8);
    EXPECT_EQ(array.GetEnvelope(0)->curve.CountPoints(), 1) << "no ramps into an array";
}

TEST_F(CurveOperations, RandomSettingsRebuildTheSeededTableOnlyWhileOn) {
    Build();
    // The kind has to be set before the amount, because it decides how the typed 50 is converted:
    // as a percentage it is stored as 0.5.
    editor_->valueKind = kCurvePercentage;
    editor_->SetRandomDensity(100);
    editor_->SetRandomAmount(50);
    editor_->SetRandomDamping(0.5f);
    EXPECT_EQ(curve_.randomTable.Count(), 0) << "settings changed while off build nothing";
    EXPECT_FLOAT_EQ(curve_.randomAmount, 0.5f);

    editor_->EnableRandomValues(true);
    ASSERT_TRUE(curve_.randomEnabled);
    EXPECT_EQ(curve_.randomCount, 1000 / 100 + 1) << "an entry per density step up to xMax";
    const std::vector<float> first = Table(curve_);
    ASSERT_FALSE(first.empty());
    // The seeds are read once the values are on, as the ones that belong to the table just kept.
    const uint64_t seed0 = curve_.seed0, seed1 = curve_.seed1;

    // Going to 0 and back to 0.5 shows that the table depends on the seeds and settings alone: the
    // same input has to give the same entries, however many rebuilds lie between.
    editor_->SetRandomDamping(0);
    EXPECT_NE(Table(curve_), first) << "a setting changed while on rebuilds";
    editor_->SetRandomDamping(0.5f);
    EXPECT_EQ(Table(curve_), first) << "the kept seeds give the same table";
    EXPECT_EQ(curve_.seed0, seed0);

    editor_->NewRandomSeed();
    // One changed half is enough for a new seed, so the two are not required to differ both.
    EXPECT_TRUE(curve_.seed0 != seed0 || curve_.seed1 != seed1);
    EXPECT_NE(Table(curve_), first);

    editor_->EnableRandomValues(false);
    // The table is read after switching off, so the test asks only that later settings leave it
    // alone, not what switching off does to it.
    const std::vector<float> off = Table(curve_);
    editor_->SetRandomDensity(10);
    editor_->SetRandomAmount(100);
    EXPECT_EQ(Table(curve_), off) << "off again, nothing is rebuilt";
    // The count still belongs to the density of 100. A rebuild at a density of 10 would have made
    // it 1000 / 10 + 1 = 101.
    EXPECT_EQ(curve_.randomCount, 11);
    editor_->SetRandomDensity(0);
    EXPECT_EQ(curve_.randomDensity, 10) << "a density below 1 is refused";
}

TEST_F(CurveOperations, RandomAmountsAreTypedInTheShownUnit) {
    struct Case {
        const char* what;
        int32_t valueKind;
        bool degrees;
        float shown;
        float stored;
    };
    // Phases are stored in turns, so 90 / 360 = 0.25 and pi / (2 * pi) = 0.5. Percentages are
    // stored as fractions, and the other kinds without conversion.
    const Case cases[] = {
        {"90 degrees", kCurvePhase, true, 90, 0.25f},
        {"pi radians", kCurvePhase, false, 3.14159265f, 0.5f},
        {"50 percent", kCurvePercentage, false, 50, 0.5f},
        {"Hz as typed", kCurveFrequency, false, 5, 5},
        {"a plain amount as typed", kCurvePlainValue, false, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        editor_->valueKind = c.valueKind;
        CurveDisplayOptions::SetDegrees(c.degrees);
        editor_->SetRandomAmount(c.shown);
        EXPECT_NEAR(curve_.randomAmount, c.stored, 1e-6f);
        // Converting back must give the typed number again, or the field would show another amount
        // than the one entered.
        EXPECT_NEAR(editor_->ShownRandomAmount(), c.shown, 1e-5f);
    }
    // The degree switch is shared by all editors, so it is put back for the tests that run later.
    CurveDisplayOptions::SetDegrees(false);
}

// The render thread reads the points and the random table under the sound's lock: the
// menu's and the value pop-up's edits wait for it, as the mouse's do.
TEST_F(CurveOperations, MenuAndTypedEditsWaitForTheRendererLock) {
    struct Case {
        const char* what;
        std::function<void(UICurveEditor*)> edit;
        std::function<bool(const MultiSegmentCurve&)> done;
    };
    // The typed x of 300 lies between the neighbours at 0 and 400, so it is not limited. Ramps of
    // 250 fit at 250, 500 and 750 below an xMax of 1000, which makes 1 + 2 * 3 = 7 points.
    const Case cases[] = {
        {"typed x", [](UICurveEditor* e) { e->CommitXEntry(1, "300"); },
         [](const MultiSegmentCurve& c) { return c.GetPoint(1)->x == 300; }},
        {"typed value", [](UICurveEditor* e) { e->CommitValueEntry(1, "0.9"); },
         [](const MultiSegmentCurve& c) { return c.GetPoint(1)->value == 0.9f; }},
        {"phase ramps", [](UICurveEditor* e) { e->MakePhaseRamps(true, 250); },
         [](const MultiSegmentCurve& c) { return c.CountPoints() == 7; }},
        {"removing all", [](UICurveEditor* e) { e->RemoveAllPoints(); },
         [](const MultiSegmentCurve& c) { return c.CountPoints() == 1; }},
        {"random values on", [](UICurveEditor* e) { e->EnableRandomValues(true); },
         [](const MultiSegmentCurve& c) { return c.randomTable.Count() > 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        std::mutex soundMutex;
        // The handle carries no module, only the lock, which is all that the edits need here.
        editor_->SetModule(ModuleHandle(nullptr, &soundMutex));
        std::unique_lock<std::mutex> block(soundMutex);
        // The edit needs a thread of its own, since it blocks on the mutex held here. The async
        // policy forces one; a deferred task would not start before get().
        auto edit = std::async(std::launch::async, [&c, this] { c.edit(editor_); });
        // This has to stay an EXPECT. Returning from here would destroy the future first, whose
        // destructor waits for the edit, while the edit still waits for the lock that this thread
        // holds.
        EXPECT_EQ(edit.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
            << "the edit waits while a block renders";
        block.unlock();
        // Waits for the edit to end, so that the curve is not read while the other thread still
        // writes it.
        edit.get();
        EXPECT_TRUE(c.done(curve_));
    }
}

}  // namespace
