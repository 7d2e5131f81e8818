// The partial and noise editor sources: creation, note following, the timeline, noise
// generation, chunks, and the sound manager's test sound built on them.

#include "engine/processors/sources/SourcePartials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "engine/control/MIDIInputState.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/PartialsEditing.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/AllocationCounter.h"

// Builds partial and noise sources, edits their partial sets, and checks them in three places: the
// rendered audio, the per-voice records and the chunks they write and read back. Playing tests put
// a source into a SoundRig chain, start a note and look up its record with VoiceOf; chunk tests go
// through Flattened and Reader, which can also hand over a shortened buffer. Where a test edits
// partials and then plays or flattens them, it calls ReanalyzeBreakpoints(true) in between. The
// source's own partial set doubles as the first breakpoint of its timeline, which a partial source
// has from the start and a noise source only once it is switched on.
VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

constexpr int32_t kFrames = 480;

// Magnitude of the signal's component at frequency f (Goertzel), normalised to amplitude.
double ToneLevel(const std::vector<float>& x, double f, double rate) {
    const double w = 2.0 * M_PI * f / rate;
    double re = 0.0;
    double im = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        re += x[i] * std::cos(w * static_cast<double>(i));
        im += x[i] * std::sin(w * static_cast<double>(i));
    }
    // A sine of amplitude A correlates to A * N / 2 over N samples, so the factor 2 / N gives back
    // A.
    return 2.0 * std::hypot(re, im) / static_cast<double>(x.size());
}

// The voice record that plays the note, or null.
template <typename Source>
auto* VoiceOf(Source* source, int32_t voices, uint8_t note) {
    // decltype does not evaluate the call; it only takes the record's pointer type, which lets one
    // template serve both kinds of source. With several voices on the same note the last one wins.
    decltype(source->VoiceRecord(0)) found = nullptr;
    for (int32_t v = 0; v < voices; ++v) {
        if (source->VoiceRecord(v)->note == note) found = source->VoiceRecord(v);
    }
    return found;
}

// Plays note on the rig and renders blocks; returns the samples of the last `keep` blocks.
std::vector<float> Play(SoundRig& rig, uint8_t note, int32_t blocks, int32_t keep) {
    rig.Strike(note, 100);
    rig.sound->NoteOn(0, note, 1.0f, 0);
    std::vector<float> kept;
    for (int32_t b = 0; b < blocks; ++b) {
        std::vector<float> block = rig.Render(static_cast<uint64_t>(b) * kFrames, kFrames);
        // With 4 blocks and keep 2, blocks 2 and 3 pass the test, which gives 960 samples.
        if (b >= blocks - keep) kept.insert(kept.end(), block.begin(), block.end());
    }
    return kept;
}

// The position of the returned buffer ends up at the number of bytes written, which callers use
// both as the full length and as the limit for their cuts.
PBuffer Flattened(PartialProcessor& p) {
    PBuffer out;
    p.FlattenSpecific(out);
    return out;
}

// A reader over the first n bytes of a written buffer.
PBuffer Reader(const PBuffer& written, int32_t n) {
    // The new buffer is given the raw data pointer with length n, so written has to stay alive
    // while the reader is in use. An n below written.position imitates a chunk that breaks off
    // early.
    PBuffer in;
    in.Borrow(written.data, n);
    return in;
}

TEST(EditorSources, CreatedByTypeIdWithTheirDefaults) {
    // Processors made by type id are given back through Release(), hence the custom deleter in
    // place of a plain delete.
    std::unique_ptr<PartialProcessor, void (*)(PartialProcessor*)> partials(
        PartialProcessor::CreateByType(1), [](PartialProcessor* p) { p->Release(); });
    std::unique_ptr<PartialProcessor, void (*)(PartialProcessor*)> noise(
        PartialProcessor::CreateByType(32), [](PartialProcessor* p) { p->Release(); });
    auto* source = dynamic_cast<SourcePartials*>(partials.get());
    auto* noiseSource = dynamic_cast<NoisePartials*>(noise.get());
    // The assertions stop the test here if a type id produced another class, before the pointers
    // are dereferenced below.
    ASSERT_NE(source, nullptr);
    ASSERT_NE(noiseSource, nullptr);
    EXPECT_EQ(source->processorClass, kProcessorSource);
    EXPECT_EQ(source->flags, kDefaultProcessorFlags);
    EXPECT_EQ(noiseSource->typeId, 32);
    EXPECT_EQ(noiseSource->flags, kDefaultProcessorFlags);

    // A pure sine in 100 harmonics, the only breakpoint of the timeline and its parameter.
    EXPECT_EQ(source->ownPartials.GetCount(), 100);
    EXPECT_EQ(source->Timeline().breakpoints.CountItems(), 1);
    EXPECT_EQ(source->GetEditedPartials(), &source->ownPartials);
    // The timeline parameter is one object reached three ways: through the processor's parameter
    // list, through TimelineParameter() and through the timeline itself. A second copy in any of
    // them would leave edits without effect on the sound.
    ASSERT_EQ(source->parameters.CountItems(), 1);
    EXPECT_EQ(source->parameters.ItemAt(0), source->TimelineParameter());
    EXPECT_EQ(source->Timeline().timelineParameter, source->TimelineParameter());
    // A reset does not return to the state after construction: the set shrinks from 100 partials
    // to a single one.
    source->ResetToDefaults();
    EXPECT_EQ(source->ownPartials.GetCount(), 1);

    // The noise editor starts empty and without timeline.
    EXPECT_EQ(noiseSource->ownPartials.GetCount(), 0);
    EXPECT_NE(noiseSource->ownPartials.noiseMode, 0);
    EXPECT_EQ(noiseSource->Timeline(), nullptr);
    EXPECT_EQ(noiseSource->parameters.CountItems(), 0);
    EXPECT_FALSE(source->Randomize());
    EXPECT_FALSE(noiseSource->Randomize());
}

