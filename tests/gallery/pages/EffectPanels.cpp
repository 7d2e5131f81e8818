// The panels of the controller-driven modifiers and the partial effects, on two pages. The
// first: PWM, inharmonicity (and set for the piano: its row disabled), pitch bend, the
// controller tremolo and vibrato (a random sine, free running), gain, delay (in quarter
// notes and in milliseconds) and random decay. The second: harmonizer, jitter and
// shimmer, duplicate, compressor, the ring modulator in harmonics and in hertz, and
// frequency modulation at 7/2.

#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "engine/processors/effects/Delay.h"
#include "engine/processors/effects/RingModulator.h"
#include "engine/processors/modulation/ControllerLFO.h"
#include "engine/processors/modulation/SpectrumShapers.h"
#include "engine/processors/sources/FrequencyModulator.h"
#include "synth/dsp/LFOShape.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModulePanel.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/widgets/UIString.h"

namespace {

void SetForPiano(PartialProcessor* p) {
    static_cast<Inharmonicity*>(p)->pianoMode.store(1);
}

void RandomFreeRunning(PartialProcessor* p) {
    auto* lfo = static_cast<ControllerLFO*>(p);
    lfo->shape.store(kLFORandomSine1);
    lfo->trigger.store(kLFOFreeRunning);
}

void QuarterNotes(PartialProcessor* p) {
    static_cast<Delay*>(p)->SetDelay(-1.5f);
}

void InHertz(PartialProcessor* p) {
    auto* ring = static_cast<RingModulator*>(p);
    ring->mode.store(RingModulator::kModeHertz);
    ring->UpdateParameterRange();
    ring->modulator.SetValue(440);
}

void SevenHalves(PartialProcessor* p) {
    static_cast<FrequencyModulator*>(p)->ratio.SetValue(3.5f);
}

void BuildControllerEffectPanelsPage(UIElement* root) {
    GalleryModulePanel(root, 9, "PWM", 16, 16, 480, 120);
    GalleryModulePanel(root, 10, "Inharmonicity", 520, 16, 480, 120);
    GalleryModulePanel(root, 10, "Inharmonicity, set for piano", 520, 160, 480, 120, &SetForPiano);
    GalleryModulePanel(root, 16, "Pitch Bend CC", 16, 160, 480, 120);
    GalleryModulePanel(root, 17, "Tremolo CC", 16, 304, 480, 170);
    GalleryModulePanel(root, 18, "Vibrato CC, random sine, free running", 520, 304, 480, 170,
                       &RandomFreeRunning);
    GalleryModulePanel(root, 20, "Gain", 16, 498, 300, 90);
    GalleryModulePanel(root, 24, "Delay, 1.5 quarter notes", 340, 498, 300, 90, &QuarterNotes);
    GalleryModulePanel(root, 24, "Delay", 664, 498, 340, 90);
    GalleryModulePanel(root, 26, "Random Decay", 16, 612, 560, 120);
}

void BuildPartialEffectPanelsPage(UIElement* root) {
    GalleryModulePanel(root, 28, "Harmonizer", 16, 16, 480, 120);
    GalleryModulePanel(root, 29, "Jitter and Shimmer", 520, 16, 480, 330);
    GalleryModulePanel(root, 30, "Duplicate", 16, 160, 480, 150);
    GalleryModulePanel(root, 31, "Compressor", 16, 334, 480, 90);
    GalleryModulePanel(root, 33, "Ring Modulator", 16, 448, 480, 90);
    GalleryModulePanel(root, 33, "Ring Modulator, 440 Hz", 520, 448, 480, 90, &InHertz);
    GalleryModulePanel(root, 36, "Frequency Modulator, 7/2", 16, 562, 700, 150, &SevenHalves);
}

const GalleryPageRegistration kControllerEffectPanels("controller-effect-panels", 246,
                                                      BuildControllerEffectPanelsPage);
const GalleryPageRegistration kPartialEffectPanels("partial-effect-panels", 247,
                                                   BuildPartialEffectPanelsPage);

}  // namespace
