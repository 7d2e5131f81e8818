// Sound manager construction, channels, prepared sounds and the chunk 'SMgr'.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/system/CPUFeatures.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/sound/ProcessorReport.h"
#include "engine/sound/SoundManager.h"
#include "synth/bank/SharedTables.h"
#include "tests/engine/SoundManagerTesting.h"

namespace {

// Saves and loads a manager as bytes, drives it through its channel, sound and note calls, and
// checks what can be seen from outside. The small helpers turn a manager into a byte vector and
// back, and read or patch fields at fixed offsets, so a test can take a good chunk, change one
// field and load it again. Two fixtures supply the state: one fills a manager with three channels
// to be saved, the other is a playing manager with a snapshot that a refused load must still
// match. The remaining tests cover defaults, wave tables, timing, the message slot and the
// processor report.
std::vector<uint8_t> Bytes(const PBuffer& buffer) {
    // The write position marks the end of the content; anything the buffer has allocated beyond it
    // is left out, so sizes and comparisons see only bytes actually written.
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.position);
}

std::vector<uint8_t> Flattened(SoundManager& manager) {
    PBuffer buffer;
    manager.Flatten(buffer);
    return Bytes(buffer);
}

// Passes on the result of Unflatten: the tests expect 0 for a chunk that was taken over and -1 for
// one that was refused.
int32_t Load(SoundManager& manager, const std::vector<uint8_t>& bytes) {
    PBuffer view;
    view.Borrow(bytes.data(), static_cast<int32_t>(bytes.size()));
    return manager.Unflatten(view);
}

// Copies through memcpy because fields lie at arbitrary byte offsets, where dereferencing a cast
// pointer could be misaligned. There is no bounds check, so at + 4 must not exceed the size.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

float FloatAt(const std::vector<uint8_t>& bytes, size_t at) {
    float value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The width written follows the type of the argument: 0 stores a four-byte integer, 0.0f a
// four-byte float, and a double would overwrite eight bytes. Pass exactly the type the field has.
template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// Offsets of every occurrence of a stored tag.
std::vector<size_t> FindTag(const std::vector<uint8_t>& bytes, uint32_t tag) {
    // Tries each byte offset rather than every fourth, since a one-byte channel number and a text
    // of free length push later tags off any alignment. Writing the limit as i + 4 <= size also
    // keeps inputs shorter than four bytes from wrapping the unsigned arithmetic.
    std::vector<size_t> found;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (static_cast<uint32_t>(Int32At(bytes, i)) == tag) found.push_back(i);
    }
    return found;
}

// Joins the processors of all queues into one list in queue order, so an expected list such as
// {21, 19, 4} checks both which processors exist and their sequence, but not where one queue ends.
std::vector<int32_t> TypesOf(const SoundChannel* channel) {
    std::vector<int32_t> types;
    for (ProcessorQueue* queue : channel->sound->GetQueues()) {
        for (PartialProcessor* processor : queue->processors) types.push_back(processor->typeId);
    }
    return types;
}

// Builds the smallest sound used here, one queue with a single processor of type 21. The raw
// pointer is handed to a channel or manager by the callers, which never delete it themselves.
Sound* WaveformSound() {
    auto* sound = new Sound();
    sound->SetVoiceCount(32);
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(PartialProcessor::CreateByType(21), nullptr);
    sound->AddQueue(queue);
    return sound;
}

// A manager with the basic sound on channel 0, a waveform sound on channel 3, the
// audition channel 16 and settings away from their defaults.
void BuildSeveralChannels(SoundManager& manager) {
    // Has to come first: it replaces whatever channels exist with a single one and sets the
    // current index back to 0, so calling it later would discard the channels and the index set
    // below.
    manager.CreateBasicSound();
    manager.AddChannel(new SoundChannel(3, WaveformSound()));
    manager.AddChannel(new SoundChannel(16, WaveformSound()));
    manager.SetVolume(0.8f);
    manager.SetTempo(97.0f);
    manager.stereoDelayAmount = 0.3f;
    manager.currentChannelIndex = 1;
    manager.tuning.SetA4(442.0f);
}

