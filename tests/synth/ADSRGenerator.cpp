/*
 * Checks an envelope generator by stepping it one sample at a time and comparing stage, output and
 * coefficients with expected values. Each test builds its own generator, sets times in steps,
 * ratios and sustain, then starts it with NoteOn or by forcing an output or stage. Some tests
 * measure how many steps a stage lasts, others compare the stored coefficients with the free
 * ADSR...Coefficient functions, which are themselves checked against written-out exponentials.
 */
#include "synth/dsp/ADSRGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Steps until the stage changes (or the limit is hit) and returns the step count.
int StepsInStage(ADSRGenerator& g, int limit = 100000) {
    // The step that leaves the stage is counted too. A result equal to the limit means the stage
    // may never have ended, so callers that test for termination must compare against the limit.
    int32_t stage = g.GetStage();
    int n = 0;
    while (g.GetStage() == stage && n < limit) {
        g.Step();
        ++n;
    }
    return n;
}

TEST(ADSRGenerator, DefaultsMatchZeroTimes) {
    ADSRGenerator g;
    EXPECT_EQ(g.GetStage(), ADSRGenerator::kIdle);
    EXPECT_EQ(g.GetOutput(), 0.0);
    EXPECT_EQ(g.GetSustainLevel(), 0.8);
    EXPECT_EQ(g.GetAttackCoefficient(), 0.0);
    // With a zero time the coefficient is 0 and the base is the bare target: 1 + 0.3 for attack,
    // 0.8 - 0.0001 for decay, 0 - 0.0001 for release.
    EXPECT_DOUBLE_EQ(g.GetAttackBase(), 1.3);
    EXPECT_DOUBLE_EQ(g.GetDecayBase(), 0.7999);
    EXPECT_DOUBLE_EQ(g.GetReleaseBase(), -0.0001);

    // Recomputing with the same zero times gives the same bases.
    ADSRGenerator h;
    h.SetAttackTime(0);
    h.SetDecayTime(0);
    h.SetReleaseTime(0);
    EXPECT_DOUBLE_EQ(h.GetAttackBase(), g.GetAttackBase());
    EXPECT_DOUBLE_EQ(h.GetDecayBase(), g.GetDecayBase());
    EXPECT_DOUBLE_EQ(h.GetReleaseBase(), g.GetReleaseBase());
}

TEST(ADSRGenerator, ZeroAttackJumpsToDecay) {
    ADSRGenerator g;
    g.SetAttackTime(0);
    EXPECT_EQ(g.GetAttackCoefficient(), 0.0);
    EXPECT_DOUBLE_EQ(g.GetAttackBase(), 1.0 + g.GetAttackTargetRatio());
    g.NoteOn();
    // The target 1.3 lies above the peak, so the first step overshoots and is cut to exactly 1.0.
    EXPECT_EQ(g.Step(), 1.0);
    EXPECT_EQ(g.GetStage(), ADSRGenerator::kDecay);
}

TEST(ADSRGenerator, StagesTakeTheirTimes) {
    ADSRGenerator g;
    g.SetAttackTime(100);
    g.SetDecayTime(200);
    g.SetSustainLevel(0.5);
    g.SetReleaseTime(300);
    g.NoteOn();

    int attack = StepsInStage(g);
    // One step of slack, since rounding in the exponential can move the crossing to a neighbouring
    // step; the level reached is still compared exactly.
    EXPECT_NEAR(attack, 100, 1);
    EXPECT_EQ(g.GetOutput(), 1.0);
    EXPECT_EQ(g.GetStage(), ADSRGenerator::kDecay);

    int decay = StepsInStage(g);
    EXPECT_NEAR(decay, 200, 1);
    EXPECT_EQ(g.GetOutput(), 0.5);
    EXPECT_EQ(g.GetStage(), ADSRGenerator::kSustain);

    for (int i = 0; i < 50; ++i) EXPECT_EQ(g.Step(), 0.5);

    g.NoteOff();
    EXPECT_EQ(g.GetStage(), ADSRGenerator::kRelease);
    int release = StepsInStage(g);
    EXPECT_NEAR(release, 300, 1);
    EXPECT_EQ(g.GetOutput(), 0.0);
    EXPECT_EQ(g.GetStage(), ADSRGenerator::kIdle);
    EXPECT_EQ(g.Step(), 0.0);
}

TEST(ADSRGenerator, AttackIsMonotonicAndCurvedByRatio) {
    // A large ratio gives a nearly straight line; a small one bends strongly.
    struct Case {
        double ratio, lowAtHalf, highAtHalf;
    };
    // Halfway through, the level is (1 + r)(1 - sqrt(r / (1 + r))): about 0.501 for r = 100, 0.675
    // for 0.3 and 0.969 for 0.001.
    for (Case c : {Case{100.0, 0.49, 0.51}, Case{0.3, 0.6, 0.9}, Case{0.001, 0.95, 1.0}}) {
        ADSRGenerator g;
        g.SetAttackTargetRatio(c.ratio);
        g.SetAttackTime(1000);
        g.NoteOn();
        double last = 0.0;
        for (int i = 0; i < 500; ++i) {
            double v = g.Step();
            EXPECT_GE(v, last);
            last = v;
        }
        EXPECT_GE(last, c.lowAtHalf) << c.ratio;
        EXPECT_LE(last, c.highAtHalf) << c.ratio;
    }
}

