/*
 * Runs five partial processors (harmonizer, partial duplicator, compressor, ring modulator, and
 * jitter and shimmer) on a small set of partials and checks the target frequencies and levels they
 * leave. EffectRig holds the processor, the set and the list, and its Process hands them to the
 * effect directly, without rendering a sound. The chunk tests build bytes with ChunkStart, append
 * fields, call Finish and then let a processor read them, so that both accepted and refused input
 * is covered. The last tests count allocations over repeated blocks, create processors by type id,
 * and play all five chained in a real sound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/effects/Compressor.h"
#include "engine/processors/effects/DuplicatePartials.h"
#include "engine/processors/effects/Harmonizer.h"
#include "engine/processors/effects/Irregulator.h"
#include "engine/processors/effects/RingModulator.h"
#include "synth/dsp/LFOShape.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsSlots.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/AllocationCounter.h"
#include "tests/synth/PartialsTestSets.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

// Frequency scale of the rig's set: partial frequencies are multiples of it, so a target frequency
// of 1.5 stands for 300 Hz.
constexpr float kBase = 200.0f;

// A processor in channel 0's sound, with voices and voice 0 playing note 60.
template <typename P>
struct EffectRig : SoundRig {
    // The note is written into the voice state after the resets, so that no reset can undo it. The
    // list holds the address of the rig's own set, which lets a test fill the set before Process
    // and read the result from it afterwards.
    EffectRig() {
        effect = new P();
        Chain({effect});
        effect->SetVoiceCount(4);
        for (int32_t v = 0; v < 4; ++v) effect->ResetVoice(v);
        effect->VoiceState(0).noteOnNote = 60;
        Strike(60, 100);
        list.sets.AddItem(&set);
        set.frequencyScale = kBase;
        set.secondsPerSample = 1.0f / kRate;
    }
    // Runs one block on voice 0 and returns the list the effect hands on; null would mean that it
    // set none. Effects change the set in place, so a test that calls this repeatedly must refill
    // the targets if it wants the same input each time.
    PartialList* Process(uint64_t frames = 100) {
        VoiceContext context = Context(0, frames);
        PartialList* out = nullptr;
        effect->Process(context, 0, frames, frames, &list, &out);
        return out;
    }
    P* effect;
    Partials set;
    // The set is a member of the rig, so the list must not delete it. Declared after the set, the
    // list is also destroyed before it.
    PartialList list{false};
};

// Written bytes made ready to read, ending where the writing ended.
void Finish(PBuffer& buffer) {
    // The size has to be taken before the position goes back to 0; the other way round the buffer
    // would be empty.
    buffer.size = buffer.position;
    buffer.position = 0;
}

// A buffer that begins a chunk: tag and version.
PBuffer ChunkStart(uint32_t tag, int32_t version) {
    // The position stays behind the version, so the caller can append further fields; Finish must
    // follow before the chunk is read.
    PBuffer buffer;
    buffer.WriteInt32(static_cast<int32_t>(tag));
    buffer.WriteInt32(version);
    return buffer;
}

// Returns what FlattenSpecific wrote, rewound, so it can go straight into UnflattenSpecific of
// another processor.
PBuffer Flattened(PartialProcessor& p) {
    PBuffer buffer;
    p.FlattenSpecific(buffer);
    Finish(buffer);
    return buffer;
}

// The bytes of a chunk stored by an earlier build, from their hex digits, to be read.
PBuffer FromHex(const char* hex) {
    PBuffer buffer;
    // Takes two digits per byte, so "6e6d" gives 0x6e and 0x6d. The second digit is looked at only
    // if the first is not the terminator, and an odd digit at the end is dropped.
    for (const char* at = hex; at[0] != 0 && at[1] != 0; at += 2) {
        const char pair[3] = {at[0], at[1], 0};
        buffer.WriteUInt8(static_cast<uint8_t>(std::strtoul(pair, nullptr, 16)));
    }
    buffer.position = 0;
    return buffer;
}

// The processor writes its chunk as the stored bytes, byte for byte.
void ExpectWrittenAs(PartialProcessor& p, const char* hex) {
    PBuffer written;
    p.FlattenSpecific(written);
    std::string digits;
    char pair[3];
    // The position is the number of bytes written. Finish must not be called first, since it would
    // set the position to 0 and nothing would be compared.
    for (int32_t i = 0; i < written.position; ++i) {
        // Two digits and the terminator fill the array exactly; the zero padding keeps a byte of 4
        // as "04", as in the stored text.
        std::snprintf(pair, sizeof pair, "%02x", written.data[i]);
        digits += pair;
    }
    EXPECT_EQ(digits, hex);
}

// The bytes of an 'MPar' chunk of the parameter at a value.
void WriteParameter(PBuffer& buffer, MIDIParameter& p, float value) {
    // The parameter is only borrowed for its name and range and gets its old value back. A test
    // can therefore pass a parameter of the very processor that will read the chunk, and a changed
    // value afterwards can only come from the reading.
    float kept = p.GetValue();
    p.SetValue(value);
    p.Flatten(buffer);
    p.SetValue(kept);
}

// ---- Harmonizer -------------------------------------------------------------------------

TEST(Harmonizer, PullsPartialsTowardTheGrid) {
    // A partial moves by Amount percent of the way to the nearest multiple of 1/grid. With grid 4,
    // 2.3 is nearest to 9/4 = 2.25, and half of the way there is 2.275. The last case expects grid
    // 3 to leave 2.3 where it is.
    struct Case {
        float amount;
        int32_t grid;
        float from;
        float to;
    };
    const Case cases[] = {
        {50, 1, 2.3f, 2.15f}, {50, 4, 2.3f, 2.275f}, {100, 2, 1.7f, 1.5f},
        {100, 2, 1.8f, 2.0f}, {0, 1, 2.3f, 2.3f},    {100, 3, 2.3f, 2.3f},
    };
    for (const Case& c : cases) {
        EffectRig<Harmonizer> rig;
        rig.effect->amount.SetValue(c.amount);
        rig.effect->grid.store(c.grid);
        FillSet(rig.set, {{c.from, 1.0f}});
        // The harmonizer adds no set: it moves the partials in place and hands on the list it was
        // given.
        EXPECT_EQ(rig.Process(), &rig.list);
        EXPECT_NEAR(TargetFrequency(rig.set, 0), c.to, 1e-5f)
            << c.amount << " " << c.grid << " " << c.from;
        // The oscillators play the increments: they follow the moved target (a note that
        // starts harmonized takes its frequencies without a glide).
        const float increment =
            c.to * rig.set.frequencyScale * Partials::kTableLength / SoundRig::kRate;
        // The tolerance is a fraction of the increment, because the increment grows with the
        // frequency.
        EXPECT_NEAR(rig.set.FieldOf(0, Partials::kIncrement), increment, increment * 1e-5f)
            << c.amount << " " << c.grid << " " << c.from;
    }
}

// One reader goes through all the chunks in turn, so each step starts from the values the last
// accepted chunk left: first 75 and grid 4, then 30 and grid 1.
TEST(Harmonizer, ChunkVersionsAndRefusals) {
    Harmonizer h;
    h.amount.SetValue(75.0f);
    h.grid.store(4);
    PBuffer buffer = Flattened(h);
    Harmonizer read;
    ASSERT_EQ(read.UnflattenSpecific(buffer), 0);
    EXPECT_EQ(read.amount.GetValue(), 75.0f);
    EXPECT_EQ(read.grid.load(), 4);

    // Version 1 has no grid: whole harmonics.
    PBuffer old = ChunkStart(Harmonizer::kTag, 1);
    WriteParameter(old, read.amount, 30.0f);
    Finish(old);
    ASSERT_EQ(read.UnflattenSpecific(old), 0);
    // The grid was 4 from the chunk before, so 1 shows that reading version 1 sets the grid and
    // does not merely leave it alone.
    EXPECT_EQ(read.grid.load(), 1);
    EXPECT_EQ(read.amount.GetValue(), 30.0f);

    // The versions just outside the accepted 1 and 2.
    for (int32_t version : {0, 3}) {
        PBuffer bad = ChunkStart(Harmonizer::kTag, version);
        Finish(bad);
        EXPECT_EQ(read.UnflattenSpecific(bad), -1) << version;
    }
    // Amount without the grid after it: refused before Amount changes.
    PBuffer noGrid = ChunkStart(Harmonizer::kTag, 2);
    WriteParameter(noGrid, read.amount, 90.0f);
    Finish(noGrid);
    EXPECT_EQ(read.UnflattenSpecific(noGrid), -1);
    EXPECT_EQ(read.amount.GetValue(), 30.0f);
    EXPECT_EQ(read.grid.load(), 1);
}

// ---- Duplicate --------------------------------------------------------------------------

TEST(DuplicatePartials, AddsScaledDetunedCopiesAndMixesLevels) {
    // Detune is in percent of the multiplied frequency: 2 x 1.01 = 2.02 and 0.5 x 0.98 = 0.49. For
    // incoming partials at level 1 the originals fall to 1 - Mix/200 and the copies get Mix
    // percent of that: at Mix 50, 0.75 and 0.375.
    struct Case {
        float mix;
        float multiplier;
        float detune;
        float ratio;     // of the copies' frequencies
        float original;  // level of the incoming partials
        float copy;      // level of the copies
    };
    const Case cases[] = {
        {100, 2.0f, 1.0f, 2.02f, 0.5f, 0.5f},
        {50, 1.5f, 0.0f, 1.5f, 0.75f, 0.375f},
        {100, 0.5f, -2.0f, 0.49f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        EffectRig<DuplicatePartials> rig;
        rig.effect->mix.SetValue(c.mix);
        rig.effect->multiplier.store(c.multiplier);
        rig.effect->detune.SetValue(c.detune);
        FillHarmonics(rig.set, 3);
        PartialList* out = rig.Process();
        ASSERT_EQ(out->sets.CountItems(), 2) << c.mix;
        // The copies come as a second set behind the incoming one, which keeps its frequencies and
        // only changes level.
        Partials* copy = out->sets.ItemAt(1);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(TargetFrequency(*copy, i), (i + 1) * c.ratio, 1e-4f) << c.multiplier;
            EXPECT_NEAR(Target(*copy, i), c.copy, 1e-6f);
            EXPECT_NEAR(Target(rig.set, i), c.original, 1e-6f);
            EXPECT_NEAR(TargetFrequency(rig.set, i), i + 1.0f, 1e-6f);
        }
    }
}

TEST(DuplicatePartials, MixZeroPassesTheInputAndCopiesAreReusedWithoutAllocating) {
    EffectRig<DuplicatePartials> rig;
    rig.effect->mix.SetValue(0.0f);
    FillHarmonics(rig.set, 4);
    EXPECT_EQ(rig.Process()->sets.CountItems(), 1);
    EXPECT_EQ(Target(rig.set, 0), 1.0f);

    rig.effect->mix.SetValue(100.0f);
    // Room in the list is made beforehand, so that the list's own growth is not counted as an
    // allocation of the effect. The Process after it lets the effect make its copy before counting
    // starts.
    rig.list.sets.Reserve(8);
    rig.Process();
    Partials* first = rig.list.sets.ItemAt(1);
    AllocationCounter counter;
    for (int block = 0; block < 10; ++block) {
        // The last block left the copy in the list and lowered the originals' levels. Without
        // emptying and refilling, each block would start with more sets than the one before and
        // duplicate those too.
        rig.list.sets.MakeEmpty();
        rig.list.sets.AddItem(&rig.set);
        FillHarmonics(rig.set, 4);
        rig.Process();
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(rig.list.sets.ItemAt(1), first);
    EXPECT_EQ(rig.effect->Copies().CountCopies(0), 1);
}

// The reader keeps its state from chunk to chunk: the Detune of 1.5 expected after version 1 was
// loaded from the version 2 chunk before it.
TEST(DuplicatePartials, ChunkReadsOldThirdsAndVersionOne) {
    DuplicatePartials d;
    d.multiplier.store(3.0f);
    d.mix.SetValue(40.0f);
    d.detune.SetValue(1.5f);
    PBuffer buffer = Flattened(d);
    DuplicatePartials read;
    ASSERT_EQ(read.UnflattenSpecific(buffer), 0);
    EXPECT_EQ(read.multiplier.load(), 3.0f);
    EXPECT_EQ(read.mix.GetValue(), 40.0f);
    EXPECT_EQ(read.detune.GetValue(), 1.5f);

    // Version 1: a rounded third, Mix only; Detune keeps its value.
    PBuffer old = ChunkStart(DuplicatePartials::kTag, 1);
    old.WriteInt32(0);
    old.WriteFloat(0.333f);
    WriteParameter(old, read.mix, 20.0f);
    Finish(old);
    ASSERT_EQ(read.UnflattenSpecific(old), 0);
    // The stored 0.333 must come back as a full third, not as the rounded number; a copy of the
    // third harmonic would otherwise miss the fundamental slightly.
    EXPECT_EQ(read.multiplier.load(), 0.3333333f);
    EXPECT_EQ(read.mix.GetValue(), 20.0f);
    EXPECT_EQ(read.detune.GetValue(), 1.5f);

    // Cut short before the multiplier: refused, nothing changes.
    PBuffer cut = ChunkStart(DuplicatePartials::kTag, 2);
    Finish(cut);
    EXPECT_EQ(read.UnflattenSpecific(cut), -1);
    EXPECT_EQ(read.multiplier.load(), 0.3333333f);
}

// A damaged multiplier would scale every copy's frequency to no number: the chunk is
// refused and nothing changes.
TEST(DuplicatePartials, AChunkWhoseMultiplierIsNoNumberIsRefused) {
    for (float m : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
        DuplicatePartials read;
        read.mix.SetValue(40.0f);
        // The chunk is complete apart from its multiplier, so nothing else can be the cause of the
        // refusal. It carries a Mix of 20 against the reader's 40, which would show if parameters
        // were taken before the multiplier was checked.
        PBuffer chunk = ChunkStart(DuplicatePartials::kTag, 2);
        chunk.WriteInt32(0);
        chunk.WriteFloat(m);
        WriteParameter(chunk, read.mix, 20.0f);
        WriteParameter(chunk, read.detune, 1.0f);
        Finish(chunk);
        EXPECT_EQ(read.UnflattenSpecific(chunk), -1) << m;
        EXPECT_EQ(read.multiplier.load(), DuplicatePartials::kDefaultMultiplier) << m;
        EXPECT_EQ(read.mix.GetValue(), 40.0f) << m;
    }
}

// ---- Compressor -------------------------------------------------------------------------

TEST(Compressor, ReshapesAmplitudesKeepingTheirSum) {
    // At -100, 0.6 and 0.3 double to 1.2 and 0.6 while 0.1 and 0.2 vanish. That makes 1.8, so
    // scaling by 1.2/1.8 gives 0.8 and 0.4. The 0.3 lies on the mean itself and must count as
    // above it. At 100 every partial lands on the mean.
    struct Case {
        float compression;
        std::vector<float> expected;
    };
    // 0.6 0.3 0.1 0.2: mean 0.3, sum 1.2.
    const Case cases[] = {
        {100, {0.3f, 0.3f, 0.3f, 0.3f}},
        // At or above the mean doubles, below vanishes, then back to the sum 1.2.
        {-100, {0.8f, 0.4f, 0.0f, 0.0f}},
        {0, {0.6f, 0.3f, 0.1f, 0.2f}},
    };
    for (const Case& c : cases) {
        EffectRig<Compressor> rig;
        rig.effect->compression.SetValue(c.compression);
        FillSet(rig.set, {{1, 0.6f}, {2, 0.3f}, {3, 0.1f}, {4, 0.2f}});
        rig.Process();
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(Target(rig.set, i), c.expected[i], 1e-5f) << c.compression << " " << i;
        }
    }
    // With no partials there is no mean to divide by; the list still has to be handed on.
    EffectRig<Compressor> empty;
    empty.set.Clear();
    EXPECT_EQ(empty.Process(), &empty.list);
}

// ---- Ring modulator ---------------------------------------------------------------------

TEST(RingModulator, SidebandsInHarmonicsAndInHertz) {
    {
        EffectRig<RingModulator> rig;
        rig.effect->modulator.SetValue(1.0f);
        FillHarmonics(rig.set, 3);
        PartialList* out = rig.Process();
        ASSERT_EQ(out->sets.CountItems(), 2);
        // The lower sidebands replace the incoming partials and the upper ones form a second set.
        // With a modulator of 1, harmonics 1, 2, 3 become 0, 1, 2 below and 2, 3, 4 above.
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(TargetFrequency(rig.set, i), float(i));
            EXPECT_FLOAT_EQ(TargetFrequency(*out->sets.ItemAt(1), i), float(i + 2));
            EXPECT_EQ(Target(*out->sets.ItemAt(1), i), 1.0f);
        }
    }
    {
        EffectRig<RingModulator> rig;
        rig.effect->mode.store(RingModulator::kModeHertz);
        // The range follows the mode only through this call. It has to come before SetValue,
        // because 100 lies beyond the harmonic range, which ends at 20.
        rig.effect->UpdateParameterRange();
        rig.effect->modulator.SetValue(100.0f);
        FillHarmonics(rig.set, 1);
        rig.set.frequencyScale = kBase;
        PartialList* out = rig.Process();
        // The partial is at 200 Hz, so a modulator of 100 Hz puts the sidebands at 100 and 300.
        EXPECT_FLOAT_EQ(TargetFrequency(rig.set, 0) * kBase, 100.0f);
        EXPECT_FLOAT_EQ(TargetFrequency(*out->sets.ItemAt(1), 0) * kBase, 300.0f);
    }
    {
        // A lower sideband below 0 folds back.
        EffectRig<RingModulator> rig;
        rig.effect->modulator.SetValue(2.5f);
        FillHarmonics(rig.set, 1);
        rig.Process();
        // 1 - 2.5 is -1.5, which is expected as 1.5.
        EXPECT_FLOAT_EQ(TargetFrequency(rig.set, 0), 1.5f);
    }
}

// At 0 both sidebands would fall on the partial itself, so the effect is expected to add no second
// set at all.
TEST(RingModulator, ModulatorZeroPassesTheSoundUnchanged) {
    EffectRig<RingModulator> rig;
    rig.effect->modulator.SetValue(0.0f);
    FillHarmonics(rig.set, 3);
    EXPECT_EQ(rig.Process()->sets.CountItems(), 1);
    EXPECT_EQ(TargetFrequency(rig.set, 2), 3.0f);
}

// 440 fits only the hertz range. The reader starts in harmonics with a maximum of 20, so it must
// take the mode and widen the range before it sets the value.
TEST(RingModulator, LoadedModeSetsTheRangeBeforeTheValue) {
    RingModulator r;
    r.mode.store(RingModulator::kModeHertz);
    r.UpdateParameterRange();
    r.modulator.SetValue(440.0f);
    PBuffer buffer = Flattened(r);

    RingModulator read;
    EXPECT_EQ(read.modulator.max, 20.0f);
    ASSERT_EQ(read.UnflattenSpecific(buffer), 0);
    EXPECT_EQ(read.mode.load(), RingModulator::kModeHertz);
    EXPECT_EQ(read.modulator.max, 8000.0f);
    EXPECT_EQ(read.modulator.GetValue(), 440.0f);

    // Going back to defaults has to bring the range back along with the value; it also leaves the
    // mode in harmonics, which the refused chunk below must not change.
    read.ResetToDefaults();
    EXPECT_EQ(read.modulator.max, 20.0f);
    EXPECT_EQ(read.modulator.GetValue(), 10.0f);

    // An unknown mode is refused before anything changes.
    PBuffer bad = ChunkStart(RingModulator::kTag, 1);
    bad.WriteInt32(7);
    Finish(bad);
    EXPECT_EQ(read.UnflattenSpecific(bad), -1);
    EXPECT_EQ(read.mode.load(), RingModulator::kModeHarmonics);
}

// ---- Jitter and shimmer -----------------------------------------------------------------

struct JitterRig : EffectRig<Irregulator> {
    // The shared tables are built before any block is processed.
    JitterRig() { BuildSharedTables(); }
    MIDIParameter& At(int32_t i) { return *effect->settings[i]; }
    // Sets the first settings in order and leaves the rest as they are. The order is jitter depth,
    // its deviation, jitter rate, its deviation, then the same four for shimmer.
    void Set(std::initializer_list<float> values) {
        int32_t i = 0;
        for (float v : values) At(i++).SetValue(v);
    }
};

// Each table entry is an average plus a random part within the deviation: depths of 3 with
// deviation 1 stay from 2 up to 4, rates of 1 with 0.5 between 0.5 and 1.5. A changed setting must
// show in the tables after the next Process.
TEST(Irregulator, TablesFollowAveragesAndDeviations) {
    JitterRig rig;
    rig.Set({3, 1, 3, 1, 15, 8, 1, 0.5f});
    FillHarmonics(rig.set, 4);
    rig.Process();
    ASSERT_EQ(rig.effect->jitterDepth.Count(), Irregulator::kTableSize);
    for (float d : rig.effect->jitterDepth) {
        EXPECT_GE(d, 2.0f);
        EXPECT_LT(d, 4.0f);
    }
    for (float r : rig.effect->shimmerRate) {
        EXPECT_GE(r, 0.5f);
        EXPECT_LE(r, 1.5f);
    }
    // Without deviation every depth is the average; rates still differ.
    rig.At(1).SetValue(0.0f);
    rig.Process();
    for (float d : rig.effect->jitterDepth) EXPECT_EQ(d, 3.0f);
    bool ratesDiffer = false;
    // The jitter rate still has its deviation of 1, so at least one entry should differ from the
    // first.
    for (float r : rig.effect->jitterRate) ratesDiffer |= r != rig.effect->jitterRate[0];
    EXPECT_TRUE(ratesDiffer);
    // Depths below the range are limited to it.
    rig.Set({0.5f, 20});
    rig.Process();
    // An average of 0.5 with a deviation of 20 would reach down to about -19.5 if it were not
    // limited.
    for (float d : rig.effect->jitterDepth) EXPECT_GE(d, 0.0f);
}

TEST(Irregulator, ZeroDepthsLeaveThePartialsAndPhasesAdvanceByTheRate) {
    JitterRig rig;
    rig.Set({0, 0, 3, 0, 0, 0, 1, 0});
    FillHarmonics(rig.set, 3);
    rig.Process(100);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(TargetFrequency(rig.set, i), i + 1.0f);
        EXPECT_EQ(Target(rig.set, i), 1.0f);
    }
    int32_t jitterSlot = GetProcessorSlot(rig.set, rig.effect, 0);
    // Phases count in turns: 3 Hz for 100 frames at 48 kHz is 3 x 100 / 48000 = 0.00625. They
    // advance even though the depths are 0.
    EXPECT_NEAR(rig.set.records[0].slots[jitterSlot], 0.00625f, 1e-6f);
    rig.Process(100);
    EXPECT_NEAR(rig.set.records[2].slots[jitterSlot], 0.0125f, 1e-6f);
    // A new note's first block starts the phases over.
    rig.effect->ResetVoice(0);
    // The note is set again after the reset, as in the rig's constructor. Had the phases gone on,
    // the next block would end at 0.01875.
    rig.effect->VoiceState(0).noteOnNote = 60;
    rig.Process(100);
    EXPECT_NEAR(rig.set.records[0].slots[jitterSlot], 0.00625f, 1e-6f);
}

TEST(Irregulator, FullShimmerSwingsBetweenSilenceAndDouble) {
    JitterRig rig;
    rig.Set({0, 0, 1, 0, 100, 0, 1, 0});
    // Each extreme starts at the far end of the range, so both have to be moved by real blocks for
    // the checks to hold.
    float lowest = 2.0f;
    float highest = 0.0f;
    FillHarmonics(rig.set, 1);
    rig.set.secondsPerSample = 1.0f / SoundRig::kRate;
    // 1 Hz at 48 kHz: 480 blocks of 100 frames go round once.
    for (int block = 0; block < 480; ++block) {
        // Shimmer scales the level in place, so the input goes back to 1 for each block; otherwise
        // the factors of all blocks would multiply up.
        rig.set.FieldOf(0, Partials::kTargetAmplitude) = 1.0f;
        rig.Process(100);
        lowest = std::min(lowest, Target(rig.set, 0));
        highest = std::max(highest, Target(rig.set, 0));
    }
    EXPECT_NEAR(lowest, 0.0f, 1e-3f);
    EXPECT_NEAR(highest, 2.0f, 1e-3f);
}

TEST(Irregulator, LoadingRebuildsTablesAndRefusesBadChunks) {
    JitterRig rig;
    FillHarmonics(rig.set, 2);
    rig.Process();
    EXPECT_TRUE(rig.effect->TablesBuilt());
    rig.effect->shape.store(kLFORandomSine2);
    rig.At(4).SetValue(42.0f);
    PBuffer buffer = Flattened(*rig.effect);
    Irregulator read;
    ASSERT_EQ(read.UnflattenSpecific(buffer), 0);
    EXPECT_EQ(read.shape.load(), kLFORandomSine2);
    EXPECT_EQ(read.settings[4]->GetValue(), 42.0f);
    // The first read left the position at the end of the buffer, so a fresh chunk is written. A
    // processor that has already built its tables must drop them on loading, and the next block
    // then builds them from the loaded settings.
    ASSERT_EQ(rig.effect->UnflattenSpecific(buffer = Flattened(*rig.effect)), 0);
    EXPECT_FALSE(rig.effect->TablesBuilt());

    // Cut short, or a parameter count other than eight: refused, nothing changes.
    for (int32_t count : {-1, 0, 7, 9, 0x7FFFFFFF}) {
        PBuffer bad = ChunkStart(Irregulator::kTag, 1);
        DataItem(read.shape.load()).Flatten(bad);
        bad.WriteInt32(count);
        // All eight parameters follow whatever the count says, so the refusal of 7 or 9 rests on
        // the count and not on missing bytes. They are written as 1, which would show against the
        // 42 checked below.
        for (MIDIParameter* p : read.parameters) WriteParameter(bad, *p, 1.0f);
        Finish(bad);
        EXPECT_EQ(read.UnflattenSpecific(bad), -1) << count;
    }
    PBuffer cut = ChunkStart(Irregulator::kTag, 1);
    Finish(cut);
    EXPECT_EQ(read.UnflattenSpecific(cut), -1);
    EXPECT_EQ(read.shape.load(), kLFORandomSine2);
    EXPECT_EQ(read.settings[4]->GetValue(), 42.0f);
}

// A chunk as the program wrote it while the grid was an option of the class's own: Amount
// at 75 and quarter harmonics as a 'Data' record after it. It reads to those values and is
// written again byte for byte.
TEST(Harmonizer, AChunkStoredBeforeTheGridWasARowReadsAndWritesTheSameBytes) {
    const char* hex =
        "6e6d7248020000007261504d03000000416d6f756e7400000096420000000061746144474e4f4c04"
        "000000";
    PBuffer stored = FromHex(hex);
    Harmonizer read;
    ASSERT_EQ(read.UnflattenSpecific(stored), 0);
    EXPECT_EQ(read.grid.load(), 4);
    // The grid is reached here through its row in the layout as well, and both ways must give the
    // same value.
    EXPECT_EQ(read.GetSetting(read.Layout()->settings[0]), 4);
    EXPECT_FLOAT_EQ(read.amount.GetValue(), 75.0f);
    ExpectWrittenAs(read, hex);
}

// A chunk as the program wrote it while the shape was an option of the class's own: the
// random sine 2 as a 'Data' record, Jitter at 7.5 and Shimmer at 42. It reads to those
// values and is written again byte for byte.
TEST(Irregulator, AChunkStoredBeforeTheShapeWasARowReadsAndWritesTheSameBytes) {
    const char* hex =
        "657272490100000061746144474e4f4c06000000080000007261504d030000004a69747465720000"
        "00f040000000007261504d030000004a697474657220446576696174696f6e000000803f00000000"
        "7261504d030000004a697474657220526174650000004040000000007261504d030000004a697474"
        "6572205261746520446576696174696f6e000000803f000000007261504d030000005368696d6d65"
        "720000002842000000007261504d030000005368696d6d657220446576696174696f6e0000000041"
        "000000007261504d030000005368696d6d65722052617465000000803f000000007261504d030000"
        "005368696d6d6572205261746520446576696174696f6e000000003f00000000";
    PBuffer stored = FromHex(hex);
    Irregulator read;
    ASSERT_EQ(read.UnflattenSpecific(stored), 0);
    EXPECT_EQ(read.shape.load(), kLFORandomSine2);
    EXPECT_EQ(read.GetSetting(read.Layout()->settings[0]), kLFORandomSine2);
    EXPECT_FLOAT_EQ(read.settings[0]->GetValue(), 7.5f);
    EXPECT_FLOAT_EQ(read.settings[4]->GetValue(), 42.0f);
    // The reader was changed by nothing but the load, so equal bytes also cover the settings not
    // checked one by one above.
    ExpectWrittenAs(read, hex);
}

// ---- All five ---------------------------------------------------------------------------

// Allocations of ten blocks after the first, in which per-partial state slots are taken.
template <typename P>
int64_t SteadyAllocations() {
    EffectRig<P> rig;
    // Reserved so that an effect which adds a set does not make the list grow while allocations
    // are counted.
    rig.list.sets.Reserve(8);
    auto block = [&rig] {
        rig.list.sets.MakeEmpty();
        rig.list.sets.AddItem(&rig.set);
        // Gives every partial its level and frequency back, since the effects change them in
        // place; without this, ten blocks of the ring modulator would push the frequencies further
        // each time.
        for (int32_t i = 0; i < rig.set.GetCount(); ++i) {
            rig.set.FieldOf(i, Partials::kTargetAmplitude) = 0.5f;
            rig.set.FieldOf(i, Partials::kTargetFrequency) = i + 1.0f;
        }
        rig.Process();
    };
    FillHarmonics(rig.set, 64);
    // The first block takes the state slots and makes the copies that later blocks use again, so
    // it runs before the counter exists.
    block();
    AllocationCounter counter;
    for (int i = 0; i < 10; ++i) block();
    return counter.Count();
}

TEST(SpectralEffects, RenderingAllocatesNothing) {
    BuildSharedTables();
    EXPECT_EQ(SteadyAllocations<Harmonizer>(), 0);
    EXPECT_EQ(SteadyAllocations<DuplicatePartials>(), 0);
    EXPECT_EQ(SteadyAllocations<Irregulator>(), 0);
    EXPECT_EQ(SteadyAllocations<Compressor>(), 0);
    EXPECT_EQ(SteadyAllocations<RingModulator>(), 0);
}

TEST(SpectralEffects, CreatedByTypeWithTheirParametersAndMutation) {
    // Mutation options are counted apart from the parameters: types 29 and 30 offer one more
    // option than they have parameters.
    struct Case {
        int32_t typeId;
        int32_t parameters;
        int32_t mutateOptions;
        uint32_t flags;
    };
    const Case cases[] = {
        {28, 1, 1, 359}, {29, 8, 9, 359}, {30, 2, 3, 327}, {31, 1, 1, 327}, {33, 1, 1, 327},
    };
    for (const Case& c : cases) {
        PartialProcessor* p = PartialProcessor::CreateByType(c.typeId);
        ASSERT_NE(p, nullptr) << c.typeId;
        EXPECT_EQ(p->typeId, c.typeId);
        EXPECT_EQ(p->flags, c.flags) << c.typeId;
        EXPECT_EQ(p->parameters.CountItems(), c.parameters) << c.typeId;
        // The table kept for the type must list as many parameters as an instance really has.
        EXPECT_EQ(static_cast<int32_t>(ProcessorParameterTable(c.typeId).size()), c.parameters);
        ProcessorMutateOption options;
        PList list;
        p->GetMutateOptions(&list);
        EXPECT_EQ(list.CountItems(), c.mutateOptions) << c.typeId;
        for (int32_t i = 0; i < list.CountItems(); ++i) {
            // The list gives untyped items, so the cast relies on GetMutateOptions adding nothing
            // but options of this type.
            options.parameters.AddItem(
                static_cast<ProcessorParameterMutateOption*>(list.ItemAt(i)));
        }
        EXPECT_TRUE(p->Randomize());
        p->Mutate(&options, 1.0f);
        for (MIDIParameter* parameter : p->parameters) {
            // A parameter may run from high to low, so the limits are put in order before the
            // value is checked against them.
            float lo = std::min(parameter->min, parameter->max);
            float hi = std::max(parameter->min, parameter->max);
            EXPECT_GE(parameter->GetValue(), lo) << parameter->name.String();
            EXPECT_LE(parameter->GetValue(), hi) << parameter->name.String();
        }
        // Written and read back: the same bytes.
        PBuffer first;
        p->Flatten(first);
        // Back to the start for reading. The second processor begins with its defaults while the
        // first has been randomized and mutated, so a setting lost on the way would make the bytes
        // differ.
        first.position = 0;
        PartialProcessor* q = PartialProcessor::CreateByType(c.typeId);
        ASSERT_EQ(q->Unflatten(first), 0) << c.typeId;
        PBuffer second;
        q->Flatten(second);
        EXPECT_EQ(first, second) << c.typeId;
        p->Release();
        q->Release();
    }
}

TEST(SpectralEffects, ChainedInASoundTheyRenderBlockAfterBlock) {
    SoundRig rig;
    auto* waves = new SimpleWaveforms();
    waves->harmonicCount.store(20);
    auto* ring = new RingModulator();
    // Anything but 0, where the ring modulator adds no sidebands and the count below would be
    // halved.
    ring->modulator.SetValue(0.5f);
    rig.Chain({waves, new DuplicatePartials(), ring, new Irregulator(), new Harmonizer(),
               new Compressor()});
    rig.sound->SetVoiceCount(4);
    rig.sound->NoteOn(0, 48, 0.8f, 0);
    rig.sound->NoteOn(0, 55, 0.8f, 0);
    uint64_t time = 0;
    float peak = 0.0f;
    for (int block = 0; block < 200; ++block) {
        std::vector<float> out = rig.Render(time, 256);
        // Each block starts where the last one ended, so the sound runs on without gaps.
        time += 256;
        for (float x : out) {
            ASSERT_TRUE(std::isfinite(x)) << block;
            peak = std::max(peak, std::fabs(x));
        }
        // Each voice: its 20 harmonics, their duplicates, and both sidebands of all of them.
        ASSERT_EQ(rig.sound->CountRenderedPartials(), 2 * 20 * 2 * 2) << block;
    }
    // Silence would pass the check for finite samples, so some sound must have come out.
    EXPECT_GT(peak, 0.0f);
}

}  // namespace
