/*
 * Pulls the target frequencies of a voice's partial sets toward a harmonic grid, in place and
 * without adding sets. Process reads Amount and the grid once per block and applies them to each
 * set in the list. The class keeps no state per voice, so it needs no voice handling of its own.
 * Saving and loading must agree on the order Amount, then grid, since the grid is a separate
 * record behind the parameters.
 */
#include "engine/processors/effects/Harmonizer.h"

#include "base/attributes/DataItem.h"
#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/shared/VoiceKey.h"
#include "synth/dsp/SpectralEffectKernels.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"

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
     .help = "Amount of harmonization (0%-100%)", .mutateId = 1},
};
// clang-format on

constexpr SettingChoice kGrids[] = {
    {1, "Whole Harmonics"}, {2, "Half Harmonics"}, {4, "Quarter Harmonics"}};

// The row sets neither randomized nor mutateId, so Amount is the one entry here with a mutation
// id.
constexpr SettingDescription kSettings[] = {
    {.name = "Snap To",
     .value = SettingOf(&Harmonizer::grid),
     .defaultValue = 1,
     .choices = kGrids,
     .help = kGridHelp},
};

}  // namespace

const ProcessorLayout Harmonizer::kLayout = {.tag = kTag,
                                             .version = kVersion,
                                             .parameters = kParameters,
                                             .settings = kSettings,
                                             .description = kDescription};

Harmonizer::Harmonizer() : PartialProcessor(kLayout) {}

void Harmonizer::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                         PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    // Amount becomes a fraction: the default of 50 gives x = 0.5.
    float x = amount.GetCurrentValue(&context, VoiceKey(*this, voice, true)) / 100.0f;
    int32_t g = grid.load();
    // As a bend: the increments follow the moved targets, or a note that starts harmonized
    // would sound its source's frequencies.
    for (Partials* set : in->sets) {
        if (set == nullptr) continue;
        ApplyHarmonize(*set, x, g);
        UpdateIncrements(*set, context.Rate());
    }
}

void Harmonizer::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    WriteParameters(buffer);
    DataItem(grid.load()).Flatten(buffer);
}

int32_t Harmonizer::UnflattenSpecific(PBuffer& buffer) {
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || version < 1 || version > 2) return -1;
    // Amount, and the grid after it, are tried first: a chunk refused for either leaves
    // both as they were.
    const int32_t start = buffer.position;
    // The probe is a throwaway parameter built from the same table row. It parses the stored
    // Amount and moves the buffer on to the grid without touching the live parameter.
    MIDIParameter probe(kParameters[0]);
    if (probe.Unflatten(buffer) != 0) return -1;
    // Version 1 has no grid: whole harmonics.
    DataItem storedGrid(1);
    if (version == 2) {
        const int32_t read = storedGrid.Unflatten(buffer);
        // A record in the older layout still yields a value, so that result counts as success;
        // other nonzero results refuse the chunk.
        if (read != 0 && read != DataItem::kOlderLayout) return -1;
    }
    // Both records have parsed, so the buffer goes back to Amount and this time the live parameter
    // is read.
    buffer.position = start;
    ReadParameters(buffer, static_cast<int32_t>(kLayout.parameters.size()));
    // The value is already known from the trial; reading it again moves the position past the grid
    // record, so the buffer ends behind the chunk's data.
    if (version == 2) storedGrid.Unflatten(buffer);
    grid.store(storedGrid.AsInt32());
    return 0;
}
