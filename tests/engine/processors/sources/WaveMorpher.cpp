// The wave morpher: snapshots made from waveform settings along a timeline, voices that
// play them interpolated, the default sweep controller, and its chunk.

#include "engine/processors/sources/WaveMorpher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/sound/SoundManager.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "tests/engine/SoundRig.h"

namespace {

// The tests read stored breakpoints through kAmplitude and sounding sets through this target
// field, which is what a rendered voice holds for the current block.
constexpr int32_t kTarget = Partials::kTargetAmplitude;

float Amplitude(const Partials& set, int32_t i) {
    return set.FieldOf(i, Partials::kAmplitude);
}

// Harmonic 2 relative to harmonic 1 in voice 0's set after a block at the timeline value.
float SecondToFirst(float timelinePercent) {
    // A new rig and a new note for each call, so no fade or timeline value from an earlier call
    // can reach the ratio.
    SoundRig rig;
    auto* morpher = new WaveformsWithTimeline();
    rig.Chain({morpher});
    // Set before the note starts, so the first rendered block already plays this point of the
    // timeline.
    morpher->TimelineParameter()->SetValue(timelinePercent);
    rig.sound->NoteOn(0, 48, 1.0f, 0);
    rig.Render(0, 256);
    const Partials& set = *morpher->VoiceRecord(0)->partials;
    // Dividing by harmonic 1 cancels whatever level or fade applies to the whole set, so one block
    // is enough. A sine gives 0 / a = 0, a saw gives (a / 2) / a = 0.5. Harmonic 1 must sound, or
    // the division has no meaning.
    return set.FieldOf(1, kTarget) / set.FieldOf(0, kTarget);
}

// Makes a reader over the first n bytes without copying them, so the written buffer must outlive
// the view. Passing written.position gives the whole chunk, because the position stands behind the
// last byte written; a smaller n acts as a cut chunk.
PBuffer View(const PBuffer& written, int32_t n) {
    PBuffer view;
    view.Borrow(written.data, n);
    return view;
}

}  // namespace

