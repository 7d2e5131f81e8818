/*
 * Exercises a controllable parameter: its base value and limits, the list of controller
 * assignments that modify it, its stored 'MPar' chunk and its reading by the render path. A value
 * starts from the base, passes through the enabled assignments in order, each replacing or adding,
 * and is clamped at the end. Owner gives a parameter outside any sound; Attached builds the full
 * chain up to a manager, which supplies MIDI input, automation controllers and sample time.
 * Readings with a VoiceContext use the published assignments, those without it the list being
 * edited.
 */
#include "engine/control/MIDIParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIInputState.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/VoiceContext.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/AllocationCounter.h"

// The DoesNotAllocate tests depend on this global counting; AllocationCounter reads it.
VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

// The written buffer's position stands at its end, so reading needs a second buffer over the same
// bytes. The view borrows them: the written buffer must outlive it and stay unchanged. A given n
// ends the view early, which makes a truncated chunk; -1 takes all that was written.
PBuffer View(const PBuffer& written, int32_t n = -1) {
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

// A processor with one parameter, made by the processor as the processor types' are.
class Owner : public PartialProcessor {
public:
    // The parameter belongs to the processor, and level is just a reference to it, valid until the
    // processor deletes it.
    explicit Owner(float min = 0.0f, float max = 1.0f, float value = 0.5f)
        : level(*AddParameter({.name = "Level",
                               .format = "%.2f",
                               .min = min,
                               .max = max,
                               .step = 0.001f,
                               .coarseStep = 0.01f,
                               .defaultValue = value,
                               .help = "How loud."})) {}
    MIDIParameter& level;
};

// A processor in a sound in channel 3 of a manager, so that its parameter is attached.
struct Attached {
    // The channel gets its manager and the sound its channel before the queue goes in, so the
    // parameter can reach the manager and its roster once the processor is part of the sound.
    explicit Attached(float min = 0.0f, float max = 1.0f, float value = 0.5f) {
        sound = new Sound();
        channel = std::make_unique<SoundChannel>(3, sound);
        channel->manager = &manager;
        sound->SetChannel(channel.get());
        auto* queue = new ProcessorQueue();
        owner = new Owner(min, max, value);
        queue->InsertProcessor(owner, nullptr);
        sound->AddQueue(queue);
    }
    MIDIParameter& parameter() { return owner->level; }
    MIDIInputState& input() { return *manager.GetMIDIInputState(); }
    MIDIChannelState& state(int32_t c) { return input().Channel(c); }

    // Declared first and so destroyed last: the channel holds a pointer to the manager and must go
    // before it.
    SoundManager manager;
    std::unique_ptr<SoundChannel> channel;
    Sound* sound = nullptr;
    Owner* owner = nullptr;
};

}  // namespace

TEST(MIDIParameter, ConstructionAndBaseValue) {
    Owner owner(0.0f, 10.0f, 4.0f);
    MIDIParameter& p = owner.level;
    EXPECT_EQ(owner.parameters.CountItems(), 1);
    EXPECT_EQ(owner.parameters.ItemAt(0), &p);
    EXPECT_EQ(p.GetValue(), 4.0f);
    EXPECT_EQ(p.defaultValue, 4.0f);
    // With no sound around the processor there is no owner to name and no channel to report, hence
    // the fallbacks.
    EXPECT_EQ(p.GetOwnerLabel(), "Global");
    EXPECT_EQ(p.GetMIDIChannel(), 0);
    // Detached: 0, not the base value.
    EXPECT_EQ(p.GetCurrentValue(60), 0.0f);

    // Setting clamps at once: 20 is stored as 10, and -1 as 0.
    p.SetValue(20.0f);
    EXPECT_EQ(p.GetValue(), 10.0f);
    p.SetValue(-1.0f);
    EXPECT_EQ(p.GetValue(), 0.0f);
    p.ResetToDefault();
    EXPECT_EQ(p.GetValue(), 4.0f);

    // A parameter may also stand alone, with no processor at all; it then answers like a detached
    // one.
    MIDIParameter global({.name = "Tempo",
                          .format = "%.0f",
                          .min = 20,
                          .max = 300,
                          .step = 1,
                          .coarseStep = 10,
                          .defaultValue = 120});
    EXPECT_EQ(global.GetOwnerLabel(), "Global");
    EXPECT_EQ(global.GetCurrentValue(60), 0.0f);
}

TEST(MIDIParameter, DestroyedWithItsOwnerAndForgottenByTheRoster) {
    Attached a;
    MIDIParameterRoster* roster = a.manager.GetParameterRoster();
    EXPECT_TRUE(roster->HasParameter(&a.parameter()));
    EXPECT_EQ(a.parameter().GetOwnerLabel(), "Unknown");
    // The number given to the SoundChannel, found through the processor and its sound.
    EXPECT_EQ(a.parameter().GetMIDIChannel(), 3);
    {
        MIDIParameter* extra = a.owner->AddParameter({.name = "Extra", .max = 1});
        // Entered by hand, so that the count falling back to 1 shows that deleting a parameter
        // also takes it out of the roster.
        roster->AddParameter(extra);
        EXPECT_EQ(a.owner->parameters.CountItems(), 2);
        a.owner->DeleteParameter(extra);
        EXPECT_EQ(a.owner->parameters.CountItems(), 1);
        EXPECT_EQ(roster->CountParameters(), 1);
    }
    // Resetting the sound destroys its processors with their parameters, so a.owner and
    // a.parameter() must not be used after this.
    a.sound->Reset();
    EXPECT_EQ(roster->CountParameters(), 0);
}

