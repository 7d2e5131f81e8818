/*
 * Checks how a timeline of partial sets is analysed, interpolated, edited and stored. Most tests
 * follow one path: the fixture puts its own set in as the first breakpoint, heap-made breakpoints
 * are added behind it, AnalyzeBreakpoints pairs partials of neighbouring breakpoints under shared
 * ids, the target is sized from the id count, and InterpolateIntoNext writes one slot per id.
 * Ownership goes by place in the list: the array deletes breakpoints from index 1 on and leaves
 * index 0 to its owner. Tests that move a set to or from index 0 therefore have to tidy up by hand
 * before the array is destroyed.
 */
#include "synth/partials/PartialBreakpointArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "synth/curves/ParameterSource.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/Partials.h"
#include "tests/support/AllocationCounter.h"
#include "tests/synth/PartialsTestSets.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

float Phase(const Partials& set, int32_t i) {
    return set.FieldOf(i, Partials::kPhase);
}

// A breakpoint owned by the array (not the first).
Partials* Breakpoint(float position, std::initializer_list<TestPartial> partials) {
    // Made with new because the array deletes breakpoints behind the first one. A set from here
    // that ends up at index 0 has to be deleted by the test instead.
    auto* set = new Partials();
    FillSet(*set, partials);
    set->timelinePosition = position;
    return set;
}

// A timeline whose first breakpoint belongs to the fixture, like a source's own set.
class Timeline : public ::testing::Test {
protected:
    void SetFirst(float position, std::initializer_list<TestPartial> partials) {
        FillSet(first, partials);
        first.timelinePosition = position;
        array.breakpoints.AddItem(&first);
    }
    // A target large enough for the timeline.
    void SizeTarget() { target.SetPartialCount(std::max(array.GetIdCount(), 1)); }

    // Members are destroyed in reverse order, so the array goes before the set its list points to.
    // Keep first declared ahead of array.
    Partials first;
    PartialBreakpointArray array;
    Partials target;
};

TEST_F(Timeline, OneBreakpointInterpolatesToItself) {
    SetFirst(0.3f, {{1, 0.5f, 0.25f}, {2, 0.25f, 0.5f}, {3, 0.125f}});
    EXPECT_EQ(array.AnalyzeBreakpoints(), 3);
    SizeTarget();
    for (float x : {-1.0f, 0.0f, 0.3f, 0.7f, 2.0f}) {
        array.InterpolateIntoNext(x, target, true);
        ASSERT_EQ(target.count, 3);
        EXPECT_TRUE(target.phasesInTableUnits);
        EXPECT_EQ(Target(target, 0), 0.5f);
        EXPECT_EQ(TargetFrequency(target, 1), 2.0f);
        EXPECT_EQ(Phase(target, 0), 4096.0f);
        EXPECT_EQ(Phase(target, 1), 8192.0f);
    }
    EXPECT_EQ(target.currentSegment, 0);
    // A lone breakpoint has no neighbour to pair with, yet both counts are expected to be 1,
    // unlike the 0 that two fully paired breakpoints give.
    EXPECT_EQ(target.births, 1);
    EXPECT_EQ(target.deaths, 1);
}

TEST_F(Timeline, TwoBreakpointsInterpolateToTheirMean) {
    SetFirst(0.0f, {{1, 1.0f, 0.0f}, {2, 0.5f, 0.25f}, {3, 0.0f}});
    array.breakpoints.AddItem(Breakpoint(1.0f, {{1, 0.0f, 0.5f}, {2, 0.25f}, {3, 0.5f}}));
    EXPECT_EQ(array.AnalyzeBreakpoints(), 3);
    EXPECT_EQ(first.births, 0);
    EXPECT_EQ(first.deaths, 0);
    SizeTarget();
    array.InterpolateIntoNext(0.5f, target, true);
    ASSERT_EQ(target.count, 3);
    // Halfway between the breakpoints: 1 and 0 give 0.5, 0.5 and 0.25 give 0.375, 0 and 0.5 give
    // 0.25.
    const float means[] = {0.5f, 0.375f, 0.25f};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Target(target, i), means[i]) << i;
        EXPECT_EQ(TargetFrequency(target, i), float(i + 1)) << i;
    }
    // Phases are averaged in cycles before scaling: 0 and 0.5 give 0.25, which is 4096, and 0.25
    // and 0 give 0.125, which is 2048.
    EXPECT_EQ(Phase(target, 0), 4096.0f);
    EXPECT_EQ(Phase(target, 1), 2048.0f);
    // Without phases they stay where the oscillators left them.
    target.FieldOf(0, Partials::kPhase) = 77.0f;
    array.InterpolateIntoNext(0.25f, target, false);
    EXPECT_EQ(Phase(target, 0), 77.0f);
    EXPECT_EQ(Target(target, 0), 0.75f);
}

