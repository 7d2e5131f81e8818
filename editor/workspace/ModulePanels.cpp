// Which panel each module type gets.

#include "editor/workspace/ModulePanels.h"

#include "editor/workspace/UINoisePartials.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UISourcePartials.h"
#include "editor/workspace/panels/UIADSREnvelope.h"
#include "editor/workspace/panels/UIControllerLFOPanels.h"
#include "editor/workspace/panels/UIDecay.h"
#include "editor/workspace/panels/UIDetune.h"
#include "editor/workspace/panels/UIEffectPanels.h"
#include "editor/workspace/panels/UIFilterCC.h"
#include "editor/workspace/panels/UIFilterPanels.h"
#include "editor/workspace/panels/UIInstrumentEnvelope.h"
#include "editor/workspace/panels/UILFOPanels.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "editor/workspace/panels/UIModulationPanels.h"
#include "editor/workspace/panels/UINoise.h"
#include "editor/workspace/panels/UIPartialScope.h"
#include "editor/workspace/panels/UIResonanceCC.h"
#include "editor/workspace/panels/UIShaperPanels.h"
#include "editor/workspace/panels/UISimpleWaveforms.h"
#include "editor/workspace/panels/UIWaveformsWithTimeline.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/effects/Compressor.h"
#include "engine/processors/effects/Delay.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/effects/DuplicatePartials.h"
#include "engine/processors/effects/Harmonizer.h"
#include "engine/processors/effects/Irregulator.h"
#include "engine/processors/effects/RingModulator.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/envelopes/Decay.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "engine/processors/filters/EnvelopeFilters.h"
#include "engine/processors/filters/HarmonicLevelFilters.h"
#include "engine/processors/modulation/ControllerLFO.h"
#include "engine/processors/modulation/FrequencyLFO.h"
#include "engine/processors/modulation/SpectrumShapers.h"
#include "engine/processors/routing/Adder.h"
#include "engine/processors/routing/PartialScope.h"
#include "engine/processors/routing/Splitter.h"
#include "engine/processors/sources/FrequencyModulator.h"
#include "engine/processors/sources/Noise.h"
#include "engine/processors/sources/NoisePartials.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/processors/sources/SourcePartials.h"

UIAdder::UIAdder(Adder* adder, UIWorkspace* workspace)
    : UIPartialProcessor(adder, workspace), adder(adder) {}

UISplitter::UISplitter(Splitter* splitter, UIWorkspace* workspace)
    : UIPartialProcessor(splitter, workspace), splitter(splitter) {}

namespace {

// The controller-driven modifiers and the partial effects.
UIPartialProcessor* CreateEffectPanel(PartialProcessor* processor, UIWorkspace* workspace) {
    if (auto* pwm = dynamic_cast<PWM*>(processor)) return new UIPWM(pwm, workspace);
    if (auto* stretch = dynamic_cast<Inharmonicity*>(processor))
        return new UIInharmonicity(stretch, workspace);
    if (auto* bend = dynamic_cast<PitchBendCC*>(processor))
        return new UIPitchBendCC(bend, workspace);
    if (auto* tremolo = dynamic_cast<TremoloCC*>(processor))
        return new UITremoloCC(tremolo, workspace);
    if (auto* vibrato = dynamic_cast<VibratoCC*>(processor))
        return new UIVibratoCC(vibrato, workspace);
    if (auto* volume = dynamic_cast<Volume*>(processor)) return new UIVolume(volume, workspace);
    if (auto* delay = dynamic_cast<Delay*>(processor)) return new UIDelay(delay, workspace);
    if (auto* decay = dynamic_cast<RandomDecay*>(processor))
        return new UIRandomDecay(decay, workspace);
    if (auto* harmonizer = dynamic_cast<Harmonizer*>(processor))
        return new UIHarmonizer(harmonizer, workspace);
    if (auto* irregulator = dynamic_cast<Irregulator*>(processor))
        return new UIIrregulator(irregulator, workspace);
    if (auto* duplicate = dynamic_cast<DuplicatePartials*>(processor))
        return new UIDuplicatePartials(duplicate, workspace);
    if (auto* compressor = dynamic_cast<Compressor*>(processor))
        return new UICompressor(compressor, workspace);
    if (auto* ring = dynamic_cast<RingModulator*>(processor))
        return new UIRingModulator(ring, workspace);
    if (auto* fm = dynamic_cast<FrequencyModulator*>(processor))
        return new UIFrequencyModulator(fm, workspace);
    return nullptr;
}

}  // namespace

UIPartialProcessor* CreateModulePanel(PartialProcessor* processor, UIWorkspace* workspace) {
    if (auto* adder = dynamic_cast<Adder*>(processor)) return new UIAdder(adder, workspace);
    if (auto* splitter = dynamic_cast<Splitter*>(processor))
        return new UISplitter(splitter, workspace);
    if (auto* partials = dynamic_cast<SourcePartials*>(processor))
        return new UISourcePartials(partials, workspace);
    if (auto* noise = dynamic_cast<NoisePartials*>(processor))
        return new UINoisePartials(noise, workspace);
    if (auto* envelope = dynamic_cast<ADSREnvelopeProcessor*>(processor))
        return new UIADSREnvelope(envelope, workspace);
    if (auto* filter = dynamic_cast<Filter*>(processor)) return new UIFilter(filter, workspace);
    if (auto* octave = dynamic_cast<OctaveFilter*>(processor))
        return new UIOctaveFilter(octave, workspace);
    if (auto* tremolo = dynamic_cast<Tremolo*>(processor)) return new UITremolo(tremolo, workspace);
    if (auto* vibrato = dynamic_cast<Vibrato*>(processor)) return new UIVibrato(vibrato, workspace);
    if (auto* levels = dynamic_cast<OctaveFilterCC*>(processor))
        return new UIOctaveFilterCC(levels, workspace);
    if (auto* setter = dynamic_cast<HarmonicsSetterCC*>(processor))
        return new UIHarmonicsSetterCC(setter, workspace);
    if (auto* evenOdd = dynamic_cast<EvenOddHarmonicsCC*>(processor))
        return new UIEvenOddHarmonicsCC(evenOdd, workspace);
    if (auto* resonance = dynamic_cast<ResonanceCC*>(processor))
        return new UIResonanceCC(resonance, workspace);
    if (auto* natural = dynamic_cast<InstrumentEnvelope*>(processor))
        return new UIInstrumentEnvelope(natural, workspace);
    if (auto* filter = dynamic_cast<FilterCC*>(processor)) return new UIFilterCC(filter, workspace);
    if (auto* noise = dynamic_cast<Noise*>(processor)) return new UINoise(noise, workspace);
    if (auto* detune = dynamic_cast<Detune*>(processor)) return new UIDetune(detune, workspace);
    if (auto* decay = dynamic_cast<Decay*>(processor)) return new UIDecay(decay, workspace);
    if (auto* scope = dynamic_cast<PartialScope*>(processor))
        return new UIPartialScope(scope, workspace);
    if (auto* waves = dynamic_cast<SimpleWaveforms*>(processor))
        return new UISimpleWaveforms(waves, workspace);
    if (auto* morpher = dynamic_cast<WaveformsWithTimeline*>(processor))
        return new UIWaveformsWithTimeline(morpher, workspace);
    if (UIPartialProcessor* panel = CreateEffectPanel(processor, workspace)) return panel;
    // Every other module shows its generated panel.
    auto* panel = new UIPartialProcessor(processor, workspace);
    panel->AddGeneratedControls();
    return panel;
}