TEST(MIDIParameter, BaseValueWithoutAssignments) {
    Attached a(0.0f, 1.0f, 0.25f);
    EXPECT_FLOAT_EQ(a.parameter().GetCurrentValue(60), 0.25f);
    a.parameter().value = 3.0f;  // unclamped store, clamped on reading
    EXPECT_FLOAT_EQ(a.parameter().GetCurrentValue(60), 1.0f);

    // Limits stored in reverse order clamp into [max, min].
    Attached r(1.0f, 0.2f, 0.5f);
    r.parameter().value = 0.0f;
    EXPECT_FLOAT_EQ(r.parameter().GetCurrentValue(60), 0.2f);
    // 0.7 lies between the swapped limits and is kept; a clamp that took min = 1 as its lower
    // bound would have returned 1.
    r.parameter().SetValue(0.7f);
    EXPECT_FLOAT_EQ(r.parameter().GetValue(), 0.7f);
    r.parameter().SetValue(5.0f);
    EXPECT_FLOAT_EQ(r.parameter().GetValue(), 1.0f);
}

// Comparisons with NaN are false, so a clamp made of comparisons alone could let it through into
// the audio. Setting and reading therefore each need their own answer to it.
TEST(MIDIParameter, NaNNeverPassesTheClamp) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Attached a(0.0f, 1.0f, 0.25f);
    a.parameter().SetValue(0.75f);
    a.parameter().SetValue(nan);  // keeps the base value
    EXPECT_FLOAT_EQ(a.parameter().GetValue(), 0.75f);
    a.parameter().value = nan;  // a stored NaN reads as the default
    EXPECT_FLOAT_EQ(a.parameter().GetCurrentValue(60), 0.25f);
    // The base value is itself NaN here, so there is nothing good to keep and the default 0.25 is
    // stored.
    a.parameter().SetValue(nan);
    EXPECT_FLOAT_EQ(a.parameter().GetValue(), 0.25f);
}

TEST(MIDIParameter, FirstAssignmentReplacesAlongAStraightCurve) {
    Attached a;
    MIDIParameter& p = a.parameter();
    // The first assignment takes over the parameter's whole range, with a curve from 0 to 1, so
    // the controller alone decides the value.
    MIDIControllerInfo* info = p.AddController(7, 0);
    EXPECT_EQ(info->mode, MIDIControllerInfo::kReplace);
    EXPECT_EQ(info->min, 0.0f);
    EXPECT_EQ(info->max, 1.0f);
    ASSERT_EQ(info->curve.CountPoints(), 2);
    EXPECT_EQ(info->curve.GetPoint(1)->value, 1.0f);
    EXPECT_EQ(info->curve.GetPoint(1)->type, 0);

    // Controller 7 pairs with 39 (the pairing table's rows 0-31).
    a.state(0).controllers[7] = 100;
    // With the low half at 0 the pair reads 100 x 128 = 12800 of 16383, about 0.781; the low half
    // at 127 lifts it to 12927, about 0.789.
    EXPECT_NEAR(p.GetCurrentValue(60), 100.0f * 128.0f / 16383.0f, 1e-6);
    a.state(0).controllers[39] = 127;
    EXPECT_NEAR(p.GetCurrentValue(60), (100.0f * 128.0f + 127.0f) / 16383.0f, 1e-6);
    // A 7-bit controller on the same straight curve.
    info->source = 80;
    // Without a partner the scale is 127: 100 / 127 is about 0.787.
    a.state(0).controllers[80] = 100;
    EXPECT_NEAR(p.GetCurrentValue(60), 100.0f / 127.0f, 1e-6);
    info->source = 7;
    EXPECT_TRUE(p.HasControllers());
    EXPECT_TRUE(p.HasControllerOfSource(7));
    EXPECT_FALSE(p.HasAutomation());
    int32_t index = -1;
    EXPECT_TRUE(p.FindReplacingController(&index));
    EXPECT_EQ(index, 0);

    // A disabled assignment stays in the list but is passed over, so the base value 0.5 shows
    // again.
    info->disabled = 1;
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 0.5f);
}