// 103 lies 3 % above 100, so the default match distance joins the two into one gliding partial,
// and a distance of 0.02 splits them. The distance only takes effect through a new
// AnalyzeBreakpoints call.
TEST_F(Timeline, PartialsPairByProximityWithinTheMatchDistance) {
    SetFirst(0.0f, {{100, 1.0f}});
    array.breakpoints.AddItem(Breakpoint(1.0f, {{103, 0.5f}}));
    EXPECT_EQ(array.AnalyzeBreakpoints(), 1);
    SizeTarget();
    array.InterpolateIntoNext(0.5f, target, true);
    EXPECT_EQ(TargetFrequency(target, 0), 101.5f);
    EXPECT_EQ(Target(target, 0), 0.75f);

    // Closer than 3 % only: the first dies and the second is born, under two ids.
    array.matchDistance = 0.02f;
    EXPECT_EQ(array.AnalyzeBreakpoints(), 2);
    EXPECT_EQ(first.deaths, 1);
    EXPECT_EQ(first.births, 1);
    // The id count has grown from 1 to 2, so the target must be sized again before it is filled.
    SizeTarget();
    array.InterpolateIntoNext(0.5f, target, true);
    ASSERT_EQ(target.count, 2);
    // An unpaired partial keeps its own frequency and only its amplitude moves: 100 fades from 1
    // to 0 and stands at 0.5, while 103 rises from 0 to 0.5 and stands at 0.25.
    EXPECT_EQ(TargetFrequency(target, 0), 100.0f);
    EXPECT_EQ(Target(target, 0), 0.5f);
    EXPECT_EQ(TargetFrequency(target, 1), 103.0f);
    EXPECT_EQ(Target(target, 1), 0.25f);
}

TEST_F(Timeline, ProximityPairsMutualNearestNeighbours) {
    // 100 and 104 both lie near 102; 104 is the nearer, so 100 dies.
    SetFirst(0.0f, {{100, 1.0f}, {104, 1.0f}, {200, 1.0f}});
    // In plain difference 100 and 104 are both 2 away from 102. As a ratio, 104/102 is about
    // 1.0196 and 102/100 is 1.02, so 104 is the nearer and passes its id on.
    array.breakpoints.AddItem(Breakpoint(1.0f, {{102, 1.0f}, {200, 0.5f}}));
    EXPECT_EQ(array.AnalyzeBreakpoints(), 3);
    EXPECT_EQ(first.deaths, 1);
    EXPECT_EQ(first.births, 0);
    SizeTarget();
    // At the very end of the segment the dying partial still has its slot, at amplitude 0, so the
    // ids behind it do not move up.
    array.InterpolateIntoNext(1.0f, target, true);
    EXPECT_EQ(Target(target, 0), 0.0f);  // 100 faded out
    EXPECT_EQ(TargetFrequency(target, 1), 102.0f);
    EXPECT_EQ(Target(target, 2), 0.5f);
}

