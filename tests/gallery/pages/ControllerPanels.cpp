// The panels of the controller-driven level modules: the octave filter's five levels, the
// harmonics setter's thirteen with its mode and the even/odd filter on one page; on the
// next, the resonance filter with its peak preview (Sinc: the curve row disabled) and over
// frequencies with an exponential peak.

#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModulePanel.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/widgets/UIString.h"

namespace {

void ExponentialOverFrequency(PartialProcessor* p) {
    auto* resonance = static_cast<ResonanceCC*>(p);
    resonance->frequencyMode.store(kFilterModeHertz);
    resonance->UpdateParameterRanges();
    resonance->Parameter(ResonanceCC::kCenter)->value.store(4000);
    resonance->Parameter(ResonanceCC::kBandwidth)->value.store(500);
    resonance->Parameter(ResonanceCC::kGain)->value.store(-12);
    resonance->shape.store(0);
}

void BuildControllerPanelsPage(UIElement* root) {
    GalleryModulePanel(root, 13, "Harmonics Setter CC", 16, 16, 490, 476);
    GalleryModulePanel(root, 12, "Octave Filter CC", 520, 16, 490, 220);
    GalleryModulePanel(root, 14, "Even/Odd Harmonics CC", 520, 260, 490, 170);
}

void BuildResonancePanelsPage(UIElement* root) {
    GalleryModulePanel(root, 15, "Resonance CC", 16, 16, 490, 340);
    GalleryModulePanel(root, 15, "Resonance CC, frequencies, exponential, -12 dB", 520, 16, 490,
                       340, &ExponentialOverFrequency);
}

const GalleryPageRegistration kControllerPanels("controller-panels", 242,
                                                BuildControllerPanelsPage);
const GalleryPageRegistration kResonancePanels("resonance-cc-panels", 242,
                                               BuildResonancePanelsPage);

}  // namespace
