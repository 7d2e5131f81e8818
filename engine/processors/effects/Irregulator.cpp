/*
 * Gives the partials of a voice slow random movement in frequency and amplitude. Process reads
 * eight parameter values, splits them into four for jitter and four for shimmer, and redraws a
 * pair of depth and rate tables when its four values differ from the key of the last draw. The
 * tables serve all voices, while the running state of the oscillators sits in two processor slots
 * on each partial set. A flag per voice makes the first block after a reset clear those slots.
 * Loading and resetting to defaults blank the keys, so the next block draws new tables.
 */
#include "engine/processors/effects/Irregulator.h"

#include <algorithm>
#include <iterator>

#include "base/attributes/DataItem.h"
#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "engine/graph/ParameterMutation.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/shared/VoiceKey.h"
#include "synth/dsp/LFOShape.h"
#include "synth/dsp/SpectralEffectKernels.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsSlots.h"

namespace {

constexpr const char* kDescription =
    "This module introduces random fluctuations in partial frequencies\n"
    "(jitter) and amplitudes (shimmer) to make sounds more natural.";

constexpr const char* kShapeHelp =
    "Select LFO shape. In most cases a random shape should be used.\n";

// Strong shimmer sounds broken: random presets keep both shimmer depths below 40 %.
// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Jitter", .format = "%.1f", .unit = "+/- Hz",
     .min = 0.0f, .max = 20.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 3.0f,
     .help = "Average fluctuation of partial frequencies (Hz)",
     .storedIndex = 0, .mutateId = 1},
    {.name = "Jitter Deviation", .format = "%.1f", .unit = "Hz",
     .min = 0.0f, .max = 20.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 1.0f,
     .help = "Maximum deviation from average fluctuation (Hz)",
     .storedIndex = 1, .mutateId = 2},
    {.name = "Jitter Rate", .format = "%.1f", .unit = "Hz",
     .min = 0.1f, .max = 10.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 3.0f,
     .help = "Average fluctuation rate of partial frequencies (Hz)",
     .storedIndex = 2, .mutateId = 3},
    {.name = "Jitter Rate Deviation", .format = "%.1f", .unit = "Hz",
     .min = 0.0f, .max = 10.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 1.0f,
     .help = "Maximum deviation from average fluctuation rate (Hz)",
     .storedIndex = 3, .mutateId = 4},
    {.name = "Shimmer", .format = "%.1f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 15.0f,
     .help = "Average fluctuation of partial amplitudes (%)", .storedIndex = 4,
     .randomHigh = 40.0f, .mutateId = 5},
    {.name = "Shimmer Deviation", .format = "%.1f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 8.0f,
     .help = "Maximum deviation from average fluctuation (%)", .storedIndex = 5,
     .randomHigh = 40.0f, .mutateId = 6},
    {.name = "Shimmer Rate", .format = "%.1f", .unit = "Hz",
     .min = 0.1f, .max = 10.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 1.0f,
     .help = "Average fluctuation rate of partial amplitudes (Hz)",
     .storedIndex = 6, .mutateId = 7},
    {.name = "Shimmer Rate Deviation", .format = "%.1f", .unit = "Hz",
     .min = 0.0f, .max = 10.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.5f,
     .help = "Maximum deviation from average fluctuation rate (Hz)",
     .storedIndex = 7, .mutateId = 8},
};
// clang-format on

constexpr SettingChoice kShapes[] = {
    {kLFOSine, "Sine"}, {kLFORandomSine1, "Random Sine 1"}, {kLFORandomSine2, "Random Sine 2"}};

// The shape is drawn as it always was (the random presets and mutations stay as they were):
// not by the table, which neither randomizes nor mutates it.
constexpr SettingDescription kSettings[] = {
    {.name = "LFO Shape",
     .value = SettingOf(&Irregulator::shape),
     .defaultValue = kLFOSine,
     .choices = kShapes,
     .help = kShapeHelp},
};

// Truncation turns the draw into an index: 2.7 becomes 2, the last shape. The clamp keeps a draw
// of exactly 3.0 inside the three entries.
int32_t RandomShape() {
    auto i = static_cast<int32_t>(RandomFloatInRange(0.0f, 3.0f));
    return kShapes[std::clamp(i, 0, 2)].value;
}

