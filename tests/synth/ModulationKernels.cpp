/*
 * Checks the per-block kernels that modulate a set of partials: phase units, increments, slots,
 * LFOs, pulse width and the level filters. A test fills a set, runs kernels in place and compares
 * the fields with values worked out by hand. Frequencies and amplitudes have a current and a
 * target value; tremolo, vibrato and the filters change the targets, so repeated calls compound
 * unless the set is refilled. State that outlives a block, such as an LFO phase, sits in a slot of
 * each partial's record, registered under a pointer and a key.
 */
#include "synth/dsp/ModulationKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "synth/bank/SharedTables.h"
#include "synth/curves/FreqEnvelope.h"
#include "synth/dsp/LFOShape.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsBlockOps.h"
#include "synth/partials/PartialsSlots.h"
#include "tests/support/AllocationCounter.h"
#include "tests/synth/PartialsTestSets.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

using ModulationKernels = SharedTablesTest;

// Copies the whole block storage, not just the lanes below the count, so a stray write to an
// unused lane shows up too. Slots are kept in the records and are not part of this snapshot; tests
// check them separately.
std::vector<float> BlockBytes(const Partials& set) {
    return std::vector<float>(set.blocks.begin(), set.blocks.end());
}

// Compares bits rather than values: 0.0 and -0.0 count as different, and a NaN matches itself if
// its bits are the same. The size test comes first so that memcmp never reads past the shorter
// buffer.
bool SameBits(const std::vector<float>& a, const Partials& set) {
    return a.size() == size_t(set.blocks.Count()) &&
           std::memcmp(a.data(), set.blocks.Data(), a.size() * sizeof(float)) == 0;
}

// One cycle is 16384 table units, so 0.25 becomes 4096 and 0.5 becomes 8192. The flag in the set
// makes a repeated conversion a no-op; without it the second call would scale the phases again.
// The factor is a power of two, which is why exact comparison holds after the round trip.
TEST_F(ModulationKernels, PhaseUnitsConvertOnceEachWay) {
    Partials set;
    FillSet(set, {{1, 1, 0.25f}, {2, 1, 0.5f}});
    ConvertPhasesToTableUnits(set);
    EXPECT_TRUE(set.phasesInTableUnits);
    EXPECT_EQ(set.FieldOf(0, Partials::kPhase), 4096.0f);
    ConvertPhasesToTableUnits(set);  // already in table units
    EXPECT_EQ(set.FieldOf(1, Partials::kPhase), 8192.0f);
    ConvertPhasesToCycles(set);
    ConvertPhasesToCycles(set);
    EXPECT_FALSE(set.phasesInTableUnits);
    EXPECT_EQ(set.FieldOf(0, Partials::kPhase), 0.25f);
    EXPECT_EQ(set.FieldOf(1, Partials::kPhase), 0.5f);
}

TEST_F(ModulationKernels, IncrementsFromCurrentOrTargetSilenceAboveNyquist) {
    Partials set;
    FillSet(set, {{1, 1}, {2, 1}, {3, 1}});
    set.frequencyScale = 8000.0f;
    // Only the target moves to 3. The current frequency is still 1, so the next call must give an
    // increment for 8000 Hz, not 24000 Hz.
    set.FieldOf(0, Partials::kTargetFrequency) = 3.0f;
    UpdateIncrementsFromCurrent(set, 48000.0f);
    EXPECT_FLOAT_EQ(set.FieldOf(0, Partials::kIncrement), 8000.0f * 16384.0f / 48000.0f);
    EXPECT_FLOAT_EQ(set.FieldOf(2, Partials::kIncrement), 8192.0f);  // exactly Nyquist
    // The lower rate puts Nyquist at 23500 Hz. Partials 0 and 2 both have a target of 3 * 8000 =
    // 24000 Hz, so both get increment 0 and stand still.
    UpdateIncrements(set, 47000.0f);
    EXPECT_EQ(set.FieldOf(0, Partials::kIncrement), 0.0f);  // target above Nyquist
    EXPECT_EQ(set.FieldOf(2, Partials::kIncrement), 0.0f);
    // A NaN increment would turn the running phase into NaN for good, so a NaN target has to give
    // 0 as well.
    set.FieldOf(1, Partials::kTargetFrequency) = NAN;
    UpdateIncrements(set, 48000.0f);
    EXPECT_EQ(set.FieldOf(1, Partials::kIncrement), 0.0f);
}

