/*
 * Checks the controllers a sound computes for itself: how they get ids and names, which value each
 * type gives at a time, and how the roster that holds them is written, read, stashed and restored.
 * Tests of pure values build a roster without a manager and pass microseconds to Evaluate. Tests
 * of triggers take the roster of a SoundManager, set its sampleRate to 1000 so that a sample
 * position is a millisecond, and move samplePosition by hand between note calls and GetValue.
 * Chunk tests write bytes into a PBuffer, read them back through a view, and compare flattened
 * snapshots. Whether a roster holds macros depends on one static switch shared by all rosters, so
 * a test that turns it on also has to turn it off.
 */
#include "engine/control/VirtualControllerRoster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <set>
#include <thread>

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIInputState.h"
#include "engine/control/MIDIParameter.h"
#include "engine/sound/SoundManager.h"
#include "synth/curves/MultiSegmentCurve.h"

namespace {

// Writing leaves a buffer's position at its end, so reading needs a second buffer over the same
// bytes that starts at 0. The default n of -1 takes all that was written; an n from 0 up gives a
// chunk cut after n bytes.
PBuffer View(const PBuffer& written, int32_t n = -1) {
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

// Evaluate takes microseconds, so a time in milliseconds is multiplied by this: 50 * kMs is 50000.
constexpr uint64_t kMs = 1000;  // microseconds

// The roster's chunk as it stands, to compare before and after a refused read.
PBuffer Snapshot(VirtualControllerRoster& roster) {
    // Tests that compare snapshots check nextId separately, next to the bytes.
    PBuffer out;
    roster.Flatten(out);
    return out;
}

// One controller record written by hand.
void WriteRecord(PBuffer& b, int32_t type, int32_t trigger, int32_t id, float p0 = 1.0f) {
    // The order is the record's layout: type, trigger, id, name, six float settings, two integers.
    // Only the first setting can be chosen, which is enough to plant a NaN. The id is signed here,
    // so -5 is stored as the bits of an unsigned number close to the top of the range.
    b.WriteInt32(type).WriteInt32(trigger).WriteInt32(id).WritePString(PString("Rec"));
    b.WriteFloat(p0);
    for (int32_t i = 1; i < 6; ++i) b.WriteFloat(0.0f);
    b.WriteInt32(0).WriteInt32(0);
}

// The count is written as given and not taken from the records, so a test can promise two records
// and supply one. The records are copied through a view because their own position is at their
// end, where nothing is left to read.
PBuffer ChunkWith(const PBuffer& records, int32_t count) {
    PBuffer b;
    b.WriteInt32(static_cast<int32_t>(VirtualControllerRoster::kTag)).WriteInt32(1);
    b.WriteInt32(count);
    PBuffer tail = View(records);
    tail.ReadRestInto(b);
    return b;
}

// Turns the macros on for one test.
struct MacrosOn {
    // The switch has to be on before a roster is constructed, as construction already creates the
    // macros; declare this first in the test. The destructor turns it off even when a failed
    // ASSERT leaves the test early, so later tests start without macros.
    MacrosOn() { VirtualControllerRoster::SetMacrosEnabled(true); }
    ~MacrosOn() { VirtualControllerRoster::SetMacrosEnabled(false); }
};

}  // namespace

TEST(VirtualControllerRoster, CreationNamesAndIds) {
    VirtualControllerRoster roster(nullptr);
    EXPECT_EQ(roster.typeList.CountItems(), 5);
    EXPECT_EQ(roster.CreateVirtualController(kVirtualControllerLFO, nullptr), 1);
    // Type 2 is refused, yet the attempt costs an id, so the next controller gets 3. Its name
    // still says #2: the number in the name is not the id.
    EXPECT_EQ(roster.CreateVirtualController(2, nullptr), -1);  // uses up id 2
    VirtualControllerInstance* second = nullptr;
    EXPECT_EQ(roster.CreateVirtualController(kVirtualControllerLFO, &second), 3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name, "LFO #2");
    EXPECT_EQ(second->trigger, kTriggerKeyPress);
    EXPECT_EQ(second->p[0], 5.0f);
    EXPECT_EQ(second->p[4], 0.5f);
    // A macro's id is 10000 plus its index, while its name counts from 1: index 4 gives id 10004
    // and "Macro 5".
    EXPECT_EQ(roster.CreateMacro(4, nullptr), 10004);
    EXPECT_EQ(roster.GetControllerName(10004), "Macro 5");
    EXPECT_EQ(roster.GetControllerName(0), "Unspecified Automation");
    EXPECT_EQ(roster.GetControllerName(2), "Not found");
    EXPECT_TRUE(roster.HasEditor(1));
    EXPECT_FALSE(roster.HasEditor(10004));
    EXPECT_FALSE(roster.HasEditor(2));
    // An id without controller reads 0 rather than failing, so an assignment may outlive its
    // controller.
    EXPECT_EQ(roster.GetValue(2, 60), 0.0f);

    VirtualControllerInstance* envelope = nullptr;
    // A custom envelope is created with a curve that already has one point.
    roster.CreateVirtualController(kVirtualControllerCustomEnvelope, &envelope);
    ASSERT_NE(envelope->curve, nullptr);
    EXPECT_EQ(envelope->curve->CountPoints(), 1);
    EXPECT_EQ(envelope->p[0], 5.0f);
    // Emptying the roster also starts the ids again from 1, including the one lost to the refused
    // type.
    roster.RemoveAllInstances();
    EXPECT_EQ(roster.CountInstances(), 0);
    EXPECT_EQ(roster.nextId, 1u);
}

// Only a controller computed from the time since its start has a trigger that matters.
TEST(VirtualControllerRoster, DependsOnPassingTimeByType) {
    VirtualControllerRoster roster(nullptr);
    const struct {
        int32_t type;
        bool depends;
    } cases[] = {
        {kVirtualControllerUnspecified, false},   {kVirtualControllerLFO, true},
        {kVirtualControllerSampleAndHold, true},  {kVirtualControllerPassingTime, true},
        {kVirtualControllerCustomEnvelope, true},
    };
    for (const auto& c : cases) {
        // The unspecified type can be created and gets a real id, although it does not depend on
        // time. The ASSERT stops a refused creation, -1, from being cast to a huge unsigned id.
        const int32_t id = roster.CreateVirtualController(c.type, nullptr);
        ASSERT_GT(id, 0) << c.type;
        EXPECT_EQ(roster.DependsOnPassingTime(static_cast<uint32_t>(id)), c.depends) << c.type;
    }
    const int32_t macro = roster.CreateMacro(0, nullptr);
    EXPECT_FALSE(roster.DependsOnPassingTime(static_cast<uint32_t>(macro))) << "a macro";
    EXPECT_FALSE(roster.DependsOnPassingTime(0)) << "no controller has id 0";
    EXPECT_FALSE(roster.DependsOnPassingTime(999)) << "an id without controller";
}

// The LFO's value is (sin(2 pi * cycles) * depth + 1) / 2. At the default 5 Hz, 50 ms is a quarter
// cycle, so depth 1 gives 1 and depth 0.5 gives 0.75; 150 ms is three quarters of a cycle and
// gives 0.25.
TEST(VirtualControllerRoster, Evaluate) {
    VirtualControllerRoster roster(nullptr);
    VirtualControllerInstance* lfo = nullptr;
    roster.CreateVirtualController(kVirtualControllerLFO, &lfo);
    EXPECT_NEAR(roster.Evaluate(lfo, 0), 0.5f, 1e-6);
    EXPECT_NEAR(roster.Evaluate(lfo, 50 * kMs), 1.0f, 1e-6);
    lfo->p[1] = 0.5f;
    EXPECT_NEAR(roster.Evaluate(lfo, 50 * kMs), 0.75f, 1e-6);
    EXPECT_NEAR(roster.Evaluate(lfo, 150 * kMs), 0.25f, 1e-6);
    lfo->p[2] = 90.0f;  // a quarter cycle ahead
    EXPECT_NEAR(roster.Evaluate(lfo, 0), 0.75f, 1e-6);

    // 1 Hz rising to 3 Hz over a second, depth 1 falling to 0.5: two cycles at 1 s, five
    // at 2 s; at 1.25 s 2.75 cycles.
    lfo->p[0] = 1.0f;
    // While the rate glides, the cycles are the integral of the rate, not time times the current
    // rate: the first second averages 2 Hz, so 2 cycles. The next 0.25 s at 3 Hz adds 0.75. At
    // 2.75 cycles the sine is -1, and depth 0.5 gives (1 - 0.5) / 2 = 0.25.
    lfo->p[1] = 1.0f;
    lfo->p[2] = 0.0f;
    lfo->p[3] = 3.0f;
    lfo->p[4] = 0.5f;
    lfo->p[5] = 1.0f;
    EXPECT_NEAR(roster.Evaluate(lfo, 1250 * kMs), 0.25f, 1e-4);
    // At 0.5 s: 0.75 cycles at depth 0.75.
    EXPECT_NEAR(roster.Evaluate(lfo, 500 * kMs), 0.125f, 1e-4);
    EXPECT_NEAR(roster.Evaluate(lfo, 1100 * kMs),
                (std::sin(2 * std::numbers::pi * 2.3) * 0.5 + 1) * 0.5, 1e-3);
    // A k outside the known shapes gives 0, not the middle value 0.5.
    lfo->k = 7;
    EXPECT_EQ(roster.Evaluate(lfo, 10 * kMs), 0.0f);

    // The ramp's default duration is 4 s. Mode 0 rises once and holds 1. Mode 2 starts over: 5000
    // ms is 1000 ms into the second round, 0.25. Mode 3 falls back after the rise, so it is at 0.5
    // at 6000 ms and stays at 0 from 8000 ms. Mode 9 does not exist and gives 0.
    VirtualControllerInstance* ramp = nullptr;
    roster.CreateVirtualController(kVirtualControllerPassingTime, &ramp);
    struct Case {
        int32_t mode;
        uint64_t ms;
        float expected;
    };
    for (Case c :
         {Case{0, 1000, 0.25f}, Case{0, 4000, 1.0f}, Case{0, 9000, 1.0f}, Case{1, 2000, 0.5f},
          Case{1, 6000, 0.5f}, Case{2, 5000, 0.25f}, Case{3, 6000, 0.5f}, Case{3, 8000, 0.0f},
          Case{3, 9000, 0.0f}, Case{9, 1000, 0.0f}}) {
        ramp->k = c.mode;
        EXPECT_NEAR(roster.Evaluate(ramp, c.ms * kMs), c.expected, 1e-6) << c.mode << " " << c.ms;
    }
    // Minus quarter notes: -4 at 120 BPM is 2000 ms.
    ramp->k = 0;
    ramp->p[0] = -4.0f;
    EXPECT_NEAR(roster.Evaluate(ramp, 1000 * kMs), 0.5f, 1e-6);
    // A duration of 0 must not end in a division by zero: the mode that holds is at its end at
    // once and reads 1, the one that starts over reads 0.
    ramp->p[0] = 0.0f;
    EXPECT_EQ(roster.Evaluate(ramp, 0), 1.0f);
    ramp->k = 2;
    EXPECT_EQ(roster.Evaluate(ramp, 0), 0.0f);

    VirtualControllerInstance* hold = nullptr;
    roster.CreateVirtualController(kVirtualControllerSampleAndHold, &hold);
    // With two steps the random values can only be the ends, 0 and 1. The times 10 and 120 ms lie
    // in the same hold and must agree.
    hold->p[0] = 2.0f;
    std::set<float> seen;
    for (uint64_t ms = 0; ms < 20000; ms += 125) seen.insert(roster.Evaluate(hold, ms * kMs));
    for (float v : seen) EXPECT_TRUE(v == 0.0f || v == 1.0f) << v;
    EXPECT_EQ(roster.Evaluate(hold, 10 * kMs), roster.Evaluate(hold, 120 * kMs));
    // A step count of 0 means no steps: any value from 0 up to, but not including, 1.
    hold->p[0] = 0.0f;
    for (uint64_t ms = 0; ms < 2000; ms += 125) {
        float v = roster.Evaluate(hold, ms * kMs);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
}

TEST(VirtualControllerRoster, TriggersFollowTheManagerClock) {
    SoundManager manager;
    // At 1000 samples a second, positions are milliseconds; the ramps take their default 4 s, so
    // each second since the start adds 0.25.
    manager.sampleRate = 1000;
    manager.samplePosition = 1000;  // 1 s
    VirtualControllerRoster& roster = *manager.GetVirtualControllerRoster();
    VirtualControllerInstance* press = nullptr;
    VirtualControllerInstance* release = nullptr;
    VirtualControllerInstance* free = nullptr;
    uint32_t pressId = roster.CreateVirtualController(kVirtualControllerPassingTime, &press);
    uint32_t releaseId = roster.CreateVirtualController(kVirtualControllerPassingTime, &release);
    uint32_t freeId = roster.CreateVirtualController(kVirtualControllerPassingTime, &free);
    // Creation gives the key press trigger, so the other two are set by hand before the first
    // note.
    release->trigger = kTriggerKeyRelease;
    free->trigger = kTriggerFreeRunning;

    EXPECT_EQ(roster.GetValue(pressId, 60), 0.0f);  // not played yet
    roster.OnNoteOn(60);
    manager.samplePosition = 2000;
    EXPECT_NEAR(roster.GetValue(pressId, 60), 0.25f, 1e-6);
    // A release-triggered controller stays at 0 while its key is held; its time starts with
    // OnNoteOff.
    EXPECT_EQ(roster.GetValue(releaseId, 60), 0.0f);  // held
    EXPECT_NEAR(roster.GetValue(freeId, 61), 0.25f, 1e-6);
    roster.OnNoteOff(60);
    manager.samplePosition = 3000;
    EXPECT_NEAR(roster.GetValue(releaseId, 60), 0.25f, 1e-6);
    roster.OnNoteOn(62);  // a free running controller is not restarted
    manager.samplePosition = 4000;
    // Counted from position 1000 this is 3 s of 4, 0.75. Had the press of key 62 at 3000 restarted
    // it, the value would be 0.25.
    EXPECT_NEAR(roster.GetValue(freeId, 62), 0.75f, 1e-6);
    roster.OnAllNotesReleased();
    manager.samplePosition = 5000;
    // Key 99 was never played: the release of all notes starts the release time of every key, here
    // at 4000, one second ago.
    EXPECT_NEAR(roster.GetValue(releaseId, 99), 0.25f, 1e-6);
}

TEST(VirtualControllerRoster, RecordsAndChunk) {
    VirtualControllerRoster roster(nullptr);
    VirtualControllerInstance* envelope = nullptr;
    roster.CreateVirtualController(kVirtualControllerLFO, nullptr);
    roster.CreateVirtualController(kVirtualControllerCustomEnvelope, &envelope);
    envelope->curve->InsertPoint(2.0f, 1.0f, 1.0f, 0, 0);
    envelope->trigger = kTriggerFreeRunning;
    PBuffer out;
    roster.Flatten(out);
    // The tag's bytes are stored in reverse order.
    EXPECT_EQ(std::memcmp(out.data, "!CCV", 4), 0);

    VirtualControllerRoster back(nullptr);
    // Reading replaces what the roster had: this controller is gone afterwards, and nextId follows
    // the highest id read, 2, rather than the number of earlier creations.
    back.CreateVirtualController(kVirtualControllerPassingTime, nullptr);
    PBuffer in = View(out);
    ASSERT_EQ(back.Unflatten(in), 0);
    EXPECT_EQ(in.Remaining(), 0);
    ASSERT_EQ(back.CountInstances(), 2);
    EXPECT_EQ(back.nextId, 3u);
    VirtualControllerInstance* copy = back.FindInstance(2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->trigger, kTriggerFreeRunning);
    ASSERT_NE(copy->curve, nullptr);
    EXPECT_EQ(copy->curve->CountPoints(), 2);
    EXPECT_NEAR(back.Evaluate(copy, 2000 * kMs), 1.0f, 1e-6);
    // FindInstance hands out a reference of its own, which the caller has to release.
    copy->Release();

    // Every truncation is refused.
    for (int32_t n = 0; n < out.position; ++n) {
        // Each cut gets a fresh roster, so that no result depends on an earlier read.
        VirtualControllerRoster t(nullptr);
        PBuffer cut = View(out, n);
        EXPECT_EQ(t.Unflatten(cut), -1) << n;
    }

    // A record whose trigger is not 0 to 2 counts as absent and is left in the buffer.
    PBuffer odd;
    odd.WriteInt32(1).WriteInt32(7).WriteInt32(5);
    in = View(odd);
    uint32_t id = 0;
    // Nothing is consumed, so whatever follows in the buffer can still be read from the same
    // place. Inside a roster's chunk, where the count promises a record, the same kind of trigger
    // makes Unflatten refuse the whole chunk.
    EXPECT_EQ(back.ReadInstance(&id, nullptr, in), 0);
    EXPECT_EQ(in.position, 0);
    EXPECT_EQ(back.CountInstances(), 2);

    PBuffer none;
    // An id without controller still writes four bytes, not an empty record.
    roster.WriteInstanceById(99, none);
    EXPECT_EQ(none.position, 4);
}

TEST(VirtualControllerRoster, CustomEnvelopeAndMacroOverTime) {
    SoundManager manager;
    manager.sampleRate = 1000;
    VirtualControllerRoster& roster = *manager.GetVirtualControllerRoster();
    VirtualControllerInstance* envelope = nullptr;
    uint32_t envelopeId =
        roster.CreateVirtualController(kVirtualControllerCustomEnvelope, &envelope);
    // -1 at 0 s rising straight to +1 at 1 s, then held: 0..1 after mapping.
    envelope->curve->ResetToSinglePoint(0.0f, -1.0f, 1.0f, kCurvePower);
    // The curve's -1 to 1 is mapped to 0 to 1 as (y + 1) / 2: at 250 ms the line is at -0.5, which
    // gives 0.25. After the last point its value is kept.
    envelope->curve->InsertPoint(1.0f, 1.0f, 1.0f, kCurvePower, 0);
    struct Case {
        uint64_t ms;
        float expected;
    };
    for (Case c :
         {Case{0, 0.0f}, Case{250, 0.25f}, Case{500, 0.5f}, Case{1000, 1.0f}, Case{7000, 1.0f}}) {
        EXPECT_NEAR(roster.Evaluate(envelope, c.ms * kMs), c.expected, 1e-5) << c.ms;
    }
    // Per note from its key press.
    manager.samplePosition = 3000;
    roster.OnNoteOn(40);
    manager.samplePosition = 3500;
    EXPECT_NEAR(roster.GetValue(envelopeId, 40), 0.5f, 1e-5);
    EXPECT_EQ(roster.GetValue(envelopeId, 41), 0.0f);

    // A macro reads the value the host last set, at any time; other indices are ignored.
    VirtualControllerInstance* macro = nullptr;
    uint32_t macroId = roster.CreateMacro(2, &macro);
    EXPECT_EQ(macroId, 10002u);
    EXPECT_EQ(macro->trigger, kTriggerFreeRunning);
    roster.SetMacroValue(2, 0.3f);
    // Valid indices run from 0 to 9; 10 and -1 must change nothing, in particular not macro 2.
    roster.SetMacroValue(10, 0.9f);
    roster.SetMacroValue(-1, 0.9f);
    for (uint64_t ms : {0, 10, 100000}) EXPECT_EQ(roster.Evaluate(macro, ms * kMs), 0.3f);
    EXPECT_EQ(roster.GetValue(macroId, 60), 0.3f);
    roster.SetMacroValue(2, 0.8f);
    // A macro ignores the key, so 255, which is no MIDI note, reads the same value.
    EXPECT_EQ(roster.GetValue(macroId, 255), 0.8f);
    // A macro's k is the index of the value it reads. One past the end gives 0 instead of reading
    // beyond the ten values.
    macro->k = 10;
    EXPECT_EQ(roster.Evaluate(macro, 0), 0.0f);
}

TEST(VirtualControllerRoster, ANoteAtTheVeryStartOfTheClockStarts) {
    SoundManager manager;
    manager.sampleRate = 1000;
    VirtualControllerRoster& roster = *manager.GetVirtualControllerRoster();
    VirtualControllerInstance* ramp = nullptr;
    uint32_t id = roster.CreateVirtualController(kVirtualControllerPassingTime, &ramp);
    VirtualControllerInstance* free = nullptr;
    uint32_t freeId = roster.CreateVirtualController(kVirtualControllerPassingTime, &free);
    free->trigger = kTriggerFreeRunning;
    // Time 0 is a valid start and must not be taken for "not played yet", which would leave both
    // ramps at 0.
    roster.OnNoteOn(60);  // position 0: time 0 of the clock
    manager.samplePosition = 1000;
    EXPECT_NEAR(roster.GetValue(id, 60), 0.25f, 1e-5);
    EXPECT_NEAR(roster.GetValue(freeId, 60), 0.25f, 1e-5);
}

TEST(VirtualControllerRoster, EvaluationNeverYieldsNaN) {
    VirtualControllerRoster roster(nullptr);
    VirtualControllerInstance* lfo = nullptr;
    roster.CreateVirtualController(kVirtualControllerLFO, &lfo);
    VirtualControllerInstance* ramp = nullptr;
    roster.CreateVirtualController(kVirtualControllerPassingTime, &ramp);
    VirtualControllerInstance* hold = nullptr;
    roster.CreateVirtualController(kVirtualControllerSampleAndHold, &hold);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each bad value goes into one setting at a time and is taken out again, so a failure names
    // the setting that caused it. The times cover the start, just after it, and 5 s later.
    for (float bad : {nan, inf, -inf}) {
        for (int32_t i = 0; i < 6; ++i) {
            for (VirtualControllerInstance* c : {lfo, ramp, hold}) {
                float saved = c->p[i];
                c->p[i] = bad;
                for (uint64_t ms : {0, 1, 5000}) {
                    float v = roster.Evaluate(c, ms * kMs);
                    EXPECT_TRUE(std::isfinite(v)) << c->name.String() << " p" << i;
                }
                c->p[i] = saved;
            }
        }
    }
    // A step count between the offered ones still stays within 0..1.
    hold->p[0] = 2.5f;
    for (uint64_t ms = 0; ms < 20000; ms += 125) {
        float v = roster.Evaluate(hold, ms * kMs);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // A tempo of 0 makes quarter-note durations endless, not a crash.
    roster.tempo = 0.0f;
    // A negative duration counts quarter notes: -1 is one of them, whose length is found by
    // dividing by the tempo.
    hold->p[1] = -1.0f;
    EXPECT_TRUE(std::isfinite(roster.Evaluate(hold, 1000 * kMs)));
}

TEST(VirtualControllerRoster, CorruptChunksKeepTheControllers) {
    VirtualControllerRoster roster(nullptr);
    roster.CreateVirtualController(kVirtualControllerLFO, nullptr);
    roster.CreateVirtualController(kVirtualControllerSampleAndHold, nullptr);
    PBuffer before = Snapshot(roster);

    PBuffer good;
    WriteRecord(good, kVirtualControllerLFO, 1, 7);
    // A copy, because good is used again below with its single record. The first record of this
    // chunk is valid and only the second is not, so the refusal has to drop a controller that was
    // already read.
    PBuffer badTrigger = good;
    WriteRecord(badTrigger, kVirtualControllerLFO, 9, 8);
    PBuffer nanSetting;
    WriteRecord(nanSetting, kVirtualControllerLFO, 1, 8, std::numeric_limits<float>::quiet_NaN());
    PBuffer hugeId;
    WriteRecord(hugeId, kVirtualControllerLFO, 1, -5);
    PBuffer wrongTag = ChunkWith(good, 1);
    wrongTag.data[0] = 'x';
    PBuffer wrongVersion;
    wrongVersion.WriteInt32(static_cast<int32_t>(VirtualControllerRoster::kTag)).WriteInt32(2);
    // In order: a count above the records present, a negative one, a huge one, a bad trigger after
    // a good record, a NaN setting, an id near the unsigned limit, a wrong tag and a wrong
    // version. Each must leave both controllers and nextId as they were.
    const PBuffer cases[] = {ChunkWith(good, 2),
                             ChunkWith(good, -1),
                             ChunkWith(good, 1 << 30),
                             ChunkWith(badTrigger, 2),
                             ChunkWith(nanSetting, 1),
                             ChunkWith(hugeId, 1),
                             wrongTag,
                             wrongVersion};
    for (const PBuffer& chunk : cases) {
        PBuffer in = View(chunk);
        EXPECT_EQ(roster.Unflatten(in), -1);
        EXPECT_EQ(Snapshot(roster), before);
        EXPECT_EQ(roster.nextId, 3u);
    }
    // The good record alone reads.
    PBuffer chunk = ChunkWith(good, 1);
    PBuffer in = View(chunk);
    ASSERT_EQ(roster.Unflatten(in), 0);
    EXPECT_EQ(roster.CountInstances(), 1);
    // The highest id read is 7, so the next is 8.
    EXPECT_EQ(roster.nextId, 8u);
}

TEST(VirtualControllerRoster, StashAndRestore) {
    VirtualControllerRoster roster(nullptr);
    roster.CreateVirtualController(kVirtualControllerLFO, nullptr);
    // This reference stands for an evaluator that still uses the controller while the roster gives
    // it up.
    VirtualControllerInstance* held = roster.FindInstance(1);
    PBuffer before = Snapshot(roster);
    {
        VirtualControllerStash stash;
        roster.StashInstances(stash);
        EXPECT_EQ(roster.CountInstances(), 0);
        EXPECT_EQ(roster.nextId, 1u);
        roster.CreateVirtualController(kVirtualControllerPassingTime, nullptr);
        // Restoring drops the controller made in between and brings back nextId along with the
        // instances.
        roster.RestoreInstances(stash);
        EXPECT_EQ(Snapshot(roster), before);
        EXPECT_EQ(roster.nextId, 2u);
        // A stash that is dropped releases what it holds.
        roster.StashInstances(stash);
    }
    EXPECT_EQ(roster.CountInstances(), 0);
    // The evaluator's reference outlives the roster's.
    EXPECT_EQ(held->references.load(), 1);
    EXPECT_EQ(held->name, "LFO #1");
    held->Release();
}

TEST(VirtualControllerRoster, AdoptedLocalControllersTakeFreeIdsAndAssignmentsFollowOnce) {
    // Declared first and so destroyed last: the rosters below hold controllers whose owner is this
    // parameter.
    MIDIParameter parameter({.max = 1});
    VirtualControllerRoster target(nullptr);
    target.CreateVirtualController(kVirtualControllerLFO, nullptr);
    target.CreateVirtualController(kVirtualControllerLFO, nullptr);
    // Read aside: controllers local to the parameter, 2 and 3 taken in the target (3 only
    // by the renamed 2), 7 free; and one shared controller, which stays behind.
    VirtualControllerRoster aside(nullptr);
    PBuffer records;
    for (int32_t id : {2, 3, 7}) WriteRecord(records, kVirtualControllerPassingTime, 0, id);
    PBuffer in = View(records);
    for (int32_t i = 0; i < 3; ++i) {
        uint32_t id = 0;
        // Passing the parameter makes it the owner of the controller read, which is what marks the
        // controller as local.
        ASSERT_EQ(aside.ReadInstance(&id, &parameter, in), 0);
    }
    aside.CreateVirtualController(kVirtualControllerSampleAndHold, nullptr);
    for (uint32_t id : {2u, 3u, 7u}) parameter.AddController(kSourceAutomation, id);

    VirtualControllerStash stash;
    aside.StashInstances(stash);
    TArray<VirtualControllerIdChange> changes;
    // Ids 1 and 2 are taken in the target. Local 2 moves to 3, which then forces local 3 on to 4;
    // 7 is free and stays, so it is not among the changes. The highest id is then 7 and nextId 8.
    target.AdoptLocalInstances(stash, changes);
    ASSERT_EQ(changes.Count(), 2);
    EXPECT_EQ(changes[0].from, 2u);
    EXPECT_EQ(changes[0].to, 3u);
    EXPECT_EQ(changes[1].from, 3u);
    EXPECT_EQ(changes[1].to, 4u);
    EXPECT_EQ(target.CountInstances(), 5);
    EXPECT_EQ(target.nextId, 8u);
    ASSERT_EQ(stash.instances.CountItems(), 1);
    EXPECT_EQ(stash.instances.ItemAt(0)->type, kVirtualControllerSampleAndHold);

    // Each assignment may be renamed only once. Applying 2 to 3 and then 3 to 4 over all of them
    // in turn would carry the first one on to 4, and two assignments would share a controller.
    parameter.RenameAutomation(changes);
    const uint32_t expected[] = {3, 4, 7};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parameter.ControllerAt(i)->controllerId, expected[i]);
        VirtualControllerInstance* instance = target.FindInstance(expected[i]);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->owner, &parameter);
        instance->Release();
    }
}

