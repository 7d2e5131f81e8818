// The Noise Editor module's panel: three bands without a timeline; the same with its
// timeline of three keyframes, the draw tool and the preview on; the noise settings
// pop-up with and without a fixed fundamental; and the quick preview's options.

#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/noise/UINoiseEditor.h"
#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UINoisePartials.h"
#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

NoiseSegment* Band(float start, float end, float peak, int32_t count, bool selected) {
    auto* band = new NoiseSegment();
    band->MakeFlat(2, start, end, peak);
    band->partialCount = count;
    band->selected = selected;
    return band;
}

// Bands low, middle and high, the middle one selected; with a timeline, keyframes at the
// middle and the end.
NoisePartials* NoiseModule(bool timeline, bool fixedFundamental) {
    auto* module = static_cast<NoisePartials*>(GalleryModules::Shared().Add(32));
    module->ownPartials.AddNoiseSegment(Band(1.0f, 3.0f, 0.8f, 40, false), false);
    module->ownPartials.AddNoiseSegment(Band(4.0f, 6.0f, 0.5f, 60, true), false);
    module->ownPartials.AddNoiseSegment(Band(8.0f, 12.0f, 0.3f, 80, false), false);
    module->fixedFundamental = fixedFundamental ? 1 : 0;
    module->fundamental = 440.0f;
    if (timeline) {
        module->SetTimelineEnabled(true);
        module->Timeline()->InsertBreakpointAt(0.5f, true, false);
        module->Timeline()->InsertBreakpointAt(1.0f, true, false);
    }
    module->ReanalyzeBreakpoints(true);
    return module;
}

UINoisePartials* Panel(UIElement* root, const char* caption, NoisePartials* module, float x,
                       float y) {
    GalleryPlace(root, UIString::UIStringPlain(caption, false), x, y);
    auto* panel = static_cast<UINoisePartials*>(CreateModulePanel(module, nullptr));
    return GalleryPlace(root, panel, x, y + 22, 480, 260);
}

void BuildNoiseSourcePanelsPage(UIElement* root) {
    RegisterEditorColorTokens();
    Panel(root, "Noise Editor", NoiseModule(false, false), 16, 16);
    UINoisePartials* timed =
        Panel(root, "timeline, draw tool, preview on", NoiseModule(true, false), 528, 16);
    timed->drawButton->SetState(1);
    timed->selectButton->SetStateQuiet(0);
    timed->editor->SetTool(UINoiseEditor::kPencilTool);
    timed->previewButton->SetStateQuiet(1);

    // The pop-ups' panels are not shown; they live as long as the gallery, as the modules do.
    static auto* free =
        static_cast<UINoisePartials*>(CreateModulePanel(NoiseModule(false, false), nullptr));
    static auto* fixed =
        static_cast<UINoisePartials*>(CreateModulePanel(NoiseModule(false, true), nullptr));
    GalleryPlace(root, UIString::UIStringPlain("noise settings", false), 16, 320);
    GalleryPlace(root, free->BuildNoiseSetupMenu(), 16, 342);
    GalleryPlace(root, UIString::UIStringPlain("with a fixed fundamental", false), 528, 320);
    GalleryPlace(root, fixed->BuildNoiseSetupMenu(), 528, 342);
    GalleryPlace(root, UIString::UIStringPlain("quick preview options", false), 16, 460);
    GalleryPlace(root, free->CreateQuickPreviewOptions(false), 16, 482);
}

const GalleryPageRegistration kNoiseSourcePanels("noise-source-panels", 243,
                                                 BuildNoiseSourcePanelsPage);

}  // namespace
