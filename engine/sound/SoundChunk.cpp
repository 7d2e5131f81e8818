// The sound's chunk 'Pres' and the module presets of single processors.

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/sound/Sound.h"
#include "synth/curves/CurveTableBudget.h"

// Settings as stored; a version fills in what it carries.
struct Sound::StoredSettings {
    int32_t version = 0;
    int32_t nextQueueId = 1;
    float volume = 1.0f;
    SoundSettings settings;
};

namespace {

// Bytes of the settings that follow the version (and, in version 1, the two texts).
int32_t SettingsBytes(int32_t version) {
    if (version <= 3) return 8;
    if (version <= 5) return 32;
    return 48;
}

// The smallest stored queue: tag, version, id and processor count.
constexpr int32_t kMinQueueBytes = 16;

bool NextIsControllerChunk(const PBuffer& buffer) {
    if (buffer.Remaining() < 4) return false;
    uint32_t tag = static_cast<uint32_t>(buffer.ByteAt(buffer.position)) |
                   static_cast<uint32_t>(buffer.ByteAt(buffer.position + 1)) << 8 |
                   static_cast<uint32_t>(buffer.ByteAt(buffer.position + 2)) << 16 |
                   static_cast<uint32_t>(buffer.ByteAt(buffer.position + 3)) << 24;
    return tag == VirtualControllerRoster::kTag;
}

std::atomic<Sound::ReadHook> gReadHook{nullptr};
std::atomic<void*> gReadHookContext{nullptr};

}  // namespace

void Sound::SetReadHook(ReadHook hook, void* context) {
    gReadHookContext.store(context);
    gReadHook.store(hook);
}

void Sound::Flatten(PBuffer& buffer) {
    std::lock_guard<std::mutex> lock(mutex);
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    const SoundSettings settings = settings_.Load();
    buffer.WriteInt32(nextQueueId);
    buffer.WriteInt32(settings.voiceCount);
    buffer.WriteInt32(settings.pitchBendRange);
    buffer.WriteInt32(settings.playMode);
    buffer.WriteInt32(settings.portamentoTime);
    buffer.WriteInt32(settings.portamentoShape);
    buffer.WriteFloat(volume != nullptr ? volume->load(std::memory_order_relaxed) : 1.0f);
    buffer.WriteFloat(settings.centsPerOctave);
    buffer.WriteFloat(settings.portamentoCurve);
    buffer.WriteInt32(settings.portamento);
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
    VirtualControllerRoster aside(nullptr);
    return aside.Unflatten(buffer);
}

int32_t Sound::Unflatten(PBuffer& buffer) {
    StoredSettings stored;
    if (!FetchChunkTag(buffer, kTag, stored.version) || stored.version < 1 ||
        stored.version > kVersion) {
        return -1;
    }
    const int32_t version = stored.version;
    if (version == 1) {
        PString discarded;
        buffer.ReadPString(discarded);
        buffer.ReadPString(discarded);
    }
    if (buffer.Remaining() < SettingsBytes(version)) return -1;
    int32_t unused = 0;
    buffer.ReadInt32(stored.nextQueueId);
    SoundSettings& read = stored.settings;
    buffer.ReadInt32(read.voiceCount);
    if (version >= 4) {
        buffer.ReadInt32(read.pitchBendRange);
        buffer.ReadInt32(read.playMode);
        buffer.ReadInt32(read.portamentoTime);
        buffer.ReadInt32(read.portamentoShape);
        buffer.ReadFloat(stored.volume);
    }
    if (version == 4 || version == 5) buffer.ReadInt32(unused);
    if (version >= 6) {
        buffer.ReadFloat(read.centsPerOctave);
        buffer.ReadFloat(read.portamentoCurve);
        buffer.ReadInt32(read.portamento);
        buffer.ReadInt32(unused);
        buffer.ReadInt32(unused);
    }
    if (read.voiceCount < 1 || read.voiceCount > kMaxVoiceCount) return -1;
    // One bound on the curve tables that the whole sound may build (inside a state's
    // load, the state's bound holds).
    CurveTableBudget budget;

    // The graph and its controllers are read aside; a refused chunk leaves them to go with
    // these locals, and nothing here has changed. (Declared first, the roster goes last:
    // the read parameters' controllers name them.)
    VirtualControllerRoster controllers(nullptr);
    Sound graph;
    graph.SetDetachedControllers(&controllers);
    if (graph.ReadGraph(buffer, stored) != 0) return -1;
    if (ReadHook hook = gReadHook.load()) hook(gReadHookContext.load());
    AttachGraph(graph, controllers, stored);
    return 0;
}

