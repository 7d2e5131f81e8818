// Which panel each module type gets.

#include "editor/workspace/ModulePanels.h"

#include "editor/workspace/UINoisePartials.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UISourcePartials.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/routing/Adder.h"
#include "engine/processors/routing/Splitter.h"
#include "engine/processors/sources/NoisePartials.h"
#include "engine/processors/sources/SourcePartials.h"

UIAdder::UIAdder(Adder* adder, UIWorkspace* workspace)
    : UIPartialProcessor(adder, workspace), adder(adder) {}

UISplitter::UISplitter(Splitter* splitter, UIWorkspace* workspace)
    : UIPartialProcessor(splitter, workspace), splitter(splitter) {}

UIPartialProcessor* CreateModulePanel(PartialProcessor* processor, UIWorkspace* workspace) {
    if (auto* adder = dynamic_cast<Adder*>(processor)) return new UIAdder(adder, workspace);
    if (auto* splitter = dynamic_cast<Splitter*>(processor))
        return new UISplitter(splitter, workspace);
    if (auto* partials = dynamic_cast<SourcePartials*>(processor))
        return new UISourcePartials(partials, workspace);
    if (auto* noise = dynamic_cast<NoisePartials*>(processor))
        return new UINoisePartials(noise, workspace);
    // Every other module shows its generated panel.
    auto* panel = new UIPartialProcessor(processor, workspace);
    panel->AddGeneratedControls();
    return panel;
}
