/*
 * Compares spectrum builders, noise bands, harmonic mixers and harmonic tables with values worked
 * out from their series. The Make builders fill a Partials set with frequency, amplitude, phase
 * and an output gain, and a fresh call replaces what was there; the noise bands and Mix functions
 * add to it instead, so those tests call Clear first. Phases count in cycles, so a negative
 * amplitude is mostly stored as its magnitude with phase 0.5. The shared tables are built once
 * before the first test, and random phases are checked by replaying the same generator state
 * beside the code under test.
 */
#include "synth/dsp/SpectrumGenerators.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/bessel.hpp>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/system/Random.h"
#include "synth/bank/SharedTables.h"
#include "synth/dsp/HarmonicMixing.h"
#include "synth/dsp/HarmonicTables.h"
#include "synth/partials/Partials.h"

namespace {

constexpr double kPi = std::numbers::pi;

float Frequency(const Partials& s, int32_t i) {
    return s.FieldOf(i, Partials::kFrequency);
}
float Amplitude(const Partials& s, int32_t i) {
    return s.FieldOf(i, Partials::kAmplitude);
}
float Phase(const Partials& s, int32_t i) {
    return s.FieldOf(i, Partials::kPhase);
}
// -amplitude for a partial shifted by half a cycle.
float Signed(const Partials& s, int32_t i) {
    // The exact comparison works because half a cycle is representable in float; any other phase,
    // such as the 0.25 of a pulse, counts as positive.
    return Phase(s, i) == 0.5f ? -Amplitude(s, i) : Amplitude(s, i);
}
float SumAbs(const Partials& s) {
    float sum = 0.0f;
    // Magnitudes are summed, so partials with opposite signs do not cancel. Its reciprocal is the
    // output gain the tests expect from a set that is not silent.
    for (int32_t i = 0; i < s.count; ++i) sum += std::fabs(Amplitude(s, i));
    return sum;
}

class SpectrumGenerators : public ::testing::Test {
protected:
    // Runs once for the whole suite, before the first test, so the tests must treat the tables as
    // read-only shared state.
    static void SetUpTestSuite() { BuildSharedTables(); }
};

TEST_F(SpectrumGenerators, SineSquareAndSawHaveTheirHarmonicsAndGain) {
    Partials set;
    set.MakeSine(0);
    ASSERT_EQ(set.count, 1);
    EXPECT_EQ(Frequency(set, 0), 1.0f);
    EXPECT_EQ(Amplitude(set, 0), 1.0f);
    EXPECT_EQ(set.outputGain, 1.0f);

    set.MakeSquare(5);
    ASSERT_EQ(set.count, 4);
    // The missing even harmonics stay in the set as silent partials, which keeps index i equal to
    // harmonic i + 1.
    const float square[] = {1.0f, 0.0f, 1.0f / 3.0f, 0.0f};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Frequency(set, i), float(i + 1));
        EXPECT_FLOAT_EQ(Amplitude(set, i), square[i]);
    }
    // The gain is one over the summed magnitudes: 1 / (1 + 1/3) = 0.75.
    EXPECT_FLOAT_EQ(set.outputGain, 0.75f);

    set.MakeSawUp(4);
    ASSERT_EQ(set.count, 4);
    for (int32_t k = 1; k <= 4; ++k) {
        EXPECT_FLOAT_EQ(Amplitude(set, k - 1), 0.5f / k);
        EXPECT_EQ(Phase(set, k - 1), 0.0f);
    }
    // For four harmonics the sum is 0.5 * 2.0833 = 1.0417, so the gain is 0.96.
    EXPECT_FLOAT_EQ(set.outputGain, 1.0f / (0.5f * (1 + 1.0f / 2 + 1.0f / 3 + 1.0f / 4)));

    set.MakeSawDown(3);
    ASSERT_EQ(set.count, 3);
    // The same 0.5 / k magnitudes as the rising saw; only the half-cycle phase turns the wave
    // over.
    const float down[] = {0.5f, 0.25f, 0.5f / 3};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Amplitude(set, i), down[i]);
        EXPECT_EQ(Phase(set, i), 0.5f);
    }
}