TEST(ADSRGenerator, FullSustainClampsDecayAndStopsAtOnce) {
    ADSRGenerator g;
    g.SetDecayTime(1000);
    g.SetSustainLevel(1.0);
    // From 1.0 to a sustain of 1.0 the logarithm is 0 and the coefficient would be 1, which never
    // moves; the clamp keeps it below that.
    EXPECT_EQ(g.GetDecayCoefficient(), 0.99999);
    g.SetAttackTime(0);
    g.NoteOn();
    g.Step();  // attack done
    ASSERT_EQ(g.GetStage(), ADSRGenerator::kDecay);
    g.Step();
    EXPECT_EQ(g.GetStage(), ADSRGenerator::kSustain);
    EXPECT_EQ(g.GetOutput(), 1.0);
}

TEST(ADSRGenerator, ReleaseFromFullLevelUsesJustBelowOne) {
    ADSRGenerator g;
    g.SetReleaseTime(500);
    g.SetOutput(1.0);
    g.PrepareRelease();
    double r = g.GetReleaseTargetRatio();
    EXPECT_DOUBLE_EQ(g.GetReleaseCoefficient(), ADSRReleaseCoefficient(500, 0.999, r));
    // With r = 0.0001 this is exp(-ln(9991) / 500), about 0.9818.
    EXPECT_DOUBLE_EQ(g.GetReleaseCoefficient(), std::exp(-std::log((0.999 + r) / r) / 500));
    EXPECT_DOUBLE_EQ(g.GetReleaseBase(), (g.GetReleaseCoefficient() - 1.0) * r);
}

TEST(ADSRGenerator, NoteOffDuringAttackReleasesFromCurrentLevel) {
    ADSRGenerator g;
    g.SetAttackTime(1000);
    g.SetReleaseTime(400);
    g.NoteOn();
    for (int i = 0; i < 300; ++i) g.Step();
    double level = g.GetOutput();
    ASSERT_GT(level, 0.0);
    ASSERT_LT(level, 1.0);
    g.NoteOff();
    EXPECT_EQ(g.GetStage(), ADSRGenerator::kRelease);
    EXPECT_DOUBLE_EQ(g.GetReleaseCoefficient(),
                     ADSRReleaseCoefficient(400, level, g.GetReleaseTargetRatio()));
    // The level is only about 0.46 here, yet the release lasts its full 400 steps because NoteOff
    // derives the coefficient from the current level.
    EXPECT_NEAR(StepsInStage(g), 400, 1);

    // A note-off while idle or releasing changes nothing.
    ADSRGenerator idle;
    idle.NoteOff();
    EXPECT_EQ(idle.GetStage(), ADSRGenerator::kIdle);
}

TEST(ADSRGenerator, TargetRatiosHaveAFloor) {
    ADSRGenerator g;
    g.SetAttackTargetRatio(0);
    g.SetDecayTargetRatio(-1);
    g.SetReleaseTargetRatio(0);
    // The ratio is a divisor inside a logarithm, so zero or a negative value must not get through.
    EXPECT_EQ(g.GetAttackTargetRatio(), 1e-9);
    EXPECT_EQ(g.GetDecayTargetRatio(), 1e-9);
    EXPECT_EQ(g.GetReleaseTargetRatio(), 1e-9);
}

TEST(ADSRGenerator, SustainChangeRecomputesReleaseAndKeepsTime) {
    ADSRGenerator g;
    g.SetReleaseTime(250);
    g.SetSustainLevel(0.3);
    EXPECT_EQ(g.GetReleaseTime(), 250);
    double r = g.GetReleaseTargetRatio();
    // Until a note-off supplies the real level, the sustain level serves as the release's starting
    // point.
    EXPECT_DOUBLE_EQ(g.GetReleaseCoefficient(), ADSRReleaseCoefficient(250, 0.3, r));
    EXPECT_DOUBLE_EQ(g.GetDecayCoefficient(),
                     ADSRDecayCoefficient(g.GetDecayTime(), 0.3, g.GetDecayTargetRatio()));
}

TEST(ADSRGenerator, CoefficientFormulas) {
    EXPECT_EQ(ADSRAttackCoefficient(0, 0.3), 0.0);
    EXPECT_EQ(ADSRAttackCoefficient(-5, 0.3), 0.0);
    EXPECT_DOUBLE_EQ(ADSRAttackCoefficient(10, 0.3), std::exp(-std::log(1.3 / 0.3) / 10));
    // The span 1 - 0.5 plus the ratio gives 0.51 / 0.01 = 51, so the result is about 0.675.
    EXPECT_DOUBLE_EQ(ADSRDecayCoefficient(10, 0.5, 0.01), std::exp(-std::log(0.51 / 0.01) / 10));
    // A sustain above 1 counts as 1: no span, clamped just below 1.
    EXPECT_EQ(ADSRDecayCoefficient(10, 2.0, 0.01), 0.99999);
    // A level the release cannot start from does not give a stuck envelope.
    double c = ADSRReleaseCoefficient(10, -1.0, 0.0001);
    // A negative start level would put a negative number into the logarithm, and a NaN output
    // would never compare as finished.
    EXPECT_FALSE(std::isnan(c));
}

TEST(ADSRGenerator, NegativeSustainStillEndsTheRelease) {
    ADSRGenerator g;
    g.SetReleaseTime(100);
    g.SetSustainLevel(-0.5);
    g.SetOutput(0.2);
    // Setting the stage directly bypasses NoteOff, so the release runs on the coefficient computed
    // from the negative sustain, not from 0.2.
    g.SetStage(ADSRGenerator::kRelease);
    EXPECT_LT(StepsInStage(g, 1000), 1000);
    EXPECT_EQ(g.GetStage(), ADSRGenerator::kIdle);
}

}  // namespace
