// The manager's chunk 'SMgr': its settings, the tuning and the channels below 16 with
// their sounds.

#include <algorithm>
#include <cmath>

#include "base/ChunkHeader.h"
#include "base/PBuffer.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "engine/VirtualControllerInstance.h"
#include "engine/VirtualControllerRoster.h"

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

// Reading a sound inside the manager replaces the virtual controllers of the manager's
// roster. The instances of the running sounds are kept aside with a reference of their
// own and put back when the chunk turns out to be corrupt.
class ControllerSnapshot {
public:
    explicit ControllerSnapshot(VirtualControllerRoster* roster) : roster_(roster) {
        if (roster_ == nullptr) return;
        std::lock_guard<std::mutex> lock(roster_->Mutex());
        for (VirtualControllerInstance* instance : roster_->instances) {
            instance->AddReference();
            saved_.AddItem(instance);
        }
        nextId_ = roster_->nextId;
    }
    ControllerSnapshot(const ControllerSnapshot&) = delete;
    ControllerSnapshot& operator=(const ControllerSnapshot&) = delete;

    ~ControllerSnapshot() {
        for (VirtualControllerInstance* instance : saved_) instance->Release();
    }

    void Restore() {
        if (roster_ == nullptr) return;
        std::lock_guard<std::mutex> lock(roster_->Mutex());
        for (VirtualControllerInstance* instance : roster_->instances) instance->Release();
        roster_->instances.MakeEmpty();
        // The roster takes over the references held here.
        for (VirtualControllerInstance* instance : saved_) roster_->instances.AddItem(instance);
        saved_.MakeEmpty();
        roster_->nextId = nextId_;
    }

private:
    VirtualControllerRoster* roster_;
    TList<VirtualControllerInstance*> saved_;
    uint32_t nextId_ = 1;
};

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
    std::lock_guard<std::mutex> lock(mutex);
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

    // Everything is read aside; the running engine changes only once all of it was read.
    Tuning readTuning;
    if (readTuning.Unflatten(buffer) != 0) return -1;

    int32_t count = 0;
    if (buffer.Remaining() < 4) return -1;
    buffer.ReadInt32(count);
    if (count < 0 || count > buffer.Remaining() / kMinChannelBytes) return -1;

    ControllerSnapshot controllers(controllerRoster_);
    TObjectList<SoundChannel*> read;
    bool failed = false;
    for (int32_t i = 0; i < count && !failed; ++i) {
        // The channel knows its manager while it reads: the sound's controllers and
        // parameters go to this manager's rosters.
        auto* channel = new SoundChannel(0, nullptr);
        channel->manager = this;
        read.AddItem(channel);
        if (channel->Unflatten(buffer) != 0) failed = true;
    }
    if (failed) {
        // Back to the controllers the running sounds use, before the sounds read aside
        // (and the parameters they registered) go.
        controllers.Restore();
        return -1;
    }

    PBuffer tuningCopy;
    readTuning.Flatten(tuningCopy);
    tuningCopy.position = 0;
    tuning.Unflatten(tuningCopy);
    SetVolume(stored.volume);
    SetTempo(stored.tempo);
    if (version >= 2) stereoDelayAmount.store(std::clamp(stored.delayAmount, 0.0f, 1.0f));

    RemoveAllChannelsLocked();
    read.SetOwning(false);
    for (SoundChannel* channel : read) {
        channels.AddItem(channel);
        channel->SetupSoundAfterUnflatten();
    }
    read.MakeEmpty();
    // An index past the channels read would leave the editor on no channel.
    bool indexInRange = stored.channelIndex >= 0 && stored.channelIndex < count;
    currentChannelIndex.store(indexInRange ? stored.channelIndex : 0);
    return 0;
}
