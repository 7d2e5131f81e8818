// Which panel each module type gets.

#include "editor/workspace/ModulePanels.h"

#include "editor/workspace/UIPartialProcessor.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/routing/Adder.h"
#include "engine/processors/routing/Splitter.h"

UIAdder::UIAdder(Adder* adder, UIWorkspace* workspace)
    : UIPartialProcessor(adder, workspace), adder(adder) {}

UISplitter::UISplitter(Splitter* splitter, UIWorkspace* workspace)
    : UIPartialProcessor(splitter, workspace), splitter(splitter) {}

UIPartialProcessor* CreateModulePanel(PartialProcessor* processor, UIWorkspace* workspace) {
    if (auto* adder = dynamic_cast<Adder*>(processor)) return new UIAdder(adder, workspace);
    if (auto* splitter = dynamic_cast<Splitter*>(processor))
        return new UISplitter(splitter, workspace);
    // No other type has a panel of its own yet: every module shows its generated one.
    auto* panel = new UIPartialProcessor(processor, workspace);
    panel->AddGeneratedControls();
    return panel;
}