// Searches the same choices the setting offers, so a shape added to kShapes is also accepted when
// a chunk is loaded.
bool IsOfferedShape(int32_t s) {
    return std::any_of(std::begin(kShapes), std::end(kShapes),
                       [s](const SettingChoice& offered) { return offered.value == s; });
}

// Sets the length for good: BuildTables overwrites the entries present and never resizes, so a
// table left empty here would stay empty.
void FillTable(TArray<float>& table) {
    table.Reserve(Irregulator::kTableSize);
    table.SetCount(Irregulator::kTableSize);
    for (float& x : table) x = 0.0f;
}

}  // namespace

// The comparison is exact, so a change of Jitter from 3.0 to 3.01 already counts as different. The
// blank key of -1 lies below the minimum of every parameter and so cannot match values within
// their ranges.
bool Irregulator::TableKey::Matches(const float (&v)[4]) const {
    return std::equal(std::begin(v), std::end(v), std::begin(values));
}

const ProcessorLayout Irregulator::kLayout = {.tag = Irregulator::kTag,
                                              .version = Irregulator::kVersion,
                                              .parameters = kParameters,
                                              .settings = kSettings,
                                              .description = kDescription};

// Caches the parameters in table order, on which the split in Process relies: 0 to 3 are jitter, 4
// to 7 shimmer. The tables start as zeros with blank keys, so the first Process fills them.
Irregulator::Irregulator() : PartialProcessor(kLayout), shape(kLFOSine) {
    for (int32_t i = 0; i < kParameterCount; ++i) {
        settings[i] = Parameter(i);
    }
    FillTable(jitterDepth);
    FillTable(jitterRate);
    FillTable(shimmerDepth);
    FillTable(shimmerRate);
}

// Only the keys are blanked; the tables keep their old numbers until the next Process redraws
// them.
void Irregulator::InvalidateTables() {
    jitterKey = TableKey();
    shimmerKey = TableKey();
}

// Looking at the first value is enough, because BuildTables writes a key as a whole and a depth is
// never negative within its range.
bool Irregulator::TablesBuilt() const {
    return jitterKey.values[0] >= 0.0f && shimmerKey.values[0] >= 0.0f;
}

void Irregulator::BuildTables(const float (&v)[4], const MIDIParameter& depthRange,
                              const MIDIParameter& rateRange, TArray<float>& depth,
                              TArray<float>& rate, TableKey& key) {
    // Without this exit the tables would be redrawn in every block, and the depths and rates of
    // sounding partials would jump each time.
    if (key.Matches(v)) return;
    for (float& d : depth) {
        // The clamp matters when the deviation exceeds the average: depth 0.5 with deviation 1 can
        // reach -0.5, which becomes 0.
        d = std::clamp(v[0] + (2.0f * RandomUnitFloat(nullptr) - 1.0f) * v[1], depthRange.min,
                       depthRange.max);
    }
    for (float& r : rate) {
        // Rates have a minimum of 0.1 Hz, so a wide deviation cannot stop an oscillator or give it
        // a negative rate.
        r = std::clamp(v[2] + (2.0f * RandomUnitFloat(nullptr) - 1.0f) * v[3], rateRange.min,
                       rateRange.max);
    }
    // The key holds the requested values, not the drawn ones, so the same settings match in the
    // next block.
    std::copy(std::begin(v), std::end(v), key.values);
}

