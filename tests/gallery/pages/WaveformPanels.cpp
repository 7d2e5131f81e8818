// The waveform mixer's and the wave morpher's panels: new (a saw of 100 harmonics; the
// morpher from a sine to a saw), a mix with negative odd harmonics (purple bars), the
// morpher with a third keyframe selected, and both in boxes too narrow or too low for their
// columns.

#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/panels/UIWaveformsWithTimeline.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/processors/sources/WaveMorpher.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModulePanel.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/widgets/UIString.h"

namespace {

void NegativeOddHarmonics(PartialProcessor* p) {
    auto* waves = static_cast<SimpleWaveforms*>(p);
    waves->square.SetValue(60);
    waves->oddHarmonics.SetValue(-70);
    waves->evenHarmonics.SetValue(40);
    waves->evenFlip.store(1);
    waves->harmonicCount.store(40);
}

void BuildWaveformPanelsPage(UIElement* root) {
    GalleryModulePanel(root, 21, "Waveforms", 16, 16, 490, 700);
    GalleryModulePanel(root, 35, "Wave Morpher", 518, 16, 490, 700);
}

void BuildNarrowWaveformPanelsPage(UIElement* root) {
    GalleryModulePanel(root, 21, "Waveforms, 240 wide", 16, 16, 240, 160);
    GalleryModulePanel(root, 35, "Wave Morpher, 240 wide", 268, 16, 240, 160);
    GalleryModulePanel(root, 21, "Waveforms, 150 high", 16, 230, 600, 150);
    GalleryModulePanel(root, 35, "Wave Morpher, 150 high", 16, 420, 600, 150);
}

void BuildWaveformPanelStatesPage(UIElement* root) {
    GalleryModulePanel(root, 21, "Waveforms, negative odd harmonics, even flip, 40 harmonics", 16,
                       16, 490, 700, &NegativeOddHarmonics);
    auto* morpher = static_cast<UIWaveformsWithTimeline*>(GalleryModulePanel(
        root, 35, "Wave Morpher, a keyframe added at 40% and selected", 518, 16, 490, 700));
    morpher->AddKeyframe(0.4f, true);
    morpher->SelectKeyframe(1);
}

const GalleryPageRegistration kWaveformPanels("waveform-panels", 246, BuildWaveformPanelsPage);
const GalleryPageRegistration kWaveformPanelStates("waveform-panel-states", 247,
                                                   BuildWaveformPanelStatesPage);
const GalleryPageRegistration kNarrowWaveformPanels("waveform-panels-narrow", 248,
                                                    BuildNarrowWaveformPanelsPage);

}  // namespace
