/*
 * Checks the per-block kernels that change a set of partials: decay, jitter and shimmer,
 * harmonizing, compression, frequency shifts and phase advance. Each test fills a set, runs a
 * kernel and reads back the target amplitudes and frequencies, which the fill helpers first make
 * equal to the current values. Decay and the LFOs also keep state per partial in numbered slots,
 * which carries over from one block to the next. The fixture builds the shared tables before the
 * first test.
 */
#include "synth/dsp/SpectralEffectKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "synth/bank/SharedTables.h"
#include "synth/dsp/FilterKernels.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsSlots.h"
#include "tests/support/AllocationCounter.h"
#include "tests/synth/PartialsTestSets.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

using SpectralEffectKernels = SharedTablesTest;

TEST_F(SpectralEffectKernels, DecayOverABlockIsExactAtItsEnd) {
    Partials set;
    FillHarmonics(set, 3);
    // The set's own address serves as the key for both slots, and 0 and 1 tell them apart.
    const int32_t level = GetProcessorSlot(set, &set, 0);
    const int32_t factor = GetProcessorSlot(set, &set, 1);
    SetSlotForAll(set, level, 1.0f);
    SetSlotForAll(set, factor, 0.9992f);
    // A factor of 1 holds partial 2 at full level, which shows that each partial decays by its own
    // factor.
    set.records[2].slots[factor] = 1.0f;
    EXPECT_FALSE(ApplyDecay(set, level, factor, 100));
    EXPECT_NEAR(set.records[0].slots[level], 0.923f, 5e-4f);
    // The level is multiplied by the factor once per frame, so 100 frames give 0.9992^100, about
    // 0.923. The target amplitude then takes that level, since the partials start at amplitude 1.
    EXPECT_NEAR(set.records[0].slots[level], std::pow(0.9992, 100), 1e-5);
    EXPECT_FLOAT_EQ(Target(set, 0), set.records[0].slots[level]);
    EXPECT_EQ(set.records[2].slots[level], 1.0f);
    EXPECT_EQ(Target(set, 2), 1.0f);

    // 13 frames: one group of eight and five single steps.
    FillHarmonics(set, 1);
    SetSlotForAll(set, level, 1.0f);
    SetSlotForAll(set, factor, 0.5f);
    ApplyDecay(set, level, factor, 13);
    // Halving is exact in binary floating point, so grouped and single steps must agree to the
    // last bit and plain equality is fair.
    EXPECT_EQ(set.records[0].slots[level], std::ldexp(1.0f, -13));
}

TEST_F(SpectralEffectKernels, DecayReportsTheVoiceFinished) {
    Partials set;
    FillHarmonics(set, 2);
    const int32_t level = GetProcessorSlot(set, &set, 0);
    const int32_t factor = GetProcessorSlot(set, &set, 1);
    SetSlotForAll(set, level, 1.0f);
    SetSlotForAll(set, factor, 1.0f);
    // A level that holds at 1 must not count as finished, however many blocks go by.
    for (int block = 0; block < 100; ++block) EXPECT_FALSE(ApplyDecay(set, level, factor, 64));
    EXPECT_EQ(set.records[1].slots[level], 1.0f);

    SetSlotForAll(set, factor, 0.5f);
    bool finished = false;
    int blocks = 0;
    // The limit of 10 blocks keeps the test from running forever if the decay never reports its
    // end.
    while (!finished && blocks < 10) {
        finished = ApplyDecay(set, level, factor, 8);
        ++blocks;
    }
    EXPECT_EQ(blocks, 3);  // 2^-16 is still above 1e-5, 2^-24 below
    Partials empty;
    empty.Clear();
    // With no partials there is nothing left to sound, so the voice counts as finished at once.
    EXPECT_TRUE(ApplyDecay(empty, 0, 1, 64));
}