TEST_F(SpectrumGenerators, TrianglesShareTheirMagnitudes) {
    Partials alternating;
    alternating.MakeAlternatingTriangle(10);
    Partials asymmetric;
    // The two builders scale their series differently, so only the ratios between harmonics can be
    // compared, not the values themselves.
    asymmetric.MakeAsymmetricTriangle(10, 2.0f);
    ASSERT_EQ(alternating.count, 10);
    ASSERT_EQ(asymmetric.count, 10);
    // Harmonic 1 fixes the constant between the two.
    const float ratio = Amplitude(asymmetric, 0) / Amplitude(alternating, 0);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_NEAR(Amplitude(asymmetric, i), Amplitude(alternating, i) * ratio, 1e-6f) << i;
    }
    // Odd harmonics 1/k^2 with alternating signs: 3 and 7 are stored with half a cycle.
    EXPECT_FLOAT_EQ(Amplitude(alternating, 2), 1.0f / 9.0f);
    EXPECT_EQ(Phase(alternating, 0), 0.0f);
    EXPECT_EQ(Phase(alternating, 2), 0.5f);
    EXPECT_EQ(Phase(alternating, 4), 0.0f);
    EXPECT_EQ(Phase(alternating, 6), 0.5f);
    EXPECT_EQ(Amplitude(alternating, 1), 0.0f);
    // Phase 0.5 must not count as a subtraction here: the magnitudes 1 + 1/9 + 1/25 + 1/49 + 1/81
    // add up to about 1.184.
    EXPECT_FLOAT_EQ(alternating.outputGain, 1.0f / SumAbs(alternating));
}

TEST_F(SpectrumGenerators, PulseOfHalfDutyIsTheSquareWithQuarterPhases) {
    Partials pulse;
    // The expected magnitude is 2 / (pi k) * |sin(pi k duty)|. With duty 0.5 the sine is 1 for odd
    // k and 0 for even k, so harmonic 1 has 0.6366 and harmonic 3 has 0.2122.
    pulse.MakeAsymmetricSquare(8, 0.5f);
    ASSERT_EQ(pulse.count, 8);
    for (int32_t k = 1; k <= 8; ++k) {
        float a = Amplitude(pulse, k - 1);
        if (k % 2 == 0) {
            EXPECT_NEAR(a, 0.0f, 1e-6f) << k;
            // The phase of an even harmonic is left unchecked: its sine is zero but for rounding,
            // so the sign that selects 0.25 or 0.75 carries no meaning.
            continue;
        }
        EXPECT_NEAR(a, 2.0 / (kPi * k), 1e-6) << k;
        // sin(pi k / 2) is negative for k = 3, 7: flipped from phase 0.25 to 0.75.
        EXPECT_EQ(Phase(pulse, k - 1), k % 4 == 3 ? 0.75f : 0.25f) << k;
    }
    // A narrow pulse has its first zero at harmonic 1 / duty.
    pulse.MakeAsymmetricSquare(8, 0.25f);
    // Index 3 is harmonic 4, which is 1 / 0.25.
    EXPECT_NEAR(Amplitude(pulse, 3), 0.0f, 1e-6f);
    // Harmonic 1 is 0.6366 * sin(pi / 4) = 0.4502.
    EXPECT_NEAR(Amplitude(pulse, 0), 2.0 / kPi * std::sin(kPi * 0.25), 1e-6);
}