TEST(SourcePartials, HeldNotePlaysTheSpectrumAtTheNoteFrequencyWithoutAllocating) {
    SoundRig rig;
    auto* source = new SourcePartials();
    source->ownPartials.Clear();
    source->ownPartials.AddPartial(1.0f, 0.6f, 0.0f);
    source->ownPartials.AddPartial(2.0f, 0.3f, 0.0f);
    source->ownPartials.UpdateGain();
    // The analysis has to come after the partials are added, since it derives the ids and
    // interpolation data from the set as it stands.
    source->ReanalyzeBreakpoints(true);
    rig.Chain({source});

    rig.Strike(69, 100);
    // Both buffers are allocated before the counter starts, so that only allocations during NoteOn
    // and Render can count.
    std::vector<float> out(10 * kFrames, 0.0f);
    std::vector<float> lead(kFrames, 0.0f);
    AllocationCounter counter;
    rig.sound->NoteOn(0, 69, 1.0f, 0);  // A4 = 440 Hz
    for (int32_t b = 0; b < 20; ++b) {
        // The first ten blocks all land in lead and are discarded, so the measurement leaves out
        // the start of the note. Block 10 goes to offset 0 of out and block 19 to offset 4320,
        // which fills its 4800 samples without gaps.
        float* block = b < 10 ? lead.data() : out.data() + (b - 10) * kFrames;
        rig.sound->Render(static_cast<uint64_t>(b) * kFrames, kFrames, block);
    }
    EXPECT_EQ(counter.Count(), 0);

    auto* voice = VoiceOf(source, rig.sound->GetVoiceCount(), 69);
    ASSERT_NE(voice, nullptr);
    // Partial frequencies are multiples of this scale: 1.0 and 2.0 sound at 440 and 880 Hz.
    EXPECT_FLOAT_EQ(voice->partials->frequencyScale, 440.0f);
    EXPECT_TRUE(voice->partials->phasesInTableUnits);
    // At 48000 Hz the 4800 samples last 0.1 s, which is 44, 88 and 66 whole cycles of the three
    // frequencies. No tone therefore leaks into the measurement of another.
    const double h1 = ToneLevel(out, 440.0, SoundRig::kRate);
    const double h2 = ToneLevel(out, 880.0, SoundRig::kRate);
    const double off = ToneLevel(out, 660.0, SoundRig::kRate);
    EXPECT_GT(h1, 0.0);
    // The ratio 0.3 / 0.6 = 0.5 is checked instead of the levels themselves, because velocity and
    // gain scale both partials alike.
    EXPECT_NEAR(h2 / h1, 0.5, 0.05);
    EXPECT_LT(off, h1 * 0.01);
}

TEST(SourcePartials, OctaveOffsetAndPitchBendMoveTheBaseFrequency) {
    SoundRig rig;
    auto* source = new SourcePartials();
    source->octaveOffset.store(-4);
    rig.Chain({source});
    Play(rig, 69, 2, 0);
    auto* voice = VoiceOf(source, rig.sound->GetVoiceCount(), 69);
    ASSERT_NE(voice, nullptr);
    // Four octaves down is a factor of 2^-4 = 0.0625, so A4 plays at 27.5 Hz.
    EXPECT_FLOAT_EQ(voice->partials->frequencyScale, 440.0f * 0.0625f);

    // The records lie next to each other, so the distance from record 0 is the voice index that
    // Context and UpdatePitch expect.
    int32_t v = static_cast<int32_t>(voice - source->VoiceRecord(0));
    source->UpdatePitch(rig.Context(v), v, 0, -1.0f);  // range 2: two semitones down, offset kept
    // The bend applies on top of the octave offset: 27.5 Hz times 2^(-2/12) is about 24.5 Hz. A
    // pitch update that forgot the offset would land near 392 Hz.
    EXPECT_NEAR(voice->partials->frequencyScale, 440.0f * 0.0625f * std::exp2(-2.0f / 12.0f), 1e-3);
}

