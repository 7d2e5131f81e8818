// The processor type table: the one place that lists every type with its class.

#include "engine/model/ProcessorTypes.h"

#include "base/strings/PString.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ProcessorLayout.h"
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
#include "engine/processors/sources/WaveMorpher.h"

namespace {

// One instantiation per class gives the table a plain function pointer of the ProcessorFactory
// type. T needs a default constructor and must derive from PartialProcessor, or its row does not
// compile. The caller receives a raw pointer to a new object.
template <typename T>
PartialProcessor* Create() {
    return new T();
}

// Flags of the types: the usual module box and what a type adds to it.
constexpr uint32_t kPlain = kDefaultProcessorFlags;
constexpr uint32_t kLiveView = kPlain | kProcessorHasLiveView;
// The default flags are 0x1 + 0x2 + 0x4 + 0x40 = 0x47, so this is 0x147 and kLiveView is 0xC7.
constexpr uint32_t kPlain100 = kPlain | kProcessorFlag100;

// Short names for the two classes that many rows share; the adder and the splitter spell theirs
// out, having one row each.
constexpr ProcessorClass kEffect = kProcessorEffect;
constexpr ProcessorClass kSource = kProcessorSource;

// Indexed by type id; id 34 was never given out. A null factory marks a type whose class
// is not part of the engine yet.
const ProcessorTypeInfo kTypes[] = {
    {0, nullptr, nullptr, kEffect, 0, nullptr, nullptr},
    {1, "SourcePartials", "Partial Editor", kSource, kPlain, &Create<SourcePartials>,
     &SourcePartials::kLayout},
    {kAdderType, "Adder", "Adder", kProcessorAdder, kPlain, &Create<Adder>, &Adder::kLayout},
    {kSplitterType, "Splitter", "Splitter", kProcessorSplitter, kPlain, &Create<Splitter>,
     &Splitter::kLayout},
    {4, "ADSREnvelopeProcessor", "ADSR Envelope", kEffect,
     kPlain | kProcessorIsEnvelope | kProcessorHasLiveView | kProcessorFlag100,
     &Create<ADSREnvelopeProcessor>, &ADSREnvelopeProcessor::kLayout},
    {5, "Filter", "Filter", kEffect, kLiveView, &Create<Filter>, &Filter::kLayout},
    {6, "Tremolo", "Tremolo", kEffect, kLiveView, &Create<Tremolo>, &Tremolo::kLayout},
    {7, "Vibrato", "Vibrato", kEffect, kLiveView, &Create<Vibrato>, &Vibrato::kLayout},
    {8, "PartialScope", "Partial Viewer", kEffect, kProcessorCanDetach, &Create<PartialScope>,
     &PartialScope::kLayout},
    {9, "PWM", "PWM", kEffect, kPlain100, &Create<PWM>, &PWM::kLayout},
    {10, "Inharmonicity", "Inharmonicity", kEffect, kPlain100, &Create<Inharmonicity>,
     &Inharmonicity::kLayout},
    {11, "OctaveFilter", "Octave Filter", kEffect, kLiveView | kProcessorFlag20,
     &Create<OctaveFilter>, &OctaveFilter::kLayout},
    {12, "OctaveFilterCC", "Octave Filter CC", kEffect,
     kPlain100 | kProcessorFlag10 | kProcessorFlag20, &Create<OctaveFilterCC>,
     &OctaveFilterCC::kLayout},
    {13, "HarmonicsSetterCC", "Harmonic Modifier", kEffect, kPlain100 | kProcessorFlag10,
     &Create<HarmonicsSetterCC>, &HarmonicsSetterCC::kLayout},
    {14, "EvenOddHarmonicsCC", "Even/Odd Harmonics Filter", kEffect, kPlain100 | kProcessorFlag10,
     &Create<EvenOddHarmonicsCC>, &EvenOddHarmonicsCC::kLayout},
    {15, "ResonanceCC", "Resonance CC", kEffect, kPlain100, &Create<ResonanceCC>,
     &ResonanceCC::kLayout},
    {16, "PitchBendCC", "Pitch Bend CC", kEffect, kPlain, &Create<PitchBendCC>,
     &PitchBendCC::kLayout},
    {17, "TremoloCC", "Tremolo CC", kEffect, kPlain100, &Create<TremoloCC>, &TremoloCC::kLayout},
    {18, "VibratoCC", "Vibrato CC", kEffect, kPlain100, &Create<VibratoCC>, &VibratoCC::kLayout},
    {19, "Detune", "Detune", kEffect, kPlain100, &Create<Detune>, &Detune::kLayout},
    {20, "Volume", "Gain", kEffect, kPlain100, &Create<Volume>, &Volume::kLayout},
    {21, "SimpleWaveforms", "Waveforms", kSource, kPlain100, &Create<SimpleWaveforms>,
     &SimpleWaveforms::kLayout},
    {22, "FilterCC", "Filter CC", kEffect, kPlain100, &Create<FilterCC>, &FilterCC::kLayout},
    {23, "Noise", "Noise", kSource, kPlain100, &Create<Noise>, &Noise::kLayout},
    {24, "Delay", "Delay", kEffect, kPlain100, &Create<Delay>, &Delay::kLayout},
    {25, "Decay", "Decay", kEffect, kLiveView, &Create<Decay>, &Decay::kLayout},
    {26, "RandomDecay", "Random Decay", kEffect, kPlain100, &Create<RandomDecay>,
     &RandomDecay::kLayout},
    {27, "InstrumentEnvelope", "Natural Envelope", kEffect, kPlain | kProcessorIsEnvelope,
     &Create<InstrumentEnvelope>, &InstrumentEnvelope::kLayout},
    {28, "Harmonizer", "Harmonizer", kEffect, kPlain100 | kProcessorFlag20, &Create<Harmonizer>,
     &Harmonizer::kLayout},
    {29, "Irregulator", "Jitter&Shimmer CC", kEffect, kPlain100 | kProcessorFlag20,
     &Create<Irregulator>, &Irregulator::kLayout},
    {30, "DuplicatePartials", "Duplicate", kEffect, kPlain100, &Create<DuplicatePartials>,
     &DuplicatePartials::kLayout},
    {31, "Compressor", "Compressor", kEffect, kPlain100, &Create<Compressor>, &Compressor::kLayout},
    {32, "NoisePartials", "Noise Editor", kSource, kPlain, &Create<NoisePartials>,
     &NoisePartials::kLayout},
    {33, "RingModulator", "Ring Modulator", kEffect, kPlain100, &Create<RingModulator>,
     &RingModulator::kLayout},
    {34, nullptr, nullptr, kEffect, 0, nullptr, nullptr},
    {35, "WaveformsWithTimeline", "Wave Morpher", kSource, kPlain100,
     &Create<WaveformsWithTimeline>, &WaveformsWithTimeline::kLayout},
    {36, "FrequencyModulator", "FM", kSource, kPlain100, &Create<FrequencyModulator>,
     &FrequencyModulator::kLayout},
};

// Ids 0 to 36 need 37 rows, so raising kHighestProcessorType without adding a row, or the reverse,
// stops the build. This checks the count alone: a new row must also stand at the position of its
// id, because the lookup goes by position and does not compare typeId.
static_assert(sizeof(kTypes) / sizeof(kTypes[0]) == kHighestProcessorType + 1);

}  // namespace