TEST_F(SpectrumGenerators, SemicircleAndCubicSeries) {
    Partials set;
    set.MakeSemicircle(4);
    ASSERT_EQ(set.count, 4);
    // The odd harmonics follow 8 / (pi k)^2: 0.8106 for harmonic 1 and a ninth of that, 0.0901,
    // for harmonic 3.
    EXPECT_NEAR(Amplitude(set, 0), 8.0 / (kPi * kPi), 1e-6);
    EXPECT_NEAR(Amplitude(set, 2), 8.0 / (kPi * kPi * 9), 1e-6);
    EXPECT_EQ(Amplitude(set, 1), 0.0f);

    // The cubic series keeps its negative amplitudes and its phases at 0.
    set.MakeCubicSeries(3);
    ASSERT_EQ(set.count, 3);
    for (int32_t k = 1; k <= 3; ++k) {
        // Gives -7.739, 8.370 and -6.135 for k = 1, 2, 3. The values are far larger than in the
        // other series, hence the wider tolerance below.
        double expected = (k % 2 ? -1.0 : 1.0) * (2 * kPi * kPi * k * k - 12) / (k * k * k);
        EXPECT_NEAR(Amplitude(set, k - 1), expected, 1e-4) << k;
        EXPECT_EQ(Phase(set, k - 1), 0.0f);
    }
    EXPECT_LT(Amplitude(set, 0), 0.0f);
    // Since the signs stay in the amplitudes, the gain has to come from magnitudes: 7.739 + 8.370
    // + 6.135 = 22.24, whereas the plain sum would be negative.
    EXPECT_FLOAT_EQ(set.outputGain, 1.0f / SumAbs(set));
}

TEST_F(SpectrumGenerators, GeometricSeries) {
    Partials set;
    // Each frequency is (previous + 1) * 2, so 1 leads to 4, 10 and 22. The amplitude is
    // multiplied by -0.5 at each step, and the alternating sign ends up in the phase.
    MakeGeometricSeries(set, 4, 2.0f, 1.0f, -0.5f);
    ASSERT_EQ(set.count, 4);
    const float frequencies[] = {1, 4, 10, 22};
    const float amplitudes[] = {1, 0.5f, 0.25f, 0.125f};
    const float phases[] = {0, 0.5f, 0, 0.5f};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Frequency(set, i), frequencies[i]);
        EXPECT_EQ(Amplitude(set, i), amplitudes[i]);
        EXPECT_EQ(Phase(set, i), phases[i]);
    }
    // The sum of magnitudes is 1 + 0.5 + 0.25 + 0.125 = 1.875.
    EXPECT_FLOAT_EQ(set.outputGain, 1.0f / 1.875f);
    // Zero partials must also drop the four from the call before, and the gain falls back to 1
    // because there is no sum to divide by.
    MakeGeometricSeries(set, 0, 2.0f, 0.0f, 1.0f);
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.outputGain, 1.0f);
}

TEST_F(SpectrumGenerators, HarmonicAmplitudesWithPhasesSeededFromTheSet) {
    // Holds one negative and one zero entry: the first must come out as 0.25 with phase 0.5, the
    // second must still take up a partial.
    const float table[] = {0.5f, -0.25f, 0.0f, 0.125f};
    Partials set;
    SetFromHarmonicAmplitudes(set, table, 4, false);
    ASSERT_EQ(set.count, 4);
    EXPECT_EQ(Amplitude(set, 1), 0.25f);
    EXPECT_EQ(Phase(set, 1), 0.5f);
    EXPECT_FLOAT_EQ(set.outputGain, 1.0f / 0.875f);

    SetFromHarmonicAmplitudes(set, table, 4, true);
    std::vector<float> first;
    for (int32_t i = 0; i < 4; ++i) first.push_back(Phase(set, i));
    // The seed depends on the address of the set, so a state made from the same object replays the
    // phases just stored.
    RandomState state = StateSeededFromObject(&set);
    EXPECT_EQ(first[0], RandomUnitFloat(&state));
    // The first draw was used for harmonic 1; two are thrown away here and the fourth must match
    // harmonic 4. So silent harmonic 3 uses up a draw as well, and skipping it would shift the
    // phases after it.
    EXPECT_EQ(first[3], [&] {
        RandomUnitFloat(&state);
        RandomUnitFloat(&state);
        return RandomUnitFloat(&state);
    }());
    // Rebuilding the same set gives the same phases, another set others (from harmonic 2:
    // the generator's first value hardly depends on the low address bits).
    SetFromHarmonicAmplitudes(set, table, 4, true);
    // Both sets are alive at the same time, so their addresses, and with them their seeds, must
    // differ.
    Partials other;
    SetFromHarmonicAmplitudes(other, table, 4, true);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Phase(set, i), first[i]);
    EXPECT_NE(Phase(other, 1), first[1]);
    EXPECT_NE(Phase(other, 3), first[3]);
}

