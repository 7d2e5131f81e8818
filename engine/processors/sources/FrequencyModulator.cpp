#include "engine/processors/sources/FrequencyModulator.h"

#include <algorithm>
#include <iterator>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "engine/graph/ProcessorParameters.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/shared/ParameterMutation.h"
#include "engine/processors/shared/StoredParameters.h"
#include "synth/dsp/SpectrumGenerators.h"

namespace {

constexpr const char* kDescription =
    "Frequency modulation (FM) is a form of sound synthesis whereby the frequency of a "
    "waveform\nis changed by modulating its frequency with a modulator. The frequency of an "
    "oscillator is\naltered in accordance with the amplitude of a modulating signal.\nFM "
    "synthesis can create both harmonic and inharmonic sounds. To synthesize harmonic "
    "sounds,\nthe modulating signal must have a harmonic relationship to the original "
    "carrier signal.\nAs the amount of frequency modulation increases, the sound grows "
    "progressively complex.\nThrough the use of modulators with frequencies that are "
    "non-integer multiples of the carrier\nsignal (i.e.inharmonic), inharmonic bell-like and "
    "percussive spectra can be created.";

// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Ratio (Fc/Fm)", .format = "%.4f", .unit = "",
     .min = 0.1f, .max = 20.0f, .step = 0.0001f, .coarseStep = 0.1f, .defaultValue = 4.0f,
     .help = "Carrier/modulator frequency ratio", .storedIndex = 0},
    {.name = "Index", .format = "%.Af", .unit = "",
     .min = 0.1f, .max = 50.0f, .step = 0.01f, .coarseStep = 0.1f, .defaultValue = 2.0f,
     .help = "Modulation index", .storedIndex = 1},
};
// clang-format on
static_assert(std::size(kParameters) == FrequencyModulator::kParameterCount);

void Build(Partials& target, float r, float i) {
    MakeFMSpectrum(target, r, i, FrequencyModulator::kSpectrumLimit);
    // The partials keep the Bessel amplitudes: no normalisation.
    target.outputGain = 1.0f;
}

}  // namespace

const ProcessorLayout FrequencyModulator::kLayout = {.tag = FrequencyModulator::kTag,
                                                     .version = FrequencyModulator::kVersion,
                                                     .parameters = kParameters,
                                                     .description = kDescription};

FrequencyModulator::FrequencyModulator() : TemplateSource(kLayout) {}

FrequencyModulator::~FrequencyModulator() = default;

void FrequencyModulator::Generate(const VoiceContext& context, TemplateSourceVoice& record,
                                  uint8_t note, bool force) {
    const float r = ratio.GetCurrentValue(&context, note);
    const float i = index.GetCurrentValue(&context, note);
    const int32_t n = sidebandCount.load();
    if (!force && record.generated && record.cache[0] == r && record.cache[1] == i &&
        record.cacheWords[0] == n) {
        return;
    }
    record.cache[0] = r;
    record.cache[1] = i;
    record.cacheWords[0] = n;
    record.generated = true;
    Build(record.templateSet, r, i);
}

void FrequencyModulator::GenerateSpectrum(const VoiceContext* context, Partials& target,
                                          uint8_t key) {
    Build(target, ratio.GetCurrentValue(context, key), index.GetCurrentValue(context, key));
}

void FrequencyModulator::ResetToDefaults() {
    sidebandCount.store(kDefaultSidebands);
    ResetParametersToDefaults(parameters, kParameters);
}

bool FrequencyModulator::Randomize() {
    ratio.SetValue(RandomFloatInRange(ratio.min, ratio.max));
    index.SetValue(RandomFloatInRange(index.min, index.max));
    return true;
}

void FrequencyModulator::GetMutateOptions(PList* options) {
    AddMutateOption(options, ratio.name, 1);
    AddMutateOption(options, index.name, 2);
}

void FrequencyModulator::Mutate(ProcessorMutateOption* option, float amount) {
    if (MutateOptionApplies(option, 1)) MoveByRandom(ratio, amount);
    if (MutateOptionApplies(option, 2)) MoveByRandom(index, amount);
}

void FrequencyModulator::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(sidebandCount.load());
    buffer.WriteInt32(kParameterCount);
    FlattenParameters(parameters, kParameters, buffer);
}

int32_t FrequencyModulator::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    if (buffer.Remaining() < 8) return -1;
    int32_t n = 0;
    int32_t storedCount = 0;
    buffer.ReadInt32(n);
    buffer.ReadInt32(storedCount);  // always both parameters
    if (n < 0) return -1;
    if (!StoredParametersRead(kParameters, kParameterCount, buffer)) return -1;
    UnflattenParameters(parameters, kParameters, kParameterCount, buffer);
    sidebandCount.store(n);
    return 0;
}