int32_t Sound::ReadGraph(PBuffer& buffer, const StoredSettings& stored) {
    const int32_t version = stored.version;
    if (version >= 5 && ReadControllerChunk(buffer) != 0) return -1;

    int32_t count = 0;
    if (buffer.Remaining() < 4) return -1;
    buffer.ReadInt32(count);
    if (count < 0 || count > buffer.Remaining() / kMinQueueBytes) return -1;

    TObjectList<ProcessorQueue*> read;
    for (int32_t i = 0; i < count; ++i) {
        auto* queue = new ProcessorQueue();
        read.AddItem(queue);
        queue->sound = this;
        if (queue->Unflatten(buffer) != 0) return -1;
    }
    if (version < 5 && ReadControllerChunk(buffer) != 0) return -1;

    nextQueueId = stored.nextQueueId;
    // A queue stored with the id 0 (damaged or foreign: the program never writes one) takes
    // the next id; the counter first goes past every stored id, so that the id taken is
    // no other queue's and the sound written then reads back the same.
    bool unnamed = false;
    for (ProcessorQueue* queue : read) unnamed = unnamed || queue->id == 0;
    if (unnamed) {
        nextQueueId = std::max(nextQueueId, 1);
        for (ProcessorQueue* queue : read)
            if (queue->id >= nextQueueId && queue->id < INT32_MAX) nextQueueId = queue->id + 1;
    }
    const int32_t voiceCount = stored.settings.voiceCount;
    if (voiceCount != GetVoiceCount()) SetVoiceCountPrivate(voiceCount);
    read.SetOwning(false);
    for (ProcessorQueue* queue : read) AddQueuePrivate(queue);
    read.MakeEmpty();
    ForEachProcessorPrivate([this](PartialProcessor* processor) {
        processor->ResolveQueueIds([this](int32_t id) { return FindQueueById(id); });
    });
    return 0;
}

void Sound::AttachGraph(Sound& graph, VirtualControllerRoster& controllers,
                        const StoredSettings& stored) {
    // Registration first: the rosters may list the new parameters a moment before they
    // play, never the other way round.
    graph.ForEachProcessorPrivate(
        [this](PartialProcessor* processor) { RegisterParameters(processor); });
    // The controllers change over first, outside the sound's mutex, so that the swap below
    // holds no other lock: the render thread waits for nothing but the swap itself.
    VirtualControllerStash stash;
    controllers.StashInstances(stash);
    if (VirtualControllerRoster* target = GetVirtualControllerRoster()) {
        target->RestoreInstances(stash);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        queues.Swap(graph.queues);
        for (ProcessorQueue* queue : queues) queue->sound = this;
        errorMessage = "";
        errorProcessor = nullptr;
        heldNotes.SetCount(0);
        nextQueueId = graph.nextQueueId;
        ApplyStoredSettings(stored);
    }
    // graph now holds the replaced queues; they still name this sound, so that their
    // parameters leave the roster when graph goes, on this thread.
}

void Sound::ApplyStoredSettings(const StoredSettings& stored) {
    // What an older version does not carry keeps its current value, except the play mode
    // and the bend range, which versions before 4 always played with their defaults.
    SoundSettings settings = settings_.Load();
    const SoundSettings& read = stored.settings;
    settings.voiceCount = read.voiceCount;
    if (stored.version >= 4) {
        settings.pitchBendRange = read.pitchBendRange;
        settings.playMode = read.playMode;
        settings.portamentoTime = read.portamentoTime;
        settings.portamentoShape = read.portamentoShape;
        settings.centsPerOctave = read.centsPerOctave;
        presetVolume.store(stored.volume, std::memory_order_relaxed);
    } else {
        settings.pitchBendRange = SoundSettings{}.pitchBendRange;
        settings.playMode = kPlayModePoly;
    }
    if (stored.version >= 6) {
        settings.portamentoCurve = read.portamentoCurve;
        settings.portamento = read.portamento;
    }
    ApplySettingsPrivate(settings);
}