// Bessel function of the first kind, order k, in double precision: a reference that does not
// depend on the code under test.
double J(int k, double b) {
    return boost::math::cyl_bessel_j(k, b);
}

TEST_F(SpectrumGenerators, FMSidebandsFoldOntoPositiveFrequencies) {
    Partials set;
    // With index 0 only J_0(0) = 1 is left, so the carrier stands alone at frequency 1.
    MakeFMSpectrum(set, 1.0f, 0.0f, 300);
    ASSERT_EQ(set.count, 1);
    EXPECT_EQ(Frequency(set, 0), 1.0f);
    EXPECT_EQ(Amplitude(set, 0), 1.0f);

    // Ratio 0.5: sidebands every 2; the lower ones at -1, -3, -5 ... fold onto the upper
    // ones with the same sign of J.
    const double b = 2.0;
    MakeFMSpectrum(set, 0.5f, float(b), 300);
    // Looks partials up by frequency, so the checks below do not depend on the order in which the
    // sidebands were stored.
    auto find = [&](float f) {
        int32_t i = set.FindPartialByFrequency(f);
        EXPECT_GE(i, 0) << f;
        return i;
    };
    // Frequency 1 collects order 0 at 1 and the lower order 1 at 1 - 2 = -1: 0.2239 + 0.5767 =
    // 0.8006. Frequency 3 likewise collects orders 1 and 2, and frequency 5 orders 2 and 3.
    EXPECT_NEAR(Signed(set, find(1)), J(0, b) + J(1, b), 1e-5);
    EXPECT_NEAR(Signed(set, find(3)), J(1, b) + J(2, b), 1e-5);
    EXPECT_NEAR(Signed(set, find(5)), J(2, b) + J(3, b), 1e-5);
    // After folding no frequency may stay negative, and a negative sum must have moved its sign
    // into the phase.
    for (int32_t i = 0; i < set.count; ++i) {
        EXPECT_GT(Frequency(set, i), 0.0f);
        EXPECT_GE(Amplitude(set, i), 0.0f);
    }
    EXPECT_FLOAT_EQ(set.outputGain, 1.0f / SumAbs(set));
}

TEST_F(SpectrumGenerators, FMStopsAtTheFirstNegligibleSideband) {
    Partials set;
    // J_6(1) is about 2e-5: orders 0 to 5 give the carrier and five pairs of sidebands.
    MakeFMSpectrum(set, 0.25f, 1.0f, 300);
    // The sidebands are 4 apart: the upper ones are at 5, 9, 13, 17, 21 and the folded lower ones
    // at 3, 7, 11, 15, 19. None coincide, so the count is 1 + 2 * 5 = 11.
    EXPECT_EQ(set.count, 11);
    // n limits the number of orders.
    MakeFMSpectrum(set, 0.25f, 1.0f, 4);
    // Only the carrier and the first pair remain, although the next orders would not be negligible
    // at index 1.
    EXPECT_EQ(set.count, 3);
    // Ratio 1: the first lower sideband lands on 0 Hz and is kept there.
    MakeFMSpectrum(set, 1.0f, 1.0f, 4);
    ASSERT_EQ(set.count, 3);
    // Index 2 is the lower sideband, at 1 - 1 = 0.
    EXPECT_EQ(Frequency(set, 2), 0.0f);
    EXPECT_NEAR(Amplitude(set, 2), J(1, 1.0), 1e-6);
    // A NaN index ends the series at once.
    MakeFMSpectrum(set, 1.0f, NAN, 300);
    // Not even the carrier is stored, since its own amplitude would be NaN.
    EXPECT_EQ(set.count, 0);
}

