// The storage of a parameter's controller assignments: grown arrays keep every transfer-curve
// point, a moved record takes its curve's storage along, removal by index shifts the later
// records down, and a parameter removes an assignment by its key and publishes the rest.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/containers/TArray.h"
#include "engine/control/MIDIControllerInfo.h"
#include "engine/control/MIDIInputState.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/VoiceContext.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "tests/engine/TestParameter.h"

namespace {

// A record whose curve has `points` points with values that tell the record apart.
MIDIControllerInfo Assignment(uint8_t source, int32_t points) {
    MIDIControllerInfo info;
    info.source = source;
    // The key is derived from the source, so ExpectAssignment can tell that both fields still
    // belong to the same record after a move or shift.
    info.key = 1000u + source;
    // Source 3 with 4 points gives first arguments 0, 0.25, 0.5 and 0.75 and values 3.00 to 3.03.
    // The division keeps the first argument below 1, and with 0 points the loop does not run, so
    // nothing is divided by zero.
    for (int32_t p = 0; p < points; ++p)
        info.curve.InsertPoint(static_cast<float>(p) / static_cast<float>(points),
                               static_cast<float>(source) + 0.01f * static_cast<float>(p), 1.0f,
                               kCurvePower, 0);
    // The curve holds a second array beside its points; one entry in it shows whether both arrays
    // follow the record.
    info.curve.randomTable.AddItem(static_cast<float>(source));
    return info;
}

void ExpectAssignment(const MIDIControllerInfo& info, uint8_t source, int32_t points) {
    // The cast makes the trace print a number; a uint8_t would be streamed as a character.
    SCOPED_TRACE(static_cast<int>(source));
    EXPECT_EQ(info.source, source);
    EXPECT_EQ(info.key, 1000u + source);
    // A wrong count ends this helper before GetPoint is dereferenced below. The ASSERT returns
    // only from the helper, so the calling test goes on with its next record.
    ASSERT_EQ(info.curve.CountPoints(), points);
    for (int32_t p = 0; p < points; ++p)
        EXPECT_FLOAT_EQ(info.curve.GetPoint(p)->value,
                        static_cast<float>(source) + 0.01f * static_cast<float>(p));
    ASSERT_EQ(info.curve.randomTable.Count(), 1);
    EXPECT_EQ(info.curve.randomTable[0], static_cast<float>(source));
}

// Keeps the list's order, so one comparison of vectors checks both which records are left and
// where they stand.
std::vector<uint8_t> Sources(const TArray<MIDIControllerInfo>& list) {
    std::vector<uint8_t> sources;
    for (const MIDIControllerInfo& info : list) sources.push_back(info.source);
    return sources;
}

TEST(ControllerAssignments, AGrownArrayKeepsEveryTransferCurvePoint) {
    struct Case {
        const char* what;
        int32_t reserve;
        bool force;
        bool reallocates;
    };
    const Case cases[] = {
        {"grown past its capacity", 40, false, true},
        {"forced to its own capacity", 4, true, true},
        {"asked for less without force", 2, false, false},
        {"asked for its capacity without force", 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TArray<MIDIControllerInfo> list;
        // Room for four with three records added means the adds fit, and the address taken after
        // them can change only through the second Reserve.
        list.Reserve(4);
        for (uint8_t s = 1; s <= 3; ++s) list.AddItem(Assignment(s, 3 + s));
        const MIDIControllerInfo* before = list.Data();
        list.Reserve(c.reserve, c.force);
        // The old address is only compared, never read through, since its block may be gone by
        // now.
        EXPECT_EQ(list.Data() != before, c.reallocates);
        EXPECT_EQ(list.Capacity(), c.reallocates ? c.reserve : 4);
        ASSERT_EQ(list.Count(), 3);
        // Records have 4, 5 and 6 points, so a curve that ended up with its neighbour's record
        // fails on the count alone.
        for (uint8_t s = 1; s <= 3; ++s) ExpectAssignment(list[s - 1], s, 3 + s);
    }
}

TEST(ControllerAssignments, GrowingOneAtATimeKeepsEveryPoint) {
    TArray<MIDIControllerInfo> list;
    list.SetGrowStep(2);
    // The point count runs through 1 to 7: s = 6 gives 7 points and s = 7 gives 1. Checking waits
    // until all forty are in, so the early records have been through every growth.
    for (uint8_t s = 1; s <= 40; ++s) list.AddItem(Assignment(s, 1 + s % 7));
    for (uint8_t s = 1; s <= 40; ++s) ExpectAssignment(list[s - 1], s, 1 + s % 7);
}

TEST(ControllerAssignments, AMovedRecordTakesItsCurveAlong) {
    MIDIControllerInfo from = Assignment(7, 5);
    // Assignment does not set these five fields, so they get values here that a move must carry
    // over.
    from.disabled = 1;
    from.mode = MIDIControllerInfo::kReplace;
    from.controllerId = 9;
    from.min = -2.0f;
    from.max = 3.0f;
    // Taken before the move, because afterwards the source no longer holds the address to compare
    // with.
    const CurvePoint* points = from.curve.points.Data();
    MIDIControllerInfo to(std::move(from));
    ExpectAssignment(to, 7, 5);
    EXPECT_EQ(to.curve.points.Data(), points) << "the storage itself moved";
    EXPECT_EQ(to.disabled, 1);
    EXPECT_EQ(to.mode, MIDIControllerInfo::kReplace);
    EXPECT_EQ(to.controllerId, 9u);
    EXPECT_EQ(to.min, -2.0f);
    EXPECT_EQ(to.max, 3.0f);
    // Reading the moved-from record is deliberate: it must be left empty with a null pointer, so
    // that only one of the two records owns the storage when both are destroyed.
    EXPECT_EQ(from.curve.CountPoints(), 0);
    EXPECT_EQ(from.curve.points.Data(), nullptr);
    EXPECT_EQ(from.curve.randomTable.Count(), 0);

    // A copied curve has storage of its own.
    const MultiSegmentCurve copy(to.curve);
    EXPECT_NE(copy.points.Data(), to.curve.points.Data());
    ASSERT_EQ(copy.CountPoints(), 5);
    // Index 4 is the last of the five points, with value 7.04.
    EXPECT_EQ(copy.GetPoint(4)->value, to.curve.GetPoint(4)->value);
    EXPECT_EQ(copy.randomTable[0], 7.0f);
}

TEST(ControllerAssignments, RemoveAtShiftsTheLaterRecordsDown) {
    struct Case {
        const char* what;
        int index;
        std::vector<uint8_t> left;
    };
    const Case cases[] = {
        {"the first", 0, {2, 3, 4}},        {"one inside", 1, {1, 3, 4}},
        {"the last", 3, {1, 2, 3}},         {"below the list", -1, {1, 2, 3, 4}},
        {"past the list", 4, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TArray<MIDIControllerInfo> list;
        for (uint8_t s = 1; s <= 4; ++s) list.AddItem(Assignment(s, s));
        list.RemoveAt(c.index);
        EXPECT_EQ(Sources(list), c.left);
        // Each record was built with as many points as its source number, so `left` gives both
        // expected values. After removing index 1, slot 1 must hold source 3 with 3 points.
        for (int i = 0; i < list.Count(); ++i) ExpectAssignment(list[i], c.left[i], c.left[i]);
    }
    TArray<MIDIControllerInfo> empty;
    empty.RemoveAt(0);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(ControllerAssignments, AParameterRemovesAnAssignmentByItsKeyAndPublishes) {
    MIDIParameter parameter(kTestLevel);
    parameter.SetValue(0.2f);
    // The keys are copied out at once and used from here on, because an assignment's index changes
    // when an earlier one is removed.
    const uint32_t first = parameter.AddController(64, 0)->key;
    const uint32_t second = parameter.AddController(7, 0)->key;
    const uint32_t third = parameter.AddController(65, 0)->key;

    // No count is -1, so the 2 expected below must have been written by the call.
    int32_t remaining = -1;
    EXPECT_TRUE(parameter.RemoveController(second, &remaining));
    EXPECT_EQ(remaining, 2);
    EXPECT_EQ(parameter.IndexOfController(first), 0);
    EXPECT_EQ(parameter.IndexOfController(third), 1) << "moved down into the gap";
    EXPECT_EQ(parameter.IndexOfController(second), -1);

    EXPECT_FALSE(parameter.RemoveController(second, &remaining)) << "gone already";
    EXPECT_EQ(remaining, 2);
    // Key 0 matches no assignment here, and the count pointer may be null.
    EXPECT_FALSE(parameter.RemoveController(0, nullptr));

    // The render path plays what is left: CC 64 replaces the base value with its own 0..1;
    // CC 65 at 0 adds -0.5 (its curve starts at a quarter of -1..+1).
    MIDIInputState input;
    // The message is packed with the status in the low byte, then the controller number, then the
    // value: 0xB0 is a control change on the first channel, and 127 is full scale.
    input.ProcessMessage(0xB0u | 64u << 8 | 127u << 16, nullptr, nullptr);
    input.ProcessMessage(0xB0u | 65u << 8, nullptr, nullptr);
    VoiceContext context;
    context.input = &input;
    // 1.0 from CC 64 plus -0.5 from CC 65 gives 0.5; the base value 0.2 has no part in it.
    EXPECT_NEAR(parameter.GetCurrentValue(&context, 60), 0.5f, 1e-6f);
    EXPECT_TRUE(parameter.RemoveController(third, &remaining));
    EXPECT_EQ(remaining, 1);
    EXPECT_NEAR(parameter.GetCurrentValue(&context, 60), 1.0f, 1e-6f);
    EXPECT_TRUE(parameter.RemoveController(first, &remaining));
    EXPECT_EQ(remaining, 0);
    EXPECT_FALSE(parameter.HasControllers());
    // The input still holds 127 for CC 64, but with no assignment left it no longer reaches the
    // parameter.
    EXPECT_FLOAT_EQ(parameter.GetCurrentValue(&context, 60), 0.2f) << "the base value again";
}

}  // namespace
