/*
 * Finds the key that parameters are read at, from a stored voice state or a context, and turns the
 * kNoNote marker into 0, which can therefore also mean a real note 0.
 */
#include "engine/processors/shared/VoiceKey.h"

#include "engine/graph/PartialProcessor.h"
#include "engine/model/VoiceContext.h"

uint8_t VoiceKey(PartialProcessor& processor, int32_t voice, bool fallBackToNoteOff) {
    if (processor.CountVoiceStates() <= 0) return 0;
    const ProcessorVoiceState& state = processor.VoiceState(voice);
    uint8_t note = state.noteOnNote;
    if (note == ProcessorVoiceState::kNoNote && fallBackToNoteOff) note = state.noteOffNote;
    return note == ProcessorVoiceState::kNoNote ? 0 : note;
}

uint8_t VoiceKey(const VoiceContext& context) {
    return context.note == VoiceContext::kNoNote ? 0 : context.note;
}