TEST(SoundManagerState, FreshManagerDefaults) {
    SoundManager manager;
    // Exact comparison is sound here, since values such as 0.5, 30 and 120 have exact float
    // representations.
    EXPECT_EQ(manager.GetVolume(), 0.5f);
    EXPECT_EQ(manager.gain.load(), 1.0f);
    EXPECT_EQ(manager.stereoDelayAmount.load(), 0.5f);
    EXPECT_EQ(manager.stereoDelay.maximumDelayTime, 30.0f);
    EXPECT_EQ(manager.stereoDelay.lastAmount, -1.0f);
    EXPECT_EQ(manager.GetTempo(), 120.0f);
    EXPECT_EQ(manager.sampleRate.load(), 0);
    EXPECT_EQ(manager.subBlockSize.load(), 100);
    EXPECT_EQ(manager.samplePosition.load(), 0u);
    EXPECT_TRUE(manager.renderingEnabled.load());
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(manager.GetPeakHold(i), 0.0f);
    EXPECT_FALSE(manager.HasClipped());
    EXPECT_EQ(manager.channels.CountItems(), 0);
    EXPECT_NE(manager.GetParameterRoster(), nullptr);
    EXPECT_NE(manager.GetVirtualControllerRoster(), nullptr);
    EXPECT_NE(manager.GetMIDIInputState(), nullptr);
}

TEST(SoundManagerState, WaveTablesRepeatTheirFirstEntryAtTheEnd) {
    SoundManager manager;
    ASSERT_NE(gSineTable, nullptr);
    ASSERT_NE(gSincTable, nullptr);
    // Each table has one entry more than its nominal length. Reading index + 1 from the last
    // regular entry therefore gives the first value again, with no wrap of the index needed.
    EXPECT_EQ(gSineTable[kSharedTableLength], gSineTable[0]);
    EXPECT_EQ(gSincTable[kSharedTableLength], gSincTable[0]);
    for (const float* table : gLFOShapeTables) {
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table[kSharedTableLength], table[0]);
    }
}

TEST(SoundManagerState, TimeInMicroseconds) {
    SoundManager manager;
    manager.samplePosition = 48000;
    // With the sample rate still 0 the time is 0 instead of a division by zero. At 48000 Hz, the
    // same 48000 samples make 48000 * 1000000 / 48000 = 1000000 microseconds.
    EXPECT_EQ(manager.GetTimeMicroseconds(), 0u);
    manager.sampleRate = 48000;
    EXPECT_EQ(manager.GetTimeMicroseconds(), 1000000u);
    // The product wraps in 64 bits.
    manager.sampleRate = 1;
    manager.samplePosition = uint64_t{1} << 60;
    // 1000000 is 64 * 15625, so multiplying by 2^60 gives a multiple of 2^66, and the expected
    // value modulo 2^64 is 0. A wider intermediate product or a saturating one would fail this
    // check.
    EXPECT_EQ(manager.GetTimeMicroseconds(), (uint64_t{1} << 60) * 1000000u);
}

TEST(SoundManagerState, FreshManagerFlattensToVersionTwoWithoutChannels) {
    SoundManager manager;
    std::vector<uint8_t> bytes = Flattened(manager);
    ASSERT_EQ(bytes.size(), 127u);
    // The tag is stored as a little-endian integer, so its characters appear in reverse order.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "rgMS");
    EXPECT_EQ(Int32At(bytes, 4), 2);
    EXPECT_EQ(FloatAt(bytes, 8), 0.5f);
    EXPECT_EQ(FloatAt(bytes, 12), 120.0f);
    EXPECT_EQ(Int32At(bytes, 16), 0);
    EXPECT_EQ(FloatAt(bytes, 20), 0.5f);
    EXPECT_EQ(FloatAt(bytes, 24), 0.0f);
    EXPECT_EQ(Int32At(bytes, 28), 0);
    EXPECT_EQ(Int32At(bytes, 32), 0);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "inuT");
    EXPECT_EQ(Int32At(bytes, 40), 2);
    EXPECT_EQ(Int32At(bytes, 44), 0);
    EXPECT_EQ(FloatAt(bytes, 48), 440.0f);
    // The name is stored with its terminator: 17 characters and a zero fill offsets 52 to 69,
    // which puts the next byte at 70 and the entry count at the unaligned offset 71.
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 52), "Equal Temperament");
    EXPECT_EQ(bytes[70], 0);
    EXPECT_EQ(Int32At(bytes, 71), 12);
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(FloatAt(bytes, 75 + 4 * i), 0.0f);
    // The twelve floats end at 75 + 48 = 123, where the channel count follows. With a count of 0
    // the chunk ends there, at 127 bytes.
    EXPECT_EQ(Int32At(bytes, 123), 0);
}