TEST_F(SpectrumGenerators, VowelFormants) {
    Partials set;
    MakeVowel(set, 1, 3);
    ASSERT_EQ(set.count, 3);
    const float f[] = {310, 2790, 3310};
    const float a[] = {1.0f, 0.9f, 0.5f};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Frequency(set, i), f[i]);
        EXPECT_EQ(Amplitude(set, i), a[i]);
    }
    // 1.0 + 0.9 + 0.5 = 2.4.
    EXPECT_FLOAT_EQ(set.outputGain, 1.0f / 2.4f);
    // Formants come out sorted even where F2 of one table row is below F1 of another.
    MakeVowel(set, 2, 4);
    EXPECT_EQ(Frequency(set, 0), 680);
    EXPECT_EQ(Frequency(set, 2), 3180);

    // These pairs lie outside the formant table: a voice too high, a vowel too high and a negative
    // voice. The set still holds a vowel when the loop starts, so a count of 0 shows that a bad
    // index also clears it.
    for (auto [voice, vowel] : {std::pair{3, 0}, std::pair{0, 6}, std::pair{-1, 0}}) {
        MakeVowel(set, voice, vowel);
        EXPECT_EQ(set.count, 0);
        EXPECT_EQ(set.outputGain, 1.0f);
    }
}

TEST_F(SpectrumGenerators, WhiteNoiseBandDrawsTwoValuesPerPartial) {
    Partials set;
    set.Clear();
    RandomState state{1, 2};
    // The nominal band is 30 - 20 = 10 to 30 + 20 = 50 Hz, and its lower edge is then raised to
    // 20.
    MakeNoiseBand(set, 30.0f, 40.0f, 0.5f, false, kNoiseWhite, 10, &state, false);
    ASSERT_GT(set.count, 0);
    // In Hz the band starts at 20, not at 10; the step is (50 - 20) / 10.
    EXPECT_EQ(Frequency(set, 0), 20.0f);
    EXPECT_NEAR(Frequency(set, 1), 23.0f, 1e-4f);
    EXPECT_EQ(Amplitude(set, 0), 0.5f);
    // A second state with the same start is advanced in step. The phase has to be drawn before the
    // jitter value; swapping the two would change every stored phase.
    RandomState expected{1, 2};
    for (int32_t i = 0; i < set.count; ++i) {
        EXPECT_EQ(Phase(set, i), RandomUnitFloat(&expected));
        RandomUnitFloat(&expected);  // the jitter draw, taken even without randomize
    }
    // Equal state words show that the band took exactly two draws per partial and none before or
    // after.
    EXPECT_EQ(state.s0, expected.s0);
    EXPECT_EQ(state.s1, expected.s1);
    // Nothing is cleared or finished: a second band adds to the first.
    int32_t before = set.count;
    MakeNoiseBand(set, 100.0f, 10.0f, 0.5f, false, kNoiseWhite, 5, &state, true);
    EXPECT_GT(set.count, before);
    // Clear leaves the gain at 0 and noise bands do not set it, so a caller has to work it out
    // after adding the last band.
    EXPECT_EQ(set.outputGain, 0.0f);
}

TEST_F(SpectrumGenerators, RandomizedNoiseBandsRepeatFromTheSameState) {
    for (int32_t spectrum : {kNoiseWhite, kNoisePink, kNoiseBrown, kNoiseSinc}) {
        Partials a;
        Partials b;
        a.Clear();
        b.Clear();
        // Separate states with equal contents: sharing one would let the first band move the
        // second to other values.
        RandomState sa{5, 6};
        RandomState sb{5, 6};
        MakeNoiseBand(a, 4.0f, 4.0f, 1.0f, true, spectrum, 40, &sa, true);
        MakeNoiseBand(b, 4.0f, 4.0f, 1.0f, true, spectrum, 40, &sb, true);
        ASSERT_EQ(a.count, b.count) << spectrum;
        // Makes sure the comparison below has partials to work on; two empty sets would agree
        // trivially.
        ASSERT_GT(a.count, 20) << spectrum;
        for (int32_t i = 0; i < a.count; ++i) {
            EXPECT_EQ(Frequency(a, i), Frequency(b, i));
            EXPECT_EQ(Phase(a, i), Phase(b, i));
            // The band is 4 - 2 = 2 to 4 + 2 = 6; the bounds are a little wider because jitter can
            // move a partial past an edge.
            EXPECT_GE(Frequency(a, i), 1.9f);
            EXPECT_LE(Frequency(a, i), 6.2f);
        }
    }
}

