/*
 * Finds the note at which a voice's parameters are read and supplies the random steps of mutation.
 * The id that AddMutateOption puts into an entry is the one MutateOptionApplies later searches
 * for.
 */
#include "engine/processors/shared/ParameterMutation.h"

#include "base/containers/PList.h"
#include "base/system/Random.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/VoiceContext.h"

uint8_t VoiceKey(PartialProcessor& processor, int32_t voice, bool fallBackToNoteOff) {
    if (processor.CountVoiceStates() <= 0) return 0;
    const ProcessorVoiceState& state = processor.VoiceState(voice);
    uint8_t note = state.noteOnNote;
    if (note == ProcessorVoiceState::kNoNote && fallBackToNoteOff) note = state.noteOffNote;
    // The marker for no note becomes 0, so callers cannot tell it from note 0.
    return note == ProcessorVoiceState::kNoNote ? 0 : note;
}

uint8_t VoiceKey(const VoiceContext& context) {
    return context.note == VoiceContext::kNoNote ? 0 : context.note;
}

void MoveByRandom(MIDIParameter& parameter, float amount) {
    // Half the span on either side: for a range of 0 to 10 and an amount of 0.5, d is 2.5, and a
    // value of 4 moves to somewhere between 1.5 and 6.5.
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
    for (const ProcessorParameterMutateOption* entry : option->parameters) {
        if (entry != nullptr && entry->id == id && entry->Applies()) return true;
    }
    return false;
}