TEST(SoundManagerState, SeveralChannelsRoundTripWithoutTheAuxiliaryOne) {
    SoundManager source;
    BuildSeveralChannels(source);
    std::vector<uint8_t> bytes = Flattened(source);
    // Three channels exist in the source but only two are stored; channel 16 is left out of the
    // chunk.
    EXPECT_EQ(FindTag(bytes, SoundChannel::kTag).size(), 2u);

    SoundManager copy;
    ASSERT_EQ(Load(copy, bytes), 0);
    ASSERT_EQ(copy.channels.CountItems(), 2);
    EXPECT_EQ(copy.channels.ItemAt(0)->channelNumber, 0);
    EXPECT_EQ(copy.channels.ItemAt(1)->channelNumber, 3);
    EXPECT_EQ(TypesOf(copy.channels.ItemAt(0)), (std::vector<int32_t>{21, 19, 4}));
    EXPECT_EQ(TypesOf(copy.channels.ItemAt(1)), (std::vector<int32_t>{21}));
    EXPECT_EQ(copy.GetVolume(), 0.8f);
    EXPECT_EQ(copy.GetTempo(), 97.0f);
    EXPECT_EQ(copy.stereoDelayAmount.load(), 0.3f);
    EXPECT_EQ(copy.currentChannelIndex.load(), 1);
    EXPECT_EQ(copy.tuning.GetA4(), 442.0f);
    // The source is still alive, so a sound still pointing at the source's tuning, tempo or volume
    // would go on working unnoticed. Comparing addresses proves that each loaded sound is tied to
    // the manager that loaded it.
    for (SoundChannel* channel : copy.channels) {
        EXPECT_EQ(channel->manager, &copy);
        EXPECT_EQ(channel->sound->GetSoundManager(), &copy);
        EXPECT_EQ(channel->sound->GetTuning(), &copy.tuning);
        EXPECT_EQ(channel->sound->GetTempoPointer(), &copy.tempo);
        EXPECT_EQ(channel->sound->GetVolumePointer(), &copy.volume);
    }
    // Saving again must give identical bytes, which also covers stored fields that have no check
    // of their own above.
    EXPECT_EQ(Flattened(copy), bytes);

    copy.SetSampleRate(44100);
    for (SoundChannel* channel : copy.channels) EXPECT_EQ(channel->sound->GetSampleRate(), 44100);
}

TEST(SoundManagerState, VersionOneKeepsTheDelayAmount) {
    // Written by hand because Flatten produces version 2. Version 1 goes straight from the channel
    // index to the tuning, without the 16 bytes that version 2 keeps at offsets 20 to 35.
    PBuffer chunk;
    chunk.WriteInt32(static_cast<int32_t>(SoundManager::kTag)).WriteInt32(1);
    chunk.WriteFloat(0.7f).WriteFloat(90.0f).WriteInt32(0);
    Tuning tuning;
    tuning.SetBaseNote(2);
    tuning.Flatten(chunk);
    chunk.WriteInt32(0);

    SoundManager manager;
    // Differs from the default of 0.5, so a loader that reset the missing field to its default
    // would be caught as well.
    manager.stereoDelayAmount = 0.25f;
    ASSERT_EQ(Load(manager, Bytes(chunk)), 0);
    EXPECT_EQ(manager.stereoDelayAmount.load(), 0.25f);
    EXPECT_EQ(manager.GetVolume(), 0.7f);
    EXPECT_EQ(manager.GetTempo(), 90.0f);
    EXPECT_EQ(manager.tuning.GetBaseNote(), 2);
}

