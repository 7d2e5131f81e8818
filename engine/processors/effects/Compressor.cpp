/*
 * Evens out or exaggerates the loudness differences between partials, working in place on the list
 * it is given. Process reads the one parameter for the voice, turns the percentage into a factor
 * and runs the compression kernel on each set present. The output is the input list itself, so
 * later processors see the edited sets.
 */
#include "engine/processors/effects/Compressor.h"

#include "engine/model/ProcessorLayout.h"
#include "engine/processors/shared/VoiceKey.h"
#include "synth/dsp/SpectralEffectKernels.h"
#include "synth/partials/PartialList.h"

namespace {

constexpr const char* kDescription =
    "Compressor changes the proportions between quiet and loud frequencies.\n"
    "For values 0 to 100% it amplifies quiet frequencies and attenuates loud frequencies.\n"
    "For negative values it makes loud partials even louder, and attenuates quiet partials.";

// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Compression", .format = "%.1f", .unit = "%",
     .min = -100.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 20.0f,
     .help = "Values 0% to 100% amplify quiet frequencies and attenuate loud frequencies.\n"
             "Negative values make loud partials even louder, and attenuate quiet partials.",
     .mutateId = 1},
};
// clang-format on

}  // namespace

// A version 2 chunk holds the same.
const ProcessorLayout Compressor::kLayout = {.tag = kTag,
                                             .version = kVersion,
                                             .newestVersion = 2,
                                             .parameters = kParameters,
                                             .description = kDescription};

void Compressor::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                         PartialList* in, PartialList** out) {
    // Handed on before the null check, so a null input reaches the caller as a null output.
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    // Maps -100..100 to -1..1, so the default 20 gives 0.2. Read once, so the sets of one call
    // share the same amount.
    float x = compression.GetCurrentValue(&context, VoiceKey(*this, voice, true)) / 100.0f;
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyCompression(*set, x);
    }
}
