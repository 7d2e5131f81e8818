// The filter by controller's and the noise source's panels: the filter new (harmonics,
// low-pass, exponential), over frequencies as a band-pass brickwall (the "Curve" row
// disabled) and as a high-pass sinc; the noise source new and over frequencies with a pink
// spectrum, 1500 partials and pitch bend off.

#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "engine/processors/sources/Noise.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModulePanel.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/widgets/UIString.h"

namespace {

void BandPassBrickwallInHertz(PartialProcessor* p) {
    auto* filter = static_cast<FilterCC*>(p);
    filter->frequencyMode.store(kFilterModeHertz);
    filter->UpdateParameterRanges();
    filter->Parameter(FilterCC::kFrequency)->value.store(4000);
    filter->Parameter(FilterCC::kBandwidth)->value.store(500);
    filter->filterType.store(2);
    filter->shape.store(3);
}

void HighPassSinc(PartialProcessor* p) {
    auto* filter = static_cast<FilterCC*>(p);
    filter->filterType.store(1);
    filter->shape.store(2);
}

void PinkNoiseInHertz(PartialProcessor* p) {
    auto* noise = static_cast<Noise*>(p);
    noise->frequencyMode.store(Noise::kModeAbsolute);
    noise->UpdateParameterRanges();
    noise->center.value.store(100);
    noise->bandwidth.value.store(50);
    noise->noiseType.store(1);
    noise->SetHarmonicCount(1500);
    noise->pitchBendOff.store(1);
}

void BuildFilterCCPanelsPage(UIElement* root) {
    GalleryModulePanel(root, 22, "Filter CC", 16, 16, 490, 340);
    GalleryModulePanel(root, 22, "Filter CC, frequencies, band-pass brickwall", 520, 16, 490, 340,
                       &BandPassBrickwallInHertz);
    GalleryModulePanel(root, 22, "Filter CC, high-pass sinc", 16, 390, 490, 340, &HighPassSinc);
}

void BuildNoisePanelsPage(UIElement* root) {
    GalleryModulePanel(root, 23, "Noise", 16, 16, 490, 260);
    GalleryModulePanel(root, 23, "Noise, frequencies, pink, 1500 partials, no pitch bend", 520, 16,
                       490, 260, &PinkNoiseInHertz);
    // Narrow: the partial count and its switch, and the labels, must still fit.
    GalleryModulePanel(root, 23, "Noise, narrow", 16, 320, 340, 260);
}

const GalleryPageRegistration kFilterCCPanels("filter-cc-panels", 246, BuildFilterCCPanelsPage);
const GalleryPageRegistration kNoisePanels("noise-panels", 246, BuildNoisePanelsPage);

}  // namespace
