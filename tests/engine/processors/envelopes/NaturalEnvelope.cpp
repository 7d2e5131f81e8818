#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "tests/engine/ModulationRig.h"

namespace {

// Samples 0, 0.1, ... 1.0: the level is a tenth per envelope sample.
void FillRamp(InstrumentEnvelope& envelope, int32_t n = 11) {
    envelope.samples.SetCount(0);
    for (int32_t i = 0; i < n; ++i) envelope.samples.AddItem(0.1f * static_cast<float>(i));
}

struct EnvelopeRig : ModulationRig {
    explicit EnvelopeRig(int32_t rate = kRate)
        : ModulationRig({envelope = new InstrumentEnvelope()}, rate) {
        FillRamp(*envelope);
        // The gains below are the envelope's own, not scaled by velocity.
        envelope->attackLevel.RemoveAllControllers();
        envelope->attackLevel.PublishControllers();
    }
    // Gains of the processed blocks, with their times.
    std::vector<std::pair<uint64_t, float>> Gains() const {
        std::vector<std::pair<uint64_t, float>> out;
        auto blocks = Processed(after);
        for (size_t b = 0; b < blocks.size(); ++b)
            out.emplace_back(blocks[b].time, AmplitudeRatio(b, 0));
        return out;
    }
    InstrumentEnvelope* envelope;
};

TEST(NaturalEnvelope, PlaysTheListAtItsOwnRateWhateverTheSampleRate) {
    for (int32_t rate : {44100, 48000, 96000}) {
        for (int32_t frames : {64, 100}) {
            EnvelopeRig rig(rate);
            rig.sound->NoteOn(0, 60, 1.0f, 0);
            rig.Play(0, static_cast<uint64_t>(rate) / 20, frames);  // 50 ms
            auto gains = rig.Gains();
            ASSERT_GE(gains.size(), 5u);
            for (const auto& [time, gain] : gains) {
                // 100 envelope samples per second, a tenth each, at the block's time.
                const double expected = std::min(1.0, 10.0 * static_cast<double>(time) / rate);
                EXPECT_NEAR(gain, expected, 1e-4) << rate << " at " << time;
            }
        }
    }
}

TEST(NaturalEnvelope, ShortNotesBeforeTheFirstBlockFreeTheirVoices) {
    EnvelopeRig rig;
    uint64_t t = 0;
    for (uint8_t i = 0; i < 40; ++i) {
        // Struck and released at one sample position, as hosts send the shortest notes:
        // both fall due before the voice's first block.
        rig.sound->NoteOn(t + 10, static_cast<uint8_t>(40 + i), 1.0f, 0);
        rig.sound->NoteOff(t + 10 + i % 2, static_cast<uint8_t>(40 + i), 0.5f, 0);
        t = rig.Play(t, t + 300, 100);
    }
    EXPECT_EQ(rig.sound->CountActiveVoices(), 0);
    rig.sound->NoteOn(t + 10, 90, 1.0f, 0);
    EXPECT_EQ(rig.sound->CountActiveVoices(), 1);

    // The processor itself, whichever way the events reach it: a note struck and released
    // before the voice's first evaluation sounds nothing and ends the voice at once.
    InstrumentEnvelope envelope;
    FillRamp(envelope);
    envelope.SetVoiceCount(2);
    const VoiceContext context = rig.Context(1, 500);
    envelope.NoteOn(context, 1, 300, 60, 1.0f, 0);
    envelope.NoteOff(context, 1, 400, 60, 0.5f);
    EXPECT_EQ(envelope.GetEnvelopeLevel(context, 1, 500), 0.0f);
    EXPECT_EQ(envelope.VoiceState(1).finished, 1);
    EXPECT_EQ(envelope.VoiceState(1).noteOnNote, ProcessorVoiceState::kNoNote);
    EXPECT_EQ(envelope.VoiceState(1).noteOffNote, ProcessorVoiceState::kNoNote);
}

TEST(NaturalEnvelope, SustainModes) {
    // Mode 1: holding for H samples delays the rest of the list by H.
    {
        EnvelopeRig rig;
        rig.envelope->sustainMode.store(kSustainContinueEnvelope);
        rig.envelope->sustainPosition = 30.0f;  // envelope sample 3, level 0.3
        rig.sound->NoteOn(0, 60, 1.0f, 0);
        rig.Play(0, 4800, 100);
        EXPECT_NEAR(rig.Gains().back().second, 0.3f, 0.011f);
        rig.sound->NoteOff(4800, 60, 0.5f, 0);
        rig.Play(4800, 6000, 100);
        // Envelope sample 3 falls due at 1440 and the hold starts at the block ending at
        // 1500; the note-off is seen by the block ending at 4900.
        const auto [time, gain] = rig.Gains().back();
        const double played = static_cast<double>(time) - (4900.0 - 1500.0);
        EXPECT_NEAR(gain, 10.0 * played / 48000.0, 0.011) << time;
    }
    // Mode 2 with no sustain position: held at 0, then released from 0 and finished.
    {
        EnvelopeRig rig;
        rig.envelope->sustainMode.store(kSustainContinueRelease);
        rig.sound->NoteOn(0, 60, 1.0f, 0);
        rig.Play(0, 1000, 100);
        for (const auto& [time, gain] : rig.Gains()) EXPECT_EQ(gain, 0.0f) << time;
        rig.sound->NoteOff(1000, 60, 0.5f, 0);
        rig.Play(1000, 2000, 100);
        EXPECT_EQ(rig.envelope->VoiceState(0).finished, 1);
    }
}

TEST(NaturalEnvelope, ReleaseAndEnd) {
    const struct {
        int32_t samples;
        float releaseMs;
        uint64_t runningAt;  // still sounding when played up to here
        uint64_t finishedBy;
    } cases[] = {
        // The list of 11 samples is used up at 11 x 480 = 5280, then released over 4800.
        {11, 100.0f, 5280 + 4600, 5280 + 4800 + 300},
        {11, 0.0f, 5200, 5500},  // release time 0 ends at once
        {0, 100.0f, 0, 300},     // empty: released from 0 at once
    };
    for (const auto& c : cases) {
        EnvelopeRig rig;
        FillRamp(*rig.envelope, c.samples);
        rig.envelope->releaseTime.SetValue(c.releaseMs);
        rig.sound->NoteOn(0, 60, 1.0f, 0);
        rig.Play(0, c.runningAt, 100);
        EXPECT_EQ(rig.envelope->VoiceState(0).finished, 0) << c.samples << " " << c.releaseMs;
        rig.Play(c.runningAt, c.finishedBy, 100);
        EXPECT_EQ(rig.envelope->VoiceState(0).finished, 1) << c.samples << " " << c.releaseMs;
        EXPECT_EQ(rig.sound->CountActiveVoices(), 0);
    }
}

std::string Written(InstrumentEnvelope& envelope) {
    PBuffer buffer;
    envelope.FlattenSpecific(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.data),
                       static_cast<size_t>(buffer.position));
}

