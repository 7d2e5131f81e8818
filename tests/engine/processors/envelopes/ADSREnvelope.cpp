/*
 * Drives an ADSR envelope processor by absolute sample times and checks the returned level, the
 * generator's stage and the voice's finished flag. The voice tests share one pattern: start a
 * voice, evaluate it at its note-on time, then evaluate at later times. Each evaluation advances
 * the stored voice state, so the calls must follow the order in which time passes for that voice.
 * The remaining tests work on bare processors without voices, covering the saved chunk,
 * randomizing and the curve drawn for the editor.
 */
#include <gtest/gtest.h>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "tests/engine/SoundRig.h"

namespace {

// An envelope attached to a sound at 48 kHz; notes at full velocity reach level 1.
struct EnvelopeRig : SoundRig {
    EnvelopeRig() {
        env = new ADSREnvelopeProcessor();
        Chain({new SimpleWaveforms(), env});
        // All 128 notes are struck so that a test may pick any note without velocity lowering its
        // level; a test that wants another velocity strikes its note again afterwards.
        for (uint8_t n = 0; n < 128; ++n) Strike(n, 127);
    }
    void Start(int32_t voice, uint64_t time, uint8_t note, int32_t legato = 0) {
        // The reset has to precede the note-on, since it clears what the voice holds. Tests that
        // need a running envelope to meet a second note call NoteOn directly instead.
        env->ResetVoice(voice);
        env->NoteOn(Context(voice, time), voice, time, note, 1.0f, legato);
    }
    ADSREnvelopeProcessor* env;
};

// The first sample time, stepping one sample from `from`, at which the voice's stage is
// `stage`; -1 when not reached within `limit` samples.
int64_t SamplesUntil(EnvelopeRig& rig, int32_t voice, uint64_t from, int32_t stage, int64_t limit) {
    ADSREnvelopeProcessor* env = rig.env;
    const VoiceContext context = rig.Context(voice, from);
    for (int64_t i = 0; i <= limit; ++i) {
        // Stepping changes the voice, which is left in the stage that was found. The next
        // measurement therefore continues from `from` plus the returned count.
        env->EvaluateEnvelope(context, voice, from + uint64_t(i));
        if (env->VoiceRecord(voice).generator.GetStage() == stage) return i;
    }
    return -1;
}

TEST(ADSREnvelope, StagesInSamples) {
    EnvelopeRig rig;
    rig.Start(0, 1000, 60);
    EXPECT_EQ(rig.env->EvaluateEnvelope(rig.Context(0), 0, 1000), 0.0f);  // at the note-on itself
    // Attack 10 ms, decay 20 ms to 0.8, release 100 ms, at 48 kHz.
    int64_t attack = SamplesUntil(rig, 0, 1000, ADSRGenerator::kDecay, 2000);
    // 10 ms at 48 samples per ms is 480 samples; this tolerance and those for decay and release
    // are 5 percent of the nominal length.
    EXPECT_NEAR(attack, 480, 24);
    int64_t decay = SamplesUntil(rig, 0, 1000 + attack, ADSRGenerator::kSustain, 5000);
    EXPECT_NEAR(decay, 960, 48);
    // Besides checking the sustain level, this brings the voice to one sample before the note-off,
    // so that the evaluation at 20000 advances it by a single sample.
    EXPECT_FLOAT_EQ(rig.env->EvaluateEnvelope(rig.Context(0), 0, 19999), 0.8f);
    rig.env->NoteOff(rig.Context(0), 0, 20000, 60, 0.0f);
    float released = rig.env->EvaluateEnvelope(rig.Context(0), 0, 20000);
    // A straight fall from 0.8 over 4800 samples loses about 0.00017 per sample; the wider
    // tolerance leaves room for a curved release that starts more steeply.
    EXPECT_NEAR(released, 0.8f, 2e-3f);  // one sample into the release
    int64_t release = SamplesUntil(rig, 0, 20000, ADSRGenerator::kIdle, 10000);
    EXPECT_NEAR(release, 4800, 240);
    EXPECT_EQ(rig.env->voiceStates[0].finished, 1);
    EXPECT_EQ(rig.env->EvaluateEnvelope(rig.Context(0), 0, 30000), 0.0f);
}

TEST(ADSREnvelope, VelocityScalesTheLevelByDefault) {
    EnvelopeRig rig;
    // Replaces the rig's full-velocity strike. Start still passes 1.0 to NoteOn, so the lower
    // level can only come from the strike: 0.22 times the sustain of 0.8 gives 0.176.
    rig.Strike(61, 0);
    rig.Start(0, 0, 61);
    rig.env->EvaluateEnvelope(rig.Context(0), 0, 0);
    EXPECT_NEAR(rig.env->EvaluateEnvelope(rig.Context(0), 0, 4000), 0.22f * 0.8f, 1e-4f);
}

TEST(ADSREnvelope, NoteOffDueWithTheNoteOnNeverStartsTheAttack) {
    EnvelopeRig rig;
    rig.Start(0, 100, 60);
    rig.env->NoteOff(rig.Context(0), 0, 150, 60, 0.0f);
    // This is the voice's first evaluation, and by time 200 both the note-on at 100 and the
    // note-off at 150 are due.
    EXPECT_EQ(rig.env->EvaluateEnvelope(rig.Context(0), 0, 200), 0.0f);
    EXPECT_EQ(rig.env->voiceStates[0].finished, 1);

    // Evaluated before its note-on the voice finds no note to start.
    EnvelopeRig early;
    early.Start(0, 500, 60);
    EXPECT_EQ(early.env->EvaluateEnvelope(early.Context(0), 0, 100), 0.0f);
    EXPECT_EQ(early.env->voiceStates[0].finished, 1);
}

TEST(ADSREnvelope, LateNoteOffTakesEffectAtItsTime) {
    EnvelopeRig rig;
    rig.Start(0, 0, 60);
    rig.env->EvaluateEnvelope(rig.Context(0), 0, 0);
    // The note-off is handed over while the voice has only reached time 0. It must wait until an
    // evaluation reaches 3000, that sample included.
    rig.env->NoteOff(rig.Context(0), 0, 3000, 60, 0.0f);
    rig.env->EvaluateEnvelope(rig.Context(0), 0, 2999);
    EXPECT_EQ(rig.env->VoiceRecord(0).generator.GetStage(), ADSRGenerator::kSustain);
    rig.env->EvaluateEnvelope(rig.Context(0), 0, 3000);
    EXPECT_EQ(rig.env->VoiceRecord(0).generator.GetStage(), ADSRGenerator::kRelease);
}

TEST(ADSREnvelope, LegatoKeepsTheEnvelopeRunning) {
    EnvelopeRig rig;
    rig.Start(0, 0, 60);
    rig.env->EvaluateEnvelope(rig.Context(0), 0, 0);
    rig.env->EvaluateEnvelope(rig.Context(0), 0, 4000);
    rig.env->NoteOn(rig.Context(0), 0, 4000, 64, 1.0f, 1);
    EXPECT_FLOAT_EQ(rig.env->EvaluateEnvelope(rig.Context(0), 0, 4100), 0.8f);
    // The started note stays 60 although 64 was played, which shows that the legato note did not
    // start the envelope anew.
    EXPECT_EQ(rig.env->VoiceRecord(0).startedNote, 60);
    // Without legato the attack starts again.
    rig.env->NoteOn(rig.Context(0), 0, 5000, 67, 1.0f, 0);
    rig.env->EvaluateEnvelope(rig.Context(0), 0, 5001);
    EXPECT_EQ(rig.env->VoiceRecord(0).generator.GetStage(), ADSRGenerator::kAttack);
}

TEST(ADSREnvelope, ANewVoiceOnTheSameNoteTakesOverTheLevelUnlessStartingFromZero) {
    for (int32_t option : {0, 1}) {
        EnvelopeRig rig;
        rig.env->startFromZero.store(option);
        rig.Start(0, 0, 60);
        rig.env->EvaluateEnvelope(rig.Context(0), 0, 0);
        rig.env->EvaluateEnvelope(rig.Context(0), 0, 4000);
        rig.env->NoteOff(rig.Context(0), 0, 4000, 60, 0.0f);
        // The release has run for 500 of its 4800 samples, so the old voice is still well above
        // zero.
        float old = rig.env->EvaluateEnvelope(rig.Context(0), 0, 4500);
        rig.Start(1, 4500, 60);
        // A first evaluation at the note-on time otherwise gives 0, so a level here can only have
        // come from voice 0.
        float fresh = rig.env->EvaluateEnvelope(rig.Context(1), 1, 4500);
        if (option == 0) {
            EXPECT_NEAR(fresh, old, 1e-6f);
            EXPECT_GT(fresh, 0.3f);
        } else {
            EXPECT_EQ(fresh, 0.0f);
        }
    }
}

// The level taken over is the other voice's at the note event: whichever voice renders
// first in the block, the new voice starts from the same level.
TEST(ADSREnvelope, TheTakenOverLevelDoesNotDependOnTheVoiceOrder) {
    auto fresh = [](bool newVoiceFirst) {
        EnvelopeRig rig;
        rig.Start(0, 0, 60);
        rig.env->EvaluateEnvelope(rig.Context(0), 0, 0);
        rig.env->EvaluateEnvelope(rig.Context(0), 0, 4000);
        rig.env->NoteOff(rig.Context(0), 0, 4000, 60, 0.0f);
        rig.env->EvaluateEnvelope(rig.Context(0), 0, 4500);
        rig.Start(1, 4500, 60);
        // The release began at 4000 and nominally ends at 8800, so at 9000 voice 0 is at or near
        // silence. Reading its present level instead of the one at 4500 would give voice 1 almost
        // nothing.
        if (!newVoiceFirst) rig.env->EvaluateEnvelope(rig.Context(0), 0, 9000);
        return rig.env->EvaluateEnvelope(rig.Context(1), 1, 4500);
    };
    EXPECT_GT(fresh(true), 0.3f);
    EXPECT_EQ(fresh(true), fresh(false));
}

TEST(ADSREnvelope, AtMostTenThousandSamplesPerEvaluation) {
    EnvelopeRig rig;
    // A decay of 2000 ms lasts 96000 samples, so both voices are still falling when compared and a
    // difference in samples processed would show in the level.
    rig.env->decayTime.SetValue(2000.0f);
    rig.Start(0, 0, 60);
    rig.Start(1, 0, 61);
    for (int32_t v : {0, 1}) {
        rig.env->EvaluateEnvelope(rig.Context(v), v, 0);
        rig.env->EvaluateEnvelope(rig.Context(v), v, 100);
    }
    // From 100 to 20100 is 20000 samples, of which 10000 are processed; voice 1 goes from 100 to
    // 10100, exactly 10000, and must land on the same level.
    float jumped = rig.env->EvaluateEnvelope(rig.Context(0), 0, 20100);  // falls behind by 10000
    float stepped = rig.env->EvaluateEnvelope(rig.Context(1), 1, 10100);
    EXPECT_FLOAT_EQ(jumped, stepped);
    // The voice's clock still moves to the requested time, so the skipped samples are not made up
    // later.
    EXPECT_EQ(rig.env->VoiceRecord(0).lastTime, 20100u);
}

TEST(ADSREnvelope, ChunkVersionsAndCounts) {
    ADSREnvelopeProcessor source;
    source.attackTime.SetValue(123.0f);
    source.attackLevel.SetValue(0.5f);
    source.holdTime.SetValue(77.0f);
    source.startFromZero.store(1);
    PBuffer written;
    source.FlattenSpecific(written);
    PBuffer view;
    // The view is bounded by the number of bytes written, and `written` must stay alive while the
    // view reads from it.
    view.Borrow(written.data, written.position);
    ADSREnvelopeProcessor copy;
    ASSERT_EQ(copy.UnflattenSpecific(view), 0);
    EXPECT_FLOAT_EQ(copy.attackTime.GetValue(), 123.0f);
    EXPECT_FLOAT_EQ(copy.attackLevel.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(copy.holdTime.GetValue(), 77.0f);
    EXPECT_EQ(copy.startFromZero.load(), 1);

    // A count of 8 leaves Attack Level and Hold Time unread.
    PBuffer eight;
    eight.WriteInt32(int32_t(FourCC("ADSR")));
    eight.WriteInt32(2);
    DataItem(source.startFromZero.load()).Flatten(eight);
    for (int32_t i = 0; i < 3; ++i) eight.WriteInt32(0);
    eight.WriteInt32(8);
    for (MIDIParameter* p :
         {&source.attackTime, &source.attackShape, &source.decayTime, &source.decayShape,
          &source.sustainLevel, &source.releaseTime, &source.releaseShape, &source.attackLevel}) {
        p->Flatten(eight);
    }
    ADSREnvelopeProcessor partial;
    view.Borrow(eight.data, eight.position);
    ASSERT_EQ(partial.UnflattenSpecific(view), 0);
    EXPECT_FLOAT_EQ(partial.attackTime.GetValue(), 123.0f);
    // The eighth record holds 0.5 and is present in the bytes, yet the default of 1 remains: the
    // count decides what is read, not the data left over.
    EXPECT_FLOAT_EQ(partial.attackLevel.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(partial.holdTime.GetValue(), 0.0f);

    for (int32_t version : {0, 3}) {
        PBuffer wrong;
        wrong.WriteInt32(int32_t(FourCC("ADSR")));
        wrong.WriteInt32(version);
        view.Borrow(wrong.data, wrong.position);
        EXPECT_EQ(partial.UnflattenSpecific(view), -1);
    }
    // The tag and version take 4 bytes each, which leaves 2 bytes of the option record.
    view.Borrow(written.data, 10);  // cut inside the option record
    EXPECT_EQ(partial.UnflattenSpecific(view), -1);
}

TEST(ADSREnvelope, RandomizeLeavesHoldTimeAndOption) {
    ADSREnvelopeProcessor env;
    env.holdTime.SetValue(55.0f);
    env.startFromZero.store(1);
    // Repeated because the values are random; the kept settings and the lower bound on sustain
    // must hold for every draw.
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_TRUE(env.Randomize());
        EXPECT_FLOAT_EQ(env.holdTime.GetValue(), 55.0f);
        EXPECT_EQ(env.startFromZero.load(), 1);
        EXPECT_GE(env.sustainLevel.GetValue(), 0.7f);
    }
}

TEST(ADSREnvelope, CurveForTheEditor) {
    ADSREnvelopeProcessor env;
    TArray<float> curve;
    int32_t indices[3] = {0, 0, 0};
    env.RenderCurve(curve, 100, indices, 1000.0f);  // 1 kHz: 10 ms attack is 10 samples
    EXPECT_EQ(curve[0], 0.0f);
    // The index marks the end of the attack: the starting point at 0 plus about 10 steps.
    EXPECT_NEAR(indices[0], 11, 2);
    EXPECT_FLOAT_EQ(curve[indices[1]], 0.8f);
    // The second argument is the length of the drawn sustain in samples, here the distance between
    // the ends of decay and sustain.
    EXPECT_EQ(indices[2] - indices[1], 100);
    EXPECT_EQ(curve[curve.Count() - 1], 0.0f);
    // Stages shorter than the editor's minimum are drawn that long: at 1 kHz, stages of 0 ms
    // drawn at least 10 ms long take about 10 samples each.
    ADSREnvelopeProcessor quick;
    for (MIDIParameter* time : {&quick.attackTime, &quick.decayTime, &quick.releaseTime})
        time->SetValue(0);
    quick.RenderCurve(curve, 0, indices, 1000.0f, 10.0f);
    EXPECT_NEAR(indices[0], 11, 2);
    EXPECT_NEAR(indices[1] - indices[0], 10, 2);
    EXPECT_NEAR(curve.Count() - 1 - indices[2], 10, 2);
    quick.RenderCurve(curve, 0, indices, 1000.0f);
    // Four points are the starting one plus one step for each of attack, decay and release, with a
    // sustain of 0 samples.
    EXPECT_LE(curve.Count(), 4) << "one step each without a minimum";
    // Settings that never converge must not hang the editor.
    env.SetSustainLevel(std::numeric_limits<float>::quiet_NaN());
    env.RenderCurve(curve, 0, indices, 1000.0f);
    EXPECT_GT(curve.Count(), 0);
}

}  // namespace