TEST_F(SpectrumGenerators, PinkAndBrownBandsSpreadByOctaves) {
    Partials pink;
    pink.Clear();
    RandomState state{3, 4};
    // Two octaves with 8 partials: 4 per octave, each starting a chain of octaves.
    MakeNoiseBand(pink, 250.0f, 300.0f, 0.5f, false, kNoisePink, 8, &state, false);
    // 250 - 150 = 100 and 250 + 150 = 400 span two octaves. Eight steps of a quarter octave have
    // nine end points, from 100 through 200 at index 4 to 400 at index 8.
    ASSERT_EQ(pink.count, 9);
    for (int32_t i = 0; i < pink.count; ++i) {
        EXPECT_NEAR(Frequency(pink, i), 100.0 * std::pow(2.0, i / 4.0), 1e-2) << i;
        // The amplitudes are all equal: pink noise has equal power per octave, and the even
        // spacing by octaves already provides that.
        EXPECT_EQ(Amplitude(pink, i), 0.5f);
    }
    Partials brown;
    brown.Clear();
    MakeNoiseBand(brown, 250.0f, 300.0f, 1.0f, false, kNoiseBrown, 8, &state, false);
    ASSERT_EQ(brown.count, 9);
    // 6 dB per octave: every octave halves the amplitude; in between 3 dB per step of 2^1/4.
    EXPECT_FLOAT_EQ(Amplitude(brown, 0), 1.0f);
    EXPECT_FLOAT_EQ(Amplitude(brown, 4), 0.5f);
    EXPECT_FLOAT_EQ(Amplitude(brown, 8), 0.25f);
    // A quarter octave above the bottom the level is 0.75 dB lower: 10^(-0.75 / 20) = 0.917. A
    // steady halving per octave would give 2^(-1/4) = 0.841 here.
    EXPECT_NEAR(Amplitude(brown, 1), std::pow(10.0, -0.75 * 0.05), 1e-5);
}

TEST_F(SpectrumGenerators, SincBandPeaksAtTheCentre) {
    Partials set;
    set.Clear();
    RandomState state{7, 8};
    // The band is relative, so the 20 Hz lower limit does not apply. It runs from 8 to 12 in four
    // steps of 1, both ends included.
    MakeNoiseBand(set, 10.0f, 4.0f, 0.8f, true, kNoiseSinc, 4, &state, false);
    ASSERT_EQ(set.count, 5);  // 8, 9, 10, 11, 12
    EXPECT_NEAR(Amplitude(set, 2), 0.8f, 1e-3f);
    // The edges of the band fall on the zeros of the kernel, so the outermost partials are stored
    // but nearly silent.
    EXPECT_NEAR(Amplitude(set, 0), 0.0f, 1e-3f);
    EXPECT_NEAR(Amplitude(set, 1), Amplitude(set, 3), 1e-3f);
}

TEST_F(SpectrumGenerators, DegenerateNoiseBandsEndWithoutHanging) {
    RandomState state{1, 1};
    for (int32_t spectrum : {kNoiseWhite, kNoisePink, kNoiseBrown, kNoiseSinc}) {
        Partials set;
        set.Clear();
        // An infinite or NaN centre, or an infinite width, must add nothing; a loop stepping
        // towards such an edge might never reach it.
        MakeNoiseBand(set, INFINITY, 10.0f, 1.0f, false, spectrum, 10, &state, true);
        MakeNoiseBand(set, NAN, 10.0f, 1.0f, false, spectrum, 10, &state, true);
        MakeNoiseBand(set, 100.0f, INFINITY, 1.0f, false, spectrum, 10, &state, true);
        EXPECT_EQ(set.count, 0) << spectrum;
        // A band far narrower than its partial count, and a huge centre whose step is lost
        // to rounding, stay bounded.
        MakeNoiseBand(set, 1000.0f, 1e-4f, 1.0f, false, spectrum, 50, &state, false);
        MakeNoiseBand(set, 1e9f, 1.0f, 1.0f, false, spectrum, 50, &state, false);
        // Two bands of 50 partials were added, and each may go over its count by at most three on
        // average.
        EXPECT_LE(set.count, 2 * 53) << spectrum;
        // A negative width is an empty band.
        Partials empty;
        empty.Clear();
        // The edges come out reversed, 105 below and 95 above, so no partial fits between them.
        MakeNoiseBand(empty, 100.0f, -10.0f, 1.0f, false, spectrum, 10, &state, false);
        EXPECT_EQ(empty.count, 0) << spectrum;
    }
}