TEST(MIDIParameter, SourceValues) {
    Attached a;
    MIDIParameter& p = a.parameter();
    MIDIControllerInfo* info = p.AddController(0, 0);
    MIDIChannelState& ch = a.state(0);
    // One assignment is pointed at each source in turn. The edit is not published, which is enough
    // here because GetCurrentValue without a context reads the edited list.
    auto valueOf = [&](uint8_t source) {
        info->source = source;
        return p.GetCurrentValue(60);
    };

    // Bend is divided by 16384, so the centre gives exactly 0.5, and the top value 16383 is read
    // as a full 1.
    ch.pitchBend = 8192;
    EXPECT_FLOAT_EQ(valueOf(kSourcePitchBend), 0.5f);
    ch.pitchBend = 16383;
    EXPECT_FLOAT_EQ(valueOf(kSourcePitchBend), 1.0f);
    ch.pitchBend = 0;
    EXPECT_FLOAT_EQ(valueOf(kSourcePitchBend), 0.0f);

    // A 14-bit pair: controller 1 with its partner 33.
    ch.controllers[1] = 64;
    ch.controllers[33] = 0;
    EXPECT_NEAR(valueOf(1), 64.0f * 128.0f / 16383.0f, 1e-6);
    // A controller pair is divided by 16383 instead, so its middle, 8192, lies slightly above 0.5.
    EXPECT_NEAR(valueOf(1), 0.50003f, 1e-5);
    ch.controllers[33] = 127;
    EXPECT_NEAR(valueOf(1), (64.0f * 128.0f + 127.0f) / 16383.0f, 1e-6);
    // 99 and 101 take the controller below as their lower half.
    ch.controllers[99] = 127;
    ch.controllers[98] = 127;
    EXPECT_FLOAT_EQ(valueOf(99), 1.0f);
    ch.controllers[75] = 127;
    ch.controllers[107] = 127;
    EXPECT_FLOAT_EQ(valueOf(75), 1.0f);
    ch.controllers[64] = 127;
    EXPECT_FLOAT_EQ(valueOf(64), 1.0f);

    // Everything is at full value, so a number wrongly accepted as a source would read 1 and not
    // 0. The list holds low halves of pairs, controllers left out as sources, and numbers beyond
    // the known sources.
    for (int32_t n = 0; n < 128; ++n) ch.controllers[n] = 127;
    for (int32_t source : {32, 45, 63, 98, 100, 102, 120, 127, 134, 200, 253, 255}) {
        EXPECT_EQ(valueOf(static_cast<uint8_t>(source)), 0.0f) << source;
    }

    // Neighbouring sources are set to opposite ends, so a mix-up of note-on with note-off, or of
    // channel with key pressure, would show.
    ch.noteOnVelocities[60] = 127;
    ch.noteOffVelocities[60] = 0;
    ch.channelPressure = 127;
    ch.keyPressure = 0;
    EXPECT_FLOAT_EQ(valueOf(kSourceNoteOnVelocity), 1.0f);
    EXPECT_FLOAT_EQ(valueOf(kSourceNoteOffVelocity), 0.0f);
    EXPECT_FLOAT_EQ(valueOf(kSourceChannelAftertouch), 1.0f);
    EXPECT_FLOAT_EQ(valueOf(kSourceKeyPressure), 0.0f);
    info->source = kSourceNoteNumber;
    EXPECT_FLOAT_EQ(p.GetCurrentValue(127), 1.0f);
    EXPECT_FLOAT_EQ(p.GetCurrentValue(0), 0.0f);
    // No voice (255) reads as note 60.
    EXPECT_FLOAT_EQ(p.GetCurrentValue(255), 60.0f / 127.0f);
}

// The channel is looked up in order: the one the note last arrived on, then the last one that sent
// anything, then channel 0.
TEST(MIDIParameter, ChannelOfTheNote) {
    Attached a;
    MIDIParameter& p = a.parameter();
    p.AddController(kSourceNoteOnVelocity, 0);
    // Each channel and note has its own velocity, so the value read tells which entry was used.
    a.state(0).noteOnVelocities[60] = 10;
    a.state(5).noteOnVelocities[60] = 50;
    a.state(9).noteOnVelocities[60] = 90;
    a.state(9).noteOnVelocities[61] = 91;

    // Neither the note nor any message has a channel: channel 0.
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 10.0f / 127.0f);
    // The last channel that sent anything.
    a.input().lastChannel = 9;
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 90.0f / 127.0f);
    // The channel that last played the note; 255 reads note 60's entry.
    a.input().SetNoteChannel(60, 5);
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 50.0f / 127.0f);
    EXPECT_FLOAT_EQ(p.GetCurrentValue(255), 50.0f / 127.0f);
    // Note 61 has no channel of its own yet, so it still follows the last channel, 9.
    EXPECT_FLOAT_EQ(p.GetCurrentValue(61), 91.0f / 127.0f);
    // A channel beyond 15 counts as 0.
    a.input().SetNoteChannel(60, 200);
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 10.0f / 127.0f);
}

TEST(MIDIParameter, FurtherAssignmentsAdd) {
    Attached a(0.0f, 100.0f, 50.0f);
    MIDIParameter& p = a.parameter();
    // The first assignment would replace the base value; switched off, it leaves 50 for the second
    // to add to.
    p.AddController(7, 0)->disabled = 1;
    MIDIControllerInfo* add = p.AddController(1, 0);
    EXPECT_EQ(add->mode, MIDIControllerInfo::kAdd);
    // An added assignment spans the parameter's range in both directions, and its curve uses the
    // middle half of that: -100 + 200 x 0.25 = -50 up to -100 + 200 x 0.75 = 50. At rest the
    // controller therefore pulls the value down.
    EXPECT_EQ(add->min, -100.0f);
    EXPECT_EQ(add->max, 100.0f);
    EXPECT_EQ(add->curve.GetPoint(0)->value, 0.25f);
    EXPECT_EQ(add->curve.GetPoint(1)->value, 0.75f);

    MIDIChannelState& ch = a.state(0);
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 0.0f);  // 50 - 50
    // Both halves of the pair are needed for full scale; controller 1 alone would stop short of
    // it.
    ch.controllers[1] = 127;
    ch.controllers[33] = 127;
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 100.0f);  // 50 + 50

    float low = 0.0f, high = 0.0f;
    // The range comes from the assignment's min and max and not from its curve: 50 - 100 and 50 +
    // 100, clamped to 0 and 100.
    p.GetModulationRange(&low, &high);
    EXPECT_EQ(low, 0.0f);  // 50 - 100, clamped
    EXPECT_EQ(high, 100.0f);

    // A replace-mode assignment discards everything before it.
    p.ControllerAt(0)->disabled = 0;
    p.ControllerAt(1)->mode = MIDIControllerInfo::kReplace;
    // Controller 7 alone would now give 100, so the 50 below shows that its result was dropped.
    ch.controllers[7] = 127;
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 50.0f);  // only the later one: -100 + 200 x 0.75
    p.GetModulationRange(&low, &high);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 100.0f);

    p.RemoveAllControllers();
    EXPECT_FALSE(p.HasControllers());
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 50.0f);
}