TEST_F(SpectralEffectKernels, JitterAndShimmerFollowTheirLFOs) {
    Partials set;
    FillSet(set, {{2, 1.0f}, {3, 0.5f}, {4, 0.5f}});
    set.frequencyScale = 100.0f;
    // At 1000 samples per second the 125 frames below last 0.125 s, so 1 Hz moves a phase by 0.125
    // cycles and 2 Hz by 0.25. The slots are not set beforehand: the expected phases rely on their
    // starting at 0.
    set.secondsPerSample = 1.0f / 1000.0f;
    const int32_t jitter = GetProcessorSlot(set, &set, 0);
    const int32_t shimmer = GetProcessorSlot(set, &set, 1);
    // Partial 0: jitter 50 Hz at 1 Hz, shimmer 10 % at 2 Hz; the others take the last
    // elements: no jitter, shimmer backwards.
    TArray<float> jitterDepth{50.0f, 0.0f};
    TArray<float> jitterRate{1.0f, -1.0f};
    TArray<float> shimmerDepth{10.0f, 20.0f};
    TArray<float> shimmerRate{2.0f, -1.0f};
    ApplyJitterShimmer(set, jitterDepth, jitterRate, shimmerDepth, shimmerRate, jitter, shimmer,
                       125, kLFOSine);
    EXPECT_FLOAT_EQ(set.records[0].slots[jitter], 0.125f);
    EXPECT_FLOAT_EQ(set.records[0].slots[shimmer], 0.25f);
    // Jitter of 50 Hz at a scale of 100 Hz per unit: half a unit x sin(pi / 4).
    EXPECT_NEAR(TargetFrequency(set, 0), 2.0f + 0.5f * std::sqrt(0.5f), 1e-4f);
    // Shimmer is at a quarter cycle, where the sine is 1, so the full depth of 10 % applies: 1.0 x
    // 1.1.
    EXPECT_NEAR(Target(set, 0), 1.1f, 1e-6f);
    // A negative jitter rate holds the phase; a negative shimmer rate runs it backwards.
    EXPECT_EQ(set.records[1].slots[jitter], 0.0f);
    // Running backwards from 0 by 0.125 cycles wraps to 0.875, where the sine is about -0.707 and
    // lowers the amplitude.
    EXPECT_FLOAT_EQ(set.records[2].slots[shimmer], 0.875f);
    EXPECT_EQ(TargetFrequency(set, 1), 3.0f);
    EXPECT_NEAR(Target(set, 2), 0.5f - 0.5f * 0.2f * std::sqrt(0.5f), 1e-4f);

    // Jitter never takes a frequency below 0.
    FillSet(set, {{0.1f, 1.0f}});
    set.frequencyScale = 100.0f;
    set.secondsPerSample = 1.0f / 1000.0f;
    TArray<float> deep{1000.0f};
    TArray<float> quarter{0.75f};
    TArray<float> none{0.0f};
    // One second at 0.75 Hz ends at three quarters of a cycle, where the sine is -1. The depth of
    // 1000 Hz is 10 units, so 0.1 - 10 would be negative and is held at 0.
    ApplyJitterShimmer(set, deep, quarter, none, none, jitter, shimmer, 1000, kLFOSine);
    EXPECT_EQ(TargetFrequency(set, 0), 0.0f);
}

TEST_F(SpectralEffectKernels, ZeroJitterDepthLeavesFrequenciesAlone) {
    Partials set;
    FillHarmonics(set, 5);
    set.secondsPerSample = 1.0f / 48000.0f;
    TArray<float> zero{0.0f};
    TArray<float> rate{7.0f};
    for (int32_t shape : {kLFOSine, kLFORandomSine1, kLFORandomSine2}) {
        // 4800 samples are 0.1 s, which puts the sine at 0.7 cycles after the first call, well
        // away from a zero crossing. Unchanged targets therefore come from the zero depth and not
        // from a lucky phase.
        ApplyJitterShimmer(set, zero, rate, zero, rate, 0, 1, 4800, LFOShape(shape));
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(TargetFrequency(set, i), float(i + 1));
            EXPECT_EQ(Target(set, i), 1.0f);
        }
    }
}