TEST_F(SpectrumGenerators, MixedFamiliesAccumulateOntoThePartialsPresent) {
    Partials set;
    set.Clear();
    // The third argument is the total that the harmonics share in proportion to 1/k, not the
    // amplitude of harmonic 1.
    MixSawHarmonics(set, 4, 0.6f, false);
    ASSERT_EQ(set.count, 4);
    EXPECT_NEAR(SumAbs(set), 0.6f, 1e-6f);
    EXPECT_NEAR(Amplitude(set, 1) * 2, Amplitude(set, 0), 1e-6f);
    EXPECT_EQ(set.outputGain, 0.0f);  // left alone without renormalise

    // The saw down takes the same amounts back off, leaving silent partials at phase 0.
    MixSawDownHarmonics(set, 4, 0.6f, true);
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(Amplitude(set, i), 0.0f, 1e-6f);
    // With nothing left to scale by, renormalising gives a gain of 1 instead of dividing by zero.
    EXPECT_EQ(set.outputGain, 1.0f);

    set.Clear();
    MixSquareHarmonics(set, 6, 1.0f, true);
    ASSERT_EQ(set.count, 6);
    const double s = 1.0 + 1.0 / 3 + 1.0 / 5;
    // The shares are scaled by s = 1.5333 so that they add up to 1, which leaves 1 / 4.6 = 0.2174
    // for harmonic 3.
    EXPECT_NEAR(Amplitude(set, 2), 1.0 / (3 * s), 1e-6);
    EXPECT_EQ(Amplitude(set, 3), 0.0f);
    EXPECT_NEAR(set.outputGain, 1.0f, 1e-6f);

    // A negative sum is stored with half a cycle.
    set.Clear();
    MixTriangleHarmonics(set, 4, 1.0f, true);
    EXPECT_EQ(Phase(set, 2), 0.5f);
    // The scale is 1 / (1 + 1/9) = 0.9, so harmonic 3 is stored as 0.1 and its minus sign as phase
    // 0.5.
    EXPECT_NEAR(Amplitude(set, 2), (1.0 / (1 + 1.0 / 9)) / 9, 1e-6);

    set.Clear();
    MixOctaveHarmonics(set, 8, 1.0f, false);
    ASSERT_EQ(set.count, 8);
    for (int32_t k = 1; k <= 8; ++k) {
        // k & (k - 1) is zero just for powers of two, so harmonics 1, 2, 4 and 8 take a quarter of
        // the total each.
        EXPECT_FLOAT_EQ(Amplitude(set, k - 1), (k & (k - 1)) == 0 ? 0.25f : 0.0f) << k;
    }

    set.Clear();
    MixOddDampedHarmonics(set, 4, 1.0f, 1.0f, false);
    EXPECT_NEAR(Amplitude(set, 0) + Amplitude(set, 2), 1.0f, 1e-6f);
    // Damping 1 weights by 1/k, so harmonics 1 and 3 receive 0.75 and 0.25.
    EXPECT_NEAR(Amplitude(set, 0), 3 * Amplitude(set, 2), 1e-6f);
    MixEvenDampedHarmonics(set, 4, 1.0f, 1.0f, false);
    EXPECT_NEAR(Amplitude(set, 1), 2 * Amplitude(set, 3), 1e-6f);
    MixEvenHarmonics(set, 4, 1.0f, false);
    MixOddHarmonics(set, 4, 1.0f, false);
    MixSineHarmonics(set, 4, 1.0f, false);
    // A total of 0 adds no amplitude; the call serves to renormalise everything mixed in since
    // Clear.
    MixCubicHarmonics(set, 4, 0.0f, true);
    // Harmonic 1 holds 0.75 from the damped odd mix, 0.5 from the plain odd mix and 1 from the
    // sine; the even mixes do not touch it.
    EXPECT_NEAR(Amplitude(set, 0), 0.75f + 0.5f + 1.0f, 1e-5f);
    EXPECT_NEAR(set.outputGain, 1.0f / SumAbs(set), 1e-6f);
}