TEST(VirtualControllerRoster, PlugInMacros) {
    MacrosOn on;
    VirtualControllerRoster roster(nullptr);
    ASSERT_EQ(roster.CountInstances(), 10);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(roster.GetControllerName(10000 + i), PString::Format("Macro %d", i + 1));
    }
    // Macros have ids of their own from 10000 up and do not advance nextId, so the first other
    // controller still gets 1.
    EXPECT_EQ(roster.CreateVirtualController(kVirtualControllerLFO, nullptr), 1);
    roster.RemoveAllInstances();
    EXPECT_EQ(roster.CountInstances(), 10);
    EXPECT_EQ(roster.nextId, 1u);

    // A chunk with the macros reads them once; one without them (a standalone sound)
    // gets them back.
    roster.CreateVirtualController(kVirtualControllerLFO, nullptr);
    PBuffer withMacros = Snapshot(roster);
    PBuffer in = View(withMacros);
    ASSERT_EQ(roster.Unflatten(in), 0);
    // One LFO and ten macros: those in the chunk take the place of the roster's own and are not
    // doubled.
    EXPECT_EQ(roster.CountInstances(), 11);
    PBuffer standalone;
    {
        // The switch is off only while the standalone roster is built and written, so its chunk
        // holds the LFO alone. The existing roster keeps its macros meanwhile.
        VirtualControllerRoster::SetMacrosEnabled(false);
        VirtualControllerRoster plain(nullptr);
        plain.CreateVirtualController(kVirtualControllerLFO, nullptr);
        standalone = Snapshot(plain);
        VirtualControllerRoster::SetMacrosEnabled(true);
    }
    in = View(standalone);
    ASSERT_EQ(roster.Unflatten(in), 0);
    EXPECT_EQ(roster.CountInstances(), 11);
    EXPECT_EQ(roster.GetControllerName(10009), "Macro 10");
}

