#pragma once
// Adder: heads the queue that carries the sum of several streams. Per voice it collects
// the output list of every input queue that reached it in the current block; Process
// hands on the first list with the sets of the others appended (no copies).

#include <cstdint>

#include "base/containers/TList.h"
#include "engine/graph/PartialProcessor.h"

class PartialList;

class Adder : public PartialProcessor {
public:
    static const ProcessorLayout kLayout;

    Adder();
    ~Adder() override;

    void BeginBlock(int32_t voice) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;

    // The renderer's hand-over of one input queue's list for a voice.
    void CollectInput(int32_t voice, PartialList* list);
    int32_t CountCollected(int32_t voice) const;
    int32_t CollectedCapacity() const { return capacity_; }

private:
    TList<PartialList*>* Collected(int32_t voice) const;

    TList<PartialList*>* collected_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};
