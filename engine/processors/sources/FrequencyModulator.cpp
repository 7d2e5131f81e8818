/*
 * Turns a frequency ratio and a modulation index into a spectrum of partials. A voice goes through
 * Generate, which compares the current inputs with those in its record and returns early when
 * nothing changed. The editors go through GenerateSpectrum, which builds on each call. Both end in
 * Build, so a voice and an editor reading the same values ask for the same spectrum.
 */
#include "engine/processors/sources/FrequencyModulator.h"

#include <algorithm>
#include <iterator>

#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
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
     .help = "Carrier/modulator frequency ratio", .storedIndex = 0, .mutateId = 1},
    {.name = "Index", .format = "%.Af", .unit = "",
     .min = 0.1f, .max = 50.0f, .step = 0.01f, .coarseStep = 0.1f, .defaultValue = 2.0f,
     .help = "Modulation index", .storedIndex = 1, .mutateId = 2},
};
// clang-format on
static_assert(std::size(kParameters) == FrequencyModulator::kParameterCount);

// Refuses a negative count and leaves the stored value untouched; 0 is accepted.
bool NotNegative(int32_t& stored) {
    return stored >= 0;
}

// The sideband count, then the number of parameters (always both).
constexpr SettingDescription kSettings[] = {
    {.name = "Sidebands",
     .value = SettingOf(&FrequencyModulator::sidebandCount),
     .defaultValue = FrequencyModulator::kDefaultSidebands,
     .accept = &NotNegative,
     .displayMin = 0,
     .displayMax = FrequencyModulator::kSpectrumLimit,
     .help = "Number of sidebands kept with the sound; changing it rebuilds the spectrum,\n"
             "which always holds the carrier and the sidebands up to order 149."},
    {.name = "Parameters", .countsParameters = true},
};

void Build(Partials& target, float r, float i) {
    // The limit covers the carrier and two sidebands for each of the orders 1 to 149: 1 + 2 x 149
    // = 299 partials, which fit in 300. MostPartials reports the same constant, so both must
    // change together.
    MakeFMSpectrum(target, r, i, FrequencyModulator::kSpectrumLimit);
    // The partials keep the Bessel amplitudes: no normalisation.
    target.outputGain = 1.0f;
}

}  // namespace

const ProcessorLayout FrequencyModulator::kLayout = {.tag = kTag,
                                                     .version = kVersion,
                                                     .parameters = kParameters,
                                                     .settings = kSettings,
                                                     .description = kDescription};

// Fills the record's template set for the note. The parameters are read at the note, so a key
// change rebuilds the set only if it changes one of their values.
void FrequencyModulator::Generate(const VoiceContext& context, TemplateSourceVoice& record,
                                  uint8_t note, bool force) {
    const float r = ratio.GetCurrentValue(&context, note);
    const float i = index.GetCurrentValue(&context, note);
    const int32_t n = sidebandCount.load();
    // The floats are compared exactly, so even the smallest movement of a parameter rebuilds the
    // spectrum. The generated flag guards the first call, when the cache holds no inputs of a real
    // build, and force skips the comparison altogether.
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

// Works without a voice record, so it neither reads nor changes what a voice has cached.
void FrequencyModulator::GenerateSpectrum(const VoiceContext* context, Partials& target,
                                          uint8_t key) {
    Build(target, ratio.GetCurrentValue(context, key), index.GetCurrentValue(context, key));
}