TEST(VirtualControllerRoster, MacrosComeBackAfterRefusedChunksAndRestores) {
    MacrosOn on;
    VirtualControllerRoster roster(nullptr);
    VirtualControllerStash emptied;
    // Stashing takes the macros too and does not refill the roster, which is how a roster without
    // them arises while they are on.
    roster.StashInstances(emptied);
    ASSERT_EQ(roster.CountInstances(), 0);
    // A refused chunk puts back what the roster had, and the macros it must hold.
    PBuffer refused;
    refused.WriteInt32(static_cast<int32_t>(VirtualControllerRoster::kTag));
    refused.WriteInt32(VirtualControllerRoster::kVersion);
    // The count promises 1000 records and none follow.
    refused.WriteInt32(1000);
    PBuffer in = View(refused);
    EXPECT_EQ(roster.Unflatten(in), -1);
    EXPECT_EQ(roster.CountInstances(), 10);
    EXPECT_EQ(roster.GetControllerName(10000), "Macro 1");

    // A stash without macros (read where they were off) gets them when restored.
    VirtualControllerStash plain;
    {
        VirtualControllerRoster::SetMacrosEnabled(false);
        VirtualControllerRoster standalone(nullptr);
        standalone.CreateVirtualController(kVirtualControllerLFO, nullptr);
        standalone.StashInstances(plain);
        VirtualControllerRoster::SetMacrosEnabled(true);
    }
    // The stashed LFO replaces the ten macros present, and the macros missing from the stash are
    // then added: 1 + 10.
    roster.RestoreInstances(plain);
    EXPECT_EQ(roster.CountInstances(), 11);
    EXPECT_EQ(roster.GetControllerName(10009), "Macro 10");
}

