#pragma once
// The engine set-up the fuzz targets of the sound readers load into: a sound manager and
// a sound in its channel 0, as the program loads presets and states.

#include <memory>

#include "base/chunks/PBuffer.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/bank/SharedTables.h"

namespace fuzzchunks {

inline void PrepareEngine() {
    static const bool prepared = [] {
        BuildSharedTables();
        return true;
    }();
    (void)prepared;
}

// A sound in channel 0 of its own manager; reads and writes the sound's chunk.
struct LoadedSound {
    LoadedSound() {
        PrepareEngine();
        sound = new Sound();
        channel = std::make_unique<SoundChannel>(0, sound);
        channel->manager = &manager;
        sound->SetChannel(channel.get());
        sound->SetSampleRate(48000);
    }
    int32_t Unflatten(PBuffer& buffer) { return sound->Unflatten(buffer); }
    void Flatten(PBuffer& buffer) { sound->Flatten(buffer); }

    SoundManager manager;
    Sound* sound = nullptr;  // owned by the channel
    std::unique_ptr<SoundChannel> channel;
};

inline std::unique_ptr<SoundManager> NewManager() {
    PrepareEngine();
    return std::make_unique<SoundManager>();
}

}  // namespace fuzzchunks