// One slot can hold only one frequency per segment. If 300 took the id of 200 in the segment where
// 200 fades out, the slot would have to carry both at once.
TEST_F(Timeline, BirthsNeverTakeAnIdFreedInTheSameSegment) {
    SetFirst(0.0f, {{100, 1.0f}, {200, 1.0f}});
    array.breakpoints.AddItem(Breakpoint(0.5f, {{100, 1.0f}, {300, 1.0f}}));
    array.breakpoints.AddItem(Breakpoint(1.0f, {{100, 1.0f}, {300, 1.0f}, {400, 1.0f}}));
    // With a distance of 0 only equal frequencies pair, so 200 and 300 cannot be joined.
    array.matchDistance = 0.0f;
    EXPECT_EQ(array.AnalyzeBreakpoints(), 3);
    SizeTarget();
    // First segment: id 1 fades 200 out, 300 is born under the new id 2.
    array.InterpolateIntoNext(0.25f, target, true);
    EXPECT_EQ(TargetFrequency(target, 1), 200.0f);
    EXPECT_EQ(Target(target, 1), 0.5f);
    EXPECT_EQ(TargetFrequency(target, 2), 300.0f);
    EXPECT_EQ(Target(target, 2), 0.5f);
    // Second segment: id 1 is free again and 400 takes it; 300 keeps id 2.
    array.InterpolateIntoNext(0.75f, target, true);
    ASSERT_EQ(target.count, 3);
    EXPECT_EQ(TargetFrequency(target, 1), 400.0f);
    EXPECT_EQ(Target(target, 1), 0.5f);
    EXPECT_EQ(TargetFrequency(target, 2), 300.0f);
    EXPECT_EQ(Target(target, 2), 1.0f);
    EXPECT_EQ(target.currentSegment, 1);
    // The target takes the counts of the segment it was filled from: between 0.5 and 1 only 400 is
    // born and nothing dies.
    EXPECT_EQ(target.births, 1);
    EXPECT_EQ(target.deaths, 0);
    // The ids in use are 0, 1 and 2, so despite the name this value is one past the last id.
    EXPECT_EQ(array.GetHighestPartialId(), 3);
}

TEST_F(Timeline, EqualFrequenciesPairOnlyOnce) {
    // Two partials at 100 must not both follow the single partial at 100 of the next
    // breakpoint: the second fades out.
    SetFirst(0.0f, {{100, 0.5f}, {100, 0.25f}});
    array.breakpoints.AddItem(Breakpoint(0.5f, {{100, 1.0f}, {300, 1.0f}}));
    array.breakpoints.AddItem(Breakpoint(1.0f, {{150, 1.0f}, {300, 1.0f}}));
    array.matchDistance = 0.0f;
    EXPECT_EQ(array.AnalyzeBreakpoints(), 3);
    SizeTarget();
    // Position 0.5 is still the end of the first segment: id 0 has gone from 0.5 to 1, id 1 has
    // faded from 0.25 to 0, and 300 is fully in under id 2.
    array.InterpolateIntoNext(0.5f, target, true);
    EXPECT_EQ(Target(target, 0), 1.0f);
    EXPECT_EQ(Target(target, 1), 0.0f);
    EXPECT_EQ(TargetFrequency(target, 2), 300.0f);
    // In the next segment 100 dies and 150 is born; no id keeps a stale partial.
    array.InterpolateIntoNext(1.0f, target, true);
    float total = 0.0f;
    for (int32_t i = 0; i < target.count; ++i) total += Target(target, i);
    // At the end only 150 and 300 sound, each at 1, and 100 has reached 0. A partial left over in
    // any slot would push the sum above 2.
    EXPECT_EQ(total, 2.0f);
}

TEST_F(Timeline, SegmentChoiceAtTheBreakpoints) {
    SetFirst(0.2f, {{1, 0.0f}});
    array.breakpoints.AddItem(Breakpoint(0.5f, {{1, 1.0f}}));
    array.breakpoints.AddItem(Breakpoint(0.5f, {{1, 3.0f}}));  // a jump
    array.breakpoints.AddItem(Breakpoint(0.8f, {{1, 5.0f}}));
    array.AnalyzeBreakpoints();
    SizeTarget();
    struct Case {
        float x;
        int32_t segment;
        float amplitude;
    };
    // A position on a breakpoint belongs to the segment that ends there, so 0.5 gives 1 and not
    // the 3 after the jump. The zero-length segment 1 is not chosen in any case here. Positions
    // outside the breakpoints hold the nearest end, and NaN acts like a position before the first.
    // Inside segment 2, 0.65 is halfway from 3 to 5 and gives 4.
    const Case cases[] = {
        {0.0f, 0, 0.0f},  {0.2f, 0, 0.0f}, {0.35f, 0, 0.5f}, {0.5f, 0, 1.0f},
        {0.65f, 2, 4.0f}, {0.8f, 2, 5.0f}, {1.0f, 2, 5.0f},  {NAN, 0, 0.0f},
    };
    for (const Case& c : cases) {
        array.InterpolateIntoNext(c.x, target, true);
        EXPECT_EQ(target.currentSegment, c.segment) << c.x;
        EXPECT_NEAR(Target(target, 0), c.amplitude, 1e-6f) << c.x;
    }
}