TEST(MIDIParameter, AutomationBypassesTheCurve) {
    Attached a(0.0f, 10.0f, 5.0f);
    VirtualControllerRoster* roster = a.manager.GetVirtualControllerRoster();
    int32_t id = roster->CreateMacro(2, nullptr);
    // The macro's 0.3 is scaled by the range of the first assignment, 0 to 10, which gives 3.
    roster->SetMacroValue(2, 0.3f);
    a.manager.sampleRate = 1000;
    a.manager.samplePosition = 5000;

    MIDIParameter& p = a.parameter();
    MIDIControllerInfo* info = p.AddController(kSourceAutomation, static_cast<uint32_t>(id));
    info->curve.GetPoint(1)->value = 0.0f;  // would flatten a curve-mapped source
    EXPECT_TRUE(p.HasAutomation());
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 3.0f);
    // An id that names no controller reads 0.
    info->controllerId = 77;
    // The assignment still replaces, so the unknown controller gives the range's lower end and not
    // the base value 5.
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 0.0f);
}

TEST(MIDIParameter, PassingTimeAssignment) {
    Attached a(0.0f, 1.0f, 0.0f);
    VirtualControllerRoster* roster = a.manager.GetVirtualControllerRoster();
    MIDIParameter& p = a.parameter();
    p.AddPassingTimeController(-4.0f, nullptr);  // no roster: nothing
    EXPECT_FALSE(p.HasControllers());
    // Fills the replacing first place, so the passing time assignment comes second and is found at
    // index 1.
    p.AddController(7, 0);
    p.AddPassingTimeController(2.0f, roster);
    ASSERT_EQ(p.CountControllers(), 2);
    EXPECT_EQ(p.ControllerAt(1)->source, kSourceAutomation);

    VirtualControllerInstance* found = p.FindPassingTimeController(roster);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type, kVirtualControllerPassingTime);
    EXPECT_EQ(found->p[0], 2.0f);
    EXPECT_EQ(found->id, p.ControllerAt(1)->controllerId);
    EXPECT_EQ(found->name, "Passing Time #1");
    // FindPassingTimeController hands out a reference that the caller must release.
    found->Release();

    // Key press: 0 until the note starts it, then a ramp over two seconds.
    a.manager.sampleRate = 1000;
    a.manager.samplePosition = 1000;
    // With controller 7 off and the second assignment replacing over 0 to 1, the value read is the
    // ramp itself.
    p.ControllerAt(0)->disabled = 1;
    p.ControllerAt(1)->mode = MIDIControllerInfo::kReplace;
    p.ControllerAt(1)->min = 0.0f;
    p.ControllerAt(1)->max = 1.0f;
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 0.0f);
    // The ramp starts at sample 1000. At 1000 samples a second, sample 2000 is one second into a
    // ramp of two, so it reads 0.5.
    roster->OnNoteOn(60);
    a.manager.samplePosition = 2000;
    EXPECT_NEAR(p.GetCurrentValue(60), 0.5f, 1e-6);
    // Passing time runs per note: 61 was not started and stays at 0.
    EXPECT_FLOAT_EQ(p.GetCurrentValue(61), 0.0f);
}

// The render path may not wait on the heap. The list mixes a pair, bend, a macro and an LFO so
// that each way of reading is taken.
TEST(MIDIParameter, GetCurrentValueDoesNotAllocate) {
    Attached a(0.0f, 10.0f, 5.0f);
    VirtualControllerRoster* roster = a.manager.GetVirtualControllerRoster();
    int32_t macro = roster->CreateMacro(0, nullptr);
    int32_t lfo = roster->CreateVirtualController(kVirtualControllerLFO, nullptr);
    MIDIParameter& p = a.parameter();
    p.AddController(7, 0);
    p.AddController(kSourcePitchBend, 0);
    p.AddController(kSourceAutomation, static_cast<uint32_t>(macro));
    p.AddController(kSourceAutomation, static_cast<uint32_t>(lfo));
    a.manager.sampleRate = 48000;
    a.manager.samplePosition = 480000;
    roster->OnNoteOn(60);
    float sum = 0.0f;
    // Made after the set-up, since adding assignments and controllers may allocate.
    AllocationCounter counter;
    for (int32_t i = 0; i < 100; ++i)
        sum += p.GetCurrentValue(static_cast<uint8_t>(i % 2 ? 60 : 255));
    EXPECT_EQ(counter.Count(), 0);
    // Uses the sum, so the reads cannot be dropped as having no effect.
    EXPECT_GE(sum, 0.0f);
}

// ---- 'MPar' ----

namespace {

// An 'MPar' chunk of an older version with one assignment to controller 7.
PBuffer OlderChunk(int32_t version, uint8_t source, int32_t id) {
    PBuffer b;
    b.WriteInt32(static_cast<int32_t>(FourCC("MPar")));
    b.WriteInt32(version);
    b.WritePString(PString("Stored"));
    b.WriteFloat(0.75f);
    b.WriteInt32(1);
    b.WriteUInt8(source);
    // The id entered the layout with version 2; a version 1 chunk goes straight from the source to
    // the flags.
    if (version >= 2) b.WriteInt32(id);
    // Stored as disabled and with limits of -2 and 3, unlike what AddController would set, so the
    // test can tell that they were read.
    b.WriteInt8(1);
    b.WriteInt8(0);
    b.WriteFloat(-2.0f);
    b.WriteFloat(3.0f);
    MultiSegmentCurve curve;
    curve.InsertPoint(0.0f, 0.1f, 1.0f, 0, 0);
    curve.Flatten(b);
    b.WriteInt32(0x12345678);  // whatever follows the chunk
    return b;
}

// Keys are left out, because reading gives assignments new ones. A count that differs ends this
// helper, not the test that called it.
void ExpectSameAssignments(MIDIParameter& a, MIDIParameter& b) {
    ASSERT_EQ(a.CountControllers(), b.CountControllers());
    for (int32_t i = 0; i < a.CountControllers(); ++i) {
        const MIDIControllerInfo* x = a.ControllerAt(i);
        const MIDIControllerInfo* y = b.ControllerAt(i);
        EXPECT_EQ(x->source, y->source) << i;
        EXPECT_EQ(x->controllerId, y->controllerId) << i;
        EXPECT_EQ(x->disabled, y->disabled) << i;
        EXPECT_EQ(x->mode, y->mode) << i;
        EXPECT_EQ(x->min, y->min) << i;
        EXPECT_EQ(x->max, y->max) << i;
        ASSERT_EQ(x->curve.CountPoints(), y->curve.CountPoints()) << i;
        for (int32_t k = 0; k < x->curve.CountPoints(); ++k) {
            EXPECT_EQ(x->curve.GetPoint(k)->value, y->curve.GetPoint(k)->value);
        }
    }
}

}  // namespace

