// The Partial Editor module's panel: a saw-like spectrum with a selection over three
// keyframes, the same in phase display with the shape tool, and the quick preview's
// options with their keyboard.

#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UISourcePartials.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

// Harmonics falling as 1 / n, a few selected, and keyframes at the middle and the end.
SourcePartials* SawModule() {
    auto* module = static_cast<SourcePartials*>(GalleryModules::Shared().Add(1));
    Partials& set = module->ownPartials;
    set.Clear();
    for (int n = 1; n <= 24; ++n)
        set.AddPartial(static_cast<float>(n), 1.0f / static_cast<float>(n), 0, 0, false,
                       n >= 4 && n <= 7 ? 1 : 0);
    set.UpdateGain();
    PartialBreakpointArray& keyframes = module->Timeline();
    keyframes.InsertBreakpointAt(0.5f, true, false);
    keyframes.InsertBreakpointAt(1.0f, true, false);
    keyframes.AnalyzeBreakpoints(-1);
    return module;
}

UISourcePartials* Panel(UIElement* root, const char* caption, float x, float y) {
    GalleryPlace(root, UIString::UIStringPlain(caption, false), x, y);
    auto* panel = static_cast<UISourcePartials*>(CreateModulePanel(SawModule(), nullptr));
    return GalleryPlace(root, panel, x, y + 22, 480, 260);
}

void BuildPartialSourcePanelsPage(UIElement* root) {
    RegisterEditorColorTokens();
    Panel(root, "Partial Editor", 16, 16);
    UISourcePartials* phases = Panel(root, "phases, shape tool, frequency locked", 528, 16);
    phases->phaseButton->SetState(1);
    phases->amplitudeButton->SetStateQuiet(0);
    phases->editor->SetDisplayMode(1);
    phases->shapeButton->SetState(1);
    phases->selectButton->SetStateQuiet(0);
    phases->editor->SetToolMode(1);
    phases->lockButton->SetStateQuiet(1);
    phases->previewButton->SetStateQuiet(1);

    GalleryPlace(root, UIString::UIStringPlain("quick preview options", false), 16, 320);
    // The pop-up's panel is not shown; it lives as long as the gallery, as the modules do.
    static auto* owner = static_cast<UISourcePartials*>(CreateModulePanel(SawModule(), nullptr));
    GalleryPlace(root, owner->CreateQuickPreviewOptions(false), 16, 342);
}

const GalleryPageRegistration kPartialSourcePanels("partial-source-panels", 241,
                                                   BuildPartialSourcePanelsPage);

}  // namespace