TEST(SoundManagerState, ChannelIndexOutsideTheChannelsReadIsTakenAsZero) {
    SoundManager source;
    BuildSeveralChannels(source);
    std::vector<uint8_t> bytes = Flattened(source);
    // Index 2 is the interesting one: it is valid in the source, where it selects channel 16, but
    // that channel is not stored and only indices 0 and 1 exist after loading. A bad index is
    // corrected to 0 and does not make the load fail.
    for (int32_t index : {-1, 2, 7, 1}) {
        Put(bytes, 16, index);
        SoundManager copy;
        ASSERT_EQ(Load(copy, bytes), 0);
        EXPECT_EQ(copy.currentChannelIndex.load(), index == 1 ? 1 : 0) << index;
    }
}

// A running manager whose state a failed load must leave alone.
struct RunningEngine {
    RunningEngine() {
        manager.CreateBasicSound();
        manager.AddChannel(new SoundChannel(16, WaveformSound()));
        manager.SetSampleRate(48000);
        manager.SetVolume(0.6f);
        manager.SetTempo(133.0f);
        manager.stereoDelayAmount = 0.2f;
        manager.tuning.SetA4(432.0f);
        VirtualControllerInstance* lfo = nullptr;
        lfoId = manager.GetVirtualControllerRoster()->CreateVirtualController(kVirtualControllerLFO,
                                                                              &lfo);
        first = manager.channels.ItemAt(0)->sound;
        // Taken last so that the snapshot includes every setting made above. Channel 16 is not
        // part of saved data, so tests must check it separately.
        before = Flattened(manager);
    }

    SoundManager manager;
    int32_t lfoId = 0;
    Sound* first = nullptr;
    std::vector<uint8_t> before;
};