TEST_F(ModulationKernels, ScalingAndClearingTargets) {
    Partials set;
    FillSet(set, {{1, 0.5f}, {2, 0.25f}, {3, 0.125f}});
    // A factor of 1 must leave each bit as it was, which the snapshot can prove and a comparison
    // with tolerance could not.
    auto before = BlockBytes(set);
    ScaleAmplitudes(set, 1.0f);
    ScaleTargetFrequencies(set, 1.0f);
    EXPECT_TRUE(SameBits(before, set));

    ScaleAmplitudes(set, 2.0f);
    EXPECT_EQ(Target(set, 2), 0.25f);
    MultiplyTargetAmplitudes(set, 0.5f);
    EXPECT_EQ(Target(set, 2), 0.125f);
    ScaleTargetFrequencies(set, 1.5f);
    EXPECT_EQ(TargetFrequency(set, 1), 3.0f);
    ScaleAmplitudes(set, 0.0f);
    EXPECT_EQ(Target(set, 0), 0.0f);
    EXPECT_EQ(set.FieldOf(0, Partials::kAmplitude), 0.5f);  // current values untouched
    ClearAmplitudes(set);
    ClearPhases(set);
    EXPECT_EQ(set.FieldOf(1, Partials::kAmplitude), 0.0f);
    // The targets are already 0 after the scaling by 0; the refill gives ClearTargetAmplitudes
    // something to clear.
    FillSet(set, {{1, 0.5f}});
    ClearTargetAmplitudes(set);
    EXPECT_EQ(Target(set, 0), 0.0f);
}

// A copy carries the slots with the registrations they belong to, whichever way it is
// made; a slot that is new to a set says so, and a set rebuilt from fresh records keeps no
// registration whose values it lost.
TEST_F(ModulationKernels, CopiesKeepTheirSlotsRegistered) {
    // Only the address matters: &decay and the key 0 together name a registration, and the value
    // is not used.
    int decay = 0;
    Partials source;
    FillHarmonics(source, 3);
    bool fresh = false;
    const int32_t level = GetProcessorSlot(source, &decay, 0, &fresh);
    EXPECT_TRUE(fresh);
    SetSlotForAll(source, level, 0.75f);
    EXPECT_EQ(GetProcessorSlot(source, &decay, 0, &fresh), level);
    EXPECT_FALSE(fresh);

    const struct {
        const char* name;
        void (*copy)(const Partials&, Partials&);
    } copies[] = {
        {"full copy", [](const Partials& s, Partials& d) { s.CopyTo(d, 0, 0.0f, false); }},
        {"refill of another size", [](const Partials& s, Partials& d) { s.CopyDataTo(d); }},
        {"copy without phases",
         [](const Partials& s, Partials& d) { s.CopyDataExceptPhasesTo(d); }},
    };
    // The destination starts with five partials and its own registration, which holds slot 0, the
    // same one the source gave to &decay. If a copy kept the old registration, &decay would land
    // in another slot and be reported as fresh.
    for (const auto& c : copies) {
        Partials copy;
        FillHarmonics(copy, 5);
        int other = 0;
        GetProcessorSlot(copy, &other, 0);  // state of a set no longer there
        c.copy(source, copy);
        EXPECT_EQ(GetProcessorSlot(copy, &decay, 0, &fresh), level) << c.name;
        EXPECT_FALSE(fresh) << c.name;
        EXPECT_EQ(copy.records[2].slots[level], 0.75f) << c.name;
    }

    Partials rebuilt;
    rebuilt.InitFrom(source, 3);
    EXPECT_EQ(rebuilt.slotRegistrations.Count(), 0);
    // Here the set is its own source. It must still drop its registrations, so the next request
    // for the same pair counts as fresh.
    source.InitFrom(source, 3);
    GetProcessorSlot(source, &decay, 0, &fresh);
    EXPECT_TRUE(fresh);
}

