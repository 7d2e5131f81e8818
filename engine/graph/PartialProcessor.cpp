/*
 * Gives processors their common ground: construction from a layout, the shared part of the chunk,
 * the links to queues, the note records of each voice and the reference count. Unflatten leaves
 * connections as pending ids, and ResolveQueueIds later turns them into queue pointers; Flatten
 * writes both kinds, so saving before they are resolved loses none. The voice methods work on
 * voiceStates, which SetVoiceCount sizes, and do nothing while it is empty. The render operations
 * are empty here, for subclasses to override.
 */
#include "engine/graph/PartialProcessor.h"

#include <algorithm>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/ProcessorLayout.h"

PartialProcessor::PartialProcessor() {
    voiceStates.SetGrowStep(128);
}

PartialProcessor::PartialProcessor(const ProcessorLayout& layout) : PartialProcessor() {
    layout_ = &layout;
    // A layout without an entry in the type table leaves typeId, processorClass and flags at their
    // member defaults.
    if (const ProcessorTypeInfo* info = FindProcessorTypeOfLayout(&layout)) {
        typeId = info->typeId;
        processorClass = info->processorClass;
        flags = info->flags;
    }
    description = layout.description;
    if (!layout.makesOwnParameters) {
        for (const ParameterDescription& entry : layout.parameters) AddParameter(entry);
    }
}

PartialProcessor::~PartialProcessor() {
    // The owning list deletes them after this.
    for (MIDIParameter* parameter : ownedParameters_) ForgetParameter(parameter);
}

void PartialProcessor::WriteQueueIds(PBuffer& buffer, const TList<ProcessorQueue*>& queues,
                                     const TArray<int32_t>& pending) {
    // The count covers resolved queues and pending ids together, so two queues and one pending id
    // write 3 and then three ids. A null queue still writes an id, 0, because the reader expects
    // exactly as many words as the count says.
    buffer.WriteInt32(queues.CountItems() + pending.Count());
    for (ProcessorQueue* q : queues) buffer.WriteInt32(q != nullptr ? q->id : 0);
    for (int32_t id : pending) buffer.WriteInt32(id);
}

int32_t PartialProcessor::ReadQueueIds(PBuffer& buffer, TArray<int32_t>& ids) {
    int32_t n = 0;
    if (buffer.Remaining() < 4) return -1;
    buffer.ReadInt32(n);
    // Checked before Reserve, so that a corrupt count cannot ask for a huge allocation. Dividing
    // the remaining bytes avoids the overflow that n * 4 could have: with 10 bytes left, at most 2
    // ids are accepted.
    if (n < 0 || n > buffer.Remaining() / 4) return -1;
    ids.Reserve(ids.Count() + n);
    for (int32_t i = 0; i < n; ++i) {
        int32_t id = 0;
        buffer.ReadInt32(id);
        ids.AddItem(id);
    }
    return 0;
}

// The order of these words is the file format: Unflatten reads them back in the same order, and
// the class's own chunk comes last.
void PartialProcessor::Flatten(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(processorClass);
    buffer.WriteInt32(typeId);
    buffer.WriteInt32(muted.load());
    buffer.WriteFloat(box.left);
    buffer.WriteFloat(box.top);
    buffer.WriteFloat(box.right);
    buffer.WriteFloat(box.bottom);
    WriteQueueIds(buffer, inputQueues, pendingInputIds);
    WriteQueueIds(buffer, outputQueues, pendingOutputIds);
    FlattenSpecific(buffer);
}

int32_t PartialProcessor::Unflatten(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    // Class, type, muted, box and the input count must be there.
    if (buffer.Remaining() < 32) return -1;

    int32_t savedClass = 0;
    int32_t savedType = 0;
    int32_t savedMuted = 0;
    PRect savedBox;
    buffer.ReadInt32(savedClass);
    buffer.ReadInt32(savedType);
    buffer.ReadInt32(savedMuted);
    buffer.ReadFloat(savedBox.left);
    buffer.ReadFloat(savedBox.top);
    buffer.ReadFloat(savedBox.right);
    buffer.ReadFloat(savedBox.bottom);
    // The created class decides what this processor is: a chunk that names another type
    // or class would be saved back under ids that no longer match and could not be read.
    if (savedType != typeId || savedClass != processorClass) return -1;
    // The ids go into local arrays first, so that a truncated output list does not leave the input
    // ids already pending.
    TArray<int32_t> inputs;
    TArray<int32_t> outputs;
    if (ReadQueueIds(buffer, inputs) != 0 || ReadQueueIds(buffer, outputs) != 0) return -1;

    // The last step that can fail. Muted, box and the pending ids are assigned only after it, so a
    // refused chunk leaves them untouched.
    if (UnflattenSpecific(buffer) != 0) return -1;
    muted.store(savedMuted);
    box = savedBox;
    // Ids are added behind those still pending; ResolveQueueIds is what empties the lists.
    for (int32_t id : inputs) pendingInputIds.AddItem(id);
    for (int32_t id : outputs) pendingOutputIds.AddItem(id);
    return 0;
}