TEST(VirtualControllerRoster, ValuesWhileControllersComeAndGo) {
    // The render thread evaluates while a window thread replaces the controllers.
    SoundManager manager;
    manager.sampleRate = 1000;
    // The clock is set before the thread starts and then left alone; only the controllers and the
    // note starts change during the run.
    manager.samplePosition = 500;
    VirtualControllerRoster& roster = *manager.GetVirtualControllerRoster();
    roster.CreateVirtualController(kVirtualControllerLFO, nullptr);
    PBuffer chunk = Snapshot(roster);
    roster.OnNoteOn(60);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            float v = roster.GetValue(1, 60);
            // The controller may be absent at this moment, which reads 0 and is within the range
            // too.
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
        }
    });
    for (int32_t i = 0; i < 2000; ++i) {
        PBuffer in = View(chunk);
        ASSERT_EQ(roster.Unflatten(in), 0);
        roster.OnNoteOn(60);
        // On every third round the roster stays empty until the next read, so the reader also
        // meets an id without controller.
        if (i % 3 == 0) roster.RemoveAllInstances();
    }
    // The reader must have finished before the manager, which owns the roster, goes out of scope.
    done = true;
    reader.join();
}

TEST(MIDIInputState, StartValues) {
    MIDIInputState state;
    // 8192 is the centre of the 14-bit bend range. 255 stands for none, as it is neither a channel
    // (0 to 15) nor a note (0 to 127).
    for (int32_t c = 0; c < 16; ++c) EXPECT_EQ(state.Channel(c).pitchBend.load(), 8192);
    for (int32_t n = 0; n < 128; ++n) EXPECT_EQ(state.GetNoteChannel(n), 255);
    EXPECT_EQ(state.GetLastNote(), 255);
    EXPECT_EQ(state.GetLastChannel(), 255);
    // Indices out of range are moved to the nearest valid one, not refused: both negative ones
    // become 0, and channel 40 becomes 15.
    state.SetNoteOnVelocity(-3, -1, 90);
    EXPECT_EQ(state.Channel(0).noteOnVelocities[0].load(), 90);
    EXPECT_EQ(&state.Channel(40), &state.Channel(15));
    state.Channel(2).controllers[7] = 5;
    state.SetNoteChannel(60, 2);
    state.Reset();
    EXPECT_EQ(state.Channel(2).controllers[7].load(), 0);
    EXPECT_EQ(state.GetNoteChannel(60), 255);
}
