// The panels of the curve modules: the ADSR envelope (rows beside the editor, the sustain
// at 1 so that "Decay Inactive" shows), the filter over frequency, the octave filter over
// partials, the tremolo on its rate and the vibrato on its depth over partials.

#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/panels/UILFOPanels.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/filters/EnvelopeFilters.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModulePanel.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/widgets/UIString.h"

namespace {

// At the workspace's module width, in three columns as on the module-panels page.
constexpr float kWidth = 320;
constexpr float kColumns[] = {16, 352, 688};

UIPartialProcessor* Panel(UIElement* root, int32_t type, const char* caption, float x, float y,
                          float height, void (*prepare)(PartialProcessor*) = nullptr) {
    return GalleryModulePanel(root, type, caption, x, y, kWidth, height, prepare);
}

void SustainAtOne(PartialProcessor* p) {
    static_cast<ADSREnvelopeProcessor*>(p)->sustainLevel.SetValue(1.0f);
}

void OverFrequency(PartialProcessor* p) {
    static_cast<Filter*>(p)->envelopes.SetMode(0);
}

void BuildCurvePanelsPage(UIElement* root) {
    // The envelope's rows stand one above the other: its panel is as high as they need.
    Panel(root, 4, "ADSR Envelope, sustain at 1", kColumns[0], 16, 330, &SustainAtOne);
    Panel(root, 11, "Octave Filter", kColumns[0], 392, 220);
    Panel(root, 5, "Filter over frequency", kColumns[1], 16, 220, &OverFrequency);
    Panel(root, 6, "Tremolo, rate", kColumns[1], 280, 220);
    auto* vibrato = static_cast<UIFrequencyLFOPanel*>(
        Panel(root, 7, "Vibrato, depth over partials", kColumns[2], 16, 220));
    vibrato->SelectCurve(1);
    vibrato->SetFrequencyMode(1);
    auto* phase =
        static_cast<UIFrequencyLFOPanel*>(Panel(root, 6, "Tremolo, phase", kColumns[2], 280, 220));
    phase->SelectCurve(2);
}

const GalleryPageRegistration kCurvePanels("curve-panels", 241, BuildCurvePanelsPage);

}  // namespace
