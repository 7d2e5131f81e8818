#include "editor/workspace/ModulePresetLoad.h"

#include "base/chunks/PBuffer.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"
#include "ui/core/window/UIWindowGuards.h"

int LoadModulePreset(UIPartialProcessor& box, PBuffer& state) {
    PartialProcessor* processor = box.processor;
    Sound* sound = box.workspace != nullptr ? box.workspace->GetSound() : nullptr;
    if (processor == nullptr || sound == nullptr) return -1;
    // Held until the box shows the new processor: the old one is freed by the load, and
    // nothing may draw the box's controls of it meanwhile. Rendering waits only for the
    // swap.
    UIWindowLockGuard guard(box.Window(), true);
    box.ProcessorLeaving();
    PartialProcessor* replacement = sound->LoadProcessorSpecific(processor, state);
    if (replacement == nullptr) {
        // The processor stays: what let go of it takes it up again.
        box.UpdateFromProcessor();
        return -1;
    }
    // The controls made anew read the new processor's values as they are made.
    box.ProcessorReplaced(replacement);
    box.Invalidate(false);
    return 0;
}