// Stands in for a modulated parameter: it returns a set value and keeps the note it was asked for,
// which shows that the note is passed through.
class FixedParameter : public ParameterSource {
public:
    float GetCurrentValue(const VoiceContext*, uint8_t note) override {
        lastNote = note;
        return value;
    }
    float value = 0.0f;
    uint8_t lastNote = 0;
};

TEST_F(Timeline, VoicesReadThePositionInPercent) {
    SetFirst(0.0f, {{1, 0.0f}});
    array.breakpoints.AddItem(Breakpoint(1.0f, {{1, 1.0f}}));
    array.AnalyzeBreakpoints();
    SizeTarget();
    array.InterpolateForVoice(nullptr, target, 60);  // no parameter: nothing
    // -1 is the value of a target that has not been filled yet, so it shows that the call returned
    // without writing.
    EXPECT_EQ(target.currentSegment, -1);
    FixedParameter parameter;
    // The parameter counts in percent, so 25 becomes position 0.25, and the amplitude going from 0
    // to 1 is 0.25 there.
    parameter.value = 25.0f;
    array.timelineParameter = &parameter;
    target.FieldOf(0, Partials::kPhase) = 9.0f;
    array.InterpolateForVoiceNoFlag(nullptr, target, 64);
    EXPECT_EQ(Target(target, 0), 0.25f);
    EXPECT_EQ(Phase(target, 0), 9.0f);
    EXPECT_EQ(parameter.lastNote, 64);
    array.InterpolateForVoice(nullptr, target, 255);
    // Unlike the NoFlag call, this one writes phases: both breakpoints have phase 0, which
    // replaces the 9 set above.
    EXPECT_EQ(Phase(target, 0), 0.0f);
}

TEST_F(Timeline, InterpolationDoesNotAllocateAndStaysInsideTheTarget) {
    SetFirst(0.0f, {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}});
    array.breakpoints.AddItem(Breakpoint(0.5f, {{1.5f, 1.0f}, {2, 0.5f}, {7, 1.0f}}));
    array.breakpoints.AddItem(Breakpoint(1.0f, {{1, 1.0f}}));
    array.AnalyzeBreakpoints();
    SizeTarget();
    // The block address is kept to show that the storage sized beforehand is filled in place. The
    // counter starts after all set-up, so only interpolation is measured.
    const float* blocks = target.blocks.Data();
    AllocationCounter counter;
    for (float x = 0.0f; x <= 1.0f; x += 0.01f) array.InterpolateIntoNext(x, target, true);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(target.blocks.Data(), blocks);

    // A target with fewer blocks than the ids need is written only as far as it reaches.
    Partials big;
    big.Clear();
    for (int32_t k = 1; k <= 20; ++k) big.AddPartial(float(k), 1.0f, 0.0f);
    big.timelinePosition = 1.0f;
    PartialBreakpointArray other;
    Partials small;
    small.Clear();
    small.AddPartial(1.0f, 1.0f, 0.0f);
    small.timelinePosition = 0.0f;
    other.breakpoints.AddItem(&small);
    other.breakpoints.AddItem(&big);
    EXPECT_EQ(other.AnalyzeBreakpoints(), 20);
    Partials tiny;
    tiny.SetPartialCount(1);
    // Room for 64 floats is enough for 8 partials, so only 8 of the 20 ids are written and count
    // has to say so.
    tiny.blocks.SetCount(64);
    other.InterpolateIntoNext(0.5f, tiny, true);
    EXPECT_EQ(tiny.count, 8);
    // big sits at index 1, where the array would delete it although it lives on the stack.
    // Emptying the list itself deletes nothing.
    other.breakpoints.MakeEmpty();  // both belong to this test
}

