/*
 * Adds, for the incoming partial sets of a voice, copies at another frequency ratio and turns the
 * originals down to make room for them. Process edits the list it receives and passes that same
 * list on. The copies come from copies_, addressed by voice and list position, so voice count
 * changes and voice resets have to reach that store as well as the base class. The multiplier
 * lives outside the parameter table, so the chunk code writes and reads it separately, and loading
 * changes nothing until the whole chunk has proved readable.
 */
#include "engine/processors/effects/DuplicatePartials.h"

#include <cmath>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/shared/VoiceKey.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

constexpr const char* kDescription =
    "Multiply the duplicated partial frequencies and mix with the original partials.\n"
    "Some interesting frequency ratios are offered. With detune option.";

// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Mix", .format = "%.Af", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 100.0f,
     .help = "Amplitude of the duplicated partials (0%-100%)",
     .storedIndex = 0, .mutateId = 1},
    {.name = "Detune", .format = "%.Af", .unit = "%",
     .min = -2.0f, .max = 2.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Detune amount for the duplicated partials (-2% - +2%)",
     .storedIndex = 1, .storedFromCount = 2, .mutateId = 3},
};
// clang-format on

constexpr float kThird = 0.3333333f;

// Randomize and a strong mutation choose among the drawn ratios.
constexpr DecimalChoice kRatios[] = {
    {0.25f, "1/4", true},
    {kThird, "1/3", true},
    {0.5f, "1/2", true},
    {1.125f, "9/8 (Major Tone)"},
    {1.2f, "6/5 (Minor Third)"},
    {1.25f, "5/4 (Major Third)"},
    {1.3333333f, "4/3 (Perfect Fourth)"},
    {1.5f, "3/2 (Perfect Fifth)"},
    {1.6f, "8/5 (Minor Sixth)"},
    {1.6666666f, "5/3 (Major Sixth)"},
    {1.75f, "7/4 (Harmonic Seventh)"},
    {1.8f, "9/5 (Minor Seventh)"},
    {1.875f, "15/8 (Major Seventh)"},
    {2.0f, "2 (Octave)", true},
    {2.5f, "2.5"},
    {3.0f, "3", true},
    {3.5f, "3.5"},
    {4.0f, "4", true},
};

// The chunk writes the multiplier itself, ahead of the parameters.
constexpr SettingDescription kSettings[] = {
    {.name = "Multiplier",
     .randomized = true,
     .mutateId = DuplicatePartials::kMultiplierOption,
     .label = "Freq. Multiplier",
     .help = "Select frequency multiplier",
     .decimal = DecimalOf(&DuplicatePartials::multiplier),
     .decimalDefault = DuplicatePartials::kDefaultMultiplier,
     .decimalChoices = kRatios},
};

}  // namespace

const ProcessorLayout DuplicatePartials::kLayout = {.tag = kTag,
                                                    .version = kVersion,
                                                    .parameters = kParameters,
                                                    .settings = kSettings,
                                                    .description = kDescription};

// The base class must receive the layout first: mix and detune are references bound to
// Parameter(0) and Parameter(1) right after it is constructed. They depend on the row order of
// kParameters.
DuplicatePartials::DuplicatePartials() : PartialProcessor(kLayout) {}

void DuplicatePartials::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                                PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    uint8_t key = VoiceKey(*this, voice, false);
    float f = mix.GetCurrentValue(&context, key) / 100.0f;
    // At Mix 0 the list goes on untouched, without silent copies for later stages to render.
    if (f == 0.0f) return;
    float d = detune.GetCurrentValue(&context, key);
    // The original keeps 1 - f/2 of its level and the copy gets f times that. Mix 100 gives 0.5
    // and 0.5, Mix 50 gives 0.75 and 0.375.
    float h = 1.0f - f / 2.0f;
    float l = h * f;
    // Detune is a percentage on top of the ratio: multiplier 0.5 with Detune 2 gives 1.02 * 0.5 =
    // 0.51.
    float m = (d / 100.0f + 1.0f) * multiplier.load();
    // Counted before the loop because AddItem lengthens this same list; a live count would go on
    // copying the copies.
    const int32_t incoming = in->sets.CountItems();
    for (int32_t i = 0; i < incoming; ++i) {
        Partials* source = in->sets.ItemAt(i);
        if (source == nullptr) continue;
        // The copy must be filled before the source is scaled: l already contains h, so a later
        // fill would apply h twice.
        Partials* copy = copies_.Refill(voice, i, *source);
        // Without a copy the loop ends, and this source and those after it keep their full level.
        if (copy == nullptr) return;
        ScaleTargetFrequencies(*copy, m);
        UpdateIncrements(*copy, context.Rate());
        ScaleAmplitudes(*copy, l);
        in->sets.AddItem(copy);
        ScaleAmplitudes(*source, h);
    }
}

void DuplicatePartials::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    // The capacity is read before Resize runs, so the decision on new storage rests on the old
    // size.
    copies_.Resize(count, NeedsNewVoiceStorage(count, copies_.Capacity()));
}

void DuplicatePartials::ResetVoice(int32_t voice) {
    copies_.ResetVoice(voice);
    PartialProcessor::ResetVoice(voice);
}

void DuplicatePartials::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(0);
    buffer.WriteFloat(multiplier.load());
    WriteParameters(buffer);
}

int32_t DuplicatePartials::UnflattenSpecific(PBuffer& buffer) {
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || version < 1 || version > 2) return -1;
    int32_t reserved = 0;
    float m = kDefaultMultiplier;
    // Eight bytes cover the reserved integer and the multiplier that follow the tag and version.
    if (buffer.Remaining() < 8) return -1;
    buffer.FetchInt32(reserved);
    buffer.FetchFloat(m);
    // A damaged multiplier would scale every copy's frequency to no number.
    if (!std::isfinite(m)) return -1;
    // Older files stored a third rounded; the choice list holds the longer value.
    if (std::floor(m * 1000.0f) == 333.0f) m = kThird;
    // Version 1 stored Mix only; Detune keeps its value.
    const int32_t count = version == 1 ? 1 : 2;
    // Last check before anything is stored: a refusal up to here leaves multiplier, Mix and Detune
    // as they were.
    if (!ParametersReadable(buffer, count)) return -1;
    multiplier.store(m);
    ReadParameters(buffer, count);
    return 0;
}