TEST_F(ModulationKernels, SlotRegistrationsTakeTheLowestFreeSlot) {
    Partials set;
    FillHarmonics(set, 3);
    int tremolo = 0;
    int decay = 0;
    // Plants a leftover value in a slot nobody has registered, to show that a new owner does not
    // inherit it.
    set.records[1].slots[0] = 7.0f;
    EXPECT_EQ(GetProcessorSlot(set, &tremolo, 0), 0);
    EXPECT_EQ(set.records[1].slots[0], 0.0f);  // allocation clears the slot
    EXPECT_EQ(GetProcessorSlot(set, &decay, 0), 1);
    EXPECT_EQ(GetProcessorSlot(set, &decay, 1), 2);
    set.records[0].slots[1] = 3.0f;
    EXPECT_EQ(GetProcessorSlot(set, &decay, 0), 1);  // known: no clearing
    EXPECT_EQ(set.records[0].slots[1], 3.0f);

    // Frees slot 0 only; the two pairs of &decay keep slots 1 and 2. The next new pair therefore
    // fills the gap at 0 instead of taking slot 3.
    ReleaseProcessorSlots(set, &tremolo);
    EXPECT_EQ(set.slotRegistrations.Count(), 2);
    EXPECT_EQ(GetProcessorSlot(set, &decay, 7), 0);

    // Sixteen slots; a seventeenth pair gets none, and slot operations ignore -1.
    for (int32_t key = 8; key < 21; ++key) EXPECT_GE(GetProcessorSlot(set, &decay, key), 0);
    // Slots 0 to 2 were taken and keys 8 to 20 added thirteen more, which makes sixteen. A caller
    // has to expect -1 from here on.
    EXPECT_EQ(GetProcessorSlot(set, &tremolo, 0), -1);
    EXPECT_EQ(set.slotRegistrations.Count(), 16);
    // Valid slots run from 0 to 15, so -1 and 16 are the nearest indices outside the range on
    // either side.
    SetSlotForAll(set, -1, 1.0f);
    ClearSlot(set, 16);
    // A null owner releases the registrations of all owners at once.
    ReleaseProcessorSlots(set, nullptr);
    EXPECT_EQ(set.slotRegistrations.Count(), 0);
    EXPECT_EQ(set.records[0].slots[1], 3.0f);  // values stay after release

    // Slot writes go by index alone: slot 4 has no registration at this point and is still written
    // and cleared.
    SetSlotForAll(set, 4, 0.5f);
    EXPECT_EQ(set.records[2].slots[4], 0.5f);
    ClearAllSlots(set);
    EXPECT_EQ(set.records[2].slots[4], 0.0f);
    EXPECT_EQ(set.records[0].slots[1], 0.0f);
}

TEST_F(ModulationKernels, SlotFromEnvelopeReadsTheCurrentFrequencyByMode) {
    Partials set;
    FillSet(set, {{2, 1}, {3, 1}});
    set.frequencyScale = 100.0f;
    set.FieldOf(0, Partials::kTargetFrequency) = 50.0f;  // the target is not read
    // The identity envelope returns the frequency it is read at, so the slot shows what the kernel
    // passed in: the bare harmonic number 2 in harmonic mode, and 3 * 100 = 300 in Hz mode. With a
    // mode that is neither, the slot is set to 0 rather than left at 300.
    SetSlotFromEnvelope(set, 3, IdentityEnvelope(kHarmonics));
    EXPECT_EQ(set.records[0].slots[3], 2.0f);
    SetSlotFromEnvelope(set, 3, IdentityEnvelope(kHz));
    EXPECT_EQ(set.records[1].slots[3], 300.0f);
    SetSlotFromEnvelope(set, 3, IdentityEnvelope(1));
    EXPECT_EQ(set.records[1].slots[3], 0.0f);
}