TEST_F(Timeline, CheckConsistencyThinsAndDeletesDroppedBreakpoints) {
    SetFirst(0.0f, {{1, 0.0f}});
    const float positions[] = {0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f};
    // These pointers serve only to identify the survivors. CheckConsistency deletes added[2] and
    // added[5], which must not be used after it.
    std::vector<Partials*> added;
    for (float p : positions) {
        added.push_back(Breakpoint(p, {{1, p}}));
        array.breakpoints.AddItem(added.back());
    }
    array.CheckConsistency();  // dropped breakpoints are deleted; the sanitizer sees leaks
    // Of seven breakpoints four stay. A run at one position between the ends shrinks to its first
    // and last, which is enough to describe a jump, while 0 and 1 keep one each.
    ASSERT_EQ(array.breakpoints.CountItems(), 4);
    EXPECT_EQ(array.breakpoints.ItemAt(0), added[0]);  // the last at 0
    EXPECT_EQ(array.breakpoints.ItemAt(1), added[1]);  // the first at 0.5
    EXPECT_EQ(array.breakpoints.ItemAt(2), added[3]);  // the last at 0.5
    EXPECT_EQ(array.breakpoints.ItemAt(3), added[4]);  // the first at 1
    // The owner's breakpoint left the list without being deleted (it lives on the stack).
    EXPECT_EQ(array.breakpoints.IndexOf(&first), -1);
    // The array's owner now holds the new first breakpoint.
    Partials* newFirst = array.breakpoints.ItemAt(0);
    // Whatever is at index 0 is spared, even if it was made on the heap. So the new first
    // breakpoint has to be taken out of the list and deleted here.
    array.MakeEmpty();
    EXPECT_EQ(array.breakpoints.CountItems(), 1);
    array.breakpoints.MakeEmpty();
    delete newFirst;
}

TEST_F(Timeline, CheckConsistencyClampsAndSorts) {
    SetFirst(0.4f, {{1, 0.0f}});
    Partials* late = Breakpoint(NAN, {{1, 1.0f}});
    Partials* high = Breakpoint(3.0f, {{1, 2.0f}});
    Partials* low = Breakpoint(-2.0f, {{1, 3.0f}});
    array.breakpoints.AddItem(late);
    array.breakpoints.AddItem(high);
    array.breakpoints.AddItem(low);
    array.CheckConsistency();
    // NaN and -2 both go to 0 (the later of them stays), 3 goes to 1.
    ASSERT_EQ(array.breakpoints.CountItems(), 3);
    // low was added after late, and both end up at 0. For low to be the one that stays,
    // breakpoints at equal positions must keep their list order when sorted.
    EXPECT_EQ(array.breakpoints.ItemAt(0), low);
    EXPECT_EQ(array.breakpoints.ItemAt(1), &first);
    EXPECT_EQ(array.breakpoints.ItemAt(2), high);
    EXPECT_EQ(high->timelinePosition, 1.0f);
    // The owner's set is no longer first: hand it back before the array deletes it.
    array.breakpoints.RemoveItem(&first);
    // The list goes from low, first, high to first, low, high, so the fixture's set is back at the
    // index the array does not delete. low is then removed before its delete so that it is not
    // deleted twice.
    array.breakpoints.AddItemAt(&first, 0);
    array.breakpoints.RemoveItem(low);
    delete low;
}

TEST_F(Timeline, InsertBreakpointHoldsTheSpectrumAtItsPosition) {
    SetFirst(0.0f, {{1, 1.0f}, {2, 0.0f}});
    array.breakpoints.AddItem(Breakpoint(1.0f, {{1, 0.0f}, {2, 1.0f}}));
    array.AnalyzeBreakpoints();
    // A position at or before the first breakpoint adds nothing and returns index 0, which keeps
    // the owner's set in first place.
    EXPECT_EQ(array.InsertBreakpointAt(0.0f, false, true), 0);
    EXPECT_EQ(array.InsertBreakpointAt(-0.5f, false, true), 0);
    EXPECT_EQ(array.breakpoints.CountItems(), 2);

    EXPECT_EQ(array.InsertBreakpointAt(0.25f, false, true), 1);
    ASSERT_EQ(array.breakpoints.CountItems(), 3);
    Partials* inserted = array.breakpoints.ItemAt(1);
    EXPECT_EQ(inserted->timelinePosition, 0.25f);
    EXPECT_EQ(inserted->creationFlag, 1);
    EXPECT_TRUE(inserted->isBreakpoint);
    ASSERT_EQ(inserted->count, 2);
    // A quarter of the way along, the amplitude falling from 1 to 0 is 0.75 and the one rising
    // from 0 to 1 is 0.25.
    EXPECT_EQ(inserted->FieldOf(0, Partials::kAmplitude), 0.75f);
    EXPECT_EQ(inserted->FieldOf(1, Partials::kAmplitude), 0.25f);
    EXPECT_FALSE(inserted->phasesInTableUnits);  // the analysis reads cycles
    // The timeline sounds the same with the new breakpoint.
    SizeTarget();
    array.InterpolateIntoNext(0.125f, target, true);
    // Between the old breakpoint at 0 and the new one at 0.25 the amplitude is halfway from 1 to
    // 0.75, the same 0.875 the line gave before. No separate AnalyzeBreakpoints call was needed
    // after the insertion.
    EXPECT_EQ(Target(target, 0), 0.875f);

    // After the last breakpoint, or with the copy flag: a copy of the one before.
    EXPECT_EQ(array.InsertBreakpointAt(1.5f, false, false), 3);
    EXPECT_EQ(array.breakpoints.ItemAt(3)->FieldOf(1, Partials::kAmplitude), 1.0f);
    EXPECT_EQ(array.InsertBreakpointAt(0.5f, true, false), 2);
    // The copy takes 0.75 from the breakpoint at 0.25. Interpolating at 0.5 would have given 0.5,
    // so the value tells the two ways apart.
    EXPECT_EQ(array.breakpoints.ItemAt(2)->FieldOf(0, Partials::kAmplitude), 0.75f);
    EXPECT_EQ(array.breakpoints.CountItems(), 5);
}