TEST(MIDIParameterChunk, RoundTrip) {
    Owner source(0.0f, 100.0f, 30.0f);
    MIDIParameter& p = source.level;
    p.AddController(7, 0);
    MIDIControllerInfo* second = p.AddController(kSourceNoteOnVelocity, 0);
    // Settings unlike the defaults, and an extra curve point, so that a field skipped on either
    // side would show.
    second->disabled = 1;
    second->curve.InsertPoint(0.5f, 0.9f, 2.0f, 1, 0);
    PBuffer out;
    p.Flatten(out);
    // The tag is written as a little-endian integer, so its letters stand reversed in memory. The
    // version follows at byte 4 and the name, with its closing zero, at byte 8.
    EXPECT_EQ(std::memcmp(out.data, "raPM", 4), 0);
    EXPECT_EQ(out.data[4], 3);
    EXPECT_EQ(std::memcmp(out.data + 8, "Level", 6), 0);

    // A parameter keeps the name its constructor gave it.
    MIDIParameter named({.name = "Other", .max = 100, .step = 1, .coarseStep = 10});
    PBuffer in = View(out);
    ASSERT_EQ(named.Unflatten(in), 0);
    // Nothing may be left over: several chunks are read one after another from one buffer.
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(named.name, "Other");
    EXPECT_EQ(named.GetValue(), 30.0f);
    ExpectSameAssignments(p, named);

    MIDIParameter unnamed({.max = 100, .step = 1, .coarseStep = 10});
    in = View(out);
    ASSERT_EQ(unnamed.Unflatten(in), 0);
    EXPECT_EQ(unnamed.name, "Level");

    // The stored value is not clamped.
    MIDIParameter narrow({.name = "N", .max = 10, .step = 1, .coarseStep = 1});
    in = View(out);
    ASSERT_EQ(narrow.Unflatten(in), 0);
    // 30 is kept above the limit of 10; GetCurrentValue does the clamping when the value is used.
    EXPECT_EQ(narrow.GetValue(), 30.0f);
}

// Keys name assignments for editors across changes of the list: distinct, found again
// after a read, and gone with their assignment.
TEST(MIDIParameter, AssignmentsAreFoundByTheirKeys) {
    Owner source(0.0f, 100.0f, 30.0f);
    MIDIParameter& p = source.level;
    const uint32_t first = p.AddController(7, 0)->key;
    const uint32_t second = p.AddController(1, 0)->key;
    // 0 is kept free to mean no assignment, which is why FindController(0) finds nothing.
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(p.IndexOfController(second), 1);
    EXPECT_EQ(p.FindController(first)->source, 7);
    EXPECT_EQ(p.FindController(0), nullptr);

    PBuffer out;
    p.Flatten(out);
    MIDIParameter read({.name = "Read", .max = 100, .step = 1, .coarseStep = 10});
    PBuffer in = View(out);
    ASSERT_EQ(read.Unflatten(in), 0);
    ASSERT_EQ(read.CountControllers(), 2);
    const uint32_t readKey = read.ControllerAt(1)->key;
    EXPECT_NE(readKey, read.ControllerAt(0)->key);
    // Keys also differ between parameters, so a key held for one does not match the copy read into
    // another.
    EXPECT_NE(readKey, second);
    EXPECT_EQ(read.FindController(readKey)->source, 1);

    p.RemoveAllControllers();
    EXPECT_EQ(p.FindController(first), nullptr);
    EXPECT_EQ(p.IndexOfController(second), -1);
}

TEST(MIDIParameterChunk, OlderVersions) {
    // Version 1: no controller id.
    PBuffer v1 = OlderChunk(1, 7, 0);
    MIDIParameter p({.max = 1});
    PBuffer in = View(v1);
    ASSERT_EQ(p.Unflatten(in), 0);
    // The marker behind the chunk comes out whole if the reader took exactly the bytes of that
    // version, neither more nor fewer.
    int32_t after = 0;
    in.ReadInt32(after);
    EXPECT_EQ(after, 0x12345678);
    EXPECT_EQ(p.name, "Stored");
    EXPECT_EQ(p.GetValue(), 0.75f);
    ASSERT_EQ(p.CountControllers(), 1);
    EXPECT_EQ(p.ControllerAt(0)->source, 7);
    // A version 1 chunk holds no id, so the field must end up 0 and not take the bytes that
    // follow.
    EXPECT_EQ(p.ControllerAt(0)->controllerId, 0u);
    EXPECT_EQ(p.ControllerAt(0)->disabled, 1);
    EXPECT_EQ(p.ControllerAt(0)->min, -2.0f);
    EXPECT_EQ(p.ControllerAt(0)->max, 3.0f);

    // Version 2: the id, and no controller record even for an automation source, even
    // when a roster is reachable.
    Attached a;
    PBuffer v2 = OlderChunk(2, kSourceAutomation, 9);
    in = View(v2);
    ASSERT_EQ(a.parameter().Unflatten(in), 0);
    in.ReadInt32(after);
    EXPECT_EQ(after, 0x12345678);
    EXPECT_EQ(a.parameter().ControllerAt(0)->controllerId, 9u);
    // The id 9 is kept although nothing in the roster bears it; an old chunk has no record from
    // which to make the controller.
    EXPECT_EQ(a.manager.GetVirtualControllerRoster()->CountInstances(), 0);
}

