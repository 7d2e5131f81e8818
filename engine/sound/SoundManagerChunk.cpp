// The manager's chunk 'SMgr': its settings, the tuning and the channels below 16 with
// their sounds.

#include <algorithm>
#include <cmath>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "synth/curves/CurveTableBudget.h"

namespace {

// Bytes after the version: volume, tempo, channel index, and in version 2 the delay
// amount and three reserved words.
int32_t SettingsBytes(int32_t version) {
    return version >= 2 ? 28 : 12;
}

// The smallest stored channel: 'SChn', its version, the number and the head of a 'Pres'.
constexpr int32_t kMinChannelBytes = 4 + 4 + 1 + 8;

bool IsStoredChannel(const SoundChannel* channel) {
    return channel->channelNumber < SoundManager::kFirstAuxiliaryChannel;
}

// What 'SMgr' stores besides tuning and channels.
struct StoredSettings {
    float volume = 0.0f;
    float tempo = 0.0f;
    int32_t channelIndex = 0;
    float delayAmount = 0.0f;
};

bool IsValid(const StoredSettings& stored) {
    // The tempo divides durations given in beats; a gain must be a number.
    return std::isfinite(stored.volume) && stored.volume >= 0.0f && std::isfinite(stored.tempo) &&
           stored.tempo > 0.0f && std::isfinite(stored.delayAmount);
}

}  // namespace

void SoundManager::Flatten(PBuffer& buffer) {
    std::lock_guard<std::mutex> lock(mutex);
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteFloat(GetVolume());
    buffer.WriteFloat(GetTempo());
    buffer.WriteInt32(currentChannelIndex.load());
    buffer.WriteFloat(stereoDelayAmount.load());
    buffer.WriteFloat(0.0f);
    buffer.WriteInt32(0);
    buffer.WriteInt32(0);
    tuning.Flatten(buffer);

    int32_t count = 0;
    for (SoundChannel* channel : channels) {
        if (IsStoredChannel(channel)) ++count;
    }
    buffer.WriteInt32(count);
    for (SoundChannel* channel : channels) {
        if (IsStoredChannel(channel)) channel->Flatten(buffer);
    }
}

int32_t SoundManager::Unflatten(PBuffer& buffer) {
    const ActivityAfter activity{*this};
    // Everything is read aside without a lock: channels that no renderer reaches yet, with
    // their controllers in a roster of their own. The running engine changes only once all
    // of it was read, in one short step under the engine mutex.
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || (version != 1 && version != 2)) return -1;
    if (buffer.Remaining() < SettingsBytes(version)) return -1;

    StoredSettings stored;
    stored.delayAmount = stereoDelayAmount.load();
    buffer.ReadFloat(stored.volume);
    buffer.ReadFloat(stored.tempo);
    buffer.ReadInt32(stored.channelIndex);
    if (version >= 2) {
        float reservedFloat = 0.0f;
        int32_t reserved = 0;
        buffer.ReadFloat(stored.delayAmount);
        buffer.ReadFloat(reservedFloat);
        buffer.ReadInt32(reserved);
        buffer.ReadInt32(reserved);
    }
    if (!IsValid(stored)) return -1;

    // One bound on the curve tables that the whole state may build.
    CurveTableBudget budget;
    Tuning readTuning;
    if (readTuning.Unflatten(buffer) != 0) return -1;

    int32_t count = 0;
    if (buffer.Remaining() < 4) return -1;
    buffer.ReadInt32(count);
    if (count < 0 || count > buffer.Remaining() / kMinChannelBytes) return -1;

    // Declared first, the roster goes last: the read parameters' controllers name them.
    VirtualControllerRoster controllers(nullptr);
    TObjectList<SoundChannel*> read;
    for (int32_t i = 0; i < count; ++i) {
        auto* channel = new SoundChannel(0, new Sound());
        channel->sound->SetChannel(channel);
        channel->sound->SetDetachedControllers(&controllers);
        read.AddItem(channel);
        // A refused chunk: the channels read so far simply go with `read`.
        if (channel->Unflatten(buffer) != 0) return -1;
    }

    PBuffer tuningCopy;
    readTuning.Flatten(tuningCopy);
    tuningCopy.position = 0;
    SetVolume(stored.volume);
    SetTempo(stored.tempo);
    // The read channels join the manager and register their parameters before they can
    // play; a preset volume of theirs overrides the stored one, as when each is loaded.
    for (SoundChannel* channel : read) {
        channel->sound->SetDetachedControllers(nullptr);
        channel->manager = this;
        channel->SetupSoundAfterUnflatten();
    }
    VirtualControllerStash stash;
    controllers.StashInstances(stash);
    {
        std::lock_guard<std::mutex> lock(mutex);
        tuning.Unflatten(tuningCopy);
        if (version >= 2) stereoDelayAmount.store(std::clamp(stored.delayAmount, 0.0f, 1.0f));
        controllerRoster_->RestoreInstances(stash);
        channels.Swap(read);
        // An index past the channels read would leave the editor on no channel.
        bool indexInRange = stored.channelIndex >= 0 && stored.channelIndex < count;
        currentChannelIndex.store(indexInRange ? stored.channelIndex : 0);
    }
    // `read` now holds the replaced channels: deleted here, on this thread, after the lock.
    return 0;
}
