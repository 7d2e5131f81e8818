// The detune, decay and partial viewer panels: detune new and with eight wide oscillators
// in random phases; decay over frequency with a falling rate curve and over partials; the
// partial viewer showing a sawtooth's partials.

#include <algorithm>

#include "editor/curves/viewer/UIPartialViewer.h"
#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/panels/UIPartialScope.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/envelopes/Decay.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModulePanel.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/widgets/UIString.h"

namespace {

void EightWideOscillators(PartialProcessor* p) {
    auto* detune = static_cast<Detune*>(p);
    detune->oscillatorCount.store(8);
    const float ratios[8] = {0.5f, 0.75f, 1.25f, 1.5f, 2.0f, 2.5f, 3.0f, 0.9f};
    for (int32_t i = 0; i < 8; ++i) {
        detune->ratios[i] = ratios[i];
        detune->levels[i] = 1.0f - 0.1f * static_cast<float>(i);
    }
    detune->phaseMode.store(kDetunePhasesRandom);
}

// High partials decay fast: a rate rising from 5 % to 60 % over the axis's first part.
void RisingRates(MultiSegmentCurve& curve, float end) {
    curve.ResetToSinglePoint(0, 0.05f, 0.5f, 0);
    curve.InsertPoint(end * 0.3f, 0.4f, 0.5f, 0, 0);
    curve.InsertPoint(end, 0.6f, 0.5f, 0, 0);
}

void RatesOverFrequency(PartialProcessor* p) {
    RisingRates(static_cast<Decay*>(p)->rateCurves.GetEnvelope(0)->curve, 24000);
}

void RatesOverPartials(PartialProcessor* p) {
    auto* decay = static_cast<Decay*>(p);
    decay->rateCurves.SetMode(3);
    RisingRates(decay->rateCurves.GetEnvelope(0)->curve, 200);
}

// A sawtooth on A3 of 60 partials, one voice.
void ShowSawtooth(UIPartialViewer* viewer) {
    TArray<ScopePoint> points;
    for (int32_t n = 1; n <= 60; ++n) {
        ScopePoint p;
        p.frequency = 220.0f * static_cast<float>(n);
        p.amplitude = 0.6f / static_cast<float>(n);
        points.AddItem(p);
    }
    viewer->TakeFrame(points, 0.6f, 220.0f * 60);
}

void BuildSpectrumPanelsPage(UIElement* root) {
    GalleryModulePanel(root, 19, "Detune", 16, 16, 640, 190);
    GalleryModulePanel(root, 19, "Detune, eight wide oscillators, random phases", 16, 240, 640, 190,
                       &EightWideOscillators);
    GalleryModulePanel(root, 25, "Decay over frequency", 16, 464, 480, 230, &RatesOverFrequency);
    GalleryModulePanel(root, 25, "Decay over partials", 520, 464, 480, 230, &RatesOverPartials);
    auto* scope = static_cast<UIPartialScope*>(
        GalleryModulePanel(root, 8, "Partial Viewer", 680, 16, 340, 230));
    ShowSawtooth(scope->viewer);
}

const GalleryPageRegistration kSpectrumPanels("spectrum-panels", 247, BuildSpectrumPanelsPage);

}  // namespace