TEST(MIDIParameterChunk, RefusalsLeaveTheParameterUnchanged) {
    Owner source(0.0f, 100.0f, 30.0f);
    source.level.AddController(7, 0);
    source.level.AddController(1, 0);
    PBuffer out;
    source.level.Flatten(out);

    // Value 1, one assignment of source 64 and an empty name all differ from what the chunk holds
    // (30, two assignments, "Level"), so even a partly applied read would show.
    auto expectUnchanged = [](MIDIParameter& p) {
        EXPECT_EQ(p.GetValue(), 1.0f);
        EXPECT_EQ(p.CountControllers(), 1);
        EXPECT_EQ(p.ControllerAt(0)->source, 64);
        EXPECT_EQ(p.name, "");
    };
    auto fresh = [] {
        auto p = std::make_unique<MIDIParameter>(
            ParameterDescription{.max = 100, .step = 1, .coarseStep = 1, .defaultValue = 1});
        p->AddController(64, 0);
        return p;
    };

    // Every shorter length is tried, so the data ends once inside each field. The full length is
    // left out because it reads correctly.
    for (int32_t n = 0; n < out.position; ++n) {
        auto p = fresh();
        PBuffer cut = View(out, n);
        EXPECT_EQ(p->Unflatten(cut), -1) << n;
        expectUnchanged(*p);
    }

    // Offsets follow from the field sizes: tag 4, version 4 and name 6 put the value at 14 and the
    // count at 18. The first assignment at 22 takes 1 + 4 + 1 + 1 + 4 + 4 = 15 bytes before its
    // curve, at 37. The values are versions above and below the known ones, a wrong tag, a count
    // far beyond the data, a negative count and a wrong curve tag.
    struct Damage {
        int32_t offset;
        int32_t value;
    };
    // After "Level\0": value at 14, count at 18, first assignment at 22 (curve tag at 37).
    for (Damage d : {Damage{4, 4}, Damage{4, 0}, Damage{0, 0}, Damage{18, 0x40000000},
                     Damage{18, -1}, Damage{37, 0x11223344}}) {
        // A copy for each case, so one damage does not carry over into the next.
        PBuffer bad(out);
        // Copied bytewise because offsets such as 18 and 37 are not aligned for an int32_t.
        std::memcpy(bad.data + d.offset, &d.value, 4);
        auto p = fresh();
        PBuffer in = View(bad);
        EXPECT_EQ(p->Unflatten(in), -1) << d.offset;
        expectUnchanged(*p);
    }
}

// A caller that reads on after a refused parameter, or reports where the damage lies,
// finds the read position at the chunk's start, not somewhere inside it.
TEST(MIDIParameterChunk, ARefusedChunkLeavesTheReadPositionAtItsStart) {
    Owner source(0.0f, 100.0f, 30.0f);
    source.level.AddController(7, 0);
    source.level.AddController(1, 0);
    PBuffer out;
    out.WriteInt32(1).WriteInt32(2);  // what stands before the chunk
    // The chunk starts at 8 and not at 0, so a reader that went back to the buffer's start would
    // be caught.
    const int32_t start = out.position;
    source.level.Flatten(out);

    struct Damage {
        int32_t offset;  // from the chunk's start; -1: the chunk cut there instead
        int32_t value;
    };
    std::vector<Damage> damages = {{4, 9}, {18, -1}, {37, 0x11223344}};
    // Here value is the length of the whole buffer, counted with the 8 bytes in front; every third
    // cut is enough to land in the various fields.
    for (int32_t cut = start + 1; cut < out.position; cut += 3) damages.push_back({-1, cut});
    for (Damage d : damages) {
        PBuffer bad(out);
        if (d.offset >= 0) std::memcpy(bad.data + start + d.offset, &d.value, 4);
        PBuffer in = View(bad, d.offset >= 0 ? -1 : d.value);
        // Steps over the two leading integers, as a caller that had already read them would.
        in.position = start;
        MIDIParameter p(ParameterDescription{.max = 100, .step = 1, .coarseStep = 1});
        EXPECT_EQ(p.Unflatten(in), -1) << d.offset << " " << d.value;
        EXPECT_EQ(in.position, start) << d.offset << " " << d.value;
    }
}

