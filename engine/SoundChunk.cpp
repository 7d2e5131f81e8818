// The sound's chunk 'Pres' and the module presets of single processors.

#include "base/ChunkHeader.h"
#include "base/PBuffer.h"
#include "engine/PartialProcessor.h"
#include "engine/Sound.h"
#include "engine/VirtualControllerRoster.h"

namespace {

// Settings as stored; a version fills in what it carries.
struct StoredSettings {
    int32_t nextQueueId = 1;
    int32_t voiceCount = Sound::kDefaultVoiceCount;
    int32_t pitchBendRange = 2;
    int32_t playMode = 0;
    int32_t portamentoTime = 100;
    int32_t portamentoShape = 0;
    float volume = 1.0f;
    // Versions 4 and 5 do not store this, yet Unflatten assigns it for them too, so they get 1200.
    float centsPerOctave = 1200.0f;
    float portamentoCurve = 50.0f;
    int32_t portamento = 0;
};

// Bytes of the settings that follow the version (and, in version 1, the two texts).
int32_t SettingsBytes(int32_t version) {
    // Two words make 8 bytes. Version 4 adds five values and an unused word, 32 in all; version 6
    // drops that word and adds five others, 28 + 20 = 48.
    if (version <= 3) return 8;
    if (version <= 5) return 32;
    return 48;
}

// The smallest stored queue: tag, version, id and processor count.
constexpr int32_t kMinQueueBytes = 16;

// Peeks at the next four bytes, lowest byte first, without moving the position, so the roster's
// Unflatten still finds its own tag.
bool NextIsControllerChunk(const PBuffer& buffer) {
    if (buffer.Remaining() < 4) return false;
    uint32_t tag = static_cast<uint32_t>(buffer.ByteAt(buffer.position)) |
                   static_cast<uint32_t>(buffer.ByteAt(buffer.position + 1)) << 8 |
                   static_cast<uint32_t>(buffer.ByteAt(buffer.position + 2)) << 16 |
                   static_cast<uint32_t>(buffer.ByteAt(buffer.position + 3)) << 24;
    return tag == VirtualControllerRoster::kTag;
}

}  // namespace

void Sound::Flatten(PBuffer& buffer) {
    std::lock_guard<std::mutex> lock(mutex);
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(nextQueueId);
    buffer.WriteInt32(voiceCount);
    buffer.WriteInt32(pitchBendRange);
    buffer.WriteInt32(playMode);
    buffer.WriteInt32(portamentoTime);
    buffer.WriteInt32(portamentoShape);
    buffer.WriteFloat(volume != nullptr ? *volume : 1.0f);
    buffer.WriteFloat(centsPerOctave);
    buffer.WriteFloat(portamentoCurve);
    buffer.WriteInt32(portamento);
    // Two unused words that Unflatten skips from version 6 on; without them the settings would
    // fall short of 48 bytes.
    buffer.WriteInt32(0);
    buffer.WriteInt32(0);
    if (VirtualControllerRoster* roster = GetVirtualControllerRoster()) roster->Flatten(buffer);
    buffer.WriteInt32(queues.CountItems());
    for (ProcessorQueue* queue : queues) queue->Flatten(buffer);
}

int32_t Sound::ReadControllerChunk(PBuffer& buffer) {
    // Written only for a sound in a manager's channel; read whenever it is there, so that
    // a sound saved outside a manager still loads inside one and the other way round.
    if (!NextIsControllerChunk(buffer)) return 0;
    if (VirtualControllerRoster* roster = GetVirtualControllerRoster()) {
        return roster->Unflatten(buffer);
    }
    // Without a manager the chunk still has to be consumed, or the queue data after it would be
    // read from the wrong position. The temporary roster takes the controllers and goes with them
    // on return.
    VirtualControllerRoster aside(nullptr);
    return aside.Unflatten(buffer);
}

