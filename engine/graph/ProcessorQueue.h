#pragma once
// ProcessorQueue: an ordered chain of processors through which one stream of partials
// flows from head to tail. It holds one reference to each processor. Connections to
// other queues live in the processors at its ends.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TList.h"

class PBuffer;
class PartialProcessor;
class Sound;

class ProcessorQueue {
public:
    static constexpr uint32_t kTag = FourCC("Queu");
    static constexpr int32_t kVersion = 1;

    ProcessorQueue() = default;
    ProcessorQueue(const ProcessorQueue&) = delete;
    ProcessorQueue& operator=(const ProcessorQueue&) = delete;
    // Releases every processor.
    ~ProcessorQueue();

    // Behind `after` when it is in the queue, else at the end; then AddedToQueue.
    void InsertProcessor(PartialProcessor* processor, PartialProcessor* after);
    // As the new head, without AddedToQueue.
    void PrependProcessor(PartialProcessor* processor);
    // Takes it out without releasing the reference.
    void RemoveProcessor(PartialProcessor* processor);

    PartialProcessor* Head() const { return processors.FirstItem(); }
    PartialProcessor* Tail() const { return processors.LastItem(); }
    int32_t CountProcessors() const { return processors.CountItems(); }

    // Chunk 'Queu'. Unflatten: 0, or -1 on a wrong tag or version, a truncated chunk, an
    // unknown type or a failing processor; on -1 the queue is as it was.
    void Flatten(PBuffer& buffer) const;
    int32_t Unflatten(PBuffer& buffer);

    int32_t id = 0;
    TList<PartialProcessor*> processors;
    Sound* sound = nullptr;
};