TEST(SourcePartials, TwoBreakpointTimelineFollowsItsParameter) {
    SoundRig rig;
    auto* source = new SourcePartials();
    source->ownPartials.Clear();
    source->ownPartials.AddPartial(1.0f, 1.0f, 0.0f);
    // Passing true creates the breakpoint when none exists at that position. Positions run from 0
    // to 1, while the parameter that moves through them is in percent.
    Partials* end = source->Timeline().GetBreakpointAt(1.0f, true);
    end->AddPartial(1.0f, 0.2f, 0.0f);
    source->ReanalyzeBreakpoints(true);
    ASSERT_EQ(source->Timeline().breakpoints.CountItems(), 2);
    rig.Chain({source});

    Play(rig, 60, 2, 0);
    auto* voice = VoiceOf(source, rig.sound->GetVoiceCount(), 60);
    ASSERT_NE(voice, nullptr);
    const int32_t v = static_cast<int32_t>(voice - source->VoiceRecord(0));
    struct Case {
        float percent;
        float amplitude;
    };
    // Halfway between the breakpoints the amplitude is 1.0 + 0.5 * (0.2 - 1.0) = 0.6. The
    // frequency is 1.0 at both ends and must not move.
    for (Case c : {Case{0.0f, 1.0f}, Case{50.0f, 0.6f}, Case{100.0f, 0.2f}}) {
        source->TimelineParameter()->SetValue(c.percent);
        // Process is called directly, without an output list, because the interpolated targets are
        // read from the voice record. Each call has to pick up the parameter's new value, even
        // though the time stays the same.
        source->Process(rig.Context(v, 4 * kFrames), v, 4 * kFrames, kFrames, nullptr, nullptr);
        EXPECT_NEAR(voice->partials->FieldOf(0, Partials::kTargetAmplitude), c.amplitude, 1e-4)
            << c.percent;
        EXPECT_FLOAT_EQ(voice->partials->FieldOf(0, Partials::kTargetFrequency), 1.0f);
    }
}

TEST(SourcePartials, EditingOperations) {
    SourcePartials source;
    Partials& set = source.ownPartials;
    set.Clear();
    for (float f : {1.0f, 2.0f, 10.5f}) set.AddPartial(f, 0.5f, 0.0f);
    // Only whole harmonics above the highest partial are added, and they are silent: after 10.5
    // come 11 and 12, while the gap from 3 to 10 stays open.
    source.ExtendToHighestHarmonic(12.0f);
    ASSERT_EQ(set.GetCount(), 5);
    EXPECT_FLOAT_EQ(GetFrequency(set, 3), 11.0f);
    EXPECT_FLOAT_EQ(GetFrequency(set, 4), 12.0f);
    EXPECT_FLOAT_EQ(GetAmplitude(set, 4), 0.0f);
    // Drops 10.5, 11 and 12, which leaves harmonics 1 and 2.
    source.TrimAboveFrequency(10.0f);
    EXPECT_EQ(set.GetCount(), 2);

    // The timeline has one breakpoint, so index 3 selects nothing. GetEditedPartials answers with
    // null, and editing calls must cope with that without falling back to the source's own
    // partials.
    source.currentBreakpoint = 3;  // outside the timeline
    EXPECT_EQ(source.GetEditedPartials(), nullptr);
    source.ExtendToHighestHarmonic(20.0f);  // nothing to edit
    EXPECT_EQ(set.GetCount(), 2);

    PList options;
    source.GetMutateOptions(&options);
    ASSERT_EQ(options.CountItems(), 1);
    auto* option = static_cast<ProcessorParameterMutateOption*>(options.ItemAt(0));
    EXPECT_EQ(option->name, PString("Partial Amplitudes"));
    // The options put into the list belong to the caller, so the test deletes the one it received.
    delete option;
}