TEST(SoundManagerState, CorruptChunkIsRefusedAndTheRunningEngineKeepsGoing) {
    SoundManager source;
    BuildSeveralChannels(source);
    VirtualControllerInstance* other = nullptr;
    // A different kind from the engine's LFO, so a controller slipping into the engine's roster
    // during a refused load would show in the count or the name checked below.
    source.GetVirtualControllerRoster()->CreateVirtualController(kVirtualControllerSampleAndHold,
                                                                 &other);
    const std::vector<uint8_t> good = Flattened(source);
    const std::vector<size_t> channelsAt = FindTag(good, SoundChannel::kTag);
    ASSERT_EQ(channelsAt.size(), 2u);
    const size_t second = channelsAt[1];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Starts each case from a fresh copy of the good chunk, so a case contains just its own defect
    // and a refusal can be traced to it.
    auto with = [&](const char* name, auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        cases.push_back({name, bytes});
    };
    with("tag", [](auto& b) { b[0] ^= 1; });
    with("version 0", [](auto& b) { Put(b, 4, 0); });
    with("version 3", [](auto& b) { Put(b, 4, 3); });
    with("cut in the settings", [](auto& b) { b.resize(20); });
    // NaN needs its own case because every ordered comparison with it is false: a test such as
    // tempo <= 0 would let it pass.
    with("tempo NaN", [&](auto& b) { Put(b, 12, nan); });
    with("tempo 0", [](auto& b) { Put(b, 12, 0.0f); });
    with("tempo negative", [](auto& b) { Put(b, 12, -120.0f); });
    with("volume infinite", [&](auto& b) { Put(b, 8, inf); });
    with("volume negative", [](auto& b) { Put(b, 8, -1.0f); });
    with("delay NaN", [&](auto& b) { Put(b, 20, nan); });
    with("tuning tag", [](auto& b) { b[36] ^= 1; });
    with("tuning count", [](auto& b) { Put(b, 71, 100000); });
    with("channel count negative", [](auto& b) { Put(b, 123, -1); });
    // Positive and within the int32 range, so a check for negative counts alone does not stop it.
    with("channel count huge", [](auto& b) { Put(b, 123, 1000000000); });
    with("channel count past the data", [](auto& b) { Put(b, 123, 3); });
    // From here on most defects sit in the second channel, after a first one that reads correctly.
    // They show that channels already read are not installed unless the whole chunk is valid.
    with("channel tag", [&](auto& b) { b[second] ^= 1; });
    with("channel version", [&](auto& b) { Put(b, second + 4, 2); });
    // The channel number is a single byte after tag and version, and the sound's own chunk starts
    // right behind it at offset 9. Number 16 is never saved, and it is refused when read.
    with("channel number auxiliary", [&](auto& b) { b[second + 8] = 16; });
    with("sound tag", [&](auto& b) { b[second + 9] ^= 1; });
    with("sound voice count", [&](auto& b) { Put(b, second + 9 + 12, 0); });
    with("cut in the second channel", [&](auto& b) { b.resize(second + 40); });
    with("empty", [](auto& b) { b.clear(); });

    for (const Case& c : cases) {
        // A new engine for each case, so damage done by one refused load cannot hide or cause a
        // failure in the next.
        RunningEngine engine;
        ASSERT_EQ(Load(engine.manager, c.bytes), -1) << c.name;
        SoundManager& manager = engine.manager;
        EXPECT_EQ(Flattened(manager), engine.before) << c.name;
        ASSERT_EQ(manager.channels.CountItems(), 2) << c.name;
        // Compares the pointer, not the content: a sound rebuilt with equal settings would match
        // the snapshot but would have cut off the one in use.
        EXPECT_EQ(manager.channels.ItemAt(0)->sound, engine.first) << c.name;
        EXPECT_EQ(manager.channels.ItemAt(1)->channelNumber, 16) << c.name;
        EXPECT_EQ(manager.GetVolume(), 0.6f) << c.name;
        EXPECT_EQ(manager.GetTempo(), 133.0f) << c.name;
        EXPECT_EQ(manager.stereoDelayAmount.load(), 0.2f) << c.name;
        EXPECT_EQ(manager.tuning.GetA4(), 432.0f) << c.name;
        VirtualControllerRoster* roster = manager.GetVirtualControllerRoster();
        EXPECT_EQ(roster->CountInstances(), 1) << c.name;
        EXPECT_EQ(roster->GetControllerName(static_cast<uint32_t>(engine.lfoId)), "LFO #1")
            << c.name;

        // It still plays.
        manager.HandleMIDIMessage(Word(0x90, 60, 100));
        std::vector<float> block(2 * 256);
        float peak = 0.0f;
        for (int32_t b = 0; b < 4; ++b) {
            // Blocks follow each other without gaps, at positions 0, 256, 512 and 768. The output
            // has two floats per frame, hence the block size of 2 * 256.
            manager.RenderBlock(static_cast<uint64_t>(b) * 256, 256, block.data());
            for (float v : block) peak = std::max(peak, std::fabs(v));
        }
        EXPECT_GT(peak, 0.0f) << c.name;
    }
}

