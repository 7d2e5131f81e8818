/*
 * Exercises the functions that edit a Partials set: reading and writing one partial, snapping and
 * scaling, selection, removal, and reshaping of noise segments. Each test builds a small set with
 * known values, applies an edit and reads the result back through the accessors or straight from
 * the fields. Edits within a test mostly build on one another, so their order matters and the
 * expected numbers depend on the steps before them. Random edits are checked by copying the
 * generator state beforehand and replaying the draws from that copy.
 */
#include "synth/partials/PartialsEditing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/system/Random.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/NoiseSegmentEditing.h"
#include "synth/partials/Partials.h"
#include "tests/synth/PartialsTestSets.h"

namespace {

// Adds to the current selection without clearing it. Indices are not range checked here, so they
// must lie below the record count.
void Select(Partials& set, std::initializer_list<int32_t> indices) {
    for (int32_t i : indices) set.records[i].selected = 1;
}

// Collects the indices in ascending order, so results compare directly with a sorted list. It
// walks the records, whose number can differ from set.count after RemovePartialData.
std::vector<int32_t> Selected(const Partials& set) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < set.records.Count(); ++i) {
        if (set.records[i].selected != 0) out.push_back(i);
    }
    return out;
}

TEST(PartialsEditing, AccessorsReadAndWriteOnePartial) {
    Partials set;
    FillSet(set, {{1, 0.5f, 0.25f}, {2, 0.25f}});
    EXPECT_EQ(GetCount(set), 2);
    EXPECT_EQ(GetAmplitude(set, 0), 0.5f);
    // Phase is stored as a fraction of a turn: 0.25 reads as pi / 2 radians or 90 degrees.
    EXPECT_FLOAT_EQ(GetPhaseRadians(set, 0), std::numbers::pi_v<float> / 2);
    EXPECT_EQ(GetPhaseDegrees(set, 0), 90.0f);
    SetPhaseDegrees(set, 1, 180.0f);
    EXPECT_EQ(GetPhase(set, 1), 0.5f);
    SetPhaseRadians(set, 1, std::numbers::pi_v<float> / 2);
    EXPECT_FLOAT_EQ(GetPhase(set, 1), 0.25f);
    SetFrequency(set, 1, 3.0f);
    SetAmplitude(set, 1, 0.7f);
    SetTargetAmplitude(set, 1, 0.1f);
    SetTargetFrequency(set, 1, 4.0f);
    SetAmplitudeStep(set, 1, 0.01f);
    SetFrequencyStep(set, 1, 0.02f);
    EXPECT_EQ(GetFrequency(set, 1), 3.0f);
    EXPECT_EQ(GetAmplitude(set, 1), 0.7f);
    EXPECT_EQ(GetTargetAmplitude(set, 1), 0.1f);
    EXPECT_EQ(GetTargetFrequency(set, 1), 4.0f);
    EXPECT_EQ(GetAmplitudeStep(set, 1), 0.01f);
    EXPECT_EQ(GetFrequencyStep(set, 1), 0.02f);
    SetIncrement(set, 0, 100.0f);
    EXPECT_EQ(GetIncrement(set, 0), 100.0f);
    // 100 is kept as given, but 16384 reads back as 0, so that value already lies outside the
    // range stored unchanged.
    SetIncrement(set, 0, 16384.0f);
    EXPECT_EQ(GetIncrement(set, 0), 0.0f);

    RandomState saved;
    // The state has to be taken before the call, because RandomizePhase advances the shared
    // generator. Drawing from the copy then gives the same number.
    GetRandomState(&saved);
    RandomizePhase(set, 0);
    RandomState replay = saved;
    EXPECT_EQ(GetPhase(set, 0), RandomUnitFloat(&replay));

    // Indices outside the set are ignored.
    SetAmplitude(set, 2, 9.0f);
    SetAmplitude(set, -1, 9.0f);
    EXPECT_EQ(GetAmplitude(set, 5000), 0.0f);
    EXPECT_EQ(GetFrequency(set, -3), 0.0f);
    // Index 2 is the first slot behind the two partials. It is read straight from the block, since
    // the getter returns 0 for a bad index even if the write had landed.
    EXPECT_EQ(set.FieldOf(2, Partials::kAmplitude), 0.0f);
}