// A noise source whose one segment spans harmonics 3 to 5.
NoisePartials* NoiseBand() {
    auto* noise = new NoisePartials();
    auto* segment = new NoiseSegment();
    segment->MakeFlat(2, 3.0f, 5.0f, 0.5f);
    segment->partialCount = 20;
    noise->ownPartials.AddNoiseSegment(segment, false);
    noise->ReanalyzeBreakpoints(true);
    return noise;
}

TEST(NoisePartials, PlaysPartialsInsideItsBand) {
    SoundRig rig;
    NoisePartials* noise = NoiseBand();
    ASSERT_EQ(noise->ownPartials.GetCount(), 20);
    rig.Chain({noise});
    std::vector<float> out = Play(rig, 69, 4, 2);
    auto* voice = VoiceOf(noise, rig.sound->GetVoiceCount(), 69);
    ASSERT_NE(voice, nullptr);
    const Partials& p = *voice->partials;
    ASSERT_EQ(p.GetCount(), 20);
    EXPECT_FLOAT_EQ(p.frequencyScale, 440.0f);
    // Twenty partials across a band of width 2 have 19 gaps of about 0.105. The upper limit below
    // allows one such gap beyond 5, while the lower limit of 3 is strict.
    const float step = 2.0f / 19.0f;
    for (int32_t i = 0; i < p.GetCount(); ++i) {
        float f = p.FieldOf(i, Partials::kTargetFrequency);
        EXPECT_GE(f, 3.0f) << i;
        EXPECT_LE(f, 5.0f + step) << i;
        EXPECT_GT(p.FieldOf(i, Partials::kTargetAmplitude), 0.0f) << i;
    }
    double level = 0.0;
    for (float x : out) level = std::max(level, static_cast<double>(std::fabs(x)));
    EXPECT_GT(level, 0.0);
}

TEST(NoisePartials, FixedFundamentalIgnoresTheKey) {
    SoundRig rig;
    NoisePartials* noise = NoiseBand();
    noise->fixedFundamental = 1;
    noise->fundamental = 1000.0f;
    rig.Chain({noise});
    // The first note is not released before the second starts, so the record is looked up by note
    // rather than assumed to be voice 0.
    for (uint8_t note : {40, 80}) {
        Play(rig, note, 1, 0);
        auto* voice = VoiceOf(noise, rig.sound->GetVoiceCount(), note);
        ASSERT_NE(voice, nullptr);
        EXPECT_FLOAT_EQ(voice->partials->frequencyScale, 1000.0f) << int{note};
    }
}

// Both editor sources play from the voice's context alone; their settings decide whether
// they follow the glide and the pitch bend.
TEST(EditorSources, FollowTheGlideAndTheBendAsTheirSettingsSay) {
    MIDIInputState input;
    VoiceContext context;
    context.sampleRate = SoundRig::kRate;
    context.note = 69;
    context.input = &input;
    context.channelState = &input.Channel(0);
    // The copy is made after the shared fields are set, so the two contexts differ only in the
    // glide. A source that follows it starts at 300 Hz, one that does not at the key's 440 Hz.
    VoiceContext gliding = context;
    gliding.gliding = true;
    gliding.glideFrequency = 300.0f;
    const float bentDown = 440.0f * std::exp2(-2.0f / 12.0f);

    struct Case {
        const char* what;
        // Returning the common base class lets lambdas that build different sources share one
        // table.
        std::function<DrawnSource*()> make;
        float glided;  // frequency of a note started during a glide
        float bent;    // after a full bend down outside a glide
    };
    // Without pitchBendEnabled a noise source ignores the glide as well as the bend, so this one
    // setting governs both. The partial source follows both without any setting.
    const Case cases[] = {
        {"partial source", [] { return new SourcePartials(); }, 300.0f, bentDown},
        {"noise source without bend", [] { return NoiseBand(); }, 440.0f, 440.0f},
        {"noise source with bend",
         [] {
             NoisePartials* noise = NoiseBand();
             noise->pitchBendEnabled = 1;
             return noise;
         },
         300.0f, bentDown},
        {"noise source at a fixed fundamental",
         [] {
             NoisePartials* noise = NoiseBand();
             noise->pitchBendEnabled = 1;
             noise->fixedFundamental = 1;
             noise->fundamental = 1000.0f;
             return noise;
         },
         1000.0f, bentDown},
    };
    for (const Case& c : cases) {
        for (bool glide : {true, false}) {
            // Each pass gets a fresh source, so neither the glide nor the bend of one pass can
            // carry over into the next.
            std::unique_ptr<DrawnSource> source(c.make());
            const VoiceContext& used = glide ? gliding : context;
            // Takes the place of the rig: the voice storage must exist and be reset before NoteOn,
            // and NoteOn must come before Process. Zero frames are enough, since only the
            // frequency scale is read.
            source->SetVoiceCount(1);
            source->ResetVoice(0);
            source->NoteOn(used, 0, 0, 69, 1.0f, 0);
            PartialList* out = nullptr;
            source->Process(used, 0, 0, 0, nullptr, &out);
            ASSERT_NE(out, nullptr) << c.what;
            const Partials& played = *source->VoiceRecord(0)->partials;
            if (glide) {
                EXPECT_FLOAT_EQ(played.frequencyScale, c.glided) << c.what;
            } else {
                source->UpdatePitch(used, 0, 0, -1.0f);
                EXPECT_NEAR(played.frequencyScale, c.bent, 1e-3f) << c.what;
            }
        }
    }
}