TEST(MIDIParameterChunk, AutomationRecords) {
    Attached a;
    VirtualControllerRoster* roster = a.manager.GetVirtualControllerRoster();
    VirtualControllerInstance* lfo = nullptr;
    int32_t id = roster->CreateVirtualController(kVirtualControllerLFO, &lfo);
    // A setting unlike the default, by which the controller is recognised after it has been read
    // elsewhere.
    lfo->p[0] = 3.5f;
    MIDIParameter& p = a.parameter();
    p.AddController(kSourceAutomation, static_cast<uint32_t>(id));
    // An assignment without a controller still writes something in the record's place, so the
    // reader knows not to expect one.
    p.AddController(kSourceAutomation, 999);  // names no controller: a single 0
    PBuffer out;
    p.Flatten(out);

    // Read back where the same controller exists: one instance, the id kept.
    PBuffer in = View(out);
    // The parameter reads its own chunk: the stored controller matches the one in the roster,
    // which is used again and not doubled.
    ASSERT_EQ(p.Unflatten(in), 0);
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(roster->CountInstances(), 1);
    EXPECT_EQ(p.ControllerAt(0)->controllerId, static_cast<uint32_t>(id));

    // Another manager whose id 1 is taken by a different controller: the stored one is
    // added as local to the parameter under a new id, and the assignment follows it.
    Attached b;
    VirtualControllerRoster* other = b.manager.GetVirtualControllerRoster();
    // Takes the id that the chunk uses, so the reader cannot keep it.
    other->CreateVirtualController(kVirtualControllerPassingTime, nullptr);
    in = View(out);
    ASSERT_EQ(b.parameter().Unflatten(in), 0);
    EXPECT_EQ(in.Remaining(), 0);
    ASSERT_EQ(other->CountInstances(), 2);
    uint32_t newId = b.parameter().ControllerAt(0)->controllerId;
    EXPECT_NE(newId, static_cast<uint32_t>(id));
    VirtualControllerInstance* copy = other->FindInstance(newId);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->p[0], 3.5f);
    // The parameter owns the controller it brought in, which ties the controller's life to its own
    // and puts the parameter's name into the label below.
    EXPECT_EQ(copy->owner, &b.parameter());
    // FindInstance also returns a reference to release; kept, it would hold the copy past the
    // reset below.
    copy->Release();
    EXPECT_EQ(other->GetControllerName(newId), "LFO #1 (in Level)");

    // Destroying the parameter drops its local controller.
    b.sound->Reset();
    // The passing time controller made before the read is left, since the parameter does not own
    // it.
    EXPECT_EQ(other->CountInstances(), 1);

    // Without a roster the records are read aside, and reading stays in step.
    Owner detached;
    in = View(out);
    ASSERT_EQ(detached.level.Unflatten(in), 0);
    EXPECT_EQ(in.Remaining(), 0);
    // Nothing could be looked up or renumbered without a roster, so the id stays as stored.
    EXPECT_EQ(detached.level.ControllerAt(0)->controllerId, static_cast<uint32_t>(id));

    // Written without a roster: a single 0 stands in for the record.
    PBuffer loose;
    detached.level.Flatten(loose);
    in = View(loose);
    // This parameter does have a roster, and must accept the 0 in place of a record for an id it
    // knows.
    ASSERT_EQ(p.Unflatten(in), 0);
    EXPECT_EQ(in.Remaining(), 0);
}

// ---- Values read against a voice's context ----

namespace {

// The context the sound builds for voice 0 of the parameter's sound.
VoiceContext ContextOf(Attached& a) {
    // Voice 0 must exist before a context can be made for it.
    a.sound->SetVoiceCount(1);
    return a.sound->MakeVoiceContext(0, 0);
}

}  // namespace

// For every kind of source the render path's reading equals the editors' reading and the
// value the input state gives.
TEST(MIDIParameter, ContextValueEqualsTheEditorsValueForEverySource) {
    struct Case {
        const char* what;
        uint8_t source;
        uint8_t note;
        // Writes straight into the state of channel 0. No message is sent, so no last channel is
        // recorded and the reading falls back to that channel.
        void (*set)(MIDIChannelState&);
        float expected;
    };
    const Case cases[] = {
        {"7-bit controller", 80, 60, [](MIDIChannelState& c) { c.controllers[80] = 100; },
         100.0f / 127.0f},
        {"14-bit pair from its high half", 7, 60,
         [](MIDIChannelState& c) {
             c.controllers[7] = 100;
             c.controllers[39] = 127;
         },
         (100.0f * 128.0f + 127.0f) / 16383.0f},
        {"14-bit pair with its low half below", 99, 60,
         [](MIDIChannelState& c) {
             // The low half is controller 98, one below, and not 99 + 32: 5 x 128 + 3 = 643 of
             // 16383, about 0.039.
             c.controllers[98] = 3;
             c.controllers[99] = 5;
         },
         (5.0f * 128.0f + 3.0f) / 16383.0f},
        {"controller that is no source", 40, 60, [](MIDIChannelState& c) { c.controllers[40] = 9; },
         0.0f},
        {"pitch bend", kSourcePitchBend, 60, [](MIDIChannelState& c) { c.pitchBend = 4096; },
         4096.0f / 16384.0f},
        {"pitch bend at the top", kSourcePitchBend, 60,
         [](MIDIChannelState& c) { c.pitchBend = 16383; }, 1.0f},
        {"note-on velocity", kSourceNoteOnVelocity, 64,
         [](MIDIChannelState& c) { c.noteOnVelocities[64] = 90; }, 90.0f / 127.0f},
        {"note-off velocity", kSourceNoteOffVelocity, 64,
         [](MIDIChannelState& c) { c.noteOffVelocities[64] = 30; }, 30.0f / 127.0f},
        {"channel pressure", kSourceChannelAftertouch, 60,
         [](MIDIChannelState& c) { c.channelPressure = 77; }, 77.0f / 127.0f},
        {"key pressure", kSourceKeyPressure, 60, [](MIDIChannelState& c) { c.keyPressure = 12; },
         12.0f / 127.0f},
        {"note number", kSourceNoteNumber, 100, [](MIDIChannelState&) {}, 100.0f / 127.0f},
        {"no voice reads note 60", kSourceNoteNumber, 255, [](MIDIChannelState&) {},
         60.0f / 127.0f},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no controller value is left over from the one before.
        Attached a;
        MIDIParameter& p = a.parameter();
        p.AddController(c.source, 0);
        c.set(a.state(0));
        const VoiceContext context = ContextOf(a);
        EXPECT_NEAR(p.GetCurrentValue(c.note), c.expected, 1e-6f) << c.what;
        // Compared exactly, unlike the line above: both readings must do the same arithmetic, or
        // an editor would show another value than the one heard.
        EXPECT_EQ(p.GetCurrentValue(&context, c.note), p.GetCurrentValue(c.note)) << c.what;
    }
}