TEST(PartialsEditing, SnapAndShiftSilenceWhatWouldFallToZero) {
    struct Case {
        float frequency;
        float grid;
        float snapped;
        float amplitude;
    };
    // The frequency goes to the nearest multiple of the grid, halves upward: 1.25 / 0.5 = 2.5
    // becomes 3 steps, hence 1.5. 0.2 on a grid of 1 would land on 0, so the frequency stays and
    // the amplitude drops to 0. A grid of 0.3 leaves 1.3 alone instead of moving it to 1.2, so not
    // every grid value snaps.
    const Case cases[] = {
        {1.3f, 0.5f, 1.5f, 1}, {1.7f, 0.5f, 1.5f, 1},  {1.25f, 0.5f, 1.5f, 1},
        {2.6f, 1.0f, 3.0f, 1}, {1.1f, 0.25f, 1.0f, 1}, {0.2f, 1.0f, 0.2f, 0},
        {1.3f, 0.3f, 1.3f, 1},
    };
    for (const Case& c : cases) {
        Partials set;
        FillSet(set, {{c.frequency, 1.0f}});
        SnapFrequency(set, 0, c.grid);
        EXPECT_FLOAT_EQ(GetFrequency(set, 0), c.snapped) << c.frequency << " " << c.grid;
        EXPECT_EQ(GetAmplitude(set, 0), c.amplitude) << c.frequency << " " << c.grid;
    }
    Partials set;
    FillSet(set, {{2, 1.0f}});
    ShiftFrequency(set, 0, 0.5f);
    EXPECT_EQ(GetFrequency(set, 0), 2.5f);
    // 2.5 - 2.5 would give 0 Hz, so the old frequency is kept and the partial is silenced instead.
    ShiftFrequency(set, 0, -2.5f);
    EXPECT_EQ(GetFrequency(set, 0), 2.5f);
    EXPECT_EQ(GetAmplitude(set, 0), 0.0f);
}

