// The registry of the module panels by type id.

#include "editor/workspace/ModulePanels.h"

#include "editor/workspace/UINoisePartials.h"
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
// Each maker takes its own type's module: the registry names the class of each entry.
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ProcessorTypes.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/envelopes/Decay.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "engine/processors/filters/EnvelopeFilters.h"
#include "engine/processors/modulation/FrequencyLFO.h"
#include "engine/processors/routing/PartialScope.h"
#include "engine/processors/sources/Noise.h"
#include "engine/processors/sources/NoisePartials.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/processors/sources/SourcePartials.h"
#include "engine/processors/sources/WaveMorpher.h"

namespace {

// Null when the module is not of the class its entry names (a wrong id in the table below
// falls back to the generated panel instead of a cast to the wrong class).
template <typename Panel, typename Module>
UIPartialProcessor* Make(PartialProcessor* module, UIWorkspace* workspace) {
    if (module->Layout() != &Module::kLayout) return nullptr;
    return new Panel(static_cast<Module*>(module), workspace);
}

// A type's entry: a panel class of its own (make), or the generated panel dressed by a
// small function (dress) that places the generated controls it wants and adds what is
// special.
struct ModulePanelEntry {
    int32_t typeId;
    ModulePanelMaker make = nullptr;
    UIPartialProcessor::Dressing dress = nullptr;
};

// The types whose panel adds to its table: an editor, a preview, a chooser, a control that
// writes through the processor, a layout of its rows. The others (Adder, Splitter, Octave Filter
// CC, Pitch Bend CC, Gain, Random Decay, Compressor) are their table alone.
constexpr ModulePanelEntry kPanels[] = {
    {1, &Make<UISourcePartials, SourcePartials>},
    {4, &Make<UIADSREnvelope, ADSREnvelopeProcessor>},
    {5, &Make<UIFilter, Filter>},
    {6, &Make<UITremolo, Tremolo>},
    {7, &Make<UIVibrato, Vibrato>},
    {8, &Make<UIPartialScope, PartialScope>},
    {9, nullptr, &DressPWM},
    {10, nullptr, &DressInharmonicity},
    {11, &Make<UIOctaveFilter, OctaveFilter>},
    {13, nullptr, &DressHarmonicsSetterCC},
    {14, nullptr, &DressEvenOddHarmonicsCC},
    {15, &Make<UIResonanceCC, ResonanceCC>},
    {17, nullptr, &DressControllerLFO},
    {18, nullptr, &DressControllerLFO},
    {19, &Make<UIDetune, Detune>},
    {21, &Make<UISimpleWaveforms, SimpleWaveforms>},
    {22, &Make<UIFilterCC, FilterCC>},
    {23, &Make<UINoise, Noise>},
    {24, nullptr, &DressDelay},
    {25, &Make<UIDecay, Decay>},
    {27, &Make<UIInstrumentEnvelope, InstrumentEnvelope>},
    {28, nullptr, &DressHarmonizer},
    {29, nullptr, &DressIrregulator},
    {30, nullptr, &DressDuplicatePartials},
    {32, &Make<UINoisePartials, NoisePartials>},
    {33, nullptr, &DressRingModulator},
    {35, &Make<UIWaveformsWithTimeline, WaveformsWithTimeline>},
    {36, nullptr, &DressFrequencyModulator},
};

const ModulePanelEntry* FindEntry(int32_t typeId) {
    for (const ModulePanelEntry& entry : kPanels)
        if (entry.typeId == typeId) return &entry;
    return nullptr;
}

}  // namespace

UIPartialProcessor* CreateModulePanel(PartialProcessor* processor, UIWorkspace* workspace) {
    if (processor == nullptr) return nullptr;
    // A maker takes its type's class: the module's layout is the one the type table gives
    // that class (a module of no type is shown by its table).
    const ProcessorTypeInfo* type = FindProcessorType(processor->typeId);
    const ModulePanelEntry* entry = FindEntry(processor->typeId);
    const bool own = entry != nullptr && type != nullptr && type->layout == processor->Layout();
    if (own && entry->make != nullptr) {
        if (UIPartialProcessor* panel = entry->make(processor, workspace)) return panel;
    }
    auto* panel = new UIPartialProcessor(processor, workspace);
    if (own && entry->dress != nullptr)
        panel->BuildWith(entry->dress);
    else
        panel->AddGeneratedControls();
    return panel;
}
