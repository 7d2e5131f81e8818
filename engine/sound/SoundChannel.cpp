/*
 * Saves and loads one channel as a chunk that nests its sound's own chunk after the channel
 * number. Loading only fills in the channel; SetupSoundAfterUnflatten then ties the sound to the
 * manager, so it has to run once the manager is set. UnflattenSound does both steps for a channel
 * already in place.
 */
#include "engine/sound/SoundChannel.h"

#include <atomic>
#include <mutex>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

SoundChannel::SoundChannel(uint8_t number, Sound* ownedSound)
    : channelNumber(number), sound(ownedSound) {}

SoundChannel::~SoundChannel() {
    delete sound;
}

void SoundChannel::SetupSoundAfterUnflatten() {
    if (sound == nullptr || manager == nullptr) return;
    {
        // The sound may already be playing: its settings change between two of its renders.
        std::lock_guard<std::mutex> lock(sound->Mutex());
        sound->SetTuning(&manager->tuning);
        sound->SetTempoPointer(&manager->tempo);
        sound->SetVolumePointer(&manager->volume);
        // A stored 0.5 becomes the manager's volume, while 0 leaves it as it is.
        if (sound->GetPresetVolume() > 0.0f) {
            manager->SetVolume(sound->GetPresetVolume());
        }
        sound->SetSampleRate(manager->sampleRate.load());
        sound->SetChannel(this);
    }
    MIDIParameterRoster* roster = manager->GetParameterRoster();
    if (roster == nullptr) return;
    sound->ForEachProcessor([roster](PartialProcessor* processor) {
        for (MIDIParameter* parameter : processor->parameters) roster->AddParameter(parameter);
    });
}

int32_t SoundChannel::UnflattenSound(PBuffer& buffer) {
    if (sound == nullptr || sound->Unflatten(buffer) != 0) return -1;
    SetupSoundAfterUnflatten();
    return 0;
}

void SoundChannel::Flatten(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteUInt8(channelNumber);
    if (sound != nullptr) {
        sound->Flatten(buffer);
    } else {
        // Unflatten expects a sound after the number, so an empty channel writes a default one and
        // reads back with a sound.
        Sound().Flatten(buffer);
    }
}

int32_t SoundChannel::Unflatten(PBuffer& buffer) {
    // 4 bytes of tag, 4 of version and 1 of number.
    if (buffer.Remaining() < 9) return -1;
    uint8_t number = 0;
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    buffer.ReadUInt8(number);
    if (number >= kFirstAuxiliaryChannel) return -1;
    bool made = sound == nullptr;
    if (made) {
        sound = new Sound();
        sound->SetChannel(this);
    }
    // Sound::Unflatten reads its graph aside, so a sound that was already here keeps its content
    // when the chunk is refused.
    if (sound->Unflatten(buffer) != 0) {
        if (made) {
            delete sound;
            sound = nullptr;
        }
        return -1;
    }
    channelNumber = number;
    return 0;
}
