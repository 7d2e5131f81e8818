#pragma once
// The Partial Editor the panel benchmarks play: 64 harmonics at 1 / n into an envelope, as
// a queue of its own for a sound to add.

#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/Partials.h"

inline ProcessorQueue* SawSourceQueue(SourcePartials* module) {
    Partials& set = module->ownPartials;
    set.Clear();
    for (int n = 1; n <= 64; ++n)
        set.AddPartial(static_cast<float>(n), 1.0f / static_cast<float>(n), 0);
    module->ReanalyzeBreakpoints(true);
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(module, nullptr);
    queue->InsertProcessor(new ADSREnvelopeProcessor(), nullptr);
    return queue;
}