TEST(NoisePartials, TimelineSwitchesOnOnceAndKeepsTheSegments) {
    NoisePartials noise;
    noise.ownPartials.AddNoiseSegment(new NoiseSegment(), false);
    noise.SetTimelineEnabled(true);
    PartialBreakpointArray* timeline = noise.Timeline();
    ASSERT_NE(timeline, nullptr);
    // Switching on a timeline that is already on must do nothing. A rebuilt one would invalidate
    // pointers held to the old timeline, and a second parameter would be registered.
    noise.SetTimelineEnabled(true);
    EXPECT_EQ(noise.Timeline(), timeline);
    EXPECT_EQ(noise.parameters.CountItems(), 1);
    EXPECT_EQ(timeline->interpolationType, PartialBreakpointArray::kSimple);
    EXPECT_TRUE(noise.ownPartials.isBreakpoint);
    // Switching off removes the timeline and its parameter but not the segments, which live in the
    // source's own set. That set also loses its breakpoint mark and becomes the edited set again.
    noise.SetTimelineEnabled(false);
    EXPECT_EQ(noise.Timeline(), nullptr);
    EXPECT_EQ(noise.parameters.CountItems(), 0);
    EXPECT_EQ(noise.ownPartials.noiseSegments.CountItems(), 1);
    EXPECT_FALSE(noise.ownPartials.isBreakpoint);
    EXPECT_EQ(noise.GetEditedPartials(), &noise.ownPartials);
}

TEST(SourcePartials, ChunkRoundTripAndDamagedInput) {
    SourcePartials source;
    source.ownPartials.MakeSawUp(8);
    Partials* end = source.Timeline().GetBreakpointAt(1.0f, true);
    end->AddPartial(3.0f, 0.25f, 0.0f);
    source.ReanalyzeBreakpoints(true);
    source.octaveOffset.store(-2);
    source.editingMode = 0;
    source.currentBreakpoint = 1;
    source.TimelineParameter()->SetValue(37.0f);
    PBuffer written = Flattened(source);

    SourcePartials copy;
    PBuffer in = Reader(written, written.position);
    ASSERT_EQ(copy.UnflattenSpecific(in), 0);
    EXPECT_EQ(copy.octaveOffset.load(), -2);
    EXPECT_EQ(copy.editingMode, 0);
    EXPECT_EQ(copy.currentBreakpoint, 1);
    ASSERT_EQ(copy.Timeline().breakpoints.CountItems(), 2);
    // Compares addresses, not contents: after a read the first breakpoint must still be the
    // source's own set. With a separate copy there, edits to ownPartials would no longer reach the
    // timeline.
    EXPECT_EQ(copy.Timeline().breakpoints.ItemAt(0), &copy.ownPartials);
    EXPECT_EQ(copy.ownPartials.GetCount(), 8);
    EXPECT_FLOAT_EQ(GetAmplitude(*copy.Timeline().breakpoints.ItemAt(1), 0), 0.25f);
    // One timeline parameter, the one read.
    ASSERT_EQ(copy.parameters.CountItems(), 1);
    EXPECT_EQ(copy.Timeline().timelineParameter, copy.TimelineParameter());
    EXPECT_FLOAT_EQ(copy.TimelineParameter()->GetValue(), 37.0f);

    // Every cut fails cleanly and leaves a playable timeline.
    for (int32_t n = 0; n < written.position; ++n) {
        SourcePartials damaged;
        PBuffer cut = Reader(written, n);
        EXPECT_NE(damaged.UnflattenSpecific(cut), 0) << n;
        ASSERT_GE(damaged.Timeline().breakpoints.CountItems(), 1) << n;
        EXPECT_EQ(damaged.Timeline().breakpoints.ItemAt(0), &damaged.ownPartials) << n;
        EXPECT_EQ(damaged.parameters.CountItems(), 1) << n;
    }

    // Version 1 holds the own partials only; version 3 is refused.
    for (int32_t version : {1, 3}) {
        PBuffer old;
        // Writes the header by hand: tag, version, then three single bytes, the second of which is
        // the octave offset. The timeline is left out, as version 1 had none.
        old.WriteInt32(static_cast<int32_t>(SourcePartials::kTag)).WriteInt32(version);
        old.WriteInt8(1).WriteInt8(1).WriteInt8(0);
        source.ownPartials.Flatten(old);
        SourcePartials reader;
        PBuffer oldIn = Reader(old, old.position);
        EXPECT_EQ(reader.UnflattenSpecific(oldIn), version == 1 ? 0 : -1);
        EXPECT_EQ(reader.Timeline().breakpoints.CountItems(), 1);
        // Version 1 brings the 8 saw partials and offset 1; the refused version leaves the new
        // source at its 100 partials and offset 0.
        EXPECT_EQ(reader.ownPartials.GetCount(), version == 1 ? 8 : 100);
        EXPECT_EQ(reader.octaveOffset.load(), version == 1 ? 1 : 0);
    }
}

