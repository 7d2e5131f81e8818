// Which panel each module type gets.

#include "editor/workspace/ModulePanels.h"

#include "editor/workspace/UIPartialProcessor.h"

UIPartialProcessor* CreateModulePanel(PartialProcessor* processor, UIWorkspace* workspace) {
    // No type has a panel of its own yet: every module shows its generated one.
    auto* panel = new UIPartialProcessor(processor, workspace);
    panel->AddGeneratedControls();
    return panel;
}
