/*
 * Builds and tears down a sound, sizes its voice storage, keeps the queues of its graph and
 * applies its settings. Several locking operations only take the mutex and hand over to a variant
 * ending in Private; a std::mutex must not be locked twice by one thread, so code that already
 * holds it calls the Private one. A new voice count has to reach the voice records, the arrays for
 * parallel rendering, the processors in the queues and the internal envelope, which lies outside
 * them. Settings are stored first, and what follows from them is then rebuilt from the stored
 * values.
 */
#include "engine/sound/Sound.h"

#include <algorithm>
#include <cstdint>

#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"

Sound::Sound() {
    voices.SetGrowStep(128);
    heldNotes.SetGrowStep(128);
    ResizeVoices(kDefaultVoiceCount);
    portamentoCurveTable.table.Reserve(kPortamentoCurveSteps + 1);
    internalQueue.sound = this;

    internalEnvelope = PartialProcessor::CreateByType(4);
    if (internalEnvelope != nullptr) {
        // Its parameters are never offered for MIDI control.
        internalEnvelope->parameters.MakeEmpty();
        // The envelope only points at internalQueue, which is not in `queues`. Walks over the
        // graph therefore miss it, and voice counts and partial limits have to be passed to it
        // separately.
        internalEnvelope->queue = &internalQueue;
        internalEnvelope->SetVoiceCount(kDefaultVoiceCount);
        SetUpVoiceHandling();  // voices and notes (SoundVoices.cpp)
    }
    RebuildPortamentoCurve();
}

Sound::~Sound() {
    if (internalEnvelope != nullptr) internalEnvelope->Release();
    internalEnvelope = nullptr;
    queues.MakeEmpty();
}

// Makes new, reset voice records when the count exceeds the capacity, or when it differs from a
// capacity above 128. A smaller store is kept on shrinking: from 64 to 32 the records stay and
// only the count drops, while from 256 to 32 they are made anew.
void Sound::ResizeVoices(int32_t count) {
    int32_t capacity = voices.Capacity();
    bool fresh = count != capacity && (count >= capacity || capacity > 128);
    if (fresh) {
        voices.AllocateZeroed(count);
        SoundVoice* records = voices.Data();
        for (int32_t i = 0; i < std::max(count, 1); ++i) records[i].Reset();
    }
    voices.SetCount(std::max(count, 0));
    // Storage for parallel sub-blocks, made here because rendering never allocates.
    const int32_t slots = std::max(count, 0);
    // Unlike the voice records, these arrays are made anew on shrinking too. They are all sized
    // together, so the capacity of the first stands for the rest.
    if (parallelVoices_.Capacity() != slots) {
        parallelVoices_.AllocateZeroed(slots);
        voiceCosts_.AllocateZeroed(slots);
        // A plan of n jobs writes n + 1 boundaries, and there can be as many jobs as voices.
        jobStarts_.AllocateZeroed(slots + 1);
        passRecords_.FreeAll();
        passRecords_.Reserve(std::max(slots, 1));
        voiceBuffers_.AllocateZeroed(slots * kParallelFrames);
        splitRecords_.FreeAll();
        splitRecords_.Reserve(std::max(slots, 1) * SplitSubBlock::kMaxParts);
        splitFrames_.AllocateZeroed(slots);
        splitParts_.AllocateZeroed(slots);
    }
    parallelVoices_.SetCount(slots);
    voiceCosts_.SetCount(slots);
    jobStarts_.SetCount(slots + 1);
    passRecords_.SetCount(slots);
    voiceBuffers_.SetCount(slots * kParallelFrames);
    splitRecords_.SetCount(slots * SplitSubBlock::kMaxParts);
    splitFrames_.SetCount(slots);
    splitParts_.SetCount(slots);
}

void Sound::Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    ClearPrivate();
}

void Sound::ClearPrivate() {
    errorMessage = "";
    errorProcessor = nullptr;
    queues.MakeEmpty();
    heldNotes.SetCount(0);
}

void Sound::AddQueue(ProcessorQueue* queue) {
    std::lock_guard<std::mutex> lock(mutex);
    AddQueuePrivate(queue);
}

// Takes a queue into the graph. One that carries an id keeps it, and one already listed is not
// added twice, though its processors are still pointed at it, sized and registered again.
void Sound::AddQueuePrivate(ProcessorQueue* queue) {
    if (queue == nullptr) return;
    if (queue->id == 0) {
        queue->id = nextQueueId;
        // A foreign chunk may store the largest id as the next one.
        if (nextQueueId < INT32_MAX) ++nextQueueId;
    }
    if (queues.IndexOf(queue) < 0) queues.AddItem(queue);
    queue->sound = this;
    const int32_t voiceCount = GetVoiceCount();
    if (voiceCount > 0) {
        for (PartialProcessor* processor : queue->processors) {
            processor->queue = queue;
            processor->SetVoiceCount(voiceCount);
            RegisterParameters(processor);
        }
    }
    // A new processor may raise the largest partial count of the graph, so the processors that
    // were there before have to be told as well.
    PrepareInputPartials();
}

