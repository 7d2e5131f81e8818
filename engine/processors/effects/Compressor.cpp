#include "engine/processors/effects/Compressor.h"

#include <iterator>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/graph/ProcessorParameters.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/shared/ParameterMutation.h"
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
             "Negative values make loud partials even louder, and attenuate quiet partials."},
};
// clang-format on

}  // namespace

const ProcessorLayout Compressor::kLayout = {.tag = Compressor::kTag,
                                             .version = Compressor::kVersion,
                                             .parameters = kParameters,
                                             .description = kDescription};

Compressor::Compressor() : PartialProcessor(kLayout) {}

Compressor::~Compressor() = default;

void Compressor::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                         PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    float x = compression.GetCurrentValue(&context, VoiceKey(*this, voice, true)) / 100.0f;
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyCompression(*set, x);
    }
}

void Compressor::ResetVoice(int32_t voice) {
    PartialProcessor::ResetVoice(voice);
}

void Compressor::ResetToDefaults() {
    ResetParametersToDefaults(parameters, kParameters);
}

bool Compressor::Randomize() {
    compression.SetValue(RandomFloatInRange(-100.0f, 100.0f));
    return true;
}

void Compressor::GetMutateOptions(PList* options) {
    AddMutateOption(options, compression.name, 1);
}

void Compressor::Mutate(ProcessorMutateOption* option, float amount) {
    if (option == nullptr) return;
    for (ProcessorParameterMutateOption* entry : option->parameters) {
        if (entry != nullptr && entry->id == 1 && entry->Applies()) {
            MoveByRandom(compression, amount);
        }
    }
}

void Compressor::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    FlattenParameters(parameters, kParameters, buffer);
}

int32_t Compressor::UnflattenSpecific(PBuffer& buffer) {
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || version < 1 || version > 2) return -1;
    UnflattenParameters(parameters, kParameters, std::ssize(kParameters), buffer);
    return 0;
}