TEST(MIDIParameter, ContextValueOfAutomationAndOfTheNotesChannel) {
    Attached a(0.0f, 1.0f, 0.0f);
    MIDIParameter& p = a.parameter();
    VirtualControllerRoster* roster = a.manager.GetVirtualControllerRoster();
    int32_t macro = roster->CreateMacro(0, nullptr);
    roster->SetMacroValue(0, 0.625f);
    a.manager.sampleRate = 1000;
    a.manager.samplePosition = 5000;
    p.AddController(kSourceAutomation, static_cast<uint32_t>(macro));
    // Not const, because its controllers pointer is cleared further down.
    VoiceContext context = ContextOf(a);
    EXPECT_FLOAT_EQ(p.GetCurrentValue(&context, 60), 0.625f);
    EXPECT_EQ(p.GetCurrentValue(&context, 60), p.GetCurrentValue(60));
    // Without the roster in the context automation reads 0.
    context.controllers = nullptr;
    EXPECT_EQ(p.GetCurrentValue(&context, 60), 0.0f);

    // A controller is read on the channel the note last arrived on.
    Attached b;
    MIDIParameter& q = b.parameter();
    q.AddController(80, 0);
    b.state(5).controllers[80] = 127;
    // Only note 61 is tied to channel 5. Note 60 falls back to channel 0, where controller 80 is
    // still 0.
    b.input().SetNoteChannel(61, 5);
    const VoiceContext other = ContextOf(b);
    EXPECT_EQ(q.GetCurrentValue(&other, 61), 1.0f);
    EXPECT_EQ(q.GetCurrentValue(&other, 60), 0.0f);
    // No MIDI input state: 0, as for a parameter outside a manager.
    VoiceContext bare;
    // A context made by default has no input state to read, and the result is 0 and not the base
    // value, which keeps it in line with GetCurrentValue on a detached parameter.
    EXPECT_EQ(q.GetCurrentValue(&bare, 61), 0.0f);
}

// In-place edits reach the render path only once published; the editors see them at once.
TEST(MIDIParameter, InPlaceEditsReachTheRenderPathWhenPublished) {
    Attached a(0.0f, 10.0f, 5.0f);
    MIDIParameter& p = a.parameter();
    MIDIControllerInfo* info = p.AddController(80, 0);
    a.state(0).controllers[80] = 127;
    const VoiceContext context = ContextOf(a);
    // AddController publishes its own change: the context sees the assignment although
    // PublishControllers has not been called.
    EXPECT_FLOAT_EQ(p.GetCurrentValue(&context, 60), 10.0f);
    info->max = 4.0f;
    EXPECT_FLOAT_EQ(p.GetCurrentValue(60), 4.0f);
    // The render path still reads the list as last published, with the old upper limit of 10.
    EXPECT_FLOAT_EQ(p.GetCurrentValue(&context, 60), 10.0f);
    p.PublishControllers();
    EXPECT_FLOAT_EQ(p.GetCurrentValue(&context, 60), 4.0f);
    // Removing publishes by itself as well, so the base value 5 is heard at once.
    p.RemoveAllControllers();
    EXPECT_FLOAT_EQ(p.GetCurrentValue(&context, 60), 5.0f);
}

TEST(MIDIParameter, ContextValueDoesNotAllocate) {
    Attached a(0.0f, 10.0f, 5.0f);
    MIDIParameter& p = a.parameter();
    p.AddController(7, 0);
    p.AddController(kSourcePitchBend, 0);
    // The context is built outside the counted part; reading through it is what must not allocate.
    const VoiceContext context = ContextOf(a);
    float sum = 0.0f;
    AllocationCounter counter;
    for (int32_t i = 0; i < 100; ++i) {
        // Alternates a real note with 255, so that the path for no voice is counted too.
        sum += p.GetCurrentValue(&context, static_cast<uint8_t>(i % 2 ? 60 : 255));
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GE(sum, 0.0f);
}

// An editing thread replaces the assignments while a reader goes on reading: the reader
// never sees a freed list (the sanitizer would stop it) and always gets a value of one
// of the lists.
TEST(MIDIParameter, EditsWhileTheRenderPathReads) {
    Attached a(0.0f, 10.0f, 5.0f);
    MIDIParameter& p = a.parameter();
    // With controller 80 at full the assignment gives 10, and an empty list gives the base value
    // 5. Any third value would mean that a list was seen half changed.
    a.state(0).controllers[80] = 127;
    const VoiceContext context = ContextOf(a);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> strange{0};
    std::thread reader([&] {
        while (!stop.load()) {
            float x = p.GetCurrentValue(&context, 60);
            // Counted here and checked after the join, so the test reports once and from its own
            // thread.
            if (x != 5.0f && x != 10.0f) strange.fetch_add(1);
        }
    });
    // One thread does all the editing; the test covers a single editor against a reader, not two
    // editors at once.
    for (int32_t i = 0; i < 300; ++i) {
        p.AddController(80, 0);
        p.RemoveAllControllers();
    }
    // Must come before the join, because the reader's loop ends on nothing else.
    stop.store(true);
    reader.join();
    EXPECT_EQ(strange.load(), 0);
}
