// The panels of the curve modules: the ADSR envelope (rows beside the editor, the sustain
// at 1 so that "Decay Inactive" shows), the filter over frequency, the octave filter over
// partials, the tremolo on its rate and the vibrato on its depth over partials.

#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/panels/UILFOPanels.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/filters/EnvelopeFilters.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/widgets/UIString.h"

namespace {

UIPartialProcessor* Panel(UIElement* root, int32_t type, const char* caption, float x, float y,
                          void (*prepare)(PartialProcessor*) = nullptr) {
    PartialProcessor* p = GalleryModules::Shared().Add(type);
    if (prepare != nullptr) prepare(p);
    GalleryPlace(root, UIString::UIStringPlain(caption, false), x, y);
    return GalleryPlace(root, CreateModulePanel(p, nullptr), x, y + 22, 490, 220);
}

void SustainAtOne(PartialProcessor* p) {
    static_cast<ADSREnvelopeProcessor*>(p)->sustainLevel.SetValue(1.0f);
}

void OverFrequency(PartialProcessor* p) {
    static_cast<Filter*>(p)->envelopes.SetMode(0);
}

void BuildCurvePanelsPage(UIElement* root) {
    Panel(root, 4, "ADSR Envelope, sustain at 1", 16, 16, &SustainAtOne);
    Panel(root, 5, "Filter over frequency", 520, 16, &OverFrequency);
    Panel(root, 11, "Octave Filter", 16, 264);
    Panel(root, 6, "Tremolo, rate", 520, 264);
    auto* vibrato =
        static_cast<UIFrequencyLFOPanel*>(Panel(root, 7, "Vibrato, depth over partials", 16, 512));
    vibrato->SelectCurve(1);
    vibrato->SetFrequencyMode(1);
    auto* phase = static_cast<UIFrequencyLFOPanel*>(Panel(root, 6, "Tremolo, phase", 520, 512));
    phase->SelectCurve(2);
}

const GalleryPageRegistration kCurvePanels("curve-panels", 241, BuildCurvePanelsPage);

}  // namespace