TEST_F(ModulationKernels, LFOShapes) {
    struct Case {
        int32_t shape;
        float p;
        float expected;
    };
    // The square is high on [0, 0.5) and low from 0.5 on. The triangle points lie on a wave that
    // swings between 0.5 and -0.5, half the range of the sine. The squared and square root sines
    // keep the sign of the sine, hence -1 at 0.75. Numbers that name no shape give 0.
    const Case cases[] = {
        {kLFOSine, 0.25f, 1.0f},
        {kLFOSine, 0.0f, 0.0f},
        {kLFOSquare, 0.49f, 1.0f},
        {kLFOSquare, 0.5f, -1.0f},
        {kLFOSawUp, 0.25f, -0.5f},
        {kLFOSawDown, 0.25f, 0.5f},
        {kLFOTriangle, 0.25f, 0.5f},
        {kLFOTriangle, 0.75f, -0.5f},
        {kLFOTriangle, 0.5f, 0.0f},
        {kLFOTriangle, 0.875f, -0.25f},
        {kLFOSineSquared, 0.75f, -1.0f},
        {kLFOSineCube, 0.25f, 1.0f},
        {kLFOSquareRootSine, 0.75f, -1.0f},
        {10, 0.3f, 0.0f},
        {-1, 0.3f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(LFOValue(c.shape, c.p), c.expected, 1e-6f) << c.shape << " " << c.p;
    }
    // The table is read at the truncated index, without interpolation.
    float p = 1000.7f / 16384.0f;
    // The phase lies at table position 1000.7; rounding would read entry 1001 and interpolation a
    // mix of both.
    EXPECT_EQ(LFOValue(kLFORandomSine1, p), gLFOShapeTables[kLFOTableRandomSine1][1000]);
    EXPECT_EQ(LFOValue(kLFORandomSine2, p), gLFOShapeTables[kLFOTableRandomSine2][1000]);
    // A NaN phase has no table index, and converting it to an integer is undefined in C++, so it
    // has to be caught before the lookup.
    EXPECT_EQ(LFOValue(kLFOSine, NAN), 0.0f);
}

TEST_F(ModulationKernels, TremoloAdvancesEachPartialsPhaseByItsRate) {
    Partials set;
    FillSet(set, {{1, 1.0f}, {2, 0.5f}});
    set.secondsPerSample = 1.0f / 1000.0f;
    // The address of the set serves as the owner. A fresh slot is cleared, so both phases start at
    // 0.
    const int32_t slot = GetProcessorSlot(set, &set, 0);
    // Rate = the harmonic number in Hz, depth 0.5: 250 frames move harmonic 1 a quarter
    // cycle and harmonic 2 half a cycle.
    ApplyTremolo(set, ConstantEnvelope(0.5f, kHarmonics), IdentityEnvelope(kHarmonics), slot,
                 250.0f, kLFOSine);
    // The phase advances before the LFO is read. Harmonic 1 is at 0.25, where the sine is 1, so
    // its target becomes 1 * (1 + 0.5 * 1) = 1.5; reading first would have left it at 1. Harmonic
    // 2 is at 0.5, where the sine is 0, and keeps 0.5.
    EXPECT_FLOAT_EQ(set.records[0].slots[slot], 0.25f);
    EXPECT_FLOAT_EQ(set.records[1].slots[slot], 0.5f);
    EXPECT_FLOAT_EQ(Target(set, 0), 1.5f);
    EXPECT_NEAR(Target(set, 1), 0.5f, 1e-6f);
    // The phase wraps into [0, 1).
    ApplyTremolo(set, ConstantEnvelope(0.5f, kHarmonics), IdentityEnvelope(kHarmonics), slot,
                 1000.0f, kLFOSine);
    // 1000 frames are one second, which adds one whole cycle to harmonic 1 and two to harmonic 2:
    // 1.25 and 2.5 wrap back to 0.25 and 0.5.
    EXPECT_FLOAT_EQ(set.records[0].slots[slot], 0.25f);
    EXPECT_EQ(set.records[1].slots[slot], 0.5f);
}

TEST_F(ModulationKernels, RateZeroKeepsTheInitialPhaseAsAConstantOffset) {
    Partials set;
    FillSet(set, {{1, 1.0f}, {2, 1.0f}});
    set.secondsPerSample = 1.0f / 48000.0f;
    const int32_t slot = GetProcessorSlot(set, &set, 0);
    // Seeds the phase at a quarter cycle, where the sine is 1. With rate 0 it stays there, and the
    // vibrato becomes a fixed factor of 1 + 0.1.
    SetSlotFromEnvelope(set, slot, ConstantEnvelope(0.25f, kHz));
    for (int block = 0; block < 3; ++block) {
        // Vibrato multiplies the target in place, so the targets are set anew for each block;
        // otherwise the second pass would give 1.21 instead of 1.1.
        set.FieldOf(0, Partials::kTargetFrequency) = 1.0f;
        set.FieldOf(1, Partials::kTargetFrequency) = 2.0f;
        ApplyVibrato(set, ConstantEnvelope(0.1f, kHz), ConstantEnvelope(0.0f, kHz), slot, 64,
                     kLFOSine);
        EXPECT_FLOAT_EQ(TargetFrequency(set, 0), 1.1f);
        EXPECT_FLOAT_EQ(TargetFrequency(set, 1), 2.2f);
        EXPECT_EQ(set.records[0].slots[slot], 0.25f);
    }
}

TEST_F(ModulationKernels, EnvelopeInAnotherModeStopsTheLFOAndItsEffect) {
    Partials set;
    FillSet(set, {{1, 1.0f}, {3, 1.0f}});
    set.secondsPerSample = 1.0f / 48000.0f;
    const int32_t slot = GetProcessorSlot(set, &set, 0);
    // At a quarter cycle the sine is 1, so depth 0.5 would visibly change the targets if the LFO
    // were applied by mistake.
    SetSlotForAll(set, slot, 0.25f);
    auto before = BlockBytes(set);
    ApplyTremolo(set, ConstantEnvelope(0.5f, 2), ConstantEnvelope(5.0f, 2), slot, 64, kLFOSine);
    ApplyVibrato(set, ConstantEnvelope(0.5f, 2), ConstantEnvelope(5.0f, 2), slot, 64, kLFOSine);
    EXPECT_TRUE(SameBits(before, set));
    // The phase is kept, not reset, so the LFO can go on from where it stopped. SameBits does not
    // see slots, hence the separate check.
    EXPECT_EQ(set.records[1].slots[slot], 0.25f);
    // An invalid slot leaves the set alone as well.
    ApplyTremolo(set, ConstantEnvelope(0.5f, kHz), ConstantEnvelope(5.0f, kHz), -1, 64, kLFOSine);
    EXPECT_TRUE(SameBits(before, set));
}

TEST_F(ModulationKernels, PulseWidthShapesTheHarmonics) {
    Partials set;
    FillHarmonics(set, 6);
    // The gain is |sin(pi * k * width)|. At width 0.5 that is 1 for odd k and 0 for even k, the
    // spectrum of a square wave.
    ApplyPWM(set, 0.5f, kPWMNormal);
    for (int32_t k = 1; k <= 6; ++k) {
        EXPECT_NEAR(Target(set, k - 1), k % 2 ? 1.0f : 0.0f, 1e-6f) << k;
    }
    FillHarmonics(set, 4);
    ApplyPWM(set, 0.25f, kPWMStrong);
    EXPECT_NEAR(Target(set, 1), std::sqrt(2.0f), 1e-6f);  // |sin(pi/2)| sqrt(2)
    EXPECT_NEAR(Target(set, 3), 0.0f, 1e-6f);
    FillHarmonics(set, 4);
    ApplyPWM(set, 0.25f, kPWMAggressive);
    // The sine part is 1 for harmonic 2 and sqrt(0.5) for harmonic 1, so this mode boosts harmonic
    // 2 by 2 and leaves harmonic 1 without a boost.
    EXPECT_NEAR(Target(set, 1), 2.0f, 1e-6f);
    EXPECT_NEAR(Target(set, 0), std::sqrt(0.5f), 1e-6f);

    FillHarmonics(set, 4);
    auto before = BlockBytes(set);
    // 3 is none of the modes, and the set must come back unchanged.
    ApplyPWM(set, 0.25f, 3);
    EXPECT_TRUE(SameBits(before, set));

    // A negative frequency (after a deep vibrato) reads the same magnitude, inside the
    // table.
    FillSet(set, {{-1.5f, 1.0f}, {1.5f, 1.0f}, {1e30f, 1.0f}});
    ApplyPWM(set, 0.25f, kPWMNormal);
    EXPECT_EQ(Target(set, 0), Target(set, 1));
    // 1e30 lies far beyond the range of an integer table index; the result only has to be finite.
    EXPECT_TRUE(std::isfinite(Target(set, 2)));
}

TEST_F(ModulationKernels, InharmonicityStretchesByPartialNumber) {
    Partials set;
    FillHarmonics(set, 4);
    // Each frequency n is multiplied by sqrt(1 + 0.01 * n * n), so the stretch grows with n:
    // partial 4 moves to 4 * sqrt(1.16), about 4.31.
    ApplyInharmonicity(set, 0.01f);
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_FLOAT_EQ(TargetFrequency(set, n - 1), n * std::sqrt(1.0f + 0.01f * n * n));
    }
}