int32_t Sound::GetProcessorIndex(const PartialProcessor* processor, bool* unique) {
    std::lock_guard<std::mutex> lock(mutex);
    return GetProcessorIndexPrivate(processor, unique);
}

// Counts the processors of the same type in queue order. The second of three gives index 2 and
// unique false; null, or a processor outside the graph, gives index 0.
int32_t Sound::GetProcessorIndexPrivate(const PartialProcessor* processor, bool* unique) const {
    int32_t index = 0;
    int32_t same = 0;
    if (processor != nullptr) {
        ForEachProcessorPrivate([&](PartialProcessor* other) {
            if (other->typeId != processor->typeId) return;
            ++same;
            if (other == processor) index = same;
        });
    }
    if (unique != nullptr) *unique = same <= 1;
    return index;
}

// The function runs with the mutex held, so it must not call a locking operation of this sound.
void Sound::ForEachProcessor(const std::function<void(PartialProcessor*)>& function) {
    std::lock_guard<std::mutex> lock(mutex);
    ForEachProcessorPrivate(function);
}

// Gives the type name alone when the processor is the only one of its type, else with its number,
// such as " #2". It takes no lock itself.
PString Sound::GetProcessorLabel(const PartialProcessor* processor) const {
    if (processor == nullptr) return PString("Error");
    PString label = PartialProcessor::GetTypeName(processor->typeId);
    bool unique = true;
    int32_t index = GetProcessorIndexPrivate(processor, &unique);
    if (!unique && index > 0) label += PString::Format(" #%d", index);
    return label;
}

ProcessorQueue* Sound::FindQueueById(int32_t id) const {
    for (ProcessorQueue* queue : queues) {
        if (queue->id == id) return queue;
    }
    return nullptr;
}

bool Sound::HasSource() const {
    bool found = false;
    ForEachProcessorPrivate([&found](PartialProcessor* processor) {
        if (processor->processorClass == kProcessorSource) found = true;
    });
    return found;
}

// Muted envelopes do not count, so a graph whose envelopes are all muted is treated as having
// none.
int32_t Sound::CountActiveEnvelopes() const {
    int32_t count = 0;
    ForEachProcessorPrivate([&count](PartialProcessor* processor) {
        if ((processor->flags & kProcessorIsEnvelope) != 0 && processor->muted.load() == 0) {
            ++count;
        }
    });
    return count;
}

SoundManager* Sound::GetSoundManager() const {
    return channel != nullptr ? channel->manager : nullptr;
}

// The detached roster comes first, so that a sound being read aside keeps its controllers out of
// the manager's roster.
VirtualControllerRoster* Sound::GetVirtualControllerRoster() const {
    if (detachedControllers_ != nullptr) return detachedControllers_;
    SoundManager* manager = GetSoundManager();
    return manager != nullptr ? manager->GetVirtualControllerRoster() : nullptr;
}

MIDIParameterRoster* Sound::GetParameterRoster() const {
    SoundManager* manager = GetSoundManager();
    return manager != nullptr ? manager->GetParameterRoster() : nullptr;
}

// Does nothing while the sound has no channel or manager, so queues added before then leave their
// parameters unregistered.
void Sound::RegisterParameters(PartialProcessor* processor) {
    MIDIParameterRoster* roster = GetParameterRoster();
    if (roster == nullptr || processor == nullptr) return;
    for (MIDIParameter* parameter : processor->parameters) roster->AddParameter(parameter);
}

void Sound::UnregisterParameters(PartialProcessor* processor) {
    MIDIParameterRoster* roster = GetParameterRoster();
    if (roster == nullptr || processor == nullptr) return;
    for (MIDIParameter* parameter : processor->parameters) roster->RemoveParameter(parameter);
}

void Sound::SetError(const char* message, PartialProcessor* processor) {
    errorMessage = message;
    errorProcessor = processor;
}

// Adds up what the sources hand on, whereas CountRenderedPartials adds each active voice's
// partialCount and leaves the locking to its caller.
int32_t Sound::CountPartials() {
    std::lock_guard<std::mutex> lock(mutex);
    int32_t total = 0;
    for (const SoundVoice& voice : voices) {
        if (voice.active != 0) total += voice.sourcePartials;
    }
    return total;
}

int32_t Sound::CountRenderedPartials() const {
    int32_t total = 0;
    for (const SoundVoice& voice : voices) {
        if (voice.active != 0) total += voice.partialCount;
    }
    return total;
}

void Sound::SetVoiceCount(int32_t count) {
    std::lock_guard<std::mutex> lock(mutex);
    SetVoiceCountPrivate(count);
}

