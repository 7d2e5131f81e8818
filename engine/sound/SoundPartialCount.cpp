// The partials a sound's generators hold for its active voices (the status display's
// "generator" count).

#include <mutex>

#include "engine/processors/DrawnSource.h"
#include "engine/processors/SimpleWaveforms.h"
#include "engine/sound/Sound.h"
#include "synth/partials/Partials.h"

namespace {

// The set a generator plays for a voice; null for processors that generate nothing.
const Partials* GeneratorSet(PartialProcessor* processor, int32_t voice) {
    if (processor->processorClass != kProcessorSource) return nullptr;
    if (auto* drawn = dynamic_cast<DrawnSource*>(processor)) {
        DrawnSourceVoice* record = drawn->VoiceRecord(voice);
        return record != nullptr ? record->partials : nullptr;
    }
    if (auto* waves = dynamic_cast<SimpleWaveforms*>(processor)) {
        SimpleWaveformsVoice* record = waves->VoiceRecord(voice);
        return record != nullptr ? record->partials : nullptr;
    }
    return nullptr;
}

}  // namespace

int32_t Sound::CountPartials() {
    std::lock_guard<std::mutex> lock(mutex);
    int32_t total = 0;
    for (int32_t v = 0; v < voices.Count(); ++v) {
        if (voices[v].active == 0) continue;
        ForEachProcessorPrivate([&total, v](PartialProcessor* processor) {
            if (const Partials* set = GeneratorSet(processor, v)) total += set->GetCount();
        });
    }
    return total;
}