TEST_F(Timeline, GetBreakpointAtInsertsAnEmptySet) {
    SetFirst(0.2f, {{1, 1.0f}});
    array.breakpoints.AddItem(Breakpoint(0.8f, {{1, 1.0f}}));
    Partials* middle = array.GetBreakpointAt(0.5f, true);
    EXPECT_EQ(array.breakpoints.ItemAt(1), middle);
    EXPECT_EQ(middle->count, 0);
    EXPECT_EQ(middle->timelinePosition, 0.5f);
    EXPECT_EQ(middle->creationFlag, 1);
    Partials* early = array.GetBreakpointAt(0.1f, false);
    // The list is now out of position order, with 0.1 behind 0.8, and CheckConsistency is the call
    // that sorts it. Appending leaves the owner's set at index 0.
    EXPECT_EQ(array.breakpoints.LastItem(), early);  // nothing before it: appended
}

// Builds a straight line between two points, each given as frequency and amplitude.
NoiseSegment* Segment(float f0, float f1, float a0, float a1) {
    auto* s = new NoiseSegment();
    s->points.AddItem({f0, a0});
    s->points.AddItem({f1, a1});
    return s;
}

TEST_F(Timeline, NoiseSegmentsInterpolatePairwise) {
    SetFirst(0.0f, {});
    first.noiseSegments.AddItem(Segment(300, 400, 1.0f, 1.0f));
    first.noiseSegments.AddItem(Segment(100, 200, 1.0f, 0.0f));  // sorted by start first
    Partials* second = Breakpoint(1.0f, {});
    second->noiseSegments.AddItem(Segment(200, 400, 0.0f, 1.0f));
    array.breakpoints.AddItem(second);

    array.InterpolateNoiseSegments(0.5f, target);
    ASSERT_EQ(target.noiseSegments.CountItems(), 2);
    // The breakpoint's own list has been reordered, so interpolating noise changes its sources.
    // Pairing goes by index after this sort: 100 to 200 meets 200 to 400, and 300 to 400 is left
    // over.
    EXPECT_EQ(first.noiseSegments.ItemAt(0)->GetFirstFrequency(), 100.0f);
    const NoiseSegment& pair = *target.noiseSegments.ItemAt(0);
    ASSERT_EQ(pair.points.Count(), PartialBreakpointArray::kNoisePoints);
    // Both edges are averaged separately: 100 and 200 give 150, 200 and 400 give 300. The pair is
    // resampled to a fixed number of points.
    EXPECT_EQ(pair.GetFirstFrequency(), 150.0f);
    EXPECT_EQ(pair.GetLastFrequency(), 300.0f);
    for (int32_t j : {0, 80, 159}) {
        EXPECT_NEAR(pair.points[j].amplitude, 0.5f, 1e-6f) << j;  // a falls as b rises
    }
    const NoiseSegment& fading = *target.noiseSegments.ItemAt(1);
    ASSERT_EQ(fading.points.Count(), 2);
    // The segment without a partner keeps its two points and frequencies, and only its amplitude
    // fades, from 1 to 0.5 at the halfway position.
    EXPECT_EQ(fading.points[0].frequency, 300.0f);
    EXPECT_EQ(fading.points[1].amplitude, 0.5f);

    // At or beyond the ends: copies of the end breakpoint's segments.
    array.InterpolateNoiseSegments(2.0f, target);
    ASSERT_EQ(target.noiseSegments.CountItems(), 1);
    // A copy keeps the original two points and is not resampled. The target's segment count
    // follows the breakpoint in both directions, down to 1 here and back to 2 below.
    EXPECT_EQ(target.noiseSegments.ItemAt(0)->points.Count(), 2);
    EXPECT_EQ(target.noiseSegments.ItemAt(0)->points[0].frequency, 200.0f);
    array.InterpolateNoiseSegments(0.0f, target);
    EXPECT_EQ(target.noiseSegments.CountItems(), 2);
    EXPECT_EQ(target.noiseSegments.ItemAt(1)->points[0].amplitude, 1.0f);
}

