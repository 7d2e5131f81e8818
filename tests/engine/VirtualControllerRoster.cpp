#include "engine/VirtualControllerRoster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

#include "base/PBuffer.h"
#include "engine/MIDIInputState.h"
#include "engine/SoundManager.h"
#include "synth/MultiSegmentCurve.h"

namespace {

PBuffer View(const PBuffer& written, int32_t n = -1) {
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

constexpr uint64_t kMs = 1000;  // microseconds

}  // namespace

TEST(VirtualControllerRoster, CreationNamesAndIds) {
    VirtualControllerRoster roster(nullptr);
    EXPECT_EQ(roster.typeList.CountItems(), 5);
    EXPECT_EQ(roster.CreateVirtualController(kVirtualControllerLFO, nullptr), 1);
    EXPECT_EQ(roster.CreateVirtualController(2, nullptr), -1);  // uses up id 2
    VirtualControllerInstance* second = nullptr;
    EXPECT_EQ(roster.CreateVirtualController(kVirtualControllerLFO, &second), 3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name, "LFO #2");
    EXPECT_EQ(second->trigger, kTriggerKeyPress);
    EXPECT_EQ(second->p[0], 5.0f);
    EXPECT_EQ(second->p[4], 0.5f);
    EXPECT_EQ(roster.CreateMacro(4, nullptr), 10004);
    EXPECT_EQ(roster.GetControllerName(10004), "Macro 5");
    EXPECT_EQ(roster.GetControllerName(0), "Unspecified Automation");
    EXPECT_EQ(roster.GetControllerName(2), "Not found");
    EXPECT_TRUE(roster.HasEditor(1));
    EXPECT_FALSE(roster.HasEditor(10004));
    EXPECT_FALSE(roster.HasEditor(2));
    EXPECT_EQ(roster.GetValue(2, 60), 0.0f);

    VirtualControllerInstance* envelope = nullptr;
    roster.CreateVirtualController(kVirtualControllerCustomEnvelope, &envelope);
    ASSERT_NE(envelope->curve, nullptr);
    EXPECT_EQ(envelope->curve->CountPoints(), 1);
    EXPECT_EQ(envelope->p[0], 5.0f);
    roster.RemoveAllInstances();
    EXPECT_EQ(roster.CountInstances(), 0);
    EXPECT_EQ(roster.nextId, 1u);
}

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
    lfo->k = 7;
    EXPECT_EQ(roster.Evaluate(lfo, 10 * kMs), 0.0f);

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
    ramp->p[0] = 0.0f;
    EXPECT_EQ(roster.Evaluate(ramp, 0), 1.0f);
    ramp->k = 2;
    EXPECT_EQ(roster.Evaluate(ramp, 0), 0.0f);

    VirtualControllerInstance* hold = nullptr;
    roster.CreateVirtualController(kVirtualControllerSampleAndHold, &hold);
    hold->p[0] = 2.0f;
    std::set<float> seen;
    for (uint64_t ms = 0; ms < 20000; ms += 125) seen.insert(roster.Evaluate(hold, ms * kMs));
    for (float v : seen) EXPECT_TRUE(v == 0.0f || v == 1.0f) << v;
    EXPECT_EQ(roster.Evaluate(hold, 10 * kMs), roster.Evaluate(hold, 120 * kMs));
    hold->p[0] = 0.0f;
    for (uint64_t ms = 0; ms < 2000; ms += 125) {
        float v = roster.Evaluate(hold, ms * kMs);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
}

TEST(VirtualControllerRoster, TriggersFollowTheManagerClock) {
    SoundManager manager;
    manager.sampleRate = 1000;
    manager.samplePosition = 1000;  // 1 s
    VirtualControllerRoster& roster = *manager.GetVirtualControllerRoster();
    VirtualControllerInstance* press = nullptr;
    VirtualControllerInstance* release = nullptr;
    VirtualControllerInstance* free = nullptr;
    uint32_t pressId = roster.CreateVirtualController(kVirtualControllerPassingTime, &press);
    uint32_t releaseId = roster.CreateVirtualController(kVirtualControllerPassingTime, &release);
    uint32_t freeId = roster.CreateVirtualController(kVirtualControllerPassingTime, &free);
    release->trigger = kTriggerKeyRelease;
    free->trigger = kTriggerFreeRunning;

    EXPECT_EQ(roster.GetValue(pressId, 60), 0.0f);  // not played yet
    roster.OnNoteOn(60);
    manager.samplePosition = 2000;
    EXPECT_NEAR(roster.GetValue(pressId, 60), 0.25f, 1e-6);
    EXPECT_EQ(roster.GetValue(releaseId, 60), 0.0f);  // held
    EXPECT_NEAR(roster.GetValue(freeId, 61), 0.25f, 1e-6);
    roster.OnNoteOff(60);
    manager.samplePosition = 3000;
    EXPECT_NEAR(roster.GetValue(releaseId, 60), 0.25f, 1e-6);
    roster.OnNoteOn(62);  // a free running controller is not restarted
    manager.samplePosition = 4000;
    EXPECT_NEAR(roster.GetValue(freeId, 62), 0.75f, 1e-6);
    roster.OnAllNotesReleased();
    manager.samplePosition = 5000;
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
    EXPECT_EQ(std::memcmp(out.data, "!CCV", 4), 0);

    VirtualControllerRoster back(nullptr);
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
    copy->Release();

    // Every truncation is refused.
    for (int32_t n = 0; n < out.position; ++n) {
        VirtualControllerRoster t(nullptr);
        PBuffer cut = View(out, n);
        EXPECT_EQ(t.Unflatten(cut), -1) << n;
    }

    // A record whose trigger is not 0 to 2 counts as absent and is left in the buffer.
    PBuffer odd;
    odd.WriteInt32(1).WriteInt32(7).WriteInt32(5);
    in = View(odd);
    uint32_t id = 0;
    EXPECT_EQ(back.ReadInstance(&id, nullptr, in), 0);
    EXPECT_EQ(in.position, 0);
    EXPECT_EQ(back.CountInstances(), 2);

    PBuffer none;
    roster.WriteInstanceById(99, none);
    EXPECT_EQ(none.position, 4);
}

TEST(MIDIInputState, StartValues) {
    MIDIInputState state;
    for (int32_t c = 0; c < 16; ++c) EXPECT_EQ(state.Channel(c).pitchBend.load(), 8192);
    for (int32_t n = 0; n < 128; ++n) EXPECT_EQ(state.GetNoteChannel(n), 255);
    EXPECT_EQ(state.GetLastNote(), 255);
    EXPECT_EQ(state.GetLastChannel(), 255);
    state.SetNoteOnVelocity(-3, -1, 90);
    EXPECT_EQ(state.Channel(0).noteOnVelocities[0].load(), 90);
    EXPECT_EQ(&state.Channel(40), &state.Channel(15));
    state.Channel(2).controllers[7] = 5;
    state.SetNoteChannel(60, 2);
    state.Reset();
    EXPECT_EQ(state.Channel(2).controllers[7].load(), 0);
    EXPECT_EQ(state.GetNoteChannel(60), 255);
}
