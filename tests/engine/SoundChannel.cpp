/*
 * Tests how a channel hands its manager's shared state to its sound, and how channels are written
 * to and read back from chunks. Setup needs a manager to be assigned first; it then points the
 * sound at the manager's tuning, tempo and volume and registers the processors' parameters. The
 * chunk tests flatten into one buffer and read through a view of it, which lets a test shorten the
 * input without touching the bytes. Failed reads must return -1 and leave the channel as it was.
 */
#include "engine/sound/SoundChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/TestParameter.h"

namespace {

// Only a negative n selects the full written length, so n = 0 gives an empty view, which the first
// pass of the cut loop needs.
PBuffer View(const PBuffer& written, int32_t n = -1) {
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

class Owner : public PartialProcessor {
public:
    // Binds the parameter that AddParameter returned, so a test can look up its address in the
    // roster.
    Owner() : level(*AddParameter(kTestLevel)) {}
    MIDIParameter& level;
};

// A sound with one processor, ready to be set up in a channel.
Sound* SoundWithProcessor(Owner** owner) {
    auto* sound = new Sound();
    *owner = new Owner();
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(*owner, nullptr);
    sound->AddQueue(queue);
    return sound;
}

}  // namespace

TEST(SoundChannel, SetupGivesTheSoundTheManagersState) {
    SoundManager manager;
    manager.sampleRate = 48000;
    Owner* owner = nullptr;
    Sound* sound = SoundWithProcessor(&owner);
    sound->SetPresetVolume(0.7f);
    SoundChannel channel(2, sound);
    channel.SetupSoundAfterUnflatten();  // no manager yet: nothing
    EXPECT_EQ(sound->GetTuning(), nullptr);

    channel.manager = &manager;
    channel.SetupSoundAfterUnflatten();
    EXPECT_EQ(sound->GetTuning(), &manager.tuning);
    EXPECT_EQ(sound->GetTempoPointer(), &manager.tempo);
    EXPECT_EQ(sound->GetVolumePointer(), &manager.volume);
    EXPECT_EQ(manager.volume, 0.7f);
    EXPECT_EQ(sound->GetSampleRate(), 48000);
    EXPECT_FLOAT_EQ(sound->GetInverseSampleRate(), 1.0f / 48000.0f);
    EXPECT_EQ(sound->GetChannel(), &channel);
    // Registration follows the chain from sound to queue to processor to parameter, so this one
    // lookup covers each step.
    EXPECT_TRUE(manager.GetParameterRoster()->HasParameter(&owner->level));

    // A preset volume of 0 leaves the manager's volume alone.
    manager.volume = 0.4f;
    sound->SetPresetVolume(0.0f);
    channel.SetupSoundAfterUnflatten();
    EXPECT_EQ(manager.volume, 0.4f);
    // Setup has now run twice with the manager set, and the single parameter must still be listed
    // once.
    EXPECT_EQ(manager.GetParameterRoster()->CountParameters(), 1);
}

TEST(SoundChannel, UnflattenSound) {
    SoundManager manager;
    Sound stored;
    stored.SetPresetVolume(0.25f);
    stored.SetVoiceCount(12);
    PBuffer out;
    stored.Flatten(out);

    SoundChannel channel(0, new Sound());
    channel.manager = &manager;
    PBuffer in = View(out);
    ASSERT_EQ(channel.UnflattenSound(in), 0);
    EXPECT_EQ(channel.sound->GetVoiceCount(), 12);
    EXPECT_EQ(channel.sound->GetTuning(), &manager.tuning);

    PBuffer garbage;
    garbage.WriteInt32(1).WriteInt32(2);
    in = View(garbage);
    EXPECT_EQ(channel.UnflattenSound(in), -1);
    // With valid bytes, a channel without a sound still fails: UnflattenSound reads into an
    // existing sound and makes none.
    SoundChannel empty(0, nullptr);
    in = View(out);
    EXPECT_EQ(empty.UnflattenSound(in), -1);
}

TEST(SoundChannel, ChunkRoundTripAndRefusals) {
    Sound* sound = new Sound();
    sound->SetVoiceCount(9);
    SoundChannel channel(5, sound);
    PBuffer out;
    channel.Flatten(out);
    EXPECT_EQ(std::memcmp(out.data, "nhCS", 4), 0);
    // The channel number follows the tag at offset 0 and the version at offset 4; the altered
    // chunks below rely on these offsets.
    EXPECT_EQ(out.ByteAt(8), 5);

    // Starting without a sound shows that Unflatten, unlike UnflattenSound, creates one.
    SoundChannel back(0, nullptr);
    PBuffer in = View(out);
    ASSERT_EQ(back.Unflatten(in), 0);
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(back.channelNumber, 5);
    ASSERT_NE(back.sound, nullptr);
    EXPECT_EQ(back.sound->GetVoiceCount(), 9);
    EXPECT_EQ(back.sound->GetChannel(), &back);

    // Every cut is refused; the channel keeps its number and makes no sound.
    for (int32_t n = 0; n < out.position; ++n) {
        // The number 3 differs from the stored 5, so a number assigned before the read failed
        // would show up here.
        SoundChannel cut(3, nullptr);
        in = View(out, n);
        EXPECT_EQ(cut.Unflatten(in), -1) << n;
        EXPECT_EQ(cut.channelNumber, 3);
        EXPECT_EQ(cut.sound, nullptr);
    }
    // Auxiliary channels are never stored; a wrong tag or version is refused.
    PBuffer auxiliary = out;
    auxiliary.data[8] = 16;
    PBuffer wrongTag = out;
    wrongTag.data[0] = 'x';
    PBuffer wrongVersion = out;
    wrongVersion.data[4] = 2;
    for (const PBuffer* chunk : {&auxiliary, &wrongTag, &wrongVersion}) {
        SoundChannel other(1, nullptr);
        in = View(*chunk);
        EXPECT_EQ(other.Unflatten(in), -1);
        EXPECT_EQ(other.channelNumber, 1);
    }
    // A channel without a sound still writes one, so the chunk stays readable.
    SoundChannel bare(4, nullptr);
    PBuffer bareOut;
    bare.Flatten(bareOut);
    in = View(bareOut);
    // This channel already holds a sound and number 5 from the round trip, so the read must also
    // work on a channel in use.
    ASSERT_EQ(back.Unflatten(in), 0);
    EXPECT_EQ(back.channelNumber, 4);
}