TEST_F(Timeline, NoiseInterpolationReusesItsStorage) {
    SetFirst(0.0f, {});
    first.noiseSegments.AddItem(Segment(100, 200, 1.0f, 0.0f));
    first.noiseSegments.AddItem(Segment(300, 400, 1.0f, 1.0f));
    Partials* second = Breakpoint(1.0f, {});
    second->noiseSegments.AddItem(Segment(200, 400, 0.0f, 1.0f));
    array.breakpoints.AddItem(second);
    // Warm up over the whole range once, then no block allocates.
    for (float x = 0.0f; x <= 1.0f; x += 0.1f) array.InterpolateNoiseSegments(x, target);
    std::vector<const FreqAmpl*> storage;
    // Reserved before counting starts, because a growing vector would be counted as well. The loop
    // below makes about ten passes, so 16 places are enough.
    storage.reserve(16);
    AllocationCounter counter;
    for (float x = 0.05f; x <= 1.0f; x += 0.1f) {
        array.InterpolateNoiseSegments(x, target);
        storage.push_back(target.noiseSegments.ItemAt(0)->points.Data());
    }
    EXPECT_EQ(counter.Count(), 0);
    // The same address at every step shows that the point array is refilled and not replaced.
    for (const FreqAmpl* p : storage) EXPECT_EQ(p, storage[0]);
}

TEST_F(Timeline, ChunkRoundTrip) {
    SetFirst(0.0f, {{1, 1.0f, 0.25f}, {2, 0.5f}});
    array.breakpoints.AddItem(Breakpoint(0.6f, {{1, 0.0f}, {3, 0.5f}}));
    array.interpolationType = PartialBreakpointArray::kSimple;
    array.matchDistance = 0.07f;
    PBuffer buffer;
    array.Flatten(buffer);

    PartialBreakpointArray loaded;
    // Flatten leaves the position at the end of what it wrote, so the buffer must be rewound
    // before reading.
    buffer.position = 0;
    ASSERT_EQ(loaded.Unflatten(buffer), 0);
    EXPECT_EQ(loaded.interpolationType, PartialBreakpointArray::kSimple);
    EXPECT_EQ(loaded.matchDistance, 0.07f);
    ASSERT_EQ(loaded.breakpoints.CountItems(), 2);
    Partials* a = loaded.breakpoints.ItemAt(0);
    Partials* b = loaded.breakpoints.ItemAt(1);
    EXPECT_EQ(a->creationFlag, 1);
    EXPECT_EQ(b->timelinePosition, 0.6f);
    EXPECT_EQ(a->FieldOf(0, Partials::kPhase), 0.25f);
    EXPECT_EQ(b->FieldOf(1, Partials::kFrequency), 3.0f);
    // The partials at 1 pair, 2 dies and 3 is born, which makes three ids.
    EXPECT_EQ(loaded.GetIdCount(), 3);  // analysed on reading
    // The loaded first breakpoint belongs to the caller.
    loaded.MakeEmpty();
    // The array has deleted b and kept a. a leaves the list first, so that the array no longer
    // points to it once it is deleted.
    loaded.breakpoints.MakeEmpty();
    delete a;

    PBuffer options;
    array.FlattenOptions(options);
    PartialBreakpointArray other;
    options.position = 0;
    EXPECT_EQ(other.UnflattenOptions(options), 0);
    EXPECT_EQ(other.matchDistance, 0.07f);
    EXPECT_EQ(other.interpolationType, PartialBreakpointArray::kSimple);
}