// Reads in two phases: up to ClearPrivate a failure returns -1 with the sound's queues and
// settings unchanged. The manager's virtual controllers are replaced earlier, so a caller that
// needs them after a failure must keep them itself, as SoundManager::Unflatten does.
int32_t Sound::Unflatten(PBuffer& buffer) {
    std::lock_guard<std::mutex> lock(mutex);
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || version < 1 || version > kVersion) return -1;

    // The two texts vary in length, so they are read off before the fixed-size check.
    if (version == 1) {
        PString discarded;
        buffer.ReadPString(discarded);
        buffer.ReadPString(discarded);
    }
    // One check covers all the settings reads below, which is why none of them is tested singly.
    if (buffer.Remaining() < SettingsBytes(version)) return -1;
    StoredSettings stored;
    int32_t unused = 0;
    buffer.ReadInt32(stored.nextQueueId);
    buffer.ReadInt32(stored.voiceCount);
    if (version >= 4) {
        buffer.ReadInt32(stored.pitchBendRange);
        buffer.ReadInt32(stored.playMode);
        buffer.ReadInt32(stored.portamentoTime);
        buffer.ReadInt32(stored.portamentoShape);
        buffer.ReadFloat(stored.volume);
    }
    if (version == 4 || version == 5) buffer.ReadInt32(unused);
    if (version >= 6) {
        buffer.ReadFloat(stored.centsPerOctave);
        buffer.ReadFloat(stored.portamentoCurve);
        buffer.ReadInt32(stored.portamento);
        buffer.ReadInt32(unused);
        buffer.ReadInt32(unused);
    }
    if (stored.voiceCount < 1 || stored.voiceCount > kMaxVoiceCount) return -1;

    if (VirtualControllerRoster* roster = GetVirtualControllerRoster()) {
        // Must come before both places that may read a controller chunk; any later it would remove
        // the controllers just loaded.
        roster->RemoveAllInstances();
    }
    if (version >= 5 && ReadControllerChunk(buffer) != 0) return -1;

    int32_t count = 0;
    if (buffer.Remaining() < 4) return -1;
    buffer.ReadInt32(count);
    // Bounds the loop by what the buffer could hold: with 40 bytes left, at most 2 queues are
    // accepted.
    if (count < 0 || count > buffer.Remaining() / kMinQueueBytes) return -1;

    // The new graph is read aside and replaces the old one only when all of it was read.
    TObjectList<ProcessorQueue*> read;
    for (int32_t i = 0; i < count; ++i) {
        auto* queue = new ProcessorQueue();
        // Listed before it is read, so the owning list deletes the queue if reading fails.
        read.AddItem(queue);
        // Set before reading, because processors reach the manager and its rosters through their
        // queue's sound.
        queue->sound = this;
        if (queue->Unflatten(buffer) != 0) return -1;
    }
    // Versions 1 to 4 keep the controller chunk behind the queues, later ones ahead of them.
    if (version < 5 && ReadControllerChunk(buffer) != 0) return -1;

    // From here on nothing returns an error; the old queues go and the stored values take over.
    ClearPrivate();
    nextQueueId = stored.nextQueueId;
    if (stored.voiceCount != voiceCount) SetVoiceCountPrivate(stored.voiceCount);
    if (version >= 4) {
        pitchBendRange = stored.pitchBendRange;
        playMode = stored.playMode;
        portamentoTime = stored.portamentoTime;
        portamentoShape = stored.portamentoShape;
        presetVolume = stored.volume;
        centsPerOctave = stored.centsPerOctave;
    } else {
        // Versions 1 to 3 get these two fixed values, while the portamento settings, volume and
        // octave size keep what the sound had.
        pitchBendRange = 2;
        playMode = kPlayModePoly;
    }
    if (version >= 6) {
        portamentoCurve = stored.portamentoCurve;
        portamento = stored.portamento;
    }

    // The queues pass to the sound, so the list must stop owning them before it is emptied, or it
    // would delete them.
    read.SetOwning(false);
    for (ProcessorQueue* queue : read) AddQueuePrivate(queue);
    read.MakeEmpty();
    ForEachProcessorPrivate([this](PartialProcessor* processor) {
        // Done once all queues are added, since a processor may name a queue that was stored after
        // its own.
        processor->ResolveQueueIds([this](int32_t id) { return FindQueueById(id); });
    });
    RebuildPortamentoCurve();
    return 0;
}

// Writes only the processor's specific data, with no sound header around it; a null processor
// writes nothing.
void Sound::FlattenProcessorSpecific(PartialProcessor* processor, PBuffer& buffer) {
    if (processor == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex);
    processor->FlattenSpecific(buffer);
}

int32_t Sound::UnflattenProcessorSpecific(PartialProcessor* processor, PBuffer& buffer) {
    if (processor == nullptr) return -1;
    std::lock_guard<std::mutex> lock(mutex);
    VirtualControllerRoster* roster = GetVirtualControllerRoster();
    if (roster != nullptr) roster->loading.store(true);
    // Reads from the start wherever the position was left, so a buffer just filled by
    // FlattenProcessorSpecific can be passed straight in.
    buffer.position = 0;
    int32_t result = processor->UnflattenSpecific(buffer);
    // The result is held back until here so that the loading flag is cleared after a failed read
    // too.
    if (roster != nullptr) roster->loading.store(false);
    return result;
}
