/*
 * Splits incoming partial sets into the sum and difference tones of ring modulation with a sine. A
 * copy from copies_ is shifted up and appended, while the source itself is shifted down, so no set
 * is left at the original pitch. The mode decides whether the modulator value is a shift in hertz
 * or in harmonics, and UpdateParameterRange fits the parameter's limits and display to it. The
 * copies are kept by voice and list position, so voice count changes and resets are passed on to
 * them.
 */
#include "engine/processors/effects/RingModulator.h"

#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/shared/VoiceKey.h"
#include "synth/dsp/SpectralEffectKernels.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

constexpr const char* kDescription =
    "Ring modulation is the multiplication of two bipolar audio signals by each other.\n"
    "In additive synthesis additional partials appear as the sum and difference of the\n"
    "carrier and modulator frequencies. The original partials are not present in the \n"
    "resulting signal. The modulator is a simple sine wave with frequency control. \n"
    "For 'key follow' you need to specify the modulator in harmonics.";

// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Modulator", .format = "%.2f", .unit = "",
     .min = 0.0f, .max = 20.0f, .step = 0.01f, .coarseStep = 0.1f, .defaultValue = 10.0f,
     .help = "Modulator Frequency (either in hertz or in harmonics)",
     .randomLow = 0.01f, .randomHigh = 1.1f, .mutateId = 1},
};
// clang-format on

// Only the two modes exist; a chunk with another is refused before it changes the range.
bool IsMode(int32_t& stored) {
    // The value is only tested and stays unchanged, although the reference would allow a
    // correction.
    return stored == RingModulator::kModeHertz || stored == RingModulator::kModeHarmonics;
}

constexpr SettingChoice kModeChoices[] = {
    {RingModulator::kModeHertz, "Hertz"},
    {RingModulator::kModeHarmonics, "Harmonics"},
};

// Random presets keep the mode.
constexpr SettingDescription kSettings[] = {
    {.name = "Mode",
     .value = SettingOf(&RingModulator::mode),
     .defaultValue = RingModulator::kModeHarmonics,
     .accept = &IsMode,
     .choices = kModeChoices,
     .help = "The unit of the modulator frequency.\nFor 'key follow' you need to specify the "
             "modulator in harmonics."},
};

}  // namespace

const ProcessorLayout RingModulator::kLayout = {.tag = kTag,
                                                .version = kVersion,
                                                .parameters = kParameters,
                                                .settings = kSettings,
                                                .description = kDescription};

// Reads the mode, so a new mode has to be stored before the call. The harmonics branch repeats the
// limits of the table row, because an earlier switch to hertz has overwritten them. The current
// value is not written here.
void RingModulator::UpdateParameterRange() {
    if (mode.load() == kModeHarmonics) {
        modulator.min = 0.0f;
        modulator.max = 20.0f;
        modulator.step = 0.01f;
        modulator.coarseStep = 0.1f;
        modulator.format = "%.2f";
    } else {
        modulator.min = 0.0f;
        modulator.max = 8000.0f;
        modulator.step = 0.1f;
        modulator.coarseStep = 1.0f;
        modulator.format = "%.Af";
    }
    modulator.unit = "";
}

void RingModulator::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                            PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    float m = modulator.GetCurrentValue(&context, VoiceKey(*this, voice, false));
    // A shift of 0 would put both tones on the original frequency, so the sets pass through
    // unchanged and no copies are added.
    if (m == 0.0f) return;
    const bool harmonics = mode.load() == kModeHarmonics;
    // Fixed before the loop, because the appended copies would otherwise be modulated in turn.
    const int32_t incoming = in->sets.CountItems();
    for (int32_t i = 0; i < incoming; ++i) {
        Partials* source = in->sets.ItemAt(i);
        if (source == nullptr) continue;
        // The copy must be taken before the source moves. For a partial at 440 Hz and a modulator
        // of 100 Hz the results are 540 and 340; copying after the downward shift would give 340 +
        // 100 = 440, the original again.
        Partials* upper = copies_.Refill(voice, i, *source);
        // Ends the loop with this source and the later ones unshifted.
        if (upper == nullptr) return;
        if (harmonics) {
            ShiftTargetFrequencies(*upper, m);
            ShiftTargetFrequencies(*source, -m);
        } else {
            ShiftTargetFrequenciesHz(*upper, m);
            ShiftTargetFrequenciesHz(*source, -m);
        }
        // Both sets have new targets, so both need their increments recomputed at the current
        // rate.
        UpdateIncrements(*source, context.Rate());
        UpdateIncrements(*upper, context.Rate());
        in->sets.AddItem(upper);
    }
}

void RingModulator::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    // Asks about the copies' own capacity, which is kept separately from the base class's voice
    // storage.
    copies_.Resize(count, NeedsNewVoiceStorage(count, copies_.Capacity()));
}

void RingModulator::ResetVoice(int32_t voice) {
    // The voice's copies are reset along with the base state, so that a new note does not start
    // from those of the last one.
    copies_.ResetVoice(voice);
    PartialProcessor::ResetVoice(voice);
}