TEST_F(SpectralEffectKernels, HarmonizePullsTowardTheGrid) {
    struct Case {
        int32_t grid;
        float amount;
        float from;
        float to;
    };
    // The grid is the number of steps per unit: with 2, 1.3 becomes 2.6 steps, rounds to 3 and
    // lands on 1.5. Halves round up, as 2.5 to 3 shows, and an amount of 0.5 goes half the way,
    // from 2.2 to 2.1. Grids 3 and 0 change nothing; rounding to thirds would have given 1.333.
    const Case cases[] = {
        {2, 1.0f, 1.3f, 1.5f}, {2, 1.0f, 1.2f, 1.0f}, {1, 1.0f, 2.5f, 3.0f}, {4, 1.0f, 1.3f, 1.25f},
        {1, 0.5f, 2.2f, 2.1f}, {1, 0.0f, 2.2f, 2.2f}, {3, 1.0f, 1.3f, 1.3f}, {0, 1.0f, 1.3f, 1.3f},
    };
    for (const Case& c : cases) {
        Partials set;
        FillSet(set, {{c.from, 1.0f}});
        ApplyHarmonize(set, c.amount, c.grid);
        EXPECT_NEAR(TargetFrequency(set, 0), c.to, 1e-6f) << c.grid << " " << c.from;
    }
}

TEST_F(SpectralEffectKernels, CompressionTowardTheMeanKeepsTheTotal) {
    Partials set;
    FillSet(set, {{1, 0.6f}, {2, 0.3f}, {3, 0.1f}, {4, 0.2f}});
    // The mean is 1.2 / 4 = 0.3. An amount of 1 moves each amplitude all the way there, and 0.5
    // moves it halfway, so 0.6 becomes 0.45 and 0.1 becomes 0.2.
    ApplyCompression(set, 1.0f);
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(Target(set, i), 0.3f, 1e-6f);
    FillSet(set, {{1, 0.6f}, {2, 0.3f}, {3, 0.1f}, {4, 0.2f}});
    ApplyCompression(set, 0.5f);
    EXPECT_NEAR(Target(set, 0), 0.45f, 1e-6f);
    EXPECT_NEAR(Target(set, 2), 0.2f, 1e-6f);
    EXPECT_NEAR(SumAbsTargetAmplitudes(set), 1.2f, 1e-6f);

    // Spreading: below the mean removed, the rest doubled, then rescaled to the total.
    FillSet(set, {{1, 0.6f}, {2, 0.3f}, {3, 0.1f}, {4, 0.2f}});
    // Doubling 0.6 and 0.3 gives 1.8 in total, and scaling by 1.2 / 1.8 restores the sum with 0.8
    // and 0.4. The partial at the mean itself is kept.
    ApplyCompression(set, -1.0f);
    EXPECT_NEAR(Target(set, 0), 0.8f, 1e-6f);
    EXPECT_NEAR(Target(set, 1), 0.4f, 1e-6f);
    EXPECT_EQ(Target(set, 2), 0.0f);
    EXPECT_EQ(Target(set, 3), 0.0f);

    FillSet(set, {{1, 0.7f}});
    // A lone partial is its own mean, so spreading has nothing to remove and the rescaling returns
    // 0.7.
    ApplyCompression(set, -0.5f);
    EXPECT_NEAR(Target(set, 0), 0.7f, 1e-6f);
    Partials empty;
    empty.Clear();
    ApplyCompression(empty, 1.0f);
    EXPECT_EQ(empty.count, 0);
    // All silent: nothing to rescale.
    FillSet(set, {{1, 0.0f}, {2, 0.0f}});
    // The total is 0 here, and dividing by it would give NaN, which would fail the comparison with
    // 0.
    ApplyCompression(set, -1.0f);
    EXPECT_EQ(Target(set, 0), 0.0f);
}

