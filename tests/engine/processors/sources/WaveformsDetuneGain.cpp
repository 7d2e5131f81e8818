/*
 * Tests a generator of harmonic waveforms and two processors that work on its partials, one adding
 * detuned copies and one scaling by decibels. The generator is checked either directly, by filling
 * its template set and reading the plain amplitudes, or through a sound, by starting a note,
 * rendering blocks and reading the voice's target values. The two processors are handed a small
 * set with known values and change its targets in place, so the set must be refilled before a run
 * that expects fresh input. The chunk tests write a processor, borrow the bytes as a view and read
 * them into another one, along with hand-built chunks of older versions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsEditing.h"
#include "tests/engine/SoundRig.h"

namespace {

constexpr int32_t kTarget = Partials::kTargetAmplitude;
constexpr int32_t kTargetFrequency = Partials::kTargetFrequency;

// Harmonic sum over the table size the generator uses (1000).
double HarmonicSum(int32_t n) {
    double h = 0.0;
    for (int32_t k = 1; k <= n; ++k) h += 1.0 / k;
    return h;
}

// Signed amplitude: negative when the partial is half a cycle out of phase.
float Signed(const Partials& set, int32_t i) {
    return set.SignedAmplitude(i);
}

// A sound with one waveform generator in it, reachable for setting parameters directly.
struct WaveRig : SoundRig {
    WaveRig() {
        waves = new SimpleWaveforms();
        Chain({waves});
    }
    // Fills the generator's own template for note 60 and returns a reference to it. Each call
    // refills the same set, so values from an earlier call must be checked before the next one.
    Partials& Generate() {
        waves->GenerateWaveform(nullptr, waves->Template(), 60, true);
        return waves->Template();
    }
    SimpleWaveforms* waves;
};

TEST(SimpleWaveforms, DefaultSawLevels) {
    WaveRig rig;
    Partials& set = rig.Generate();
    ASSERT_EQ(set.GetCount(), 100);
    // Levels are scaled by the sum over the 1000 table entries, not over the 100 harmonics in use.
    // The sum is about 7.485, and 4 / 7.485 gives the 0.534 below; a sum over 100 would give about
    // 0.77.
    const double h = HarmonicSum(1000);
    EXPECT_NEAR(set.FieldOf(0, Partials::kAmplitude), 4.0 / h, 1e-5);
    EXPECT_NEAR(set.FieldOf(0, Partials::kAmplitude), 0.534, 1e-3);
    // Index 9 is harmonic 10, a tenth of the first one.
    EXPECT_NEAR(set.FieldOf(9, Partials::kAmplitude), 4.0 / (10 * h), 1e-5);
    EXPECT_FLOAT_EQ(set.outputGain, 1.0f);
    EXPECT_EQ(rig.waves->TableSize(), 1000);
}

TEST(SimpleWaveforms, NegativeWeightsFlipOrWipeHarmonics) {
    WaveRig rig;
    // The saw is on by default and has to be silenced, or it would mix with the triangle and hide
    // its signs.
    rig.waves->saw.SetValue(0.0f);
    rig.waves->triangle.SetValue(-100.0f);
    Partials& set = rig.Generate();
    EXPECT_LT(Signed(set, 0), 0.0f);  // harmonic 1 inverted
    EXPECT_GT(Signed(set, 2), 0.0f);  // harmonic 3 now positive
    // Harmonics that come out negative are now set to zero instead of being turned by half a
    // cycle: harmonic 1 disappears, harmonic 3 stays.
    rig.waves->wipeNegatives.store(1);
    Partials& wiped = rig.Generate();
    EXPECT_EQ(wiped.FieldOf(0, Partials::kAmplitude), 0.0f);
    EXPECT_GT(wiped.FieldOf(2, Partials::kAmplitude), 0.0f);
}

TEST(SimpleWaveforms, EvenFlipSign) {
    WaveRig rig;
    rig.waves->saw.SetValue(0.0f);
    rig.waves->evenHarmonics.SetValue(100.0f);
    rig.waves->evenFlip.store(1);
    Partials& set = rig.Generate();
    // The flip alternates within the even harmonics: those with n / 2 odd keep their sign, those
    // with n / 2 even are inverted. Odd harmonics stay silent, as nothing else is mixed in.
    for (int32_t n : {2, 6, 10}) EXPECT_GT(Signed(set, n - 1), 0.0f) << n;
    for (int32_t n : {4, 8, 12}) EXPECT_LT(Signed(set, n - 1), 0.0f) << n;
    for (int32_t n : {1, 3, 5}) EXPECT_EQ(set.FieldOf(n - 1, Partials::kAmplitude), 0.0f) << n;
}

TEST(SimpleWaveforms, TablesGrowWithTheHarmonicCountAndNeverShrink) {
    WaveRig rig;
    rig.waves->harmonicCount.store(1500);
    rig.Generate();
    // The table gets a rounded-up size, 1504 for 1500 harmonics, and the waveform tables grow
    // along with it.
    EXPECT_EQ(rig.waves->TableSize(), 1504);
    EXPECT_EQ(rig.waves->Tables().saw.Count(), 1504);
    rig.waves->harmonicCount.store(10);
    // The count alone decides how many partials are made; the larger tables simply stay in place.
    EXPECT_EQ(rig.Generate().GetCount(), 10);
    EXPECT_EQ(rig.waves->TableSize(), 1504);
}

// The options as they always behaved, now that the table holds them: a reset gives each
// its default; Randomize draws the flips and the wipe, turns the random phases off and
// leaves the count and the offset; a mutation offers the flips and the wipe under their
// old names and ids and draws them only when strong.
TEST(SimpleWaveforms, TheOptionsResetRandomizeAndMutateAsTheyAlwaysDid) {
    SimpleWaveforms waves;
    std::atomic<int32_t>* const drawn[] = {&waves.evenFlip, &waves.oddFlip, &waves.wipeNegatives};
    // Moves the options away from their defaults, so that a reset, or an option left alone, can be
    // told from one that was at its default anyway.
    auto setAll = [&] {
        waves.harmonicCount.store(250);
        waves.octaveOffset.store(-2);
        waves.randomPhases.store(1);
        for (std::atomic<int32_t>* flag : drawn) flag->store(1);
    };
    setAll();
    waves.ResetToDefaults();
    EXPECT_EQ(waves.harmonicCount.load(), SimpleWaveforms::kDefaultHarmonics);
    EXPECT_EQ(waves.octaveOffset.load(), 0);
    EXPECT_EQ(waves.randomPhases.load(), 0);
    for (std::atomic<int32_t>* flag : drawn) EXPECT_EQ(flag->load(), 0);

    std::set<int32_t> seen[3];
    for (int32_t round = 0; round < 64; ++round) {
        // Repeated in each round, because the first Randomize turns the random phases off and
        // later rounds would otherwise have nothing to turn off.
        setAll();
        ASSERT_TRUE(waves.Randomize());
        EXPECT_EQ(waves.harmonicCount.load(), 250);
        EXPECT_EQ(waves.octaveOffset.load(), -2);
        EXPECT_EQ(waves.randomPhases.load(), 0);
        for (int32_t f = 0; f < 3; ++f) seen[f].insert(drawn[f]->load());
    }
    // Over 64 rounds a switch that is really drawn shows both values with near certainty; one that
    // is never touched shows only 1.
    for (const std::set<int32_t>& values : seen) EXPECT_EQ(values, (std::set<int32_t>{0, 1}));

    PList offered;
    waves.GetMutateOptions(&offered);
    std::vector<std::pair<std::string, int32_t>> names;
    for (int32_t i = 0; i < offered.CountItems(); ++i) {
        // The list holds untyped pointers, and the options in it belong to the caller, so each is
        // deleted once its name and id are copied.
        auto* option = static_cast<ProcessorParameterMutateOption*>(offered.ItemAt(i));
        names.emplace_back(option->name.String(), option->id);
        delete option;
    }
    // Names, ids and their order are all compared, so a renamed, renumbered or moved option fails
    // here.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Sine", 1},
        {"Triangle", 2},
        {"Saw", 3},
        {"Square", 4},
        {"Even Harm.", 5},
        {"Even Damping", 6},
        {"Even Flip Sign", 7},
        {"Odd Harm.", 8},
        {"Odd Damping", 9},
        {"Odd Flip Sign", 10},
        {"Octaves", 11},
        {"Octaves Damping", 12},
        {"Wipe Negative Amplitudes", 13}};
    EXPECT_EQ(names, expected);

    const struct {
        int32_t id;
        std::atomic<int32_t>& flag;
    } options[] = {{SimpleWaveforms::kEvenFlipOption, waves.evenFlip},
                   {SimpleWaveforms::kOddFlipOption, waves.oddFlip},
                   {SimpleWaveforms::kWipeOption, waves.wipeNegatives}};
    for (const auto& o : options) {
        SCOPED_TRACE(o.id);
        ProcessorMutateOption only;
        // Offers a single parameter, so the mutation has just this switch to work on.
        only.parameters.AddItem(new ProcessorParameterMutateOption{"", o.id, true, 0});
        waves.ResetToDefaults();
        // Starting from the reset value 0, sixteen mutations at strength 0.4 must leave it there;
        // one draw slipping through would probably show.
        for (int32_t round = 0; round < 16; ++round) waves.Mutate(&only, 0.4f);
        EXPECT_EQ(o.flag.load(), 0) << "a weak mutation leaves the switch";
        std::set<int32_t> values;
        for (int32_t round = 0; round < 64; ++round) {
            waves.Mutate(&only, 1.0f);
            values.insert(o.flag.load());
        }
        EXPECT_EQ(values, (std::set<int32_t>{0, 1}));
        // The harmonic count is not among the offered options, so even strong mutations leave it
        // at its default.
        EXPECT_EQ(waves.harmonicCount.load(), SimpleWaveforms::kDefaultHarmonics);
    }
}

TEST(SimpleWaveforms, ChunkRoundTripAndOlderCounts) {
    SimpleWaveforms source;
    source.harmonicCount.store(250);
    source.evenFlip.store(1);
    source.randomPhases.store(1);
    source.octaveOffset.store(-2);
    source.fifthsDamping.SetValue(2.5f);
    source.square.SetValue(-40.0f);
    PBuffer written;
    source.FlattenSpecific(written);
    PBuffer view;
    // The position after writing is the length of the chunk; the view only borrows the bytes, so
    // written has to stay alive while it is read.
    view.Borrow(written.data, written.position);
    SimpleWaveforms copy;
    ASSERT_EQ(copy.UnflattenSpecific(view), 0);
    EXPECT_EQ(copy.harmonicCount.load(), 250);
    EXPECT_EQ(copy.evenFlip.load(), 1);
    EXPECT_EQ(copy.oddFlip.load(), 0);
    EXPECT_EQ(copy.randomPhases.load(), 1);
    EXPECT_EQ(copy.octaveOffset.load(), -2);
    EXPECT_FLOAT_EQ(copy.fifthsDamping.GetValue(), 2.5f);
    EXPECT_FLOAT_EQ(copy.square.GetValue(), -40.0f);

    // Seven parameters, a bare wipe flag and an octave offset of 7.
    PBuffer older;
    older.WriteInt32(int32_t(FourCC("Wave")));
    older.WriteInt32(1);
    older.WriteInt32(50);
    older.WriteInt32(1);
    older.WriteInt32(0);
    older.WriteInt32(7);
    older.WriteInt32(7);
    // Just seven parameters follow. The dampings and the fifths are not among them, which is what
    // the values set on the target below are for.
    for (MIDIParameter* p : {&source.sine, &source.triangle, &source.saw, &source.square,
                             &source.evenHarmonics, &source.oddHarmonics, &source.octaves}) {
        p->Flatten(older);
    }
    SimpleWaveforms target;
    // Values the chunk does not mention; reading must leave them as they are rather than reset
    // them.
    target.evenDamping.SetValue(0.5f);
    target.fifths.SetValue(12.0f);
    view.Borrow(older.data, older.position);
    ASSERT_EQ(target.UnflattenSpecific(view), 0);
    EXPECT_EQ(target.wipeNegatives.load(), 1);
    // The stored 7 is not accepted as an offset and becomes 0, while the rest of the chunk is
    // still read.
    EXPECT_EQ(target.octaveOffset.load(), 0);
    EXPECT_FLOAT_EQ(target.square.GetValue(), -40.0f);
    EXPECT_FLOAT_EQ(target.evenDamping.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(target.fifths.GetValue(), 12.0f);

    // A header that says version 2 and ends there is refused.
    PBuffer wrong;
    wrong.WriteInt32(int32_t(FourCC("Wave")));
    wrong.WriteInt32(2);
    view.Borrow(wrong.data, wrong.position);
    EXPECT_EQ(target.UnflattenSpecific(view), -1);
}

TEST(SimpleWaveforms, VoiceRecordsFollowTheVoiceCount) {
    SimpleWaveforms waves;
    // No voices is a valid count and gives no records.
    waves.SetVoiceCount(0);
    EXPECT_EQ(waves.CountVoiceRecords(), 0);
    waves.SetVoiceCount(64);
    SimpleWaveformsVoice* first = waves.VoiceRecord(0);
    waves.SetVoiceCount(8);
    EXPECT_EQ(waves.CountVoiceRecords(), 8);
    // Going from 64 to 8 only lowers the count that is reported. The address of record 0 does not
    // change, so a pointer to it stays good.
    EXPECT_EQ(waves.VoiceRecord(0), first);  // the 64 records are kept
}

TEST(SimpleWaveforms, PitchBendDownByTheRangeInEveryMode) {
    for (int32_t mode : {kPlayModePoly, kPlayModeMono}) {
        SoundRig rig;
        auto* waves = new SimpleWaveforms();
        rig.Chain({waves});
        rig.sound->SetPlayMode(mode);
        rig.sound->SetPortamento(1);
        rig.sound->NoteOn(0, 69, 1.0f, 0);
        rig.Render(0, 100);
        // Note 69 is 440 Hz, and the scale holds the fundamental in Hz.
        EXPECT_FLOAT_EQ(waves->VoiceRecord(0)->partials->frequencyScale, 440.0f);
        rig.Input().ProcessMessage(0xE0, nullptr, nullptr);  // bend 0: full down
        // The message above only updates the input's controller state; this call makes the held
        // voice take it up, at once and without another block. Down by the range of 2 semitones,
        // 440 Hz becomes about 392 Hz.
        rig.sound->PitchBend(100, -1.0f, 0);
        EXPECT_NEAR(waves->VoiceRecord(0)->partials->frequencyScale,
                    440.0f * std::exp2(-2.0f / 12.0f), 1e-3f);
    }
}

// A note on its own channel (MPE) bends over 48 semitones by that channel; the global
// channel 0 adds the sound's range on top, and the note's channel counts only once.
TEST(SimpleWaveforms, PerNoteBendCountsItsChannelOnce) {
    SoundRig rig;
    auto* waves = new SimpleWaveforms();
    rig.Chain({waves});
    // Note 45 is 110 Hz; the last argument places the note on channel 2.
    rig.sound->NoteOn(0, 45, 1.0f, 2);
    rig.Render(0, 100);
    rig.Input().ProcessMessage(0xE2 | (127 << 8) | (127 << 16), nullptr, nullptr);  // +1
    rig.sound->PitchBend(100, 0.0f, 2);
    // 48 semitones are four octaves, a factor of 16, so 110 Hz becomes 1760 Hz. Counting the
    // channel twice would give a factor of 256.
    EXPECT_NEAR(waves->VoiceRecord(0)->partials->frequencyScale, 110.0f * 16.0f, 0.01f);
    rig.Input().ProcessMessage(0xE0 | (127 << 8) | (127 << 16), nullptr, nullptr);  // +1
    // A bend on channel 0 reaches the note on channel 2 as well and multiplies the scale by 2 more
    // semitones, to about 1975.5 Hz.
    rig.sound->PitchBend(100, 0.0f, 0);
    EXPECT_NEAR(waves->VoiceRecord(0)->partials->frequencyScale,
                110.0f * 16.0f * std::exp2(2.0f / 12.0f), 0.01f);
}

TEST(SimpleWaveforms, AControllerOnADampingChangesTheHeldNote) {
    WaveRig rig;
    rig.waves->saw.SetValue(0.0f);
    rig.waves->fifths.SetValue(100.0f);
    // Ties controller 1 to the damping with a range of 0 to 3, so the harmonics are undamped until
    // the controller moves.
    MIDIControllerInfo* info = rig.waves->fifthsDamping.AddController(1, 0);
    info->min = 0.0f;
    info->max = 3.0f;
    rig.sound->NoteOn(0, 45, 1.0f, 0);
    for (uint64_t t = 0; t < 1000; t += 100) rig.Render(t, 100);  // past the fade-in
    Partials& voice = *rig.waves->VoiceRecord(0)->partials;
    // Harmonic 24 is 3 x 8, one of the series that the fifths weight raises, and high enough for
    // the damping to show clearly.
    float before = voice.FieldOf(23, kTarget);  // harmonic 24, undamped
    rig.Input().ProcessMessage(0xB0 | (1 << 8) | (127 << 16), nullptr, nullptr);
    // Controller 33 carries the fine part of controller 1. With both at 127 the value reaches the
    // very top of the range, a damping of 3.
    rig.Input().ProcessMessage(0xB0 | (33 << 8) | (127 << 16), nullptr, nullptr);
    // The note is not started again: the block after the change has to bring the new damping into
    // the sounding voice.
    rig.Render(1000, 100);
    EXPECT_GT(before, 0.05f);
    EXPECT_LT(voice.FieldOf(23, kTarget), before * 0.1f);
}

// A detune processor in a sound, fed one set of ten harmonics at amplitude 1.
struct DetuneRig : SoundRig {
    DetuneRig() {
        detuneProcessor = new Detune();
        Chain({new SimpleWaveforms(), detuneProcessor});
        // The processor is played directly, without the sound, so it must be told about the note
        // before Process can be called for voice 0.
        detuneProcessor->NoteOn(Context(), 0, 0, 60, 1.0f, 0);
        input.Clear();
        for (int32_t k = 1; k <= 10; ++k) input.AddPartial(float(k), 1.0f, 0.0f);
        input.CopyAsTargetsTo(input);
    }
    // Runs one block of 100 samples on the input. The list is emptied because the last run left
    // its copies in it, and the targets are rewritten because the mix scales them in place;
    // without both, a second run would start from the first one's result.
    PartialList* Run() {
        list.sets.MakeEmpty();
        list.sets.AddItem(&input);
        for (int32_t i = 0; i < input.GetCount(); ++i) {
            input.FieldOf(i, kTarget) = 1.0f;
            input.FieldOf(i, kTargetFrequency) = input.FieldOf(i, Partials::kFrequency);
        }
        PartialList* out = nullptr;
        detuneProcessor->Process(Context(0, 100), 0, 100, 100, &list, &out);
        return out;
    }
    Detune* detuneProcessor;
    Partials input;
    // The list refers to a member of this rig, so it is created as one that does not free its
    // sets.
    PartialList list{false};
};

TEST(Detune, SpreadsCopiesByTheirRatios) {
    DetuneRig rig;
    PartialList* out = rig.Run();
    // The copies are added to the list that came in, and that list is passed on.
    ASSERT_EQ(out, &rig.list);
    // The original set stays first, followed by one set for each of the six default oscillators.
    ASSERT_EQ(out->sets.CountItems(), 7);
    // Default 32 %: ratio r becomes 1 + (r - 1) x 0.1024.
    for (int32_t i = 0; i < 6; ++i) {
        // 0.1024 is 0.32 squared, so the detune amount acts by its square. A ratio of 0.83 would
        // become 1 - 0.17 x 0.1024, about 0.9826.
        float c = 1.0f + (Detune::kDefaultRatios[i] - 1.0f) * 0.1024f;
        EXPECT_NEAR(out->sets.ItemAt(i + 1)->FieldOf(2, kTargetFrequency), 3.0f * c, 1e-5f) << i;
    }
    // Mix 100 % with six copies at level 1: every set at 1/7.
    for (int32_t s = 0; s < 7; ++s) {
        EXPECT_NEAR(out->sets.ItemAt(s)->FieldOf(2, kTarget), 1.0f / 7.0f, 1e-6f) << s;
    }

    // At 100 % the factor is 1 and the ratios apply in full, so the eighth copy plays harmonic 1
    // at its own ratio, 0.83.
    rig.detuneProcessor->detune.SetValue(100.0f);
    rig.detuneProcessor->oscillatorCount.store(8);
    out = rig.Run();
    ASSERT_EQ(out->sets.CountItems(), 9);
    EXPECT_NEAR(out->sets.ItemAt(8)->FieldOf(0, kTargetFrequency), 0.83f, 1e-6f);

    // At 0 the ratios shrink to 1: the copies are still made, but index 4, harmonic 5, lies
    // exactly on the original.
    rig.detuneProcessor->detune.SetValue(0.0f);
    out = rig.Run();
    EXPECT_FLOAT_EQ(out->sets.ItemAt(4)->FieldOf(4, kTargetFrequency), 5.0f);
}

TEST(Detune, NoMixNoCopies) {
    DetuneRig rig;
    rig.detuneProcessor->mix.SetValue(0.0f);
    PartialList* out = rig.Run();
    // With the mix at 0 no copies are made and the original keeps its full level instead of being
    // shared out.
    ASSERT_EQ(out->sets.CountItems(), 1);
    EXPECT_FLOAT_EQ(rig.input.FieldOf(0, kTarget), 1.0f);
}

TEST(Detune, CopiesKeepTheirPhasesFromBlockToBlock) {
    DetuneRig rig;
    PartialList* out = rig.Run();
    Partials* copy = out->sets.ItemAt(1);
    // Offset phases: the first oscillator is shifted by 0.8 of a fundamental cycle.
    EXPECT_NEAR(copy->FieldOf(0, Partials::kPhase), 13107.2f, 0.5f);
    // Harmonic 2 turns twice as fast, so the same shift doubles and wraps: 26214.4 - 16384 =
    // 9830.4.
    EXPECT_NEAR(copy->FieldOf(1, Partials::kPhase), std::fmod(2.0f * 13107.2f, 16384.0f), 0.5f);
    // A marker in place of the running phase. If the next block set the phases up again, the copy
    // would click; it must find 1234 untouched.
    copy->FieldOf(1, Partials::kPhase) = 1234.0f;
    out = rig.Run();
    EXPECT_EQ(out->sets.ItemAt(1), copy);
    EXPECT_FLOAT_EQ(copy->FieldOf(1, Partials::kPhase), 1234.0f);
    // A new note starts them again.
    rig.detuneProcessor->ResetVoice(0);
    rig.detuneProcessor->NoteOn(rig.Context(0, 200), 0, 200, 60, 1.0f, 0);
    out = rig.Run();
    EXPECT_EQ(out->sets.ItemAt(1), copy);  // the same storage, refilled
    EXPECT_NEAR(copy->FieldOf(0, Partials::kPhase), 13107.2f, 0.5f);
}

TEST(Detune, Chunks) {
    Detune source;
    // The changed values sit at different indices, so a shifted or swapped array would show.
    source.oscillatorCount.store(3);
    source.levels[2] = 0.25f;
    source.ratios[1] = 0.9f;
    source.detune.SetValue(50.0f);
    PBuffer written;
    source.FlattenSpecific(written);
    PBuffer view;
    view.Borrow(written.data, written.position);
    Detune copy;
    ASSERT_EQ(copy.UnflattenSpecific(view), 0);
    EXPECT_EQ(copy.oscillatorCount.load(), 3);
    EXPECT_FLOAT_EQ(copy.levels[2], 0.25f);
    EXPECT_FLOAT_EQ(copy.ratios[1], 0.9f);
    EXPECT_FLOAT_EQ(copy.detune.GetValue(), 50.0f);

    // Version 1: no levels, and a third parameter read and dropped; a count of 12.
    PBuffer v1;
    v1.WriteInt32(int32_t(FourCC("Supr")));
    v1.WriteInt32(1);
    v1.WriteInt32(12);
    v1.WriteInt32(1);
    for (int32_t i = 0; i < 8; ++i) v1.WriteFloat(1.5f);
    source.detune.Flatten(v1);
    source.mix.Flatten(v1);
    source.detune.Flatten(v1);
    // Stands behind the chunk, in place of whatever follows it in a longer stream. Reading it back
    // below proves that the third parameter was consumed and nothing beyond it.
    v1.WriteInt32(0x7EADBEEF);
    view.Borrow(v1.data, v1.position);
    ASSERT_EQ(copy.UnflattenSpecific(view), 0);
    // The stored 12 is limited to the 8 oscillators there are ratios for.
    EXPECT_EQ(copy.oscillatorCount.load(), 8);
    // The copy still held 0.25 from the first part. A chunk without levels puts them back to 1
    // instead of keeping old ones.
    EXPECT_FLOAT_EQ(copy.levels[2], 1.0f);
    EXPECT_FLOAT_EQ(copy.ratios[7], 1.5f);
    int32_t next = 0;
    view.ReadInt32(next);
    EXPECT_EQ(next, 0x7EADBEEF);

    PBuffer v4;
    v4.WriteInt32(int32_t(FourCC("Supr")));
    v4.WriteInt32(4);
    view.Borrow(v4.data, v4.position);
    // Version 4 is unknown to the reader and refused.
    EXPECT_EQ(copy.UnflattenSpecific(view), -1);
}

TEST(Gain, ScalesEveryVoiceByDecibels) {
    SoundRig rig;
    auto* gain = new Volume();
    rig.Chain({new SimpleWaveforms(), gain});
    Partials set;
    set.AddPartial(1.0f, 1.0f, 0.0f);
    set.CopyAsTargetsTo(set);
    PartialList list(false);
    list.sets.AddItem(&set);
    PartialList* out = nullptr;
    gain->Process(rig.Context(0), 0, 0, 0, &list, &out);
    EXPECT_EQ(out, &list);
    // The default gain of 0 dB is a factor of 1, so the target is still 1 and the set can be used
    // again without a refill.
    EXPECT_FLOAT_EQ(set.FieldOf(0, kTarget), 1.0f);
    gain->gain.SetValue(-60.0f);
    gain->Process(rig.Context(3), 3, 0, 0, &list, &out);
    // -60 dB is 10^(-60 / 20) = 0.001. The second run is for voice 3, so the scaling does not
    // depend on voice 0.
    EXPECT_NEAR(set.FieldOf(0, kTarget), 0.001f, 1e-7f);

    PBuffer written;
    gain->FlattenSpecific(written);
    PBuffer view;
    view.Borrow(written.data, written.position);
    Volume copy;
    ASSERT_EQ(copy.UnflattenSpecific(view), 0);
    EXPECT_FLOAT_EQ(copy.gain.GetValue(), -60.0f);
}

}  // namespace