// A state read holds its timeline analysed as the source it was written from: the same
// ids, births, deaths and interpolation data in every keyframe (the check read before it
// analyses nothing, the read kept does).
TEST(SourcePartials, AStateReadIsAnalysedAsTheSourceItCameFrom) {
    SourcePartials source;
    source.ownPartials.MakeSawUp(12);
    for (int32_t k = 1; k <= 3; ++k) {
        Partials* keyframe = source.Timeline().GetBreakpointAt(k / 3.0f, true);
        for (int32_t i = 0; i < 12 + k; ++i) {
            // The gap moves from keyframe to keyframe: k = 1 leaves out i = 4 and 9, k = 2 leaves
            // out 3, 8 and 13. Partials thus end and begin between neighbouring keyframes.
            if ((i + k) % 5 == 0) continue;  // births and deaths
            // Each keyframe is detuned by a further 1 percent, so the first harmonic runs 1.01,
            // 1.02, 1.03 and matching partials have something to interpolate.
            keyframe->AddPartial((i + 1) * (1.0f + 0.01f * k), 1.0f / (i + 1), 0.0f);
        }
    }
    source.ReanalyzeBreakpoints(true);
    const PBuffer written = Flattened(source);
    SourcePartials copy;
    // The second round reads into a source that already holds the result of the first. Ids or
    // breakpoints left over from it would show as higher counts.
    for (int32_t round = 0; round < 2; ++round) {  // and once more into the same source
        PBuffer in = Reader(written, written.position);
        ASSERT_EQ(copy.UnflattenSpecific(in), 0);
        const PartialBreakpointArray& a = source.Timeline();
        const PartialBreakpointArray& b = copy.Timeline();
        // The first keyframe has 12 partials, so more than 12 ids proves that some partials are
        // born later.
        EXPECT_GT(b.GetIdCount(), 12);
        EXPECT_EQ(b.GetIdCount(), a.GetIdCount());
        ASSERT_EQ(b.breakpoints.CountItems(), 4);
        for (int32_t k = 0; k < 4; ++k) {
            const Partials& x = *a.breakpoints.ItemAt(k);
            const Partials& y = *b.breakpoints.ItemAt(k);
            EXPECT_EQ(y.segmentIdCount, x.segmentIdCount) << k;
            EXPECT_EQ(y.births, x.births) << k;
            EXPECT_EQ(y.deaths, x.deaths) << k;
            // The counts must match before std::equal runs, because it takes no end for the second
            // range and would read past a shorter one.
            ASSERT_EQ(y.interpolationData.Count(), x.interpolationData.Count()) << k;
            EXPECT_TRUE(std::equal(x.interpolationData.begin(), x.interpolationData.end(),
                                   y.interpolationData.begin()))
                << k;
        }
    }
}