TEST_F(SpectralEffectKernels, RingModulationShiftsReflectBelowZero) {
    Partials set;
    FillSet(set, {{1, 1.0f}, {3, 1.0f}});
    set.frequencyScale = 100.0f;
    // At 100 Hz per unit the shift is -2 units: 1 becomes -1 and reflects to 1, while 3 simply
    // drops to 1.
    ShiftTargetFrequenciesHz(set, -200.0f);
    EXPECT_EQ(TargetFrequency(set, 0), 1.0f);  // 100 Hz - 200 Hz reflects to 100 Hz
    EXPECT_EQ(TargetFrequency(set, 1), 1.0f);
    // Shifts build on the targets left by the call before: 1 plus half a unit is 1.5.
    ShiftTargetFrequenciesHz(set, 50.0f);
    EXPECT_EQ(TargetFrequency(set, 1), 1.5f);
    ShiftTargetFrequenciesHz(set, 1e9f);  // no upper limit in Hz
    EXPECT_GT(TargetFrequency(set, 1), 16384.0f);

    FillSet(set, {{1, 1.0f}, {16000, 1.0f}});
    ShiftTargetFrequencies(set, -3.0f);
    EXPECT_EQ(TargetFrequency(set, 0), 2.0f);
    EXPECT_EQ(TargetFrequency(set, 1), 15997.0f);
    // This variant counts in units and has an upper limit: 15997 + 387 is 16384, which already
    // counts as out of range, so that partial is silenced and its frequency set to 0.
    ShiftTargetFrequencies(set, 387.0f);
    EXPECT_EQ(TargetFrequency(set, 0), 389.0f);
    EXPECT_EQ(TargetFrequency(set, 1), 0.0f);
    EXPECT_EQ(Target(set, 1), 0.0f);
    EXPECT_EQ(Target(set, 0), 1.0f);
}

TEST_F(SpectralEffectKernels, AdvancePhasesWrapsIntoTheTable) {
    Partials set;
    FillSet(set, {{1, 1, 0}, {100, 1, 0}, {-3, 1, 0}, {1e6f, 1, 0}});
    set.phasesInTableUnits = true;
    set.FieldOf(0, Partials::kPhase) = 16000.0f;
    // Each phase moves by frequency x 500 and wraps at 16384: 16000 + 500 leaves 116. The 50000
    // steps of partial 1 pass the end three times, so one subtraction would not be enough, and
    // -1500 has to come back in from the top.
    AdvancePhasesByFrequency(set, 500.0f);
    EXPECT_EQ(set.FieldOf(0, Partials::kPhase), 116.0f);
    EXPECT_EQ(set.FieldOf(1, Partials::kPhase), std::fmod(50000.0f, 16384.0f));
    EXPECT_EQ(set.FieldOf(2, Partials::kPhase), 16384.0f - 1500.0f);
    for (int32_t i = 0; i < 4; ++i) {
        float p = set.FieldOf(i, Partials::kPhase);
        EXPECT_GE(p, 0.0f);
        // The upper end is excluded, since 16384 is the same point of the cycle as 0.
        EXPECT_LT(p, 16384.0f);
    }
}

TEST_F(SpectralEffectKernels, KernelsDoNotAllocate) {
    Partials set;
    FillHarmonics(set, 50);
    set.secondsPerSample = 1.0f / 48000.0f;
    set.phasesInTableUnits = true;
    const int32_t a = GetProcessorSlot(set, &set, 0);
    const int32_t b = GetProcessorSlot(set, &set, 1);
    SetSlotForAll(set, a, 1.0f);
    SetSlotForAll(set, b, 0.999f);
    TArray<float> depth{5.0f, 3.0f};
    TArray<float> rate{4.0f};
    // Slots, arrays and partials are all set up before the counter starts, so that only the
    // kernels are measured. The saved pointer shows afterwards whether the set's storage has
    // moved.
    const float* blocks = set.blocks.Data();
    AllocationCounter counter;
    // Repeating the block runs the kernels on the state they left behind, not just on a fresh set.
    for (int block = 0; block < 4; ++block) {
        ApplyDecay(set, a, b, 64);
        ApplyJitterShimmer(set, depth, rate, depth, rate, a, b, 64, kLFORandomSine2);
        ApplyHarmonize(set, 0.3f, 2);
        ApplyCompression(set, 0.2f);
        ShiftTargetFrequenciesHz(set, 3.0f);
        ShiftTargetFrequencies(set, -0.1f);
        AdvancePhasesByFrequency(set, 10.0f);
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(set.blocks.Data(), blocks);
}

}  // namespace
