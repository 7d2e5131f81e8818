/*
 * Moves parameters at random for preset mutation, and makes and looks up the options that say
 * which ids may move.
 */
#include "engine/graph/ParameterMutation.h"

#include "base/containers/PList.h"
#include "base/system/Random.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/ProcessorMutateOption.h"

void MoveByRandom(MIDIParameter& parameter, float amount) {
    // Range 0 to 10 and amount 0.5 give d = 2.5, so from 4 the draw lies between 1.5 and 6.5.
    float d = (parameter.max - parameter.min) * amount / 2.0f;
    float v = parameter.GetValue();
    parameter.SetValue(RandomFloatInRange(v - d, v + d));
}

void AddMutateOption(PList* options, const PString& name, int32_t id) {
    if (options == nullptr) return;
    auto* option = new ProcessorParameterMutateOption();
    option->name = name;
    option->id = id;
    options->AddItem(option);
}

bool MutateOptionApplies(const ProcessorMutateOption* option, int32_t id) {
    if (option == nullptr) return false;
    // Ids may repeat: an entry that does not apply does not end the search.
    for (const ProcessorParameterMutateOption* entry : option->parameters) {
        if (entry != nullptr && entry->id == id && entry->Applies()) return true;
    }
    return false;
}
