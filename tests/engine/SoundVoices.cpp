/*
 * Drives a sound's note handling directly, with no audio except in the one rendering test, and
 * checks which voice plays which note. A probe processor in the sound's queue keeps what each
 * voice was told, while the sound's own voice records show what it decided. The tests go through
 * polyphonic, mono and legato allocation, glide, tuning, channel controllers and the end of
 * voices. Times are sample positions at the rig's 48 kHz. Voice indices are written out because a
 * fresh rig fills voices from 0 upward, so the order of the note-ons matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/control/MIDIControllerNames.h"
#include "engine/tuning/Tuning.h"
#include "tests/engine/SoundRig.h"

namespace {

// Remembers what the sound tells each voice besides the note events the base records.
class Probe : public PartialProcessor {
public:
    // Both start values lie outside what a real event delivers (0 to 1 for controllers, -1 to 1
    // for bends), so a voice that was never told anything can be recognised.
    Probe() {
        controllerValues.assign(Sound::kDefaultVoiceCount, -1.0f);
        bends.assign(Sound::kDefaultVoiceCount, -9.0f);
    }
    void ControllerChange(const VoiceContext&, int32_t voice, uint64_t, int32_t,
                          float value) override {
        controllerValues[voice] = value;
    }
    void UpdatePitch(const VoiceContext&, int32_t voice, uint64_t, float bend) override {
        bends[voice] = bend;
    }
    std::vector<float> controllerValues;
    std::vector<float> bends;
};

// Puts a lone probe in the sound, so no envelope processor ends the voices: one that got its
// note-off stays active until a test finishes or stops it.
struct VoiceRig : SoundRig {
    explicit VoiceRig(int32_t mode = kPlayModePoly) {
        probe = new Probe();
        Chain({probe});
        sound->SetPlayMode(mode);
    }
    const SoundVoice& Voice(int32_t i) { return sound->GetVoices()[i]; }
    // What the base class recorded for a voice: its last note-on and note-off, as the processors
    // received them.
    const ProcessorVoiceState& State(int32_t i) { return probe->voiceStates[i]; }
    Probe* probe;
};

TEST(SoundVoices, PolyReusesTheVoiceOfARepeatedNoteAndDropsNotesWhenFull) {
    VoiceRig rig;
    rig.sound->NoteOn(0, 60, 0.5f, 0);
    rig.sound->NoteOn(10, 60, 0.7f, 0);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 1);
    EXPECT_FLOAT_EQ(rig.Voice(0).velocity, 0.7f);
    rig.sound->NoteOn(20, 62, 0.5f, 0);
    EXPECT_EQ(rig.Voice(1).note, 62);

    // Notes 60 and 62 hold two voices; 70 to 99 take the other 30, which makes 32 and leaves none
    // free.
    for (uint8_t n = 0; n < 30; ++n) rig.sound->NoteOn(30, 70 + n, 0.5f, 0);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 32);
    rig.sound->NoteOn(40, 20, 0.5f, 0);  // no voice is stolen
    EXPECT_EQ(rig.sound->FindVoiceByNote(20), -1);
    EXPECT_EQ(rig.Voice(0).note, 60);

    rig.sound->NoteOff(50, 62, 0.3f, 0);
    EXPECT_EQ(rig.Voice(1).released, 1);
    EXPECT_EQ(rig.State(1).noteOffNote, 62);
    // A released voice stays active through its release but no longer counts as sounding: 32
    // active, 31 sounding.
    EXPECT_EQ(rig.sound->CountSoundingVoices(), 31);
    rig.sound->NoteOff(50, 120, 0.3f, 0);  // nobody plays it
    EXPECT_EQ(rig.sound->CountSoundingVoices(), 31);
}

TEST(SoundVoices, ANoteRepeatedWhileItsVoiceReleasesIsHeldAgain) {
    VoiceRig rig;
    rig.sound->NoteOn(0, 60, 0.5f, 0);
    rig.sound->NoteOff(10, 60, 0.5f, 0);
    // No voice counts as sounding, yet voice 0 still belongs to note 60, so the next strike finds
    // it instead of taking a free one.
    ASSERT_EQ(rig.sound->CountSoundingVoices(), 0);
    // The releasing voice plays the note again: it sounds, and its next note-off ends it.
    rig.sound->NoteOn(20, 60, 0.5f, 0);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 1);
    EXPECT_EQ(rig.Voice(0).released, 0);
    EXPECT_EQ(rig.sound->CountSoundingVoices(), 1);
    rig.sound->NoteOff(30, 60, 0.5f, 0);
    EXPECT_EQ(rig.sound->CountSoundingVoices(), 0);
}

TEST(SoundVoices, MonoStartsANewVoicePerNoteAndReturnsToTheHeldOne) {
    VoiceRig rig(kPlayModeMono);
    rig.sound->NoteOn(0, 60, 0.4f, 0);
    rig.sound->NoteOn(100, 64, 0.9f, 0);
    EXPECT_EQ(rig.State(0).noteOffNote, 60);
    // Nobody lifted the key of 60, so its voice ends with a fixed release velocity of 0.5, not
    // with the 0.4 it was struck at or the 0.9 of the new note.
    EXPECT_FLOAT_EQ(rig.State(0).noteOffVelocity, 0.5f);
    EXPECT_EQ(rig.Voice(1).note, 64);
    EXPECT_EQ(rig.Voice(1).active, 1);

    // Released while the voice of 60 still sounds: that voice is struck again with the
    // velocity of the voice of 64, which gets its note-off.
    rig.sound->NoteOff(200, 64, 0.2f, 0);
    EXPECT_EQ(rig.State(0).noteOnNote, 60);
    EXPECT_EQ(rig.State(0).noteOnTime, 200u);
    // Mono mode strikes the voice anew, so envelopes start over; in legato mode the same return
    // sets this flag to 1.
    EXPECT_EQ(rig.State(0).legato, 0);
    EXPECT_FLOAT_EQ(rig.State(0).noteOnVelocity, 0.9f);
    EXPECT_EQ(rig.State(1).noteOffNote, 64);
    EXPECT_EQ(rig.State(1).noteOffTime, 200u);

    // Released after the voice of 60 has ended: a free voice starts 60.
    rig.sound->NoteOn(300, 67, 0.6f, 0);
    int32_t v67 = rig.sound->FindVoiceByNote(67);
    // Ends the voice of 60 by hand. The key itself is still held, so 60 stays among the held notes
    // and is what the next note-off returns to.
    rig.sound->EnvelopeFinished(rig.sound->FindVoiceByNote(60), true, nullptr);
    rig.sound->NoteOff(400, 67, 0.0f, 0);
    int32_t v60 = rig.sound->FindVoiceByNote(60);
    ASSERT_GE(v60, 0);
    EXPECT_NE(v60, v67);
    EXPECT_EQ(rig.Voice(v60).startTime, 400u);
    EXPECT_FLOAT_EQ(rig.Voice(v60).velocity, 0.6f);
    // The sound also writes the restarted note's velocity to the input state, as a MIDI value: 0.6
    // * 127 = 76.2, cut to 76.
    EXPECT_EQ(rig.Input().Channel(0).noteOnVelocities[60].load(), uint8_t(0.6f * 127.0f));
    EXPECT_EQ(rig.State(v67).noteOffNote, 67);
}

TEST(SoundVoices, MonoWithEveryVoiceBusyDropsTheNewVoiceButKeepsTheStack) {
    VoiceRig rig(kPlayModeMono);
    rig.sound->SetVoiceCount(2);
    rig.sound->NoteOn(0, 60, 0.5f, 0);
    rig.sound->NoteOn(10, 62, 0.5f, 0);
    rig.sound->NoteOn(20, 64, 0.5f, 0);  // both voices still sound: nothing is stolen
    // The note has no voice but is still held, and the voice of 62 was released for it all the
    // same. The held notes and the voices can therefore disagree, and a note-off must work from
    // the held notes.
    EXPECT_EQ(rig.sound->FindVoiceByNote(64), -1);
    EXPECT_EQ(rig.sound->GetHeldNotes().Count(), 3);
    EXPECT_EQ(rig.State(1).noteOffNote, 62);
    // Releasing it returns to the held 62 on its own voice.
    rig.sound->NoteOff(30, 64, 0.0f, 0);
    EXPECT_EQ(rig.State(1).noteOnNote, 62);
    EXPECT_EQ(rig.State(1).noteOnTime, 30u);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 2);
}

TEST(SoundVoices, MonoReleasingAnOlderHeldNoteKeepsTheTop) {
    VoiceRig rig(kPlayModeMono);
    rig.sound->NoteOn(0, 60, 0.5f, 0);
    rig.sound->NoteOn(10, 64, 0.5f, 0);
    int32_t top = rig.sound->FindVoiceByNote(64);
    rig.sound->NoteOff(20, 60, 0.5f, 0);
    EXPECT_EQ(rig.sound->GetHeldNotes().Count(), 1);
    EXPECT_EQ(rig.sound->GetHeldNotes()[0], 64);
    // 255 stands for no note-off so far: lifting a key below the top one leaves the sounding voice
    // alone.
    EXPECT_EQ(rig.State(top).noteOffNote, 255);
}

TEST(SoundVoices, MonoLegatoMovesOneVoice) {
    VoiceRig rig(kPlayModeMonoLegato);
    rig.sound->NoteOn(0, 60, 0.5f, 0);
    rig.sound->NoteOn(10, 64, 0.8f, 0);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 1);
    EXPECT_EQ(rig.Voice(0).note, 64);
    // Voice 0 changes from 60 to 64 without a note-off, and the flag tells the processors that
    // this is a continuation. Lifting 64 takes it back to 60 in the same way.
    EXPECT_EQ(rig.State(0).legato, 1);
    rig.sound->NoteOff(20, 64, 0.0f, 0);
    EXPECT_EQ(rig.Voice(0).note, 60);
    EXPECT_EQ(rig.State(0).noteOnNote, 60);
    EXPECT_EQ(rig.State(0).legato, 1);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 1);
    rig.sound->NoteOff(30, 60, 0.0f, 0);
    EXPECT_EQ(rig.State(0).noteOffNote, 60);
    EXPECT_FALSE(rig.sound->IsGlideActive());
}

TEST(SoundVoices, GlideTiming) {
    VoiceRig rig(kPlayModeMono);
    rig.sound->SetPortamento(1);
    rig.sound->SetPortamentoTime(100);
    rig.sound->NoteOn(0, 60, 0.5f, 0);
    // Two different questions: the glide is active while portamento is on and a note is held, but
    // it is gliding only while the pitch is still on its way to the target.
    EXPECT_TRUE(rig.sound->IsGlideActive());
    EXPECT_FALSE(rig.sound->IsGliding());  // the first note of a phrase does not glide
    rig.sound->NoteOn(1000, 72, 0.5f, 0);
    EXPECT_TRUE(rig.sound->IsGliding());
    const float f60 = rig.sound->GetNoteFrequency(60);
    // Halfway through 100 ms at 48 kHz: note 66, half an octave up.
    float f = rig.sound->GetGlideFrequency(1000 + 2400);
    EXPECT_FLOAT_EQ(rig.sound->GetGlide().currentNote, 66.0f);
    EXPECT_NEAR(f, f60 * std::exp2(0.5f), f60 * 1e-5f);
    EXPECT_NEAR(rig.sound->GetGlideFrequency(1000 + 4800), rig.sound->GetNoteFrequency(72), 0.01f);
    EXPECT_FALSE(rig.sound->IsGliding());
    // Before its start the glide stays where it is.
    EXPECT_NEAR(rig.sound->GetGlideFrequency(10), rig.sound->GetNoteFrequency(72), 0.01f);

    // Lifting the last held key ends the phrase, so 64 starts at its own pitch and only 67, struck
    // while 64 is held, glides.
    rig.sound->NoteOff(6000, 72, 0.0f, 0);
    rig.sound->NoteOff(6000, 60, 0.0f, 0);
    EXPECT_FALSE(rig.sound->IsGlideActive());
    rig.sound->NoteOn(7000, 64, 0.5f, 0);
    EXPECT_FALSE(rig.sound->IsGliding());
    rig.sound->NoteOn(8000, 67, 0.5f, 0);
    EXPECT_TRUE(rig.sound->IsGliding());
    EXPECT_FLOAT_EQ(rig.sound->GetGlideTargetNote(), 67.0f);
}

// Within a block the voices read the glide at their pass's time and leave it as it was;
// the block's end moves it.
TEST(SoundVoices, RenderingReadsTheGlideAndMovesItAtTheBlockEnd) {
    SoundRig rig;
    auto* waves = new SimpleWaveforms();
    rig.Chain({waves});
    rig.sound->SetPlayMode(kPlayModeMono);
    rig.sound->SetPortamento(1);
    rig.sound->SetPortamentoTime(100);
    rig.sound->NoteOn(0, 60, 0.5f, 0);
    rig.Render(0, 1000);
    rig.sound->NoteOn(1000, 72, 0.5f, 0);
    ASSERT_TRUE(rig.sound->IsMonoGliding());
    // Unlike GetGlideFrequency, this computes the frequency for a time without moving the glide,
    // so voices rendered in the same block cannot disturb each other.
    const float halfway = rig.sound->GlideFrequencyAt(1000 + 2400);
    EXPECT_FLOAT_EQ(rig.sound->MakeVoiceContext(0, 3400, false).glideFrequency, halfway);
    EXPECT_FLOAT_EQ(rig.sound->GetGlide().currentNote, 60.0f);  // reading left it alone
    // The block covers samples 1000 to 3400 and so ends halfway through the glide. The next one
    // ends at 5800, 4800 samples after the start, where the glide is complete.
    rig.Render(1000, 2400);
    EXPECT_FLOAT_EQ(rig.sound->GetGlide().currentNote, 66.0f);
    EXPECT_FLOAT_EQ(rig.sound->GetGlide().currentFrequency, halfway);
    // The voice's set reached the same frequency as the glide.
    EXPECT_FLOAT_EQ(waves->VoiceRecord(0)->partials->frequencyScale, halfway);
    rig.Render(3400, 2400);
    EXPECT_FALSE(rig.sound->IsGliding());
    EXPECT_NEAR(rig.sound->GetGlide().currentFrequency, rig.sound->GetNoteFrequency(72), 0.01f);
}

TEST(SoundVoices, NoteFrequencies) {
    VoiceRig rig;
    EXPECT_FLOAT_EQ(rig.sound->GetNoteFrequency(69), 440.0f);
    EXPECT_NEAR(rig.sound->GetNoteFrequency(81), 880.0f, 1e-3f);
    EXPECT_NEAR(rig.sound->GetFractionalNoteFrequency(69.5f), 440.0f * std::exp2(0.5f / 12.0f),
                1e-3f);
    // Note 69 is the fixed point of the scaling. Twelve keys now span 600 cents, so note 81 lies
    // at 440 * 2^(600/1200), about 622 Hz.
    rig.sound->SetCentsPerOctave(600.0f);  // the keyboard spread to half
    EXPECT_NEAR(rig.sound->GetNoteFrequency(81), 440.0f * std::sqrt(2.0f), 1e-3f);
    // With no cents per octave every key lands on the reference pitch.
    rig.sound->SetCentsPerOctave(0.0f);
    for (int32_t n : {0, 60, 127}) EXPECT_FLOAT_EQ(rig.sound->GetNoteFrequency(n), 440.0f);

    // With a tuning: its A4 and its pitch-class offsets in cents.
    Tuning tuning;
    tuning.SetA4(432.0f);
    tuning.SetBaseNote(0);
    tuning.SetPitchClassOffset(9, -50.0f);  // A a quarter tone flat
    rig.sound->SetTuning(&tuning);
    // The octave is still 0 cents wide here, so 60 gives the tuning's A4; its pitch class has no
    // offset.
    EXPECT_FLOAT_EQ(rig.sound->GetNoteFrequency(60), 432.0f);
    rig.sound->SetCentsPerOctave(1200.0f);
    EXPECT_NEAR(rig.sound->GetNoteFrequency(69), 432.0f * std::exp2(-0.5f / 12.0f), 1e-3f);
    // Three semitones above A4 and untouched by the offset, which lowers the A alone.
    EXPECT_NEAR(rig.sound->GetNoteFrequency(72), 432.0f * std::exp2(3.0f / 12.0f), 1e-3f);
    // Detaches the tuning while it still exists: declared after the rig, it is destroyed before
    // it.
    rig.sound->SetTuning(nullptr);
}

// Channel 0 adds to a note's own channel; a note on channel 0 counts it once.
TEST(SoundVoices, GlobalChannelPressureAndBendCountOncePerVoice) {
    VoiceRig rig;
    rig.sound->NoteOn(0, 60, 0.5f, 0);
    rig.sound->NoteOn(0, 62, 0.5f, 3);
    MIDIInputState& input = rig.Input();
    input.ProcessMessage(0xD0 | (100 << 8), nullptr, nullptr);  // pressure 100 on channel 0
    input.ProcessMessage(0xD3 | (50 << 8), nullptr, nullptr);   // 50 on channel 3
    // The 0.0 passed here does not reach the voices. For a change on channel 0 each voice gets the
    // sum read from the input state: 100 for voice 0, and 100 + 50 for voice 1 on channel 3.
    rig.sound->ControllerChange(0, 131, 0.0f, 0);
    EXPECT_FLOAT_EQ(rig.probe->controllerValues[0], 100.0f / 127.0f);
    EXPECT_FLOAT_EQ(rig.probe->controllerValues[1], 1.0f);  // 150 held to 127

    input.ProcessMessage(0xB0 | (74 << 8) | (20 << 16), nullptr, nullptr);
    input.ProcessMessage(0xB3 | (74 << 8) | (30 << 16), nullptr, nullptr);
    rig.sound->ControllerChange(0, 74, 0.0f, 0);
    EXPECT_FLOAT_EQ(rig.probe->controllerValues[0], 20.0f / 127.0f);
    EXPECT_FLOAT_EQ(rig.probe->controllerValues[1], 50.0f / 127.0f);

    // Only the addressed channel's voices hear a channel's controller.
    rig.sound->ControllerChange(0, 1, 0.25f, 3);
    EXPECT_FLOAT_EQ(rig.probe->controllerValues[1], 0.25f);
    EXPECT_FLOAT_EQ(rig.probe->controllerValues[0], 20.0f / 127.0f);

    input.ProcessMessage(0xE0 | (127 << 8) | (127 << 16), nullptr, nullptr);  // full up
    // The high seven bits are 32 and the low ones 0: 32 * 128 = 4096, and (4096 - 8192) / 8192 =
    // -0.5.
    input.ProcessMessage(0xE3 | (0 << 8) | (32 << 16), nullptr, nullptr);     // -0.5
    rig.sound->PitchBend(0, 0.0f, 0);
    EXPECT_FLOAT_EQ(rig.probe->bends[0], 1.0f);  // not 2: the range is not doubled
    EXPECT_FLOAT_EQ(rig.probe->bends[1], 1.0f - 0.5f);
}

TEST(SoundVoices, StopAndReleaseAll) {
    VoiceRig rig(kPlayModeMono);
    rig.sound->NoteOn(0, 60, 0.5f, 0);
    rig.sound->NoteOn(0, 64, 0.5f, 0);
    rig.sound->ReleaseAllNotes(100);
    EXPECT_EQ(rig.sound->GetHeldNotes().Count(), 0);
    EXPECT_EQ(rig.State(1).noteOffTime, 100u);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 2);  // still releasing
    // Releasing lets voices fade and keeps them active; stopping frees them at once, without
    // waiting for a release.
    rig.sound->StopAllVoices();
    EXPECT_EQ(rig.sound->CountActiveVoices(), 0);
    EXPECT_EQ(rig.Voice(0).stopped, 1);
}

TEST(SoundVoices, AVoiceEndsWhenItsLastEnvelopeFinishes) {
    SoundRig rig;
    rig.Chain({new SimpleWaveforms(), new ADSREnvelopeProcessor(), new ADSREnvelopeProcessor()});
    rig.sound->NoteOn(0, 60, 0.5f, 0);
    // Each envelope in the chain counts as one running. EnvelopeFinished takes one off and returns
    // true only for the last, which frees the voice.
    EXPECT_EQ(rig.sound->GetVoices()[0].runningEnvelopes, 2);
    EXPECT_FALSE(rig.sound->UsesInternalEnvelope());
    EXPECT_FALSE(rig.sound->EnvelopeFinished(0, false, nullptr));
    EXPECT_TRUE(rig.sound->EnvelopeFinished(0, false, nullptr));
    EXPECT_EQ(rig.sound->CountActiveVoices(), 0);
}

}  // namespace