void Sound::FlattenProcessorSpecific(PartialProcessor* processor, PBuffer& buffer) {
    if (processor == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex);
    processor->FlattenSpecific(buffer);
}

PartialProcessor* Sound::LoadProcessorSpecific(PartialProcessor* processor, PBuffer& buffer) {
    if (processor == nullptr || processor->queue == nullptr) return nullptr;
    PartialProcessor* replacement = PartialProcessor::CreateByType(processor->typeId);
    if (replacement == nullptr) return nullptr;
    VirtualControllerRoster controllers(nullptr);
    if (ReadProcessorAside(replacement, buffer, controllers) != 0) {
        replacement->Release();
        return nullptr;
    }
    if (ReadHook hook = gReadHook.load()) hook(gReadHookContext.load());
    // Sized, given its controllers and registered before the swap, as a graph read aside
    // is; the controllers of the old one leave with its parameters after the swap.
    replacement->SetVoiceCount(GetVoiceCount());
    replacement->muted.store(processor->muted.load());
    replacement->flags = processor->flags;
    replacement->box = processor->box;
    AdoptControllers(replacement, controllers);
    RegisterParameters(replacement);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ProcessorQueue* queue = processor->queue;
        const int32_t at = queue->processors.IndexOf(processor);
        if (at >= 0) {
            queue->processors.ReplaceItem(at, replacement);
            replacement->queue = queue;
            processor->queue = nullptr;
            replacement->inputQueues.Swap(processor->inputQueues);
            replacement->outputQueues.Swap(processor->outputQueues);
            PrepareInputPartials();
            // The notes that sound go on through the new processor, started as they were.
            for (int32_t v = 0; v < voices.Count(); ++v) {
                const SoundVoice& voice = voices[v];
                if (voice.active == 0 || voice.note == 255) continue;
                const VoiceContext context = MakeVoiceContext(v, voice.startTime, false);
                replacement->NoteOn(context, v, voice.startTime, voice.note, voice.velocity, 0);
            }
        }
    }
    if (replacement->queue == nullptr) {
        UnregisterParameters(replacement);
        replacement->Release();
        return nullptr;
    }
    UnregisterParameters(processor);
    processor->Release();
    return replacement;
}

int32_t Sound::ReadProcessorAside(PartialProcessor* processor, PBuffer& buffer,
                                  VirtualControllerRoster& controllers) {
    Sound scratch;
    scratch.SetDetachedControllers(&controllers);
    ProcessorQueue queue;
    queue.sound = &scratch;
    // Named by the queue, not listed in it: the queue never releases it.
    processor->queue = &queue;
    buffer.position = 0;
    CurveTableBudget budget;
    const int32_t result = processor->UnflattenSpecific(buffer);
    processor->queue = nullptr;
    return result;
}

void Sound::AdoptControllers(PartialProcessor* processor, VirtualControllerRoster& controllers) {
    // Whatever the sound's roster does not take goes with the stash.
    VirtualControllerStash stash;
    controllers.StashInstances(stash);
    VirtualControllerRoster* target = GetVirtualControllerRoster();
    if (target == nullptr) return;
    TArray<VirtualControllerIdChange> changes;
    target->AdoptLocalInstances(stash, changes);
    for (MIDIParameter* parameter : processor->parameters) parameter->RenameAutomation(changes);
}

int32_t Sound::UnflattenProcessorSpecific(PartialProcessor* processor, PBuffer& buffer) {
    if (processor == nullptr) return -1;
    std::lock_guard<std::mutex> lock(mutex);
    VirtualControllerRoster* roster = GetVirtualControllerRoster();
    if (roster != nullptr) roster->loading.store(true);
    buffer.position = 0;
    CurveTableBudget budget;
    int32_t result = processor->UnflattenSpecific(buffer);
    if (roster != nullptr) roster->loading.store(false);
    return result;
}