TEST_F(SpectrumGenerators, HarmonicTables) {
    TArray<float> table;
    FillFifthHarmonics(table, 20, 0.0f, 1.0f);
    ASSERT_EQ(table.Count(), 20);
    for (int32_t k = 1; k <= 20; ++k) {
        // The filled harmonics are 3 and its octaves 6 and 12; the next one, 24, lies beyond the
        // 20 entries.
        float expected = (k == 3 || k == 6 || k == 12) ? 1.0f / 3.0f : 0.0f;
        EXPECT_FLOAT_EQ(table[k - 1], expected) << k;
    }
    // Two entries end before harmonic 3, so nothing can be filled and the total must not be
    // divided among zero harmonics.
    FillFifthHarmonics(table, 2, 0.0f, 1.0f);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table[0] + table[1], 0.0f);

    FillSawHarmonics(table, 5, 2.0f);
    float sum = 0;
    for (float v : table) sum += v;
    // The saw table carries a minus sign, so a total of 2 sums to -2.
    EXPECT_NEAR(sum, -2.0f, 1e-6f);

    FillSquareHarmonics(table, 5, 1.0f);
    EXPECT_NEAR(table[0] + table[2] + table[4], 1.0f, 1e-6f);
    EXPECT_EQ(table[1], 0.0f);

    FillTriangleHarmonics(table, 7, 1.0f);
    // A table has no phase column, so the sign stays in the value: plus for harmonic 5, minus for
    // harmonic 7.
    EXPECT_GT(table[4], 0.0f);
    EXPECT_LT(table[6], 0.0f);
    EXPECT_NEAR(table[0] + std::fabs(table[2]) + table[4] + std::fabs(table[6]), 1.0f, 1e-6f);

    FillOctaveHarmonics(table, 10, 1.0f, 1.0f);
    EXPECT_NEAR(table[0] + table[1] + table[3] + table[7], 1.0f, 1e-6f);
    // With damping 1 each octave gets half of the one below, so 1, 2, 4 and 8 are weighted 1, 1/2,
    // 1/4 and 1/8.
    EXPECT_NEAR(table[0], 2 * table[1], 1e-6f);
    EXPECT_EQ(table[2], 0.0f);

    FillEvenDampedHarmonics(table, 8, 1.0f, true, 1.0f);
    EXPECT_GT(table[1], 0.0f);
    EXPECT_LT(table[3], 0.0f);  // harmonic 4
    EXPECT_GT(table[5], 0.0f);
    EXPECT_EQ(table[0], 0.0f);
    // Four odd harmonics share a total of 2, which gives 0.5 each, with the sign changing from one
    // odd harmonic to the next.
    FillOddDampedHarmonics(table, 8, 0.0f, true, 2.0f);
    EXPECT_FLOAT_EQ(table[0], 0.5f);  // damping 0: total / (n / 2)
    EXPECT_FLOAT_EQ(table[2], -0.5f);
    EXPECT_FLOAT_EQ(table[6], -0.5f);

    FillEvenHarmonics(table, 4, 1.0f);
    EXPECT_EQ(table[1], 0.5f);
    FillOddHarmonics(table, 4, 1.0f);
    // The even fill just before left 0.5 in this entry, so a zero shows that the table is cleared
    // on reuse.
    EXPECT_EQ(table[1], 0.0f);
    EXPECT_EQ(table[2], 0.5f);

    // Reuse never keeps old values; n <= 0 leaves the table empty.
    FillSineHarmonics(table, 3, 0.7f);
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table[0], 0.7f);
    EXPECT_EQ(table[2], 0.0f);
    FillSquareHarmonics(table, 0, 1.0f);
    EXPECT_EQ(table.Count(), 0);
}

}  // namespace