// Expects the mutex to be held. The input sets are prepared last, once the voices and every
// processor have their new size.
void Sound::SetVoiceCountPrivate(int32_t count) {
    settings_.voiceCount.store(count, std::memory_order_relaxed);
    ResizeVoices(count);
    ForEachProcessorPrivate(
        [count](PartialProcessor* processor) { processor->SetVoiceCount(count); });
    if (internalEnvelope != nullptr) internalEnvelope->SetVoiceCount(count);
    PrepareInputPartials();
}

// Needs two walks, because the largest count is known only after the first: with processors making
// 100, 400 and 250 partials, all three are told 400.
void Sound::PrepareInputPartials() {
    int32_t most = 0;
    ForEachProcessorPrivate(
        [&most](PartialProcessor* processor) { most = std::max(most, processor->MostPartials()); });
    ForEachProcessorPrivate(
        [most](PartialProcessor* processor) { processor->PrepareInputPartials(most); });
    if (internalEnvelope != nullptr) internalEnvelope->PrepareInputPartials(most);
}

void Sound::SetSampleRate(int32_t rate) {
    sampleRate = rate;
    // A rate of 0, as before the sound is given one, yields 1 instead of a division by zero.
    inverseSampleRate = rate != 0 ? 1.0f / static_cast<float>(rate) : 1.0f;
}

SoundSettings Sound::GetSettings() {
    std::lock_guard<std::mutex> lock(mutex);
    return settings_.Load();
}

void Sound::SetSettings(const SoundSettings& settings) {
    std::lock_guard<std::mutex> lock(mutex);
    ApplySettingsPrivate(settings);
}

void Sound::ApplySettingsPrivate(const SoundSettings& settings) {
    // The old count has to be read before the store overwrites it; afterwards the comparison below
    // would find no difference and the voices would keep their old size.
    const int32_t voiceCount = GetVoiceCount();
    settings_.Store(settings);
    // A glide left over from another play mode may move from now on.
    needsRendering_.store(true, std::memory_order_release);
    if (settings.voiceCount != voiceCount) SetVoiceCountPrivate(settings.voiceCount);
    RebuildPortamentoCurve();
}

void Sound::SetPitchBendRange(int32_t semitones) {
    std::lock_guard<std::mutex> lock(mutex);
    settings_.pitchBendRange.store(semitones, std::memory_order_relaxed);
}

void Sound::SetPortamentoTime(int32_t milliseconds) {
    std::lock_guard<std::mutex> lock(mutex);
    settings_.portamentoTime.store(milliseconds, std::memory_order_relaxed);
}

void Sound::SetCentsPerOctave(float cents) {
    std::lock_guard<std::mutex> lock(mutex);
    settings_.centsPerOctave.store(cents, std::memory_order_relaxed);
}

void Sound::SetPlayMode(int32_t mode) {
    std::lock_guard<std::mutex> lock(mutex);
    settings_.playMode.store(mode, std::memory_order_relaxed);
    // The release store pairs with the acquire load in NeedsRendering, which reads the flag
    // without the mutex.
    needsRendering_.store(true, std::memory_order_release);
    if (mode == kPlayModeMono || mode == kPlayModeMonoLegato) RebuildPortamentoCurve();
}

void Sound::SetPortamento(int32_t on) {
    std::lock_guard<std::mutex> lock(mutex);
    settings_.portamento.store(on, std::memory_order_relaxed);
    if (on != 0) RebuildPortamentoCurve();
}

void Sound::SetPortamentoShape(int32_t shape) {
    std::lock_guard<std::mutex> lock(mutex);
    settings_.portamentoShape.store(shape, std::memory_order_relaxed);
    RebuildPortamentoCurve();
}

void Sound::SetPortamentoCurve(float curve) {
    std::lock_guard<std::mutex> lock(mutex);
    settings_.portamentoCurve.store(curve, std::memory_order_relaxed);
    RebuildPortamentoCurve();
}

void Sound::SetPresetVolume(float value) {
    std::lock_guard<std::mutex> lock(mutex);
    presetVolume.store(value, std::memory_order_relaxed);
}

// Rebuilds the table from the stored shape and curve, the curve scaled from percent: 50 becomes
// 0.5. Keeping the curve leaves the table as it was last built, and an unknown shape falls back to
// the straight line.
void Sound::RebuildPortamentoCurve() {
    float shape = GetPortamentoCurve() / 100.0f;
    switch (GetPortamentoShape()) {
        case kPortamentoKeepCurve:
            return;
        case kPortamentoExponential:
            portamentoCurveTable.MakePower(kPortamentoCurveSteps, shape);
            return;
        case kPortamentoExponentialSymmetric:
            portamentoCurveTable.MakeSCurve(kPortamentoCurveSteps, shape);
            return;
        default:
            portamentoCurveTable.SetLinear(kPortamentoCurveSteps);
    }
}

float Sound::PortamentoCurveValue(float x) const {
    // Written as a negation so that NaN, which fails every comparison, also becomes 0 and never
    // reaches the table lookup.
    if (!(x >= 0.0f)) x = 0.0f;
    if (x > 1.0f) x = 1.0f;
    return portamentoCurveTable.ValueAt(x);
}