TEST_F(ModulationKernels, OctaveLevelsByPositionInTheOctave) {
    const OctaveLevels levels{1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    struct Case {
        float f;
        float level;
    };
    // Halving a frequency into [1, 2) picks the level: 1 takes the first, 1.5 the second, 1.25 and
    // 1.75 the third, odd eighths the fourth, and the rest the fifth. So 96 folds to 1.5 and gets
    // level 2, 18 folds to 1.125 and gets 4, and 17 folds to 1.0625 and gets 5. Below 1 nothing is
    // folded up, so 0.5 gets 5 and not 1.
    const Case cases[] = {
        {1, 1},  {2, 1},    {4, 1},    {8, 1},    {16, 1}, {32, 1}, {64, 1}, {3, 2},
        {6, 2},  {12, 2},   {24, 2},   {48, 2},   {5, 3},  {7, 3},  {10, 3}, {14, 3},
        {20, 3}, {28, 3},   {9, 4},    {11, 4},   {13, 4}, {15, 4}, {18, 4}, {17, 5},
        {19, 5}, {1.1f, 5}, {0.5f, 5}, {2.5f, 3}, {96, 2},
    };
    for (const Case& c : cases) {
        Partials set;
        FillSet(set, {{c.f, 1.0f}});
        ApplyOctaveLevels(set, levels);
        EXPECT_EQ(Target(set, 0), c.level) << c.f;
    }
}

TEST_F(ModulationKernels, OctaveFilterFoldsHarmonicsLinearlyAndHertzLogarithmically) {
    Partials set;
    FillSet(set, {{3, 1.0f}, {5, 1.0f}, {0.5f, 1.0f}});
    // With the identity envelope and amplitude 1, the target shows the folded position itself: 3 /
    // 2 = 1.5 and 5 / 4 = 1.25.
    ApplyOctaveFilter(set, IdentityEnvelope(kHarmonics));
    EXPECT_EQ(Target(set, 0), 1.5f);
    EXPECT_EQ(Target(set, 1), 1.25f);
    EXPECT_EQ(Target(set, 2), 0.5f);  // below 1: not folded

    // 440 Hz lies 0.7495 octaves above C4; every octave of it folds to the same place.
    for (float hz : {440.0f, 110.0f, 1760.0f, 7040.0f, 55.0f}) {
        FillSet(set, {{hz / 100.0f, 1.0f}});
        // The scale has to be set after each FillSet. The checks below the loop pass frequencies
        // directly in Hz and only hold if FillSet has put the scale back to 1.
        set.frequencyScale = 100.0f;
        ApplyOctaveFilter(set, IdentityEnvelope(kHz));
        EXPECT_NEAR(Target(set, 0), 1.0f + std::log2(440.0f / 261.62558f), 2e-3f) << hz;
    }
    // The two ends of the folding octave: C4 itself reads the envelope at 1, and a frequency just
    // under C5 reads it near 2 instead of wrapping to 1.
    FillSet(set, {{261.62558f, 1.0f}, {523.25116f * 0.99999f, 1.0f}});
    ApplyOctaveFilter(set, IdentityEnvelope(kHz));
    EXPECT_NEAR(Target(set, 0), 1.0f, 1e-3f);
    EXPECT_NEAR(Target(set, 1), 2.0f, 1e-3f);

    FillSet(set, {{2, 1.0f}});
    ApplyOctaveFilter(set, IdentityEnvelope(1));
    EXPECT_EQ(Target(set, 0), 1.0f);
}

TEST_F(ModulationKernels, OctaveFoldingLeavesUnfoldablePartialsUnchanged) {
    // Folding by doubling or halving never ends for these; they are left as they are.
    Partials set;
    FillSet(set, {{0.0f, 1.0f}, {-3.0f, 0.5f}, {INFINITY, 0.25f}, {NAN, 0.125f}, {2, 1.0f}});
    // A constant gain of 0.1 marks each partial the filter touches, so a partial that keeps its
    // amplitude was skipped.
    ApplyOctaveFilter(set, ConstantEnvelope(0.1f, kHz));
    EXPECT_EQ(Target(set, 0), 1.0f);
    EXPECT_EQ(Target(set, 1), 0.5f);
    EXPECT_EQ(Target(set, 2), 0.25f);
    EXPECT_EQ(Target(set, 3), 0.125f);
    EXPECT_FLOAT_EQ(Target(set, 4), 0.1f);
    ApplyOctaveFilter(set, ConstantEnvelope(0.1f, kHarmonics));
    EXPECT_EQ(Target(set, 2), 0.25f);
    EXPECT_FLOAT_EQ(Target(set, 1), 0.05f);  // below 1 in harmonic mode: gain at -3
    // All five levels are 2, so infinity would show 0.5 whichever level it was given.
    ApplyOctaveLevels(set, {2, 2, 2, 2, 2});
    EXPECT_EQ(Target(set, 2), 0.25f);
}

TEST_F(ModulationKernels, HarmonicLevelsChangeOrReplace) {
    float levels[kHarmonicLevelCount];
    // Each level has its own value, so a result tells which entry was used: harmonics 1 to 8 use
    // entries 0 to 7, 12 uses entry 8 and 32 uses entry 11. Entry 12, which is 1.3, is for
    // frequencies not listed, here 9, 33 and 2.5.
    for (int32_t i = 0; i < kHarmonicLevelCount; ++i) levels[i] = 0.1f * (i + 1);
    Partials set;
    FillSet(set, {{1, 2}, {8, 2}, {9, 2}, {12, 2}, {32, 2}, {33, 2}, {2.5f, 2}});
    ApplyHarmonicLevels(set, false, levels);
    const float change[] = {0.2f, 1.6f, 2.6f, 1.8f, 2.4f, 2.6f, 2.6f};
    for (int32_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(Target(set, i), change[i]) << i;

    FillSet(set, {{1, 2}, {8, 2}, {9, 2}, {12, 2}});
    // Starts from a wrong gain, so the value checked below can only come from the call.
    set.outputGain = 0.0f;
    ApplyHarmonicLevels(set, true, levels);
    EXPECT_FLOAT_EQ(Target(set, 0), 0.1f);
    EXPECT_FLOAT_EQ(Target(set, 1), 0.8f);
    EXPECT_FLOAT_EQ(Target(set, 2), 2.6f);  // not listed: scaled, not summed
    EXPECT_FLOAT_EQ(Target(set, 3), 0.9f);
    // The gain is one over the sum of the replaced levels, 0.1 + 0.8 + 0.9 = 1.8. With no partials
    // the sum is 0, and the gain falls back to 1 instead of dividing by zero.
    EXPECT_FLOAT_EQ(set.outputGain, 1.0f / 1.8f);

    Partials empty;
    empty.Clear();
    ApplyHarmonicLevels(empty, true, levels);
    EXPECT_EQ(empty.outputGain, 1.0f);
}

TEST_F(ModulationKernels, EvenOddLevels) {
    Partials set;
    FillSet(set, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {2.5f, 1}});
    ApplyEvenOddLevels(set, false, 0.5f, 0.25f, 2.0f);
    const float change[] = {0.5f, 0.25f, 0.5f, 0.25f, 2.0f};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Target(set, i), change[i]) << i;
    // In replace mode the earlier targets no longer count: odd partials stay at 0.25 instead of
    // dropping to 0.25 * 0.25. The partial at 2.5 is neither even nor odd and is still scaled,
    // here to 0. The gain comes from 0.5 + 0.25 + 0.5 + 0.25 = 1.5.
    ApplyEvenOddLevels(set, true, 0.5f, 0.25f, 0.0f);
    EXPECT_EQ(Target(set, 4), 0.0f);
    EXPECT_EQ(Target(set, 1), 0.25f);
    EXPECT_FLOAT_EQ(set.outputGain, 1.0f / 1.5f);
    Partials empty;
    empty.Clear();
    ApplyEvenOddLevels(empty, true, 0.5f, 0.25f, 0.0f);
    EXPECT_EQ(empty.outputGain, 1.0f);
}