TEST(SoundManagerState, PreparedSounds) {
    SoundManager manager;
    manager.AddChannel(new SoundChannel(3, WaveformSound()));
    manager.AddChannel(new SoundChannel(4, WaveformSound()));
    // Set to the second channel so that the reset to 0 is visible once both channels have been
    // replaced by one.
    manager.currentChannelIndex = 1;

    Sound* basic = manager.CreateBasicSound();
    ASSERT_EQ(manager.channels.CountItems(), 1);
    EXPECT_EQ(manager.currentChannelIndex.load(), 0);
    SoundChannel* channel = manager.channels.ItemAt(0);
    EXPECT_EQ(channel->channelNumber, 0);
    EXPECT_EQ(channel->sound, basic);
    EXPECT_EQ(basic->GetVoiceCount(), 32);
    EXPECT_EQ(basic->GetVoices().Count(), 32);
    EXPECT_EQ(basic->GetQueues().CountItems(), 1);
    EXPECT_EQ(TypesOf(channel), (std::vector<int32_t>{21, 19, 4}));
    auto* envelope = dynamic_cast<ADSREnvelopeProcessor*>(basic->GetQueues().ItemAt(0)->Tail());
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->attackTime.GetValue(), 10.0f);
    EXPECT_EQ(envelope->decayTime.GetValue(), 2000.0f);
    // 0.8 has no exact binary form, so this check allows a few units in the last place, while the
    // whole-number times are compared exactly.
    EXPECT_FLOAT_EQ(envelope->sustainLevel.GetValue(), 0.8f);
    EXPECT_EQ(envelope->releaseTime.GetValue(), 1000.0f);

    // Replaces the basic sound together with its channel, so basic and envelope are not used after
    // this point.
    Sound* plain = manager.CreateDefaultSound();
    ASSERT_EQ(manager.channels.CountItems(), 1);
    EXPECT_EQ(manager.channels.ItemAt(0)->sound, plain);
    EXPECT_EQ(TypesOf(manager.channels.ItemAt(0)), (std::vector<int32_t>{21}));
    EXPECT_EQ(plain->GetVoiceCount(), 32);

    // Both tuning values are moved off their defaults first, because creating the test sound is
    // expected to put them back to 440 and 0.
    manager.tuning.SetA4(432.0f);
    manager.tuning.SetPitchClassOffset(3, 25.0f);
    Sound* test = manager.CreateTestSound(0, 10);
    ASSERT_EQ(manager.channels.CountItems(), 1);
    EXPECT_EQ(manager.channels.ItemAt(0)->sound, test);
    EXPECT_EQ(test->GetQueues().CountItems(), 1);
    EXPECT_EQ(manager.tuning.GetA4(), 440.0f);
    EXPECT_EQ(manager.tuning.GetPitchClassOffset(3), 0.0f);
}

TEST(SoundManagerState, ChannelOperations) {
    SoundManager manager;
    manager.SetSampleRate(32000);
    RecordingSource* first = AddRecordingChannel(manager, 0);
    AddRecordingChannel(manager, 16);
    ASSERT_NE(first, nullptr);
    SoundChannel* audition = manager.FindChannel(16);
    ASSERT_NE(audition, nullptr);
    EXPECT_EQ(manager.FindChannel(5), nullptr);
    EXPECT_EQ(audition->manager, &manager);
    EXPECT_EQ(audition->sound->GetSampleRate(), 32000);

    Sound* prepared = WaveformSound();
    // Without a channel the call only prepares the sound, giving it the manager's sample rate,
    // tuning and tempo. The second call, with a channel, then installs the same sound there.
    manager.SetChannelSound(nullptr, prepared);
    EXPECT_EQ(prepared->GetSampleRate(), 32000);
    EXPECT_EQ(prepared->GetTuning(), &manager.tuning);
    EXPECT_EQ(prepared->GetTempoPointer(), &manager.tempo);
    manager.SetChannelSound(audition, prepared);
    EXPECT_EQ(audition->sound, prepared);
    EXPECT_EQ(prepared->GetChannel(), audition);
    EXPECT_EQ(prepared->GetSoundManager(), &manager);

    // Voices: two notes on the first channel, one on the audition channel.
    Deliver(manager, Word(0x90, 60, 100));
    Deliver(manager, Word(0x90, 64, 100));
    // Uses the direct call because the channel part of a MIDI status byte has four bits and
    // reaches only 0 to 15, so no message can address channel 16.
    manager.NoteOn(0, 16, 45, 1.0f);
    EXPECT_EQ(manager.CountActiveVoices(), 3);
    EXPECT_EQ(manager.CountSoundingVoices(), 3);
    Deliver(manager, Word(0x80, 60, 0));
    // A released voice stays active but no longer counts as sounding, so the note-off lowers only
    // the second count, from 3 to 2.
    EXPECT_EQ(manager.CountActiveVoices(), 3);
    EXPECT_EQ(manager.CountSoundingVoices(), 2);

    std::vector<float> block(2 * 480);
    manager.RenderBlock(0, 480, block.data());
    // Starting at -1 shows that both results are really written; 0 is an acceptable generator
    // count, but some partials must have been rendered after the 480 frames.
    int32_t generator = -1;
    int32_t rendered = -1;
    manager.CountPartials(&generator, &rendered);
    EXPECT_GE(generator, 0);
    EXPECT_GT(rendered, 0);

    manager.currentChannelIndex = 1;
    manager.RemoveAllChannels();
    EXPECT_EQ(manager.channels.CountItems(), 0);
    EXPECT_EQ(manager.currentChannelIndex.load(), 0);
    EXPECT_EQ(manager.CountActiveVoices(), 0);
}