TEST(PartialsEditing, SelectionHelpers) {
    Partials set;
    FillHarmonics(set, 20);
    SelectEveryOther(set, 1);
    EXPECT_EQ(Selected(set), (std::vector<int32_t>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
    // Clears 3, 5, 7 and so on up to 19; index 1 lies before the start and survives.
    DeselectEveryOther(set, 3);
    EXPECT_EQ(Selected(set), (std::vector<int32_t>{1}));
    DeselectAll(set);
    EXPECT_TRUE(Selected(set).empty());

    // From partial index 1 (frequency 2): 2, 4, 8, 16; the fundamental is not looked at.
    SelectOctavesOf(set, 1);
    EXPECT_EQ(Selected(set), (std::vector<int32_t>{1, 3, 7, 15}));
    // Index 3 is frequency 4, so 4, 8 and 16 are cleared, the base included. Frequency 2 is an
    // octave below and stays selected.
    DeselectOctavesOf(set, 3);
    EXPECT_EQ(Selected(set), (std::vector<int32_t>{1}));

    // A partial at 0 Hz has no octaves.
    FillSet(set, {{0, 1}, {0, 1}, {1, 1}});
    SelectOctavesOf(set, 0);
    // The base itself is still selected, but the second partial at 0 Hz does not count as its
    // octave.
    EXPECT_EQ(Selected(set), (std::vector<int32_t>{0}));

    FillHarmonics(set, 4);
    Select(set, {0, 2});
    std::vector<int32_t> visited;
    ForEachSelectedPartial(set, [&](PartialRecord& record, int32_t i) {
        EXPECT_NE(record.selected, 0);
        visited.push_back(i);
    });
    EXPECT_EQ(visited, (std::vector<int32_t>{0, 2}));
}

// Whatever the base, its exact doublings are octaves (a ratio taken with the rounded
// inverse of the base misses 2 for 41, 47 and many others).
TEST(PartialsEditing, OctavesOfEveryWholeBase) {
    Partials set;
    for (int b = 1; b <= 400; ++b) {
        const float f = static_cast<float>(b);
        // 3 * f is the one entry that is no octave, so index 2 must stay out. 1024 * f is ten
        // octaves up and shows that distance does not spoil the match.
        FillSet(set, {{f, 1}, {2 * f, 1}, {3 * f, 1}, {4 * f, 1}, {8 * f, 1}, {1024 * f, 1}});
        SelectOctavesOf(set, 0);
        ASSERT_EQ(Selected(set), (std::vector<int32_t>{0, 1, 3, 4, 5})) << "base " << b;
    }
}

TEST(PartialsEditing, ScalingSelectedAmplitudesCanSeedSilence) {
    Partials set;
    FillSet(set, {{1, 0.0f}, {2, 0.5f}, {3, 0.0f}});
    Select(set, {0, 1});
    ScaleSelectedAmplitudes(set, 2.0f, true);
    EXPECT_FLOAT_EQ(GetAmplitude(set, 0), 0.02f);
    EXPECT_EQ(GetAmplitude(set, 1), 1.0f);
    EXPECT_EQ(GetTargetAmplitude(set, 1), 1.0f);
    EXPECT_EQ(GetAmplitude(set, 2), 0.0f);  // not selected
    FillSet(set, {{1, 0.0f}});
    Select(set, {0});
    ScaleSelectedAmplitudes(set, 2.0f, false);
    EXPECT_EQ(GetAmplitude(set, 0), 0.0f);
    // Seeding needs a factor that raises the level: at 0.5 a silent partial stays at 0 even with
    // the flag set.
    ScaleSelectedAmplitudes(set, 0.5f, true);
    EXPECT_EQ(GetAmplitude(set, 0), 0.0f);
}

TEST(PartialsEditing, ScalingSelectedPhasesWrapsDegrees) {
    struct Case {
        float phase;
        float x;
        bool seed;
        float degrees;
    };
    // Degrees are multiplied and wrapped into one turn: 270 x 2 = 540 gives 180, and 90 x -1 = -90
    // gives 270. Seeding looks at the phase before scaling: 0 x 2 becomes 0.01, while 180 x 2 =
    // 360 wraps to a plain 0.
    const Case cases[] = {
        {0.25f, 2.0f, false, 180.0f},  {0.75f, 2.0f, false, 180.0f}, {0.5f, 5.0f, false, 180.0f},
        {0.25f, -1.0f, false, 270.0f}, {0.5f, -3.0f, false, 180.0f}, {0.5f, 2.0f, false, 0.0f},
        {0.0f, 2.0f, true, 0.01f},     {0.0f, 0.5f, true, 0.0f},     {0.5f, 2.0f, true, 0.0f},
        {0.5f, 2.5f, false, 90.0f},
    };
    for (const Case& c : cases) {
        Partials set;
        FillSet(set, {{1, 1.0f, c.phase}});
        Select(set, {0});
        ScaleSelectedPhases(set, c.x, c.seed);
        // The tolerance is a tenth of the 0.01 degree seed, so a seeded phase cannot pass for 0.
        EXPECT_NEAR(GetPhaseDegrees(set, 0), c.degrees, 1e-3f) << c.phase << " x " << c.x;
    }
}

TEST(PartialsEditing, FrequenciesFlipsAndRandomAmplitudes) {
    Partials set;
    FillSet(set, {{1, -0.5f, 0.75f}, {2, -0.25f, 0.25f}, {3, 0.5f}});
    // A sign flip equals half a turn: -0.5 at phase 0.75 becomes 0.5 at 1.25, which wraps to 0.25.
    // The positive third partial keeps its phase.
    FlipNegativeAmplitudes(set);
    EXPECT_EQ(GetAmplitude(set, 0), 0.5f);
    EXPECT_EQ(GetPhase(set, 0), 0.25f);
    EXPECT_EQ(GetPhase(set, 1), 0.75f);
    EXPECT_EQ(GetPhase(set, 2), 0.0f);
    ScaleFrequencies(set, 1.5f);
    EXPECT_EQ(GetFrequency(set, 1), 3.0f);

    // Partial i varies by up to min(8 / i, 1) x a x x / 2, drawn in index order.
    FillSet(set, {});
    for (int32_t i = 0; i < 20; ++i) set.AddPartial(float(i + 1), 1.0f, 0.0f);
    RandomState saved;
    GetRandomState(&saved);
    RandomizeAmplitudes(set, 1.0f);
    RandomState replay = saved;
    float sum = 0.0f;
    for (int32_t i = 0; i < 20; ++i) {
        // Index 0 is handled apart to avoid dividing by zero. Up to index 8 the limit is 1 and r
        // is 0.5; at index 16 it is 8 / 16, so r is 0.25 and the range 0.75 to 1.25.
        float r = (i == 0 ? 1.0f : std::min(8.0f / float(i), 1.0f)) * 0.5f;
        // One draw per partial, in the same order as the edit; an extra or missing draw would
        // shift every later expectation.
        float expected = RandomFloatInRange(1.0f - r, 1.0f + r, &replay);
        EXPECT_EQ(GetAmplitude(set, i), expected) << i;
        sum += expected;
    }
    // The gain becomes the inverse of the amplitude sum, so the partials together add up to a
    // level of 1.
    EXPECT_FLOAT_EQ(set.outputGain, 1.0f / sum);

    // Amounts that cross zero leave positive amplitudes with shifted phases.
    FillSet(set, {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}, {4, 1.0f}});
    // With amount 4 the first round draws from 1 - 2 to 1 + 2, so values below zero are possible;
    // repeating makes them likely.
    for (int round = 0; round < 5; ++round) RandomizeAmplitudes(set, 4.0f);
    for (int32_t i = 0; i < 4; ++i) EXPECT_GE(GetAmplitude(set, i), 0.0f);
}

TEST(PartialsEditing, RemovingPartialsKeepsTheTailClear) {
    Partials set;
    FillHarmonics(set, 10);
    // Covers the first partial, one in the middle and two adjacent ones at the end. Frequencies 1,
    // 4, 9 and 10 go, and the rest close up in order.
    Select(set, {0, 3, 8, 9});
    RemoveSelectedPartials(set);
    ASSERT_EQ(set.count, 6);
    EXPECT_EQ(set.records.Count(), 6);
    const float left[] = {2, 3, 5, 6, 7, 8};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(GetFrequency(set, i), left[i]);
    // Every field behind the new count must read 0, both in the slots just vacated and in some
    // that were never filled.
    for (int32_t f = 0; f < Partials::kFieldCount; ++f) {
        for (int32_t i = 6; i < 16; ++i) EXPECT_EQ(set.FieldOf(i, f), 0.0f) << i << " " << f;
    }
    EXPECT_TRUE(Selected(set).empty());

    RemovePartial(set, 0);
    EXPECT_EQ(set.count, 5);
    EXPECT_EQ(GetFrequency(set, 0), 3.0f);
    // Block data only: the records stay.
    RemovePartialData(set, 4);
    EXPECT_EQ(set.count, 4);
    EXPECT_EQ(set.records.Count(), 5);
    RemovePartial(set, 10);
    EXPECT_EQ(set.count, 4);
}

TEST(PartialsEditing, HeaderCopyAndEmptyText) {
    Partials a;
    a.frequencyScale = 220.0f;
    a.outputGain = 0.3f;
    a.harmonicMode = 0;
    a.noiseMode = 1;
    a.density = 42.0f;
    a.isBreakpoint = true;
    a.generator = {5, 6};
    Partials b;
    CopyHeaderTo(a, b);
    EXPECT_EQ(b.frequencyScale, 220.0f);
    EXPECT_EQ(b.outputGain, 0.3f);
    EXPECT_EQ(b.harmonicMode, 0);
    EXPECT_EQ(b.noiseMode, 1);
    EXPECT_EQ(b.density, 42.0f);
    EXPECT_TRUE(b.isBreakpoint);
    EXPECT_EQ(b.generator.s1, 6u);
    EXPECT_EQ(b.count, 100);  // partials untouched
    EXPECT_TRUE(ReturnEmptyPString().IsEmpty());
}

// Segment 0 has three points, its peak in the middle, and is not selected; segment 1 is flat from
// 1000 to 2000 and selected. An edit of the selected segments must therefore change segment 1 and
// leave segment 0 alone.
class NoiseEditing : public ::testing::Test {
protected:
    void SetUp() override {
        set.Clear();
        auto* a = new NoiseSegment();
        a->points.AddItem({100, 0.5f});
        a->points.AddItem({200, 1.0f});
        a->points.AddItem({300, 0.25f});
        auto* b = new NoiseSegment();
        b->points.AddItem({1000, 0.5f});
        b->points.AddItem({2000, 0.5f});
        b->selected = true;
        set.noiseSegments.AddItem(a);
        set.noiseSegments.AddItem(b);
    }
    // Dereferences without a check, so s must be a valid index. The lookup is made anew on each
    // call, so after a removal the same index can mean another segment.
    NoiseSegment& Segment(int32_t s) { return *set.noiseSegments.ItemAt(s); }

    Partials set;
};

TEST_F(NoiseEditing, ScaleShiftAndWidth) {
    ScaleNoiseSegment(set, 0, 2.0f);
    EXPECT_EQ(Segment(0).points[1].amplitude, 2.0f);
    ScaleSelectedNoiseSegments(set, 0.5f);
    EXPECT_EQ(Segment(1).points[0].amplitude, 0.25f);
    EXPECT_EQ(Segment(0).points[0].amplitude, 1.0f);

    // Width scales about the centre: 100 to 300 around 200 becomes 0 to 400, with the middle point
    // fixed.
    ScaleNoiseSegmentWidth(set, 0, 2.0f);
    EXPECT_EQ(Segment(0).points[0].frequency, 0.0f);
    EXPECT_EQ(Segment(0).points[1].frequency, 200.0f);
    EXPECT_EQ(Segment(0).points[2].frequency, 400.0f);
    // 1000 to 2000 shrinks around 1500 to 1250 to 1750, which the later steps start from.
    ScaleSelectedNoiseSegmentWidths(set, 0.5f);
    EXPECT_EQ(Segment(1).points[0].frequency, 1250.0f);
    ScaleNoiseSegmentFrequencies(set, 0, 1.5f);
    EXPECT_EQ(Segment(0).points[2].frequency, 600.0f);
    // Here the frequencies themselves are multiplied, not the distance from the centre: 1750 x 2 =
    // 3500, and the start moves to 2500.
    ScaleSelectedNoiseSegmentFrequencies(set, 2.0f);
    EXPECT_EQ(Segment(1).points[1].frequency, 3500.0f);
    ShiftNoiseSegment(set, 0, 10.0f);
    EXPECT_EQ(Segment(0).points[0].frequency, 10.0f);
    ShiftSelectedNoiseSegments(set, -500.0f);
    EXPECT_EQ(Segment(1).points[0].frequency, 2000.0f);
    EXPECT_EQ(GetNoiseSegmentStart(set, 1), 2000.0f);
    EXPECT_EQ(GetNoiseSegmentEnd(set, 1), 3000.0f);
    // Invalid indices change and read nothing.
    ShiftNoiseSegment(set, 2, 10.0f);
    EXPECT_EQ(GetNoiseSegmentPeak(set, 7), 0.0f);
}

TEST_F(NoiseEditing, PeakAndEnds) {
    EXPECT_EQ(GetNoiseSegmentPeak(set, 0), 1.0f);
    // All points scale by new peak over old, so the first one goes from 0.5 to 0.25. The return
    // value is the peak really set, which for a negative request is the floor of 0.001.
    EXPECT_EQ(SetNoiseSegmentPeak(set, 0, 0.5f), 0.5f);
    EXPECT_EQ(Segment(0).points[0].amplitude, 0.25f);
    EXPECT_EQ(SetNoiseSegmentPeak(set, 0, -1.0f), 0.001f);
    EXPECT_FLOAT_EQ(GetNoiseSegmentPeak(set, 0), 0.001f);

    // The setters return the edge in force afterwards, so a refused move gives back the old value.
    EXPECT_EQ(SetNoiseSegmentStart(set, 0, 300.0f), 100.0f);  // at the end: nothing
    EXPECT_EQ(SetNoiseSegmentStart(set, 0, 500.0f), 100.0f);
    EXPECT_EQ(Segment(0).points[0].frequency, 100.0f);
    // The end stays put and inner points keep their relative place: 200 was halfway from 100 to
    // 300, so it moves to 250, halfway from 200 to 300.
    EXPECT_EQ(SetNoiseSegmentStart(set, 0, 200.0f), 200.0f);
    EXPECT_EQ(Segment(0).points[0].frequency, 200.0f);
    EXPECT_EQ(Segment(0).points[1].frequency, 250.0f);
    EXPECT_EQ(Segment(0).points[2].frequency, 300.0f);
    EXPECT_EQ(SetNoiseSegmentEnd(set, 0, 200.0f), 300.0f);
    EXPECT_EQ(SetNoiseSegmentEnd(set, 0, 400.0f), 400.0f);
    EXPECT_EQ(Segment(0).points[1].frequency, 300.0f);

    // A segment of zero width cannot be stretched.
    Segment(1).points[1].frequency = 1000.0f;
    EXPECT_EQ(SetNoiseSegmentStart(set, 1, 500.0f), 1000.0f);
    EXPECT_EQ(SetNoiseSegmentEnd(set, 1, 1500.0f), 1000.0f);
    EXPECT_EQ(Segment(1).points[0].frequency, 1000.0f);
    EXPECT_EQ(Segment(1).points[1].frequency, 1000.0f);
}

TEST_F(NoiseEditing, ShapeConversions) {
    // The outer frequencies stay, inner points go, and both ends take the peak amplitude.
    ConvertNoiseSegmentToRectangle(set, 0);
    ASSERT_EQ(Segment(0).points.Count(), 2);
    EXPECT_EQ(Segment(0).points[0].frequency, 100.0f);
    EXPECT_EQ(Segment(0).points[1].frequency, 300.0f);
    EXPECT_EQ(Segment(0).points[0].amplitude, 1.0f);
    EXPECT_EQ(Segment(0).points[1].amplitude, 1.0f);

    ConvertNoiseSegmentToSinc(set, 0);
    ASSERT_EQ(Segment(0).points.Count(), 160);
    EXPECT_EQ(Segment(0).points[0].frequency, 100.0f);
    // Points are spaced by width / 160, so the last lies one step before the old end, at 298.75
    // instead of 300, and index 80 falls exactly on the middle.
    EXPECT_FLOAT_EQ(Segment(0).points[159].frequency, 100.0f + 159.0f * 200.0f / 160.0f);
    EXPECT_EQ(Segment(0).points[80].amplitude, 1.0f);          // the middle
    EXPECT_NEAR(Segment(0).points[0].amplitude, 0.0f, 1e-6f);  // the edge

    ConvertSelectedNoiseSegmentsToPink(set);
    ASSERT_EQ(Segment(1).points.Count(), 160);
    EXPECT_NEAR(Segment(1).points[0].amplitude, 0.5f, 1e-6f);
    // 3 dB (pink) or 6 dB (brown) per octave above the start.
    float f = Segment(1).points[80].frequency;  // 1500 Hz
    EXPECT_EQ(f, 1500.0f);
    // 1500 Hz is about 0.585 octaves above 1000, a drop of roughly 1.75 dB, which takes 0.5 to
    // about 0.41.
    EXPECT_NEAR(Segment(1).points[80].amplitude,
                0.5f * std::pow(10.0f, -3.0f * std::log2(f / 1000.0f) / 20.0f), 1e-5f);
    ConvertNoiseSegmentToBrown(set, 1);
    // The frequency is read again because the pink segment's last point was at 1993.75, which puts
    // index 80 at 1496.875 instead of 1500.
    f = Segment(1).points[80].frequency;  // the pink segment ended below 2000 Hz
    EXPECT_NEAR(Segment(1).points[80].amplitude,
                0.5f * std::pow(10.0f, -6.0f * std::log2(f / 1000.0f) / 20.0f), 1e-5f);
    // Taken beforehand, since the conversion to a rectangle must keep the shortened end exactly.
    const float end = Segment(1).GetLastFrequency();
    ConvertSelectedNoiseSegmentsToRectangle(set);
    EXPECT_EQ(Segment(1).points.Count(), 2);
    EXPECT_EQ(Segment(1).points[1].frequency, end);
    EXPECT_FLOAT_EQ(Segment(1).points[1].amplitude, 0.5f);
    ConvertSelectedNoiseSegmentsToSinc(set);
    ConvertSelectedNoiseSegmentsToBrown(set);
    EXPECT_EQ(Segment(1).points.Count(), 160);

    // Silent and zero-start segments give silence, not NaN.
    Segment(0).points.SetCount(2);
    // Counting octaves from a start of 0 Hz would divide by zero, and the peak is 0 as well.
    Segment(0).points[0] = {0.0f, 0.0f};
    Segment(0).points[1] = {100.0f, 0.0f};
    ConvertNoiseSegmentToPink(set, 0);
    // NaN compares unequal to everything, so this equality also catches it.
    for (const FreqAmpl& p : Segment(0).points) EXPECT_EQ(p.amplitude, 0.0f);
}

TEST_F(NoiseEditing, RemovingSegments) {
    RemoveNoiseSegment(set, 0);
    ASSERT_EQ(set.noiseSegments.CountItems(), 1);
    // The selected flag tells that the survivor is the former segment 1, now at index 0.
    EXPECT_TRUE(Segment(0).selected);
    RemoveNoiseSegment(set, 3);
    EXPECT_EQ(set.noiseSegments.CountItems(), 1);
    set.RemoveSelectedNoiseSegments();
    EXPECT_EQ(set.noiseSegments.CountItems(), 0);
}

}  // namespace
