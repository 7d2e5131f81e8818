#pragma once
// Splitter: the tail of a queue whose stream forks into several output queues. Per voice
// it keeps private copies of the incoming partials, one per branch that does not get the
// incoming list itself; the copies persist from block to block and are refreshed in place.

#include <cstdint>

#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "engine/graph/PartialProcessor.h"
#include "synth/partials/PartialList.h"

struct SplitterVoice {
    // The incoming list when the Splitter ends its queue (branch 0 gets it), else null.
    PartialList* input = nullptr;
    // Owning lists of owned copies.
    TObjectList<PartialList*> copies;
    // The list handed to each branch, parallel to copies; the lists are owned here, the
    // sets in them belong to the copies.
    TObjectList<PartialList*> outputs;

    void Clear() {
        input = nullptr;
        copies.MakeEmpty();
        outputs.MakeEmpty();
    }
};

class Splitter : public PartialProcessor {
public:
    static const ProcessorLayout kLayout;

    Splitter();
    ~Splitter() override;

    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;

    // The renderer's fork of a voice's stream that reached this Splitter; isTail tells
    // whether the Splitter is the last processor of its queue.
    void Fork(int32_t voice, PartialList* current, bool isTail);
    // What output queue k receives for the voice after Fork.
    PartialList* GetBranchList(int32_t voice, int32_t k) const;
    SplitterVoice* VoiceRecord(int32_t voice) const;
    int32_t RecordCapacity() const { return capacity_; }

private:
    SplitterVoice* records_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};