// A chunk is either taken whole or refused with -1. The list and the options must not change
// before everything has been read successfully.
TEST_F(Timeline, BadChunksAreRefusedAndChangeNothing) {
    SetFirst(0.0f, {{1, 1.0f}});
    array.breakpoints.AddItem(Breakpoint(1.0f, {{2, 1.0f}}));
    PBuffer good;
    array.Flatten(good);

    // Each case reads into a fresh array with a breakpoint and match distance of its own, so that
    // a partly applied chunk would show.
    auto expectRefused = [&](PBuffer& buffer, const char* what) {
        PartialBreakpointArray target;
        Partials own;
        own.timelinePosition = 0.5f;
        target.breakpoints.AddItem(&own);
        target.matchDistance = 0.01f;
        buffer.position = 0;
        EXPECT_EQ(target.Unflatten(buffer), -1) << what;
        EXPECT_EQ(target.breakpoints.CountItems(), 1) << what;
        EXPECT_EQ(target.breakpoints.ItemAt(0), &own) << what;
        EXPECT_EQ(target.matchDistance, 0.01f) << what;
    };
    // Overwrites four bytes in a copy, so good stays usable for the next case. The header fields
    // used below are the tag at 0, the version at 4 and the breakpoint count at 20, with the
    // breakpoints starting at 24.
    auto patched = [&](int32_t offset, int32_t value) {
        PBuffer copy(good);
        std::memcpy(copy.data + offset, &value, 4);
        return copy;
    };
    PBuffer version = patched(4, 2);
    expectRefused(version, "version 2");
    PBuffer tag = patched(0, 0x50427278);
    expectRefused(tag, "wrong tag");
    PBuffer count = patched(20, 1000000);
    expectRefused(count, "count beyond the data");
    PBuffer negative = patched(20, -1);
    expectRefused(negative, "negative count");
    // The second breakpoint's 'Part' chunk has a wrong version.
    const int32_t second = good.position - (good.position - 24) / 2;
    // The offset above relies on both breakpoints having one partial and so the same chunk size.
    // If good ended at 124, each would take 50 bytes and the second would start at 74. Giving one
    // of them more partials breaks this, which the tag check below would catch.
    PBuffer part(good);
    int32_t partTag = 0;
    std::memcpy(&partTag, part.data + second, 4);
    ASSERT_EQ(static_cast<uint32_t>(partTag), Partials::kChunkTag);
    std::memcpy(part.data + second + 4, "\x07\0\0\0", 4);
    // The first breakpoint reads correctly before the second fails, so this case shows that sets
    // already read are dropped.
    expectRefused(part, "bad breakpoint");
    PBuffer cut;
    // The buffer uses the bytes of good without its last 10, so the data ends inside the second
    // breakpoint.
    cut.Borrow(good.data, good.position - 10);
    expectRefused(cut, "truncated");
    PBuffer empty;
    expectRefused(empty, "empty");

    PBuffer options;
    array.FlattenOptions(options);
    PBuffer shortOptions;
    shortOptions.Borrow(options.data, 14);
    array.matchDistance = 0.03f;
    EXPECT_EQ(array.UnflattenOptions(shortOptions), -1);
    // FlattenOptions left the position at the end. Without the rewind the read could fail for lack
    // of data and not because of the version patched in next.
    options.position = 0;
    std::memcpy(options.data + 4, "\x02\0\0\0", 4);
    EXPECT_EQ(array.UnflattenOptions(options), -1);
    EXPECT_EQ(array.matchDistance, 0.03f);
}

TEST_F(Timeline, MakeEmptyKeepsTheOwnersBreakpoint) {
    SetFirst(0.0f, {{1, 1.0f}});
    for (float p : {0.2f, 0.4f, 1.0f}) array.breakpoints.AddItem(Breakpoint(p, {{1, p}}));
    array.MakeEmpty();
    ASSERT_EQ(array.breakpoints.CountItems(), 1);
    EXPECT_EQ(array.breakpoints.ItemAt(0), &first);
    EXPECT_EQ(array.AnalyzeBreakpoints(), 1);
    // An array without breakpoints has no ids, and both interpolations must return before touching
    // the target, which has not been sized in this test.
    PartialBreakpointArray none;
    EXPECT_EQ(none.AnalyzeBreakpoints(), 0);
    none.InterpolateIntoNext(0.5f, target, true);
    none.InterpolateNoiseSegments(0.5f, target);
    EXPECT_EQ(target.currentSegment, -1);
}

}  // namespace
