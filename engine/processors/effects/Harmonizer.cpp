#include "engine/processors/effects/Harmonizer.h"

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
    "Move partials to nearest harmonics (whole number multiple of fundamental frequency).\n"
    "There is an option to use half (e.g. 1.5x, 2.5x...) or quarter harmonics (1.25x, "
    "1.5x, 1.75x...)";

constexpr const char* kGridHelp =
    "Select if partial frequencies should approach whole harmonics, or between harmonics\n"
    "\xE2\x80\xA2 Half Harmonics: 0.5x, 1x, 1.5x, 2x, 2.5x...\n"
    "\xE2\x80\xA2 Quarter Harmonics: 0.25x, 0.5x, 0.75x, 1x, 1.25x, 1.5x, 1.75x, 2x...\n";

// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Amount", .format = "%.1f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 50.0f,
     .help = "Amount of harmonization (0%-100%)"},
};
// clang-format on

}  // namespace

const ProcessorLayout Harmonizer::kLayout = {.tag = Harmonizer::kTag,
                                             .version = Harmonizer::kVersion,
                                             .parameters = kParameters,
                                             .description = kDescription};

Harmonizer::Harmonizer()
    : PartialProcessor(kLayout),
      grid(1, kGridHelp,
           {{1, "Whole Harmonics"}, {2, "Half Harmonics"}, {4, "Quarter Harmonics"}}) {}

Harmonizer::~Harmonizer() = default;

void Harmonizer::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                         PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    float x = amount.GetCurrentValue(&context, VoiceKey(*this, voice, true)) / 100.0f;
    int32_t g = grid.Get();
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyHarmonize(*set, x, g);
    }
}

void Harmonizer::ResetVoice(int32_t voice) {
    PartialProcessor::ResetVoice(voice);
}

void Harmonizer::ResetToDefaults() {
    ResetParametersToDefaults(parameters, kParameters);
    grid.Set(1);
}

bool Harmonizer::Randomize() {
    amount.SetValue(RandomFloatInRange(0.0f, 100.0f));
    return true;
}

void Harmonizer::GetMutateOptions(PList* options) {
    AddMutateOption(options, amount.name, 1);
}

void Harmonizer::Mutate(ProcessorMutateOption* option, float x) {
    if (option == nullptr) return;
    for (ProcessorParameterMutateOption* entry : option->parameters) {
        if (entry != nullptr && entry->id == 1 && entry->Applies()) MoveByRandom(amount, x);
    }
}

void Harmonizer::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    FlattenParameters(parameters, kParameters, buffer);
    grid.Flatten(buffer);
}

int32_t Harmonizer::UnflattenSpecific(PBuffer& buffer) {
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || version < 1 || version > 2) return -1;
    if (version == 1) {
        UnflattenParameters(parameters, kParameters, std::ssize(kParameters), buffer);
        grid.Set(1);
        return 0;
    }
    // The grid follows Amount: it is checked first, so that a chunk refused for it leaves
    // Amount as it was.
    const int32_t start = buffer.position;
    MIDIParameter probe(kParameters[0]);
    probe.Unflatten(buffer);
    TData<int32_t> storedGrid(1, "", {});
    if (storedGrid.Unflatten(buffer) != 0) {
        buffer.position = start;
        return -1;
    }
    buffer.position = start;
    UnflattenParameters(parameters, kParameters, std::ssize(kParameters), buffer);
    grid.Unflatten(buffer);
    return 0;
}