TEST(NaturalEnvelope, ChunkCountsAndVersions) {
    InstrumentEnvelope source;
    FillRamp(source, 5);
    source.sustainMode.store(kSustainContinueRelease);
    source.sustainPosition = 20.0f;
    source.releaseTime.SetValue(250.0f);
    PBuffer chunk;
    source.FlattenSpecific(chunk);
    const int32_t end = chunk.position;

    // A sample count beyond the bytes that follow, or below 0, is refused untouched.
    for (int32_t count : {6, 1 << 30, -1}) {
        PBuffer bad;
        bad.WriteBytes(chunk.data, end - 5 * 4 - 4);
        bad.WriteInt32(count);
        bad.WriteBytes(chunk.data + end - 5 * 4, 5 * 4);
        bad.size = bad.position;
        bad.position = 0;
        InstrumentEnvelope p;
        const std::string before = Written(p);
        EXPECT_EQ(p.UnflattenSpecific(bad), -1) << count;
        EXPECT_EQ(Written(p), before) << count;
    }

    chunk.size = end;
    chunk.position = 0;
    InstrumentEnvelope read;
    ASSERT_EQ(read.UnflattenSpecific(chunk), 0);
    EXPECT_EQ(Written(read), Written(source));

    // Version 1 has no sustain fields: they keep their values.
    PBuffer old;
    old.WriteInt32(static_cast<int32_t>(InstrumentEnvelope::kTag));
    old.WriteInt32(1);
    old.WriteInt32(3);
    for (MIDIParameter* parameter : source.parameters) parameter->Flatten(old);
    DataItem(source.sampleLength.load()).Flatten(old);
    old.WriteInt32(2);
    old.WriteFloat(0.5f);
    old.WriteFloat(0.25f);
    old.size = old.position;
    old.position = 0;
    InstrumentEnvelope older;
    older.sustainMode.store(kSustainContinueEnvelope);
    older.sustainPosition = 70.0f;
    ASSERT_EQ(older.UnflattenSpecific(old), 0);
    EXPECT_EQ(older.sustainMode.load(), kSustainContinueEnvelope);
    EXPECT_EQ(older.sustainPosition, 70.0f);
    ASSERT_EQ(older.samples.Count(), 2);
    EXPECT_EQ(older.samples[1], 0.25f);
    EXPECT_EQ(older.releaseTime.GetValue(), 250.0f);
}

// A chunk as the program wrote it while the sustain was an option of the class's own: a
// ramp of three points, sustain and continue with the release at 20 ms, a release of 250 ms.
// It reads to those values and is written again byte for byte.
TEST(NaturalEnvelope, AChunkStoredBeforeTheSustainWasARowReadsAndWritesTheSameBytes) {
    const std::string hex =
        "45736e4902000000030000007261504d0300000052656c656173652054696d650000007a43000000"
        "007261504d0300000052656c65617365205368617065000000a042000000007261504d0300000041"
        "747461636b204c6576656c000000803f0100000081ffffffff0001ae47613e0000803f7672634d01"
        "000000020000000000000000000000cdcc1c40000000000000803f0000803f0000803f0000000000"
        "00000000000000010000000000803f00000000000000000000000000000000000000006174614447"
        "4e4f4c020000000000a041000080bf61746144544f4c46000020410300000000000000cdcccc3dcd"
        "cc4c3e";
    PBuffer stored;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        stored.WriteUInt8(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    stored.size = stored.position;
    stored.position = 0;
    InstrumentEnvelope read;
    ASSERT_EQ(read.UnflattenSpecific(stored), 0);
    EXPECT_EQ(read.sustainMode.load(), kSustainContinueRelease);
    EXPECT_EQ(read.GetSetting(read.Layout()->settings[0]), kSustainContinueRelease);
    EXPECT_EQ(read.sustainPosition, 20.0f);
    EXPECT_EQ(read.releaseTime.GetValue(), 250.0f);
    EXPECT_EQ(read.samples.Count(), 3);
    stored.position = 0;
    EXPECT_EQ(Written(read), std::string(reinterpret_cast<const char*>(stored.data),
                                         static_cast<size_t>(stored.size)));
}

}  // namespace
