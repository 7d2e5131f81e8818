#include "engine/processors/shared/ParameterEffect.h"

#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "base/system/Random.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/graph/ProcessorParameters.h"
#include "engine/processors/shared/ParameterMutation.h"

ParameterEffect::ParameterEffect(ParameterTable table) : table_(table) {
    for (const ParameterDescription& entry : table_) owned_.AddItem(new MIDIParameter(entry, this));
}

ParameterEffect::~ParameterEffect() = default;

void ParameterEffect::ResetToDefaults() {
    ResetParametersToDefaults(parameters, table_);
}

bool ParameterEffect::Randomize() {
    for (MIDIParameter* p : owned_) p->SetValue(RandomFloatInRange(p->min, p->max));
    return true;
}

void ParameterEffect::GetMutateOptions(PList* options) {
    if (options == nullptr) return;
    for (int32_t i = 0; i < owned_.CountItems(); ++i) {
        AddMutateOption(options, owned_.ItemAt(i)->name, i + 1);
    }
}

void ParameterEffect::Mutate(ProcessorMutateOption* option, float amount) {
    if (option == nullptr) return;
    for (ProcessorParameterMutateOption* entry : option->parameters) {
        if (entry == nullptr || !entry->Applies()) continue;
        if (MIDIParameter* p = owned_.ItemAt(entry->id - 1)) MoveByRandom(*p, amount);
    }
}

uint8_t ParameterEffect::KeyOf(int32_t voice) {
    return VoiceKey(*this, voice, false);
}

void ParameterEffect::FlattenAllParameters(PBuffer& buffer) {
    FlattenParameters(parameters, table_, buffer);
}

int32_t ParameterEffect::UnflattenAllParameters(PBuffer& buffer) {
    const int32_t n = static_cast<int32_t>(table_.size());
    const int32_t start = buffer.position;
    // A trial read into parameters of no processor: they reach no roster, so a refused
    // set leaves nothing behind.
    for (int32_t s = 0; s < n; ++s) {
        for (const ParameterDescription& entry : table_) {
            if (entry.storedIndex != s) continue;
            MIDIParameter trial(entry, nullptr);
            if (trial.Unflatten(buffer) != 0) {
                buffer.position = start;
                return -1;
            }
        }
    }
    buffer.position = start;
    UnflattenParameters(parameters, table_, n, buffer);
    return 0;
}