void PartialProcessor::BeginBlock(int32_t voice) {
    // Indexing clamps to the array, but an empty array has no record to clamp to, so this case has
    // to return first.
    if (voiceStates.Count() == 0) return;
    voiceStates[voice].done = 0;
}

void PartialProcessor::Process(const VoiceContext&, int32_t, uint64_t, uint64_t, PartialList*,
                               PartialList**) {}

void PartialProcessor::PublishToViewer(int32_t) {}

void PartialProcessor::SetVoiceCount(int32_t count) {
    // Storage is kept when a smaller count fits a capacity of up to 128: capacity 64 stays for 32
    // voices, while 65 voices, or 32 voices at capacity 256, allocate afresh. Fresh storage resets
    // the records; kept storage leaves them as they were, so a caller that needs clean voices must
    // call ResetVoice.
    if (NeedsNewVoiceStorage(count, voiceStates.Capacity())) {
        voiceStates.AllocateZeroed(count);
        ProcessorVoiceState* states = voiceStates.Data();
        int32_t slots = std::max(count, 1);
        for (int32_t i = 0; i < slots; ++i) states[i].Reset();
    }
    voiceStates.SetCount(std::max(count, 0));
}

void PartialProcessor::ResetVoice(int32_t voice) {
    if (voiceStates.Count() == 0) return;
    voiceStates[voice].Reset();
}

// Records the start of a note for the voice. If the voice's recorded note-off is at 4800 and this
// note-on also comes at 4800, it is stored as 4801, which keeps the order of the two events
// readable from their times.
void PartialProcessor::NoteOn(const VoiceContext&, int32_t voice, uint64_t time, int32_t note,
                              float velocity, int32_t legato) {
    if (voiceStates.Count() == 0) return;
    ProcessorVoiceState& state = voiceStates[voice];
    // A note-on and a note-off of one voice never share a sample position.
    if (state.noteOffNote != ProcessorVoiceState::kNoNote && time == state.noteOffTime) ++time;
    state.noteOnVelocity = velocity;
    state.legato = static_cast<uint8_t>(legato);
    state.noteOnTime = time;
    state.noteOnNote = static_cast<uint8_t>(note);
}

void PartialProcessor::NoteOff(const VoiceContext&, int32_t voice, uint64_t time, int32_t note,
                               float velocity) {
    if (voiceStates.Count() == 0) return;
    ProcessorVoiceState& state = voiceStates[voice];
    // The mirror of the rule in NoteOn: a note-off at the sample of the recorded note-on moves one
    // sample later, so the note lasts at least one sample. The kNoNote test keeps a voice that has
    // had no note-on from being compared with a meaningless time.
    if (state.noteOnNote != ProcessorVoiceState::kNoNote && time == state.noteOnTime) ++time;
    state.noteOffVelocity = velocity;
    state.noteOffTime = time;
    state.noteOffNote = static_cast<uint8_t>(note);
}

void PartialProcessor::ControllerChange(const VoiceContext&, int32_t, uint64_t, int32_t, float) {}

void PartialProcessor::UpdatePitch(const VoiceContext&, int32_t, uint64_t, float) {}

void PartialProcessor::AddReadSources(MIDISourceSet& set) const {
    // A class may list a parameter it did not make from its table.
    for (const MIDIParameter* parameter : ownedParameters_) parameter->AddReadSources(set);
    for (const MIDIParameter* parameter : parameters) {
        if (parameter != nullptr) parameter->AddReadSources(set);
    }
}

void PartialProcessor::AddedToQueue() {}

int32_t PartialProcessor::MostPartials() const {
    return 0;
}

void PartialProcessor::PrepareInputPartials(int32_t) {}

void PartialProcessor::SetType(int32_t id) {
    const ProcessorTypeInfo* info = FindProcessorType(id);
    // An unknown id leaves the type, class and flags as they were.
    if (info == nullptr) return;
    typeId = info->typeId;
    processorClass = info->processorClass;
    flags = info->flags;
}

void PartialProcessor::ReplaceInputQueue(ProcessorQueue* newQueue, ProcessorQueue* oldQueue) {
    // The new queue takes the index of the old one, so the order of the inputs stays the same. An
    // old queue that is not connected here changes nothing.
    int32_t i = inputQueues.IndexOf(oldQueue);
    if (i >= 0) inputQueues.ReplaceItem(i, newQueue);
}

void PartialProcessor::ReplaceOutputQueue(ProcessorQueue* newQueue, ProcessorQueue* oldQueue) {
    int32_t i = outputQueues.IndexOf(oldQueue);
    if (i >= 0) outputQueues.ReplaceItem(i, newQueue);
}

void PartialProcessor::SetVoiceFinished(int32_t voice) {
    if (voiceStates.Count() == 0) return;
    voiceStates[voice].finished = 1;
}

void PartialProcessor::Release() {
    // fetch_sub returns the count before the subtraction, so the last reference gives 1 - 1 = 0
    // and deletes. Deciding on the returned value, not on a second load, means that of several
    // threads releasing at once only one sees zero.
    if (referenceCount.fetch_sub(1) - 1 < 1) delete this;
}