TEST_F(ModulationKernels, KernelsLeaveAnEmptySetAndUnusedLanesAlone) {
    Partials set;
    FillSet(set, {{1, 1}, {2, 1}, {3, 1}});
    // The count is cut after filling, so the lanes still hold real values that a kernel ignoring
    // the count would change.
    set.count = 0;
    set.secondsPerSample = 1.0f / 48000.0f;
    float levels[kHarmonicLevelCount] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    auto before = BlockBytes(set);
    auto run = [&] {
        const FreqEnvelope depth = ConstantEnvelope(0.5f, kHz);
        ApplyTremolo(set, depth, depth, 0, 64, kLFOSine);
        ApplyVibrato(set, depth, depth, 0, 64, kLFOSine);
        ApplyPWM(set, 0.3f, kPWMStrong);
        ApplyInharmonicity(set, 0.1f);
        ApplyOctaveFilter(set, depth);
        ApplyOctaveLevels(set, {2, 2, 2, 2, 2});
        ApplyHarmonicLevels(set, false, levels);
        ApplyEvenOddLevels(set, false, 2, 2, 2);
        ScaleAmplitudes(set, 3.0f);
        ScaleTargetFrequencies(set, 3.0f);
        ClearTargetAmplitudes(set);
    };
    run();
    EXPECT_TRUE(SameBits(before, set));
    // With two partials, the third lane keeps its values.
    set.count = 2;
    run();
    EXPECT_EQ(Target(set, 2), 1.0f);
    EXPECT_EQ(TargetFrequency(set, 2), 3.0f);
}

