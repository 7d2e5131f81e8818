// Preset mutation's share of the processor preset store: a random preset or a parameter
// change for each processor the options allow.

#include <mutex>

#include "base/system/Random.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/sound/Sound.h"

namespace {

// A unit draw picks one of count presets; the draw can be 1.0 itself, which would index
// past the end.
int32_t PickIndex(int32_t count, RandomState* random) {
    const float unit = RandomUnitFloat(random);
    if (unit < 0.0f) return 0;
    if (unit > 0.999f) return count - 1;
    const auto index = static_cast<int32_t>(static_cast<float>(count) * unit);
    return index < count ? index : count - 1;
}

}  // namespace

void ProcessorPresetDB::ApplyRandomProcessorPresets(const TList<ProcessorMutateOption*>& options,
                                                    float amount, RandomState* random) {
    for (ProcessorMutateOption* option : options) {
        if (option == nullptr || !option->enabled || option->processor == nullptr) continue;
        PartialProcessor* processor = option->processor;
        const TList<ProcessorPreset*> presets =
            GetProcessorPresets(PartialProcessor::GetTypeName(processor->typeId));
        bool pick = false;
        bool mutate = false;
        if (presets.CountItems() == 0) {
            mutate = option->allowParameterChanges;
        } else if (option->allowParameterChanges) {
            pick = option->allowPresetSelection && RandomUnitFloat(random) >= 0.5f;
            mutate = !pick;
        } else {
            pick = option->allowPresetSelection;
        }
        Sound* sound = processor->GetSound();
        if (pick) {
            if (sound != nullptr) {
                presets.ItemAt(PickIndex(presets.CountItems(), random))->ApplyTo(*sound, processor);
            }
        } else if (mutate) {
            // The render thread reads the parameters and settings that mutation moves. A new
            // count may let the module make larger sets: what the graph keeps of every set
            // it gets (a delay's snapshots) grows now, not while the render thread copies one.
            if (sound != nullptr) {
                std::lock_guard<std::mutex> hold(sound->Mutex());
                processor->Mutate(option, amount);
                sound->PrepareInputPartials();
            } else {
                processor->Mutate(option, amount);
            }
        }
    }
}