void Irregulator::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t frames,
                          PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    const uint8_t key = VoiceKey(*this, voice, true);
    float v[kParameterCount];
    for (int32_t i = 0; i < kParameterCount; ++i) {
        v[i] = settings[i]->GetCurrentValue(&context, key);
    }
    const float jitter[4] = {v[0], v[1], v[2], v[3]};
    const float shimmer[4] = {v[4], v[5], v[6], v[7]};
    // The range arguments are the depth and rate parameters of each group, at offsets 0 and 2; the
    // deviations only widen the draw and lend no limits.
    BuildTables(jitter, *settings[0], *settings[2], jitterDepth, jitterRate, jitterKey);
    BuildTables(shimmer, *settings[4], *settings[6], shimmerDepth, shimmerRate, shimmerKey);

    // The count is tested first because the flags exist only after SetVoiceCount has run; before
    // that nothing is cleared and no flag is touched.
    const bool clear = voicesCleared_.Count() > 0 && voicesCleared_[voice] == 0;
    for (Partials* set : in->sets) {
        if (set == nullptr) continue;
        // Slot numbers 0 and 1 under this processor keep the jitter state apart from the shimmer
        // state, and apart from the slots of other processors on the same set.
        int32_t jitterSlot = GetProcessorSlot(*set, this, 0);
        int32_t shimmerSlot = GetProcessorSlot(*set, this, 1);
        if (clear) {
            ClearSlot(*set, jitterSlot);
            ClearSlot(*set, shimmerSlot);
        }
        ApplyJitterShimmer(*set, jitterDepth, jitterRate, shimmerDepth, shimmerRate, jitterSlot,
                           shimmerSlot, static_cast<int32_t>(frames),
                           static_cast<LFOShape>(shape.load()));
    }
    // Set after the loop, so that every set of the block is cleared and not just the first.
    if (clear) voicesCleared_[voice] = 1;
}

// Every flag returns to 0, also when the storage is kept, so each voice clears its slots in its
// next block. A count of 0 or less leaves no flags but still reserves room for one.
void Irregulator::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    int32_t capacity = voicesCleared_.Capacity();
    if (NeedsNewVoiceStorage(count, capacity)) {
        voicesCleared_.FreeAll();
        voicesCleared_.Reserve(std::max(count, 1));
    }
    voicesCleared_.SetCount(std::max(count, 0));
    for (uint8_t& cleared : voicesCleared_) cleared = 0;
}

void Irregulator::ResetVoice(int32_t voice) {
    // A voice number outside the flags is skipped here but still goes to the base class.
    if (voice >= 0 && voice < voicesCleared_.Count()) voicesCleared_[voice] = 0;
    PartialProcessor::ResetVoice(voice);
}

void Irregulator::ResetToDefaults() {
    // The table gives the shape its default.
    PartialProcessor::ResetToDefaults();
    // Needed even if the values were already at their defaults: the keys would still match, and
    // the old random draw would stay.
    InvalidateTables();
}

// The base class draws the parameters and the shape follows here. The keys need no blanking, since
// new values fail to match them in the next Process.
bool Irregulator::Randomize() {
    PartialProcessor::Randomize();
    shape.store(RandomShape());
    return true;
}

void Irregulator::GetMutateOptions(PList* options) {
    // The option number is 9, one past the mutation ids 1 to 8 of the parameters, so the two
    // cannot collide.
    AppendMutateOptions(options, {{"LFO Shape", kShapeOption}});
}

void Irregulator::Mutate(ProcessorMutateOption* option, float amount) {
    PartialProcessor::Mutate(option, amount);
    // Shapes have no in-between values, so amounts below 0.5 leave the shape alone and stronger
    // ones draw a new one, which may be the same again.
    if (amount >= 0.5f && MutateOptionApplies(option, kShapeOption)) shape.store(RandomShape());
}

// The order is fixed by the reader: header, shape record, parameter count, parameters.
void Irregulator::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    DataItem(shape.load()).Flatten(buffer);
    buffer.WriteInt32(kParameterCount);
    WriteParameters(buffer);
}

int32_t Irregulator::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    DataItem record(shape.load());
    const int32_t read = record.Unflatten(buffer);
    // The older record layout is accepted too. The four bytes are for the parameter count read
    // next.
    if ((read != 0 && read != DataItem::kOlderLayout) || buffer.Remaining() < 4) return -1;
    int32_t storedCount = 0;
    buffer.ReadInt32(storedCount);
    // The chunk always holds the eight parameters; a count that says otherwise marks a
    // corrupt chunk, and leaves the shape as it was.
    if (storedCount != kParameterCount || !ParametersReadable(buffer, kParameterCount)) return -1;
    // Only the offered shapes are played; a stored other value falls back to the sine.
    const int32_t stored = record.AsInt32();
    shape.store(IsOfferedShape(stored) ? stored : kLFOSine);
    ReadParameters(buffer, kParameterCount);
    // Loaded values equal to the last ones would match the keys, so the tables are blanked
    // explicitly to get a new draw.
    InvalidateTables();
    return 0;
}