// The octave offset is the row of the table: an edit through it takes up to four octaves
// either way and reads a stored other as none, as a chunk's byte does; a reset gives 0, and
// Randomize and the mutation leave it alone.
TEST(SourcePartials, TheOctaveOffsetRowTakesFourOctavesEachWayAndAnyOtherAsNone) {
    const struct {
        int32_t value;
        int32_t stored;
    } cases[] = {{-4, -4}, {4, 4}, {1, 1}, {5, 0}, {-5, 0}, {127, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SourcePartials source;
        const SettingDescription& row =
            source.Layout()->settings[SourcePartials::kOctaveOffsetSetting];
        // Starts from a valid value other than 0, so a result of 0 can only come from the edit and
        // not from the default.
        source.octaveOffset.store(2);
        EXPECT_TRUE(source.SetSetting(row, c.value));
        EXPECT_EQ(source.GetSetting(row), c.stored);

        // The same byte in a chunk reads the same.
        PBuffer written = Flattened(source);
        PBuffer patched(written);
        // Byte 9 follows the 4-byte tag, the 4-byte version and one other byte. The value goes
        // through int8_t, so -5 is stored as 251 and read back as -5. A change to the chunk's
        // header layout has to move this index.
        patched.data[9] = static_cast<uint8_t>(static_cast<int8_t>(c.value));
        SourcePartials read;
        PBuffer in = Reader(patched, patched.position);
        ASSERT_EQ(read.UnflattenSpecific(in), 0);
        EXPECT_EQ(read.octaveOffset.load(), c.stored);
    }
    SourcePartials source;
    source.octaveOffset.store(-3);
    source.Randomize();
    // Serves as the parent that collects the source's own options, so that Mutate at full strength
    // has everything it offers to work on.
    ProcessorMutateOption option;
    source.GetMutateOptions(&option.parameters);
    source.Mutate(&option, 1.0f);
    EXPECT_EQ(source.octaveOffset.load(), -3);
    source.ResetToDefaults();
    EXPECT_EQ(source.octaveOffset.load(), 0);
}

TEST(NoisePartials, ChunkRoundTripWithAndWithoutTimeline) {
    for (bool withTimeline : {false, true}) {
        std::unique_ptr<NoisePartials> noise(NoiseBand());
        noise->pitchBendEnabled = 1;
        noise->fixedFundamental = 1;
        noise->fundamental = 250.0f;
        if (withTimeline) {
            noise->SetTimelineEnabled(true);
            noise->TimelineParameter()->SetValue(12.0f);
        }
        PBuffer written = Flattened(*noise);
        NoisePartials copy;
        PBuffer in = Reader(written, written.position);
        ASSERT_EQ(copy.UnflattenSpecific(in), 0) << withTimeline;
        EXPECT_EQ(copy.pitchBendEnabled, 1);
        EXPECT_EQ(copy.fixedFundamental, 1);
        EXPECT_FLOAT_EQ(copy.fundamental, 250.0f);
        EXPECT_EQ(copy.ownPartials.noiseSegments.CountItems(), 1);
        EXPECT_EQ(copy.ownPartials.GetCount(), 20);
        // The chunk also records whether there was a timeline, so reading one without it must not
        // create the timeline or its parameter.
        EXPECT_EQ(copy.Timeline() != nullptr, withTimeline);
        EXPECT_EQ(copy.parameters.CountItems(), withTimeline ? 1 : 0);
        if (withTimeline) {
            EXPECT_EQ(copy.Timeline()->breakpoints.ItemAt(0), &copy.ownPartials);
            EXPECT_FLOAT_EQ(copy.TimelineParameter()->GetValue(), 12.0f);
        }
        // Cuts fail, but for the one where a 'Part' chunk may end: after its header.
        int32_t accepted = 0;
        for (int32_t n = 0; n < written.position; ++n) {
            NoisePartials damaged;
            PBuffer cut = Reader(written, n);
            if (damaged.UnflattenSpecific(cut) == 0) ++accepted;
            // A failed read may leave the noise source with no timeline at all, so the check on
            // the first breakpoint applies only when there is one.
            if (damaged.Timeline() != nullptr) {
                EXPECT_EQ(damaged.Timeline()->breakpoints.ItemAt(0), &damaged.ownPartials);
            }
        }
        // With a timeline the chunk goes on after the partials, so the cut that is acceptable
        // without one now loses needed data and is refused too.
        EXPECT_EQ(accepted, withTimeline ? 0 : 1);
    }
}

TEST(SoundManagerTestSound, SpectrumByStartTypeAndRenderTime) {
    struct Case {
        int32_t type;
        // An upper limit, not an exact size: a start type may hold fewer partials than asked for,
        // as long as the sounding ones are there.
        int32_t partials;  // in the set
        int32_t sounding;  // with non-zero amplitude
    };
    for (Case c : {Case{0, 12, 6}, Case{1, 12, 1}, Case{2, 12, 6}, Case{3, 12, 12}}) {
        SoundManager manager;
        Sound* sound = manager.CreateTestSound(c.type, 12);
        ASSERT_EQ(sound->GetQueues().CountItems(), 1);
        ProcessorQueue* queue = sound->GetQueues().ItemAt(0);
        ASSERT_EQ(queue->CountProcessors(), 1) << c.type;
        auto* source = dynamic_cast<SourcePartials*>(queue->processors.ItemAt(0));
        ASSERT_NE(source, nullptr);
        const Partials& set = source->ownPartials;
        int32_t sounding = 0;
        for (int32_t i = 0; i < set.GetCount(); ++i) sounding += GetAmplitude(set, i) != 0.0f;
        EXPECT_EQ(sounding, c.sounding) << c.type;
        EXPECT_GE(set.GetCount(), c.sounding) << c.type;
        EXPECT_LE(set.GetCount(), c.partials) << c.type;
        // With a single breakpoint each partial has an id of its own. A count that differs would
        // mean the set was filled without being analysed afterwards.
        EXPECT_EQ(source->Timeline().GetIdCount(), set.GetCount()) << c.type;
    }
    SoundManager manager;
    // An unknown start type still yields a sound with its queue, just without a processor in it,
    // so callers need no null check for the queue.
    Sound* empty = manager.CreateTestSound(7, 12);
    EXPECT_EQ(empty->GetQueues().ItemAt(0)->CountProcessors(), 0);

    SoundManager timing;
    EXPECT_GT(timing.MeasureRenderTime(200, 48000, 480, 20), 0);
}

}  // namespace