TEST(WaveMorpher, ANewMorpherGoesFromSineToSaw) {
    WaveformsWithTimeline morpher;
    ASSERT_EQ(morpher.CountBreakpoints(), 2);
    const Partials& start = *morpher.Breakpoint(0);
    const Partials& end = *morpher.Breakpoint(1);
    EXPECT_EQ(start.timelinePosition, 0.0f);
    EXPECT_EQ(end.timelinePosition, 1.0f);
    EXPECT_GT(Amplitude(start, 0), 0.0f);
    EXPECT_EQ(Amplitude(start, 1), 0.0f);
    // Harmonic n of a saw has 1/n of the first one's amplitude, so index 1, the second harmonic,
    // comes to 0.5.
    EXPECT_NEAR(Amplitude(end, 1) / Amplitude(end, 0), 0.5f, 1e-4f);
    EXPECT_GT(morpher.largestAmplitude, 0.0f);

    // Played: a sine at the start, a saw at the end, between them halfway.
    EXPECT_NEAR(SecondToFirst(0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(SecondToFirst(100.0f), 0.5f, 1e-3f);
    // The bounds only ask for a value clearly between the two ends, 0 and 0.5; they do not fix the
    // exact curve of the interpolation.
    const float middle = SecondToFirst(50.0f);
    EXPECT_GT(middle, 0.05f);
    EXPECT_LT(middle, 0.45f);
}

TEST(WaveMorpher, EngineSnapshotsHaveNoRandomPhases) {
    WaveformsWithTimeline morpher;
    // Randomize draws new settings, so several rounds cover different mixtures and signs.
    for (int32_t round = 0; round < 3; ++round) {
        morpher.Randomize();
        for (int32_t k = 0; k < morpher.CountBreakpoints(); ++k) {
            const Partials& set = *morpher.Breakpoint(k);
            for (int32_t i = 0; i < set.GetCount(); ++i) {
                // 0, or half a cycle for a harmonic whose sign is flipped.
                const float phase = set.FieldOf(i, Partials::kPhase);
                // The comparison is exact on purpose: a phase drawn at random would almost surely
                // miss both values, while a sign flip lands on 0.5 precisely.
                ASSERT_TRUE(phase == 0.0f || phase == 0.5f) << k << " " << i << " " << phase;
            }
        }
    }
}

TEST(WaveMorpher, JoiningASoundAttachesTheSweepController) {
    SoundRig rig;
    auto* morpher = new WaveformsWithTimeline();
    EXPECT_TRUE(morpher->defaultControllerPending);
    // Null neighbours on both sides put the morpher into a queue of its own. Joining is the step
    // that uses up the pending flag, which is why the flag is read before and after.
    ASSERT_TRUE(rig.sound->InsertProcessorBetween(morpher, nullptr, nullptr));
    EXPECT_FALSE(morpher->defaultControllerPending);
    EXPECT_EQ(morpher->TimelineParameter()->CountControllers(), 1);
    VirtualControllerInstance* sweep = morpher->TimelineParameter()->FindPassingTimeController(
        rig.manager.GetVirtualControllerRoster());
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->p[0], WaveformsWithTimeline::kDefaultSweepSeconds);
    // The lookup hands out a reference that the caller has to give back.
    sweep->Release();

    // A morpher read from a preset keeps what was stored: here no controller.
    auto* stored = new WaveformsWithTimeline();
    // Cleared before the morpher joins, because joining looks at this flag; clearing it later
    // would come after the sweep was attached.
    stored->defaultControllerPending = false;
    rig.Chain({stored});
    PBuffer written;
    rig.sound->Flatten(written);
    SoundRig other;
    PBuffer view = View(written, written.position);
    ASSERT_EQ(other.sound->Unflatten(view), 0);
    PBuffer again;
    other.sound->Flatten(again);
    // Equal bytes after a read and a second write show that reading added nothing to the sound,
    // neither a controller nor a changed setting.
    EXPECT_EQ(again, written);
    // Summed over the morphers of the sound that was read: 1 from the morpher that got its sweep
    // and 0 from the stored one. A sweep attached while reading would raise the total.
    int32_t withController = 0;
    other.sound->ForEachProcessor([&](PartialProcessor* p) {
        if (auto* m = dynamic_cast<WaveformsWithTimeline*>(p)) {
            withController += m->TimelineParameter()->CountControllers();
        }
    });
    EXPECT_EQ(withController, 1);
}

TEST(WaveMorpher, ChunkWithThreeRecords) {
    WaveformsWithTimeline written;
    WaveformOptions square;
    square.position = 0.5f;
    square.values[WaveformOptions::kSaw] = 0.0f;
    square.values[WaveformOptions::kSquare] = 100.0f;
    // The new breakpoint goes to the end, so the order is now sine, saw, square, with positions 0,
    // 1 and 0.5. The steps below bring it to sine, square, saw.
    written.AddBreakpoint(square);
    // Keep the breakpoints in order: the square between the sine and the saw.
    Partials* middle = written.Timeline().breakpoints.RemoveItemAt(2);
    written.Timeline().breakpoints.AddItemAt(middle, 1);
    // Snapshots and settings live in two parallel lists, and index k must mean the same keyframe
    // in both. The snapshots were moved as pointers; here the contents of records 1 and 2 are
    // swapped by value instead.
    WaveformOptions* options = written.Options(2);
    // Options follow the same order.
    WaveformOptions saw = *written.Options(1);
    *written.Options(1) = *options;
    *options = saw;
    written.harmonicCount = 40;
    written.octaveOffset.store(-1);
    // Runs after the order, the count and the offset are final, so the snapshots match the
    // settings that are about to be written.
    written.RegenerateBreakpoints(true);
    PBuffer bytes;
    written.FlattenSpecific(bytes);

    WaveformsWithTimeline read;
    PBuffer view = View(bytes, bytes.position);
    ASSERT_EQ(read.UnflattenSpecific(view), 0);
    ASSERT_EQ(read.CountBreakpoints(), 3);
    EXPECT_EQ(read.harmonicCount, 40);
    EXPECT_EQ(read.octaveOffset.load(), -1);
    // The square was added last but is read back in the middle, so the chunk keeps the list order.
    EXPECT_EQ(read.Breakpoint(1)->timelinePosition, 0.5f);
    EXPECT_EQ(read.Options(1)->values[WaveformOptions::kSquare], 100.0f);
    // Regenerated: the square has no even harmonics, the saw has.
    EXPECT_EQ(Amplitude(*read.Breakpoint(1), 1), 0.0f);
    // Index i holds harmonic i + 1: index 1 is the second harmonic, absent in a square, and index
    // 2 is the third, which a square has.
    EXPECT_GT(Amplitude(*read.Breakpoint(1), 2), 0.0f);
    EXPECT_GT(Amplitude(*read.Breakpoint(2), 1), 0.0f);
    EXPECT_LE(read.Breakpoint(2)->GetCount(), 40);
    PBuffer again;
    read.FlattenSpecific(again);
    // Writing what was read must give the same bytes, which also covers the fields not compared
    // one by one above.
    EXPECT_EQ(again, bytes);
}

TEST(WaveMorpher, DamagedChunksAreRefusedWithoutChange) {
    WaveformsWithTimeline written;
    PBuffer bytes;
    written.FlattenSpecific(bytes);

    // One damaged header field: the four bytes at offset are replaced by value, and the label
    // names the case when an expectation fails.
    struct Damage {
        const char* label;
        int32_t offset;
        int32_t value;
    };
    // Offsets: tag 0, version 4, harmonic count 8, octave offset 12.
    for (const Damage& d : {Damage{"version 2", 4, 2}, Damage{"negative count", 8, -5},
                            Damage{"huge count", 8, 1 << 30}, Damage{"octave", 12, 9}}) {
        // Each case damages its own copy, so the faults do not add up and the good bytes stay
        // usable for the cases below.
        PBuffer copy;
        PBuffer view = View(bytes, bytes.position);
        view.ReadRestInto(copy);
        std::memcpy(copy.data + d.offset, &d.value, 4);
        // Reading starts at the position, so it has to stand on the tag again.
        copy.position = 0;
        WaveformsWithTimeline target;
        // A marker that must survive. In the octave case the count at offset 8 is still valid and
        // comes before the bad field, so a reader that stored values as it went would lose the 33.
        target.harmonicCount = 33;
        EXPECT_EQ(target.UnflattenSpecific(copy), -1) << d.label;
        EXPECT_EQ(target.harmonicCount, 33) << d.label;
        EXPECT_EQ(target.CountBreakpoints(), 2) << d.label;
    }

    // A record count beyond the bytes, and every cut inside the records.
    WaveformsWithTimeline probe;
    PBuffer head;
    probe.TimelineParameter()->Flatten(head);
    // Where the record count starts: four header fields of 4 bytes make 16, followed by the
    // timeline parameter. Its size is measured by flattening an untouched parameter, as the one in
    // the chunk is.
    const int32_t countAt = 16 + head.position;
    {
        PBuffer copy;
        PBuffer view = View(bytes, bytes.position);
        view.ReadRestInto(copy);
        // The chunk holds two records, so 1000 runs past its end; the reader must notice this and
        // keep the two breakpoints it had.
        const int32_t many = 1000;
        std::memcpy(copy.data + countAt, &many, 4);
        copy.position = 0;
        WaveformsWithTimeline target;
        EXPECT_EQ(target.UnflattenSpecific(copy), -1);
        EXPECT_EQ(target.CountBreakpoints(), 2);
    }
    // Starts one byte behind countAt, because a cut exactly there is a valid older chunk, tested
    // below. The first three lengths split the count itself, later ones the records; the full
    // length is left out since it is valid.
    for (int32_t n = countAt + 1; n < bytes.position; ++n) {
        WaveformsWithTimeline target;
        // Again a marker: the header in front of the cut is intact, so the offset may only be
        // stored once the records have been read as well.
        target.octaveOffset.store(2);
        PBuffer cut = View(bytes, n);
        EXPECT_EQ(target.UnflattenSpecific(cut), -1) << n;
        EXPECT_EQ(target.octaveOffset.load(), 2) << n;
        EXPECT_EQ(target.CountBreakpoints(), 2) << n;
    }

    // An older chunk ends after the timeline parameter: one breakpoint with the default
    // settings (a saw) instead of a breakpoint without any.
    WaveformsWithTimeline old;
    // The view ends just where the record count would begin, so the reader finds no bytes left
    // after the timeline parameter.
    PBuffer oldView = View(bytes, countAt);
    ASSERT_EQ(old.UnflattenSpecific(oldView), 0);
    // The two breakpoints the new morpher started with are replaced, not added to.
    ASSERT_EQ(old.CountBreakpoints(), 1);
    ASSERT_NE(old.GetCurrentWaveformOptions(), nullptr);
    EXPECT_EQ(old.GetCurrentWaveformOptions()->values[WaveformOptions::kSaw], 100.0f);
    EXPECT_NEAR(Amplitude(*old.Breakpoint(0), 1) / Amplitude(*old.Breakpoint(0), 0), 0.5f, 1e-4f);
}

TEST(WaveMorpher, TheDefaultControllerSweepsInTwoSeconds) {
    // Uses the manager itself, because the sweep runs on the time that passes in consecutive
    // RenderBlock calls.
    SoundManager manager;
    Sound* sound = manager.CreateDefaultSound();
    manager.SetSampleRate(48000);
    PartialProcessor* waveforms = sound->GetQueues().FirstItem()->Head();
    auto* morpher = new WaveformsWithTimeline();
    // In a queue of its own: joining a queue is what attaches the controller.
    ASSERT_TRUE(sound->InsertProcessorBetween(morpher, nullptr, nullptr));
    // The morpher is inserted first and the default source taken out afterwards, which leaves the
    // morpher as the source heard. The test then drops the reference to the removed processor
    // itself.
    sound->RemoveProcessor(waveforms);
    waveforms->Release();
    ASSERT_EQ(morpher->TimelineParameter()->CountControllers(), 1);

    // Note-on for channel 0, packed with the status in the low byte: note 48 in the second byte,
    // velocity 100 in the third.
    manager.HandleMIDIMessage(0x90u | (48u << 8) | (100u << 16));
    // Two channels of 480 frames, which is 10 ms at 48000 Hz.
    std::vector<float> block(2 * 480);
    uint64_t position = 0;
    // Renders on from where the last call stopped, so the times asked for must rise. 0.05 s is
    // sample 2400, reached after 5 blocks; 1 s needs 100 blocks in total and 2.5 s needs 250.
    auto ratioAfter = [&](double seconds) {
        while (position < static_cast<uint64_t>(seconds * 48000.0)) {
            manager.RenderBlock(position, 480, block.data());
            position += 480;
        }
        const Partials& set = *morpher->VoiceRecord(0)->partials;
        return set.FieldOf(1, kTarget) / set.FieldOf(0, kTarget);
    };
    const float early = ratioAfter(0.05);
    const float halfway = ratioAfter(1.0);
    const float done = ratioAfter(2.5);
    // After 0.05 of 2 seconds the sweep has covered 2.5 % of the timeline, so the sound is still
    // almost a sine.
    EXPECT_LT(early, 0.05f);
    EXPECT_GT(halfway, 0.1f);
    EXPECT_LT(halfway, 0.4f);
    // Half a second past the end of the sweep the timeline rests on the saw.
    EXPECT_NEAR(done, 0.5f, 1e-3f);
}

// An editor's short steps: snapshots built outside and installed give what an in-place
// regeneration gives, and keyframes inserted and taken keep the settings beside their
// snapshots.
TEST(WaveMorpher, InstalledSnapshotsEqualThoseMadeInPlace) {
    WaveformsWithTimeline staged;
    WaveformsWithTimeline inPlace;
    // Both morphers get the same settings. The negative square and the flipped odd harmonics bring
    // signs into the snapshots, so the phases have something to compare as well.
    for (WaveformsWithTimeline* m : {&staged, &inPlace}) {
        m->harmonicCount = 300;
        m->Options(1)->values[WaveformOptions::kSquare] = -40;
        m->Options(1)->flags[WaveformOptions::kOddFlip] = 1;
    }
    inPlace.RegenerateBreakpoints(true);
    // Built and analysed outside, then put in place.
    WaveformSnapshotBuilder builder;
    std::vector<std::unique_ptr<Partials>> made;
    std::vector<Partials*> sets;
    for (int32_t k = 0; k < staged.CountBreakpoints(); ++k) {
        made.push_back(std::make_unique<Partials>());
        // The position is copied from the settings by hand before building, so that the staged set
        // lies at the same place on the timeline as its keyframe.
        made.back()->timelinePosition = staged.Options(k)->position;
        builder.Build(*made.back(), *staged.Options(k), staged.harmonicCount, true);
        sets.push_back(made.back().get());
    }
    // Analyses the sets as one sequence and returns the id count, which has to be handed on to
    // InstallAnalysed together with the same sets.
    const int32_t ids = staged.AnalyzeStaged(sets);
    // Only the raw pointer leaves the list; made still owns the set, so it can be put back after
    // the refusal.
    sets.pop_back();
    EXPECT_FALSE(staged.InstallAnalysed(sets, ids)) << "one set short";
    sets.push_back(made.back().get());
    // The partials and analyses change hands: the keyframes take the staged ones without a
    // copy, and the staged sets take the keyframes' old ones (the morpher has made its own
    // first, as a playing one has), to free them after the locked step. Every keyframe but
    // the last carries interpolation data towards the next.
    staged.RegenerateBreakpoints(true);
    const auto n = static_cast<size_t>(staged.CountBreakpoints());
    // Collects the addresses of the buffers rather than their contents, so that comparing two
    // results tells a swap from a copy. The last set is asked for its partials only, as it has no
    // next keyframe to interpolate to.
    auto storage = [n](auto set) {
        std::vector<const void*> pointers;
        for (size_t k = 0; k < n; ++k) {
            pointers.push_back(set(k)->blocks.Data());
            if (k + 1 < n) pointers.push_back(set(k)->interpolationData.Data());
        }
        return pointers;
    };
    auto keyframe = [&staged](size_t k) { return staged.Breakpoint(static_cast<int32_t>(k)); };
    auto built = [&sets](size_t k) -> const Partials* { return sets[k]; };
    // Both address lists are taken before installing; afterwards each must turn up on the other
    // side.
    const std::vector<const void*> old = storage(keyframe);
    const std::vector<const void*> analysed = storage(built);
    for (const void* p : old) ASSERT_NE(p, nullptr);
    for (const void* p : analysed) ASSERT_NE(p, nullptr);
    ASSERT_TRUE(staged.InstallAnalysed(sets, ids));
    EXPECT_EQ(storage(keyframe), analysed);
    EXPECT_EQ(storage(built), old);
    // Exact equality is right here, since both ways run the same calculation on the same settings.
    EXPECT_EQ(staged.largestAmplitude, inPlace.largestAmplitude);
    EXPECT_EQ(staged.Timeline().GetIdCount(), inPlace.Timeline().GetIdCount());
    for (int32_t k = 0; k < 2; ++k) {
        const Partials& a = *staged.Breakpoint(k);
        const Partials& b = *inPlace.Breakpoint(k);
        ASSERT_EQ(a.GetCount(), b.GetCount()) << k;
        EXPECT_EQ(a.timelinePosition, b.timelinePosition);
        EXPECT_TRUE(a.isBreakpoint);
        EXPECT_EQ(a.phasesInTableUnits, b.phasesInTableUnits);
        for (int32_t i = 0; i < a.GetCount(); ++i) {
            ASSERT_EQ(Amplitude(a, i), Amplitude(b, i)) << k << " " << i;
            ASSERT_EQ(a.FieldOf(i, Partials::kPhase), b.FieldOf(i, Partials::kPhase));
        }
        ASSERT_EQ(a.interpolationData.Count(), b.interpolationData.Count());
        for (int32_t i = 0; i < a.interpolationData.Count(); ++i)
            ASSERT_EQ(a.interpolationData.Data()[i], b.interpolationData.Data()[i])
                << k << " " << i;
        EXPECT_EQ(a.segmentIdCount, b.segmentIdCount);
    }
    // Both play alike halfway.
    Partials x, y;
    // One id count serves both sets, because the two timelines were found to have equal counts
    // above.
    x.InitFrom(*staged.Breakpoint(0), ids);
    y.InitFrom(*inPlace.Breakpoint(0), ids);
    staged.Timeline().InterpolateIntoNext(0.5f, x, true);
    inPlace.Timeline().InterpolateIntoNext(0.5f, y, true);
    for (int32_t i = 0; i < x.GetCount(); ++i)
        ASSERT_EQ(x.FieldOf(i, kTarget), y.FieldOf(i, kTarget)) << i;
}

TEST(WaveMorpher, KeyframesInsertedAndTakenKeepTheirSettingsBesideThem) {
    WaveformsWithTimeline morpher;
    // Tries to insert a keyframe and returns its index or -1. The morpher keeps the set and the
    // options when it accepts them; after a refusal they still belong to the caller, who frees
    // them.
    auto insert = [&morpher](float position, float sine) {
        auto* options = new WaveformOptions();
        options->position = position;
        options->values[WaveformOptions::kSine] = sine;
        auto* set = new Partials();
        const int32_t k = morpher.InsertKeyframe(set, options);
        if (k < 0) {
            delete set;
            delete options;
        }
        return k;
    };
    EXPECT_EQ(insert(0.0f, 1), -1) << "nothing lies before the start";
    EXPECT_EQ(insert(0.5f, 50), 1);
    // 0.25 sorts in front of 0.5 and takes index 1, pushing the earlier keyframe to 2. That is why
    // 0.75 then lands on 3, just before the end.
    EXPECT_EQ(insert(0.25f, 25), 1);
    EXPECT_EQ(insert(0.75f, 75), 3);
    ASSERT_EQ(morpher.CountBreakpoints(), 5);
    // The outer values belong to the two keyframes a new morpher has: full sine at the start, none
    // in the saw at the end.
    const float sines[] = {100, 25, 50, 75, 0};
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(morpher.Options(k)->values[WaveformOptions::kSine], sines[k]) << k;
        // The sets were created without a position, so this one was taken over from the options on
        // insertion.
        EXPECT_EQ(morpher.Breakpoint(k)->timelinePosition, morpher.Options(k)->position) << k;
    }

    Partials* set = nullptr;
    WaveformOptions* options = nullptr;
    EXPECT_FALSE(morpher.TakeKeyframe(0, &set, &options)) << "the first stays";
    // With five keyframes the last index is 4, so 5 is one too far.
    EXPECT_FALSE(morpher.TakeKeyframe(5, &set, &options));
    morpher.currentBreakpoint = 4;
    // Hands the snapshot and its options over to the caller, who deletes both below. The keyframe
    // at 0.75 moves down from index 3 to 2.
    ASSERT_TRUE(morpher.TakeKeyframe(2, &set, &options));
    EXPECT_EQ(options->values[WaveformOptions::kSine], 50);
    EXPECT_EQ(set->timelinePosition, 0.5f);
    delete set;
    delete options;
    EXPECT_EQ(morpher.CountBreakpoints(), 4);
    EXPECT_EQ(morpher.Options(2)->values[WaveformOptions::kSine], 75);

    // A re-sort by a drag: the settings follow their snapshots, and a list that does not
    // name the snapshots changes nothing.
    std::vector<const Partials*> before;
    for (int32_t k = 0; k < 4; ++k) before.push_back(morpher.Breakpoint(k));
    // Two names for four snapshots do not describe the timeline, so the settings stay where they
    // are.
    morpher.FollowSortedBreakpoints({before[0], before[1]}, nullptr);
    EXPECT_EQ(morpher.Options(1)->values[WaveformOptions::kSine], 25);
    // Drags the keyframe at 0.25 past the one at 0.75. The positions 0, 0.9, 0.75, 1 are then
    // sorted to 0, 0.75, 0.9, 1, which exchanges indices 1 and 2.
    const_cast<Partials*>(before[1])->timelinePosition = 0.9f;
    morpher.Timeline().breakpoints.StableSort(
        [](Partials* a, Partials* b) { return a->timelinePosition < b->timelinePosition; });
    morpher.FollowSortedBreakpoints(before, nullptr);
    EXPECT_EQ(morpher.Options(1)->values[WaveformOptions::kSine], 75);
    EXPECT_EQ(morpher.Options(2)->values[WaveformOptions::kSine], 25);
    // The drag wrote the new position into the snapshot alone; following the sort brings it into
    // the settings too.
    EXPECT_EQ(morpher.Options(2)->position, 0.9f);
}