// The lookup by id that the parameter table, the type name and both creation functions go through.
// The result points into the constant table, so it stays valid for the whole run and is not the
// caller's to delete.
const ProcessorTypeInfo* FindProcessorType(int32_t typeId) {
    // The range is checked before indexing, so an id such as -1 or 37 never reaches the array. Id
    // 0 is refused here too.
    if (typeId < 1 || typeId > kHighestProcessorType) return nullptr;
    const ProcessorTypeInfo& info = kTypes[typeId];
    // Id 34 passes the range check, but its row has no class name, which is what marks a gap in
    // the numbering.
    return info.className != nullptr ? &info : nullptr;
}

// Matches by address, not by content: two layouts with equal fields are still different types.
// Each class therefore needs a layout object of its own; if two rows named the same one, the first
// would be found.
const ProcessorTypeInfo* FindProcessorTypeOfLayout(const ProcessorLayout* layout) {
    // Rows 0 and 34 hold a null layout, so without this test a null argument would match row 0 and
    // return an entry without names.
    if (layout == nullptr) return nullptr;
    for (const ProcessorTypeInfo& info : kTypes) {
        if (info.layout == layout) return &info;
    }
    return nullptr;
}

// Returns a view of the layout's parameters, not a copy of them.
ParameterTable ProcessorParameterTable(int32_t typeId) {
    const ProcessorTypeInfo* info = FindProcessorType(typeId);
    // An empty table instead of an error lets a caller loop over the result without testing the id
    // first. The layout is tested separately because a row may have a name but no layout while its
    // class is not built.
    return info != nullptr && info->layout != nullptr ? info->layout->parameters : ParameterTable();
}

// Gives the display name, which can differ from the class name: id 20 is "Gain" though its class
// is Volume. Ids without a type, such as 0, 34 or 37, give "Unknown".
PString PartialProcessor::GetTypeName(int32_t id) {
    const ProcessorTypeInfo* info = FindProcessorType(id);
    return PString(info != nullptr ? info->displayName : "Unknown");
}

// Builds a new processor on each call and hands it to the caller, who must be ready for null. Id
// 23, for example, finds the Noise row, whose factory runs Create<Noise>.
PartialProcessor* PartialProcessor::CreateByType(int32_t id) {
    const ProcessorTypeInfo* info = FindProcessorType(id);
    // Two separate refusals: the id has no type, or the type is listed but its factory is null.
    if (info == nullptr || info->factory == nullptr) return nullptr;
    return info->factory();
}

// Tests the same two conditions as CreateByType without constructing anything, so the two must
// change together.
bool PartialProcessor::CanCreateType(int32_t id) {
    const ProcessorTypeInfo* info = FindProcessorType(id);
    return info != nullptr && info->factory != nullptr;
}
