/*
 * Passes a stored state to a sound's processor, from memory or from the preset's file.
 */
#include "editor/context/presets/ProcessorPreset.h"

#include "editor/context/presets/ProcessorPresetFile.h"
#include "engine/sound/Sound.h"

int32_t ProcessorPreset::ApplyTo(Sound& sound, PartialProcessor* processor, PString* why) const {
    // No bytes would leave the processor to read zeros for every field.
    if (StateBytes() <= 0) return -1;
    PBuffer view;
    if (ReadState(view, why) != 0) return -1;
    return sound.UnflattenProcessorSpecific(processor, view);
}

int32_t ProcessorPreset::ReadState(PBuffer& reader, PString* why) const {
    if (stateOffset >= 0) return presetfile::ReadState(*this, reader, why);
    PBuffer view;
    // Reading through a separate view leaves state.position alone; it doubles as the length, so
    // moving it would change StateBytes.
    view.Borrow(state.data, state.position);
    reader.MoveAssign(view);
    return 0;
}
