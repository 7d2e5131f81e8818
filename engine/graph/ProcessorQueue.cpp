/*
 * Keeps an ordered chain of processors and saves and restores it as a chunk. The queue takes over
 * one reference to each processor put into it and releases it when the queue is destroyed.
 * RemoveProcessor only unlinks, so that reference passes to the caller, who must release it or
 * insert the processor elsewhere.
 */
#include "engine/graph/ProcessorQueue.h"

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "engine/graph/PartialProcessor.h"

namespace {

// The smallest stored processor: its type id and a 'Trns' chunk without connections.
constexpr int32_t kMinProcessorBytes = 4 + 44;

}  // namespace

ProcessorQueue::~ProcessorQueue() {
    for (PartialProcessor* processor : processors) {
        if (processor != nullptr) processor->Release();
    }
    processors.MakeEmpty();
}

void ProcessorQueue::InsertProcessor(PartialProcessor* processor, PartialProcessor* after) {
    if (processor == nullptr) return;
    processor->queue = this;
    // In a chain A, B, C, inserting after A lands at index 1. A null or unlisted `after` gives -1
    // and the processor goes to the end.
    int32_t at = after != nullptr ? processors.IndexOf(after) : -1;
    if (at >= 0) {
        processors.AddItemAt(processor, at + 1);
    } else {
        processors.AddItem(processor);
    }
    // Called last, so that an override finds the processor already linked and in its place.
    processor->AddedToQueue();
}

void ProcessorQueue::PrependProcessor(PartialProcessor* processor) {
    if (processor == nullptr) return;
    processor->queue = this;
    processors.AddItemAt(processor, 0);
}

void ProcessorQueue::RemoveProcessor(PartialProcessor* processor) {
    if (processor == nullptr || processors.IndexOf(processor) < 0) return;
    processor->queue = nullptr;
    processors.RemoveItem(processor);
}

void ProcessorQueue::Flatten(PBuffer& buffer) const {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(id);
    buffer.WriteInt32(processors.CountItems());
    for (PartialProcessor* processor : processors) {
        // The type id stands before the processor's chunk because the reader has to create the
        // right class before it can call Unflatten on it.
        buffer.WriteInt32(processor->typeId);
        processor->Flatten(buffer);
    }
}

int32_t ProcessorQueue::Unflatten(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    if (buffer.Remaining() < 8) return -1;
    int32_t savedId = 0;
    int32_t count = 0;
    buffer.ReadInt32(savedId);
    buffer.ReadInt32(count);
    // A stored processor takes at least 48 bytes, so 100 remaining bytes allow a count of at most
    // 2.
    if (count < 0 || count > buffer.Remaining() / kMinProcessorBytes) return -1;

    // Read aside: a refused member must leave no half-read processors in the graph.
    TList<PartialProcessor*> read;
    auto discard = [&read]() {
        for (PartialProcessor* processor : read) processor->Release();
        return -1;
    };
    for (int32_t i = 0; i < count; ++i) {
        if (buffer.Remaining() < 4) return discard();
        int32_t type = 0;
        buffer.ReadInt32(type);
        PartialProcessor* processor = PartialProcessor::CreateByType(type);
        if (processor == nullptr) return discard();
        processor->queue = this;
        if (processor->Unflatten(buffer) != 0) {
            // This processor is not in `read` yet, so discard would not release it.
            processor->Release();
            return discard();
        }
        read.AddItem(processor);
    }
    // Nothing can fail from here on. The references held through `read` pass to the queue, behind
    // any processors it already has.
    id = savedId;
    for (PartialProcessor* processor : read) processors.AddItem(processor);
    return 0;
}
