#include "editor/workspace/ModulePresetLoad.h"

#include "base/chunks/PBuffer.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"

int LoadModulePreset(UIPartialProcessor& box, PBuffer& state) {
    PartialProcessor* processor = box.processor;
    if (processor == nullptr) return -1;
    state.position = 0;
    Sound* sound = box.workspace != nullptr ? box.workspace->GetSound() : nullptr;
    const int result = sound != nullptr ? sound->UnflattenProcessorSpecific(processor, state)
                                        : processor->UnflattenSpecific(state);
    if (box.workspace != nullptr)
        box.workspace->RefreshPanels(processor);
    else
        box.UpdateFromProcessor();
    box.Invalidate(false);
    return result;
}
