/*
 * Implements what effects driven by a parameter table have in common, working on the live
 * parameters and the layout's descriptions of them. Mutation is a pair of steps: GetMutateOptions
 * hands out ids, and Mutate turns the chosen ids back into indexes. Stored parameters are read
 * twice from the same bytes, first as a trial and then into the live parameters.
 */
#include "engine/processors/shared/ParameterEffect.h"

#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "base/system/Random.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/graph/ProcessorParameters.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/shared/ParameterMutation.h"

ParameterEffect::ParameterEffect(const ProcessorLayout& layout) : PartialProcessor(layout) {}

void ParameterEffect::ResetToDefaults() {
    ResetParametersToDefaults(parameters, Layout()->parameters);
}

bool ParameterEffect::Randomize() {
    for (MIDIParameter* p : parameters) p->SetValue(RandomFloatInRange(p->min, p->max));
    return true;
}

void ParameterEffect::GetMutateOptions(PList* options) {
    if (options == nullptr) return;
    for (int32_t i = 0; i < parameters.CountItems(); ++i) {
        AddMutateOption(options, parameters.ItemAt(i)->name, i + 1);
    }
}

void ParameterEffect::Mutate(ProcessorMutateOption* option, float amount) {
    if (option == nullptr) return;
    for (ProcessorParameterMutateOption* entry : option->parameters) {
        if (entry == nullptr || !entry->Applies()) continue;
        // Ids start at 1, so id 3 addresses index 2.
        if (MIDIParameter* p = parameters.ItemAt(entry->id - 1)) MoveByRandom(*p, amount);
    }
}

uint8_t ParameterEffect::KeyOf(int32_t voice) {
    // The note-off note is not consulted here, so a voice without a note-on note gets 0.
    return VoiceKey(*this, voice, false);
}

void ParameterEffect::FlattenAllParameters(PBuffer& buffer) {
    FlattenParameters(parameters, Layout()->parameters, buffer);
}

int32_t ParameterEffect::UnflattenAllParameters(PBuffer& buffer) {
    const int32_t n = static_cast<int32_t>(Layout()->parameters.size());
    const int32_t start = buffer.position;
    // A trial read into parameters of no processor: they reach no roster, so a refused
    // set leaves nothing behind.
    for (int32_t s = 0; s < n; ++s) {
        // Stored order may differ from table order, so each stored position looks up its entry; a
        // position that no entry claims reads nothing.
        for (const ParameterDescription& entry : Layout()->parameters) {
            if (entry.storedIndex != s) continue;
            MIDIParameter trial(entry);
            if (trial.Unflatten(buffer) != 0) {
                buffer.position = start;
                return -1;
            }
        }
    }
    buffer.position = start;
    // The rewind above lets this pass read the bytes the trial has just accepted.
    UnflattenParameters(parameters, Layout()->parameters, n, buffer);
    return 0;
}