TEST(SoundManagerState, MeasureRenderTimeLeavesOneChannel) {
    SoundManager manager;
    int64_t microseconds = manager.MeasureRenderTime(10, 48000, 64, 1);
    // Zero is accepted because a short run can finish within the resolution of the clock.
    EXPECT_GE(microseconds, 0);
    EXPECT_EQ(manager.channels.CountItems(), 1);
    EXPECT_EQ(manager.sampleRate.load(), 48000);
    // With 0 as the third argument there is nothing to measure and the result is 0.
    EXPECT_EQ(manager.MeasureRenderTime(10, 48000, 0, 10), 0);
}

TEST(SoundManagerState, MessageTextWaitsForTheEditorAndIsTakenOnce) {
    SoundManager manager;
    PString text;
    EXPECT_FALSE(manager.TakeMessageText(&text));
    manager.SetMessageText("Wrong connections, source not found for 'Filter'");
    // There is one slot for a message: a text set while another is waiting is discarded, and
    // taking the text empties the slot for the next.
    manager.SetMessageText("dropped while the first one waits");
    ASSERT_TRUE(manager.TakeMessageText(&text));
    EXPECT_EQ(text, "Wrong connections, source not found for 'Filter'");
    EXPECT_FALSE(manager.TakeMessageText(&text));
    std::string longText(1000, 'x');
    manager.SetMessageText(longText.c_str());
    ASSERT_TRUE(manager.TakeMessageText(&text));
    // Longer texts are cut, here from 1000 characters to the first 255.
    EXPECT_EQ(std::string(text.String()), std::string(255, 'x'));
}

TEST(SoundManagerState, ProcessorReport) {
    PString report = GetProcessorReport();
    std::string text = report.String();
#if defined(__aarch64__)
    // No feature probe: the architecture and the hardware threads, nothing of x86.
    EXPECT_EQ(
        text,
        std::string(
            ArchitectureProcessorReport("ARM64", std::thread::hardware_concurrency()).String()));
    EXPECT_EQ(text.find("SSE"), std::string::npos);
    return;
#endif
    // rfind with position 0 can match only at the very start, which makes this a prefix check.
    EXPECT_EQ(text.rfind("Processor Info: Vendor: ", 0), 0u);
    // Asks the same feature probe at run time, so the expected flags follow the machine running
    // the test and no processor type is assumed.
    auto flag = [](int32_t feature) { return HasCPUFeature(feature) ? "1" : "0"; };
    std::string flags = std::string("SSE3=") + flag(kCPUFeatureSSE3) +
                        ", SSSE3=" + flag(kCPUFeatureSSSE3) + ", SSE4_1=" + flag(kCPUFeatureSSE41) +
                        ", SSE4_2=" + flag(kCPUFeatureSSE42) + ", AVX=" + flag(kCPUFeatureAVX) +
                        ", AVX2=" + flag(kCPUFeatureAVX2) + ", AVX512F=" + flag(kCPUFeatureAVX512F);
    EXPECT_NE(text.find(", Family: "), std::string::npos);
    EXPECT_NE(text.find(", Model: "), std::string::npos);
    // The flags must close the report in exactly this order, with no line break after them.
    EXPECT_EQ(text.substr(text.size() - flags.size()), flags);
}

TEST(SoundManagerState, ArchitectureReportNamesArchitectureAndThreads) {
    // Fixed arguments make the layout testable on every platform, including the CR LF that ends
    // both lines.
    EXPECT_EQ(std::string(ArchitectureProcessorReport("ARM64", 8).String()),
              "Processor Info: Architecture: ARM64\r\nHardware concurrency: 8\r\n");
}

}  // namespace
