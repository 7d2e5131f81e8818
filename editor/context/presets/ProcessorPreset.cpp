#include "editor/context/presets/ProcessorPreset.h"

#include "engine/sound/Sound.h"

int32_t ProcessorPreset::ApplyTo(Sound& sound, PartialProcessor* processor) const {
    // No bytes would leave the processor to read zeros for every field.
    if (state.position <= 0) return -1;
    PBuffer view = StateView();
    return sound.UnflattenProcessorSpecific(processor, view);
}

PBuffer ProcessorPreset::StateView() const {
    PBuffer view;
    view.Borrow(state.data, state.position);
    return view;
}
