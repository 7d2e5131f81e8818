/*
 * Maps a stored type id to its names, processor class, flags and factory through one constant
 * table. The id is the row index, so a row's position must equal its typeId. Flags are sums of
 * ProcessorFlags bits: 199 is the default 71 plus 128 for the live view. A caller must test the
 * factory for null before calling it, because a type can be found and still not be creatable.
 */
#include "engine/ProcessorTypes.h"

#include "engine/ADSREnvelopeProcessor.h"
#include "engine/Adder.h"
#include "engine/Detune.h"
#include "engine/NoisePartials.h"
#include "engine/SimpleWaveforms.h"
#include "engine/SourcePartials.h"
#include "engine/Splitter.h"

namespace {

// Each instantiation gives the table a plain function pointer. T needs a default constructor, and
// the new object belongs to the caller.
template <typename T>
PartialProcessor* Create() {
    return new T();
}

// Indexed by type id; id 34 was never given out. A null factory marks a type whose class
// is not part of the engine yet.
const ProcessorTypeInfo kTypes[] = {
    {0, nullptr, nullptr, 0, 0, nullptr},
    {1, "SourcePartials", "Partial Editor", 1, 71, &Create<SourcePartials>},
    {2, "Adder", "Adder", 2, 71, &Create<Adder>},
    {3, "Splitter", "Splitter", 3, 71, &Create<Splitter>},
    {4, "ADSREnvelopeProcessor", "ADSR Envelope", 0, 463, &Create<ADSREnvelopeProcessor>},
    {5, "Filter", "Filter", 0, 199, nullptr},
    {6, "Tremolo", "Tremolo", 0, 199, nullptr},
    {7, "Vibrato", "Vibrato", 0, 199, nullptr},
    {8, "PartialScope", "Partial Viewer", 0, 2, nullptr},
    {9, "PWM", "PWM", 0, 327, nullptr},
    {10, "Inharmonicity", "Inharmonicity", 0, 327, nullptr},
    {11, "OctaveFilter", "Octave Filter", 0, 231, nullptr},
    {12, "OctaveFilterCC", "Octave Filter CC", 0, 375, nullptr},
    {13, "HarmonicsSetterCC", "Harmonic Modifier", 0, 343, nullptr},
    {14, "EvenOddHarmonicsCC", "Even/Odd Harmonics Filter", 0, 343, nullptr},
    {15, "ResonanceCC", "Resonance CC", 0, 327, nullptr},
    {16, "PitchBendCC", "Pitch Bend CC", 0, 71, nullptr},
    {17, "TremoloCC", "Tremolo CC", 0, 327, nullptr},
    {18, "VibratoCC", "Vibrato CC", 0, 327, nullptr},
    {19, "Detune", "Detune", 0, 327, &Create<Detune>},
    {20, "Volume", "Gain", 0, 327, &Create<Volume>},
    {21, "SimpleWaveforms", "Waveforms", 1, 327, &Create<SimpleWaveforms>},
    {22, "FilterCC", "Filter CC", 0, 327, nullptr},
    {23, "Noise", "Noise", 1, 327, nullptr},
    {24, "Delay", "Delay", 0, 327, nullptr},
    {25, "Decay", "Decay", 0, 199, nullptr},
    {26, "RandomDecay", "Random Decay", 0, 327, nullptr},
    {27, "InstrumentEnvelope", "Natural Envelope", 0, 79, nullptr},
    {28, "Harmonizer", "Harmonizer", 0, 359, nullptr},
    {29, "Irregulator", "Jitter&Shimmer CC", 0, 359, nullptr},
    {30, "DuplicatePartials", "Duplicate", 0, 327, nullptr},
    {31, "Compressor", "Compressor", 0, 327, nullptr},
    {32, "NoisePartials", "Noise Editor", 1, 71, &Create<NoisePartials>},
    {33, "RingModulator", "Ring Modulator", 0, 327, nullptr},
    {34, nullptr, nullptr, 0, 0, nullptr},
    {35, "WaveformsWithTimeline", "Wave Morpher", 1, 327, nullptr},
    {36, "FrequencyModulator", "FM", 1, 327, nullptr},
};

// Ids 0 to 36 need 37 rows. This checks the number of rows, not their order: two swapped rows
// would still compile and give each id the other's type.
static_assert(sizeof(kTypes) / sizeof(kTypes[0]) == kHighestProcessorType + 1);

}  // namespace

const ProcessorTypeInfo* FindProcessorType(int32_t typeId) {
    // Checked before indexing, since a stored id can hold any number, including a negative one.
    if (typeId < 1 || typeId > kHighestProcessorType) return nullptr;
    const ProcessorTypeInfo& info = kTypes[typeId];
    // Id 34 passes the range check but has no class name, so it gives null; id 5 gives its entry,
    // with a null factory.
    return info.className != nullptr ? &info : nullptr;
}