TEST(EditorSources, SoundCountsThePartialsItsGeneratorsHold) {
    SoundRig rig;
    auto* source = new SourcePartials();
    rig.Chain({source});
    rig.Chain({new SimpleWaveforms()});
    EXPECT_EQ(rig.sound->CountPartials(), 0);
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    rig.Render(0, 256);
    const int32_t one = rig.sound->CountPartials();
    // The editor's default 100 harmonics, and the saw up to half the rate at note 60.
    EXPECT_EQ(one, 100 + 91);
    rig.sound->NoteOn(256, 60 + 12, 1.0f, 0);
    rig.Render(256, 256);
    EXPECT_GT(rig.sound->CountPartials(), one);
    rig.sound->StopAllVoices();
    // The count drops at once, with no further render needed to clear the voices.
    EXPECT_EQ(rig.sound->CountPartials(), 0);
}

TEST(EditorSources, RefusedChunksLeaveTheSourceAsItWas) {
    SourcePartials stored;
    stored.ownPartials.MakeSawUp(4);
    stored.Timeline().GetBreakpointAt(1.0f, true)->AddPartial(2.0f, 0.5f, 0.0f);
    stored.ReanalyzeBreakpoints(true);
    stored.octaveOffset.store(3);
    stored.currentBreakpoint = 1;
    PBuffer written = Flattened(stored);

    for (int32_t n = 0; n < written.position; ++n) {
        SourcePartials kept;
        // Partial count, offset and breakpoint count differ from both the stored chunk and, except
        // for the single breakpoint, the defaults. A read that applied some fields before failing,
        // or reset the source, would therefore show.
        kept.ownPartials.MakeSawUp(8);
        kept.ReanalyzeBreakpoints(true);
        kept.octaveOffset.store(-2);
        kept.TimelineParameter()->SetValue(55.0f);
        PBuffer cut = Reader(written, n);
        ASSERT_EQ(kept.UnflattenSpecific(cut), -1) << n;
        EXPECT_EQ(kept.octaveOffset.load(), -2) << n;
        EXPECT_EQ(kept.ownPartials.GetCount(), 8) << n;
        EXPECT_EQ(kept.Timeline().breakpoints.CountItems(), 1) << n;
        EXPECT_EQ(kept.TimelineParameter()->GetValue(), 55.0f) << n;
    }

    // A breakpoint index outside the stored timeline reads as the first.
    stored.currentBreakpoint = 7;
    PBuffer outside = Flattened(stored);
    SourcePartials read;
    PBuffer in = Reader(outside, outside.position);
    ASSERT_EQ(read.UnflattenSpecific(in), 0);
    EXPECT_EQ(read.Timeline().breakpoints.CountItems(), 2);
    EXPECT_EQ(read.currentBreakpoint, 0);

    // The noise editor: a cut timeline chunk keeps the settings and segments it had.
    std::unique_ptr<NoisePartials> band(NoiseBand());
    band->SetTimelineEnabled(true);
    band->fundamental = 250.0f;
    PBuffer noiseWritten = Flattened(*band);
    // Two bytes short, the cut falls at the very end, after the settings and segments have been
    // read. They must not be applied before the timeline has proved readable, so 777 stays and 250
    // is not taken over.
    PBuffer noiseCut = Reader(noiseWritten, noiseWritten.position - 2);
    NoisePartials noise;
    noise.fundamental = 777.0f;
    EXPECT_EQ(noise.UnflattenSpecific(noiseCut), -1);
    EXPECT_EQ(noise.fundamental, 777.0f);
    EXPECT_EQ(noise.Timeline(), nullptr);
}