// The scalings run on whole blocks at once and on the last block lane by lane: every
// partial below the count changes, from the first block to the last, and no lane past it.
TEST_F(ModulationKernels, ScalingReachesEveryPartialBelowTheCountAndNoLanePast) {
    for (const int32_t count : {1, 7, 8, 9, 16, 19, 23}) {
        SCOPED_TRACE(count);
        Partials set;
        FillHarmonics(set, 24);
        // Lanes past the count keep amplitude 1 and frequency i + 1 from the fill. With a count of
        // 9, lane 8 goes from 9 to 27 while lane 9 stays at 10.
        set.count = count;
        ScaleAmplitudes(set, 2.0f);
        ScaleTargetFrequencies(set, 3.0f);
        for (int32_t i = 0; i < 24; ++i) {
            const bool below = i < count;
            EXPECT_EQ(Target(set, i), below ? 2.0f : 1.0f) << i;
            EXPECT_EQ(TargetFrequency(set, i), float(i + 1) * (below ? 3.0f : 1.0f)) << i;
        }
        ClearTargetAmplitudes(set);
        for (int32_t i = 0; i < 24; ++i) EXPECT_EQ(Target(set, i), i < count ? 0.0f : 1.0f) << i;
    }
}

TEST_F(ModulationKernels, KernelsDoNotAllocate) {
    Partials set;
    FillHarmonics(set, 40);
    set.secondsPerSample = 1.0f / 48000.0f;
    const FreqEnvelope depth = ConstantEnvelope(0.1f, kHarmonics);
    const FreqEnvelope rate = IdentityEnvelope(kHz);
    const FreqEnvelope octave = IdentityEnvelope(kHz);
    const int32_t slot = GetProcessorSlot(set, &set, 0);
    float levels[kHarmonicLevelCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const float* blocks = set.blocks.Data();
    const PartialRecord* records = set.records.Data();
    // The counter starts after the set, the envelopes and the slot are ready, so only the kernel
    // calls in the loop are measured. The targets are not reset between passes because their
    // values do not matter here.
    AllocationCounter counter;
    for (int block = 0; block < 4; ++block) {
        EXPECT_EQ(GetProcessorSlot(set, &set, 0), slot);
        ConvertPhasesToTableUnits(set);
        ApplyTremolo(set, depth, rate, slot, 64, kLFORandomSine1);
        ApplyVibrato(set, depth, rate, slot, 64, kLFOTriangle);
        ApplyPWM(set, 0.3f, kPWMNormal);
        ApplyInharmonicity(set, 0.001f);
        ApplyOctaveFilter(set, octave);
        ApplyOctaveLevels(set, {1, 1, 1, 1, 1});
        ApplyHarmonicLevels(set, true, levels);
        ApplyEvenOddLevels(set, false, 1, 1, 1);
        ScaleAmplitudes(set, 0.9f);
        UpdateIncrements(set, 48000.0f);
        SetSlotFromEnvelope(set, slot, depth);
    }
    EXPECT_EQ(counter.Count(), 0);
    // Unchanged pointers show that the kernels also left the storage in place, so addresses taken
    // before a block stay valid after it.
    EXPECT_EQ(set.blocks.Data(), blocks);
    EXPECT_EQ(set.records.Data(), records);
}

}  // namespace
