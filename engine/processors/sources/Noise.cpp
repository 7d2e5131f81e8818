#include "engine/processors/sources/Noise.h"

#include <algorithm>
#include <iterator>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "engine/graph/ParameterMutation.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "synth/dsp/SpectrumGenerators.h"

namespace {

constexpr const char* kDescription =
    "Generate white or pink band-limited noise around the center frequency.\n"
    "For band-limited noise generation many partials are placed inside the\n"
    "frequency range, with a random offset to reduce the 'machine gun' effect.\n\n"
    "Warning! The audio level can become high, so experiment carefully!";

// The ranges are those of the relative mode, the one a new processor starts in.
// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Center Frequency", .format = "%.1f", .unit = "",
     .min = 0.0f, .max = 200.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 6.0f,
     .help = "Noise center frequency", .storedIndex = 0, .mutateId = 1},
    {.name = "Bandwidth", .format = "%.1f", .unit = "",
     .min = 1.0f, .max = 200.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 6.0f,
     .help = "Noise bandwidth", .storedIndex = 1, .mutateId = 2},
    {.name = "Amplitude", .format = "%.1p", .unit = "%",
     .min = 0.0f, .max = 1.0f, .step = 0.001f, .coarseStep = 0.1f, .defaultValue = 0.5f,
     .help = "Noise amplitude", .storedIndex = 2, .mutateId = 3},
};
// clang-format on
static_assert(std::size(kParameters) == Noise::kParameterCount);

constexpr float kAbsoluteMax = 24000.0f;
constexpr int32_t kNoiseTypes = 4;

// The most partials a band of n can hold: an even band n + 1 (n + 2 with rounding), an
// octave band at most two per step.
int32_t MostBandPartials(int32_t n) {
    return 2 * std::clamp(n, 1, Noise::kMaxHarmonics) + 8;
}

}  // namespace

const ProcessorLayout Noise::kLayout = {
    .tag = kTag, .version = kVersion, .parameters = kParameters, .description = kDescription};

Noise::Noise()
    : TemplateSource(kLayout),
      noiseType(0, "Select the noise spectrum.",
                {{0, "White"}, {1, "Pink (3 dB/octave)"}, {2, "Brown (6 dB/octave)"}, {3, "Sinc"}}),
      harmonicCount(kDefaultHarmonics, 1, kMaxHarmonics, 1, 1, "%d", "",
                    "Set number of harmonics to use for noise generation."),
      pitchBendOff(0, "Disable pitch bend for the noise generator.", {{0, "No"}, {1, "Yes"}}),
      randomize(1, "Slightly randomize frequencies to reduce the 'machine gun' effect.",
                {{0, "No"}, {1, "Yes"}}) {
    UpdateParameterRanges();
}

void Noise::UpdateParameterRanges() {
    const int32_t mode = frequencyMode.load();
    if (mode != kModeRelative && mode != kModeAbsolute) return;
    const bool relative = mode == kModeRelative;
    for (MIDIParameter* p : {&center, &bandwidth}) {
        p->max = relative ? kParameters[0].max : kAbsoluteMax;
        p->format = relative ? "%.1f" : "%.Af";
        p->unit = relative ? "" : "Hz";
        p->step = 0.1f;
        p->coarseStep = 1.0f;
        p->SetValue(p->GetValue());
    }
    center.min = 0.0f;
    bandwidth.min = 1.0f;
}

bool Noise::AbsoluteFrequencies() const {
    return frequencyMode.load() != kModeRelative;
}

int32_t Noise::MostPartials() const {
    return MostBandPartials(harmonicCount.Get());
}

void Noise::SetHarmonicCount(int32_t n) {
    harmonicCount.Set(std::clamp(n, 1, kMaxHarmonics));
    ReserveVoiceSets();
}

void Noise::Build(Partials& target, float c, float b, float a, int32_t type, int32_t n,
                  int32_t mode, bool jitter) {
    target.Clear();
    // Seeded from this processor alone: the same inputs always give the same band.
    RandomState state = StateSeededFromObject(this);
    MakeNoiseBand(target, c, b, a, mode == kModeRelative, type, n, &state, jitter);
    target.outputGain = 1.0f;  // no normalisation: the level grows with the partial count
}

void Noise::Generate(const VoiceContext& context, TemplateSourceVoice& record, uint8_t note,
                     bool force) {
    const float c = center.GetCurrentValue(&context, note);
    const float b = bandwidth.GetCurrentValue(&context, note);
    const float a = amplitude.GetCurrentValue(&context, note);
    const int32_t words[4] = {noiseType.Get(), std::clamp(harmonicCount.Get(), 1, kMaxHarmonics),
                              frequencyMode.load(), randomize.Get() != 0 ? 1 : 0};
    const float values[4] = {c, b, a, 0.0f};
    if (!force && record.generated && std::equal(values, values + 4, record.cache) &&
        std::equal(words, words + 4, record.cacheWords)) {
        return;
    }
    std::copy(values, values + 4, record.cache);
    std::copy(words, words + 4, record.cacheWords);
    record.generated = true;
    Build(record.templateSet, c, b, a, words[0], words[1], words[2], words[3] != 0);
}

void Noise::GenerateNoise(const VoiceContext* context, Partials& target, uint8_t key) {
    Build(target, center.GetCurrentValue(context, key), bandwidth.GetCurrentValue(context, key),
          amplitude.GetCurrentValue(context, key), noiseType.Get(), harmonicCount.Get(),
          frequencyMode.load(), randomize.Get() != 0);
}

void Noise::ResetToDefaults() {
    noiseType.Set(0);
    harmonicCount.Set(kDefaultHarmonics);
    ReserveVoiceSets();
    frequencyMode.store(kModeRelative);
    pitchBendOff.Set(0);
    randomize.Set(1);
    UpdateParameterRanges();
    ResetParametersToDefaults();
}

bool Noise::Randomize() {
    noiseType.Set(static_cast<int32_t>(RandomFloatInRange(0.0f, 4.0f)));
    harmonicCount.Set(static_cast<int32_t>(RandomFloatInRange(100.0f, 400.0f)));
    const bool absolute = RandomUnitFloat(nullptr) >= 0.6f;
    frequencyMode.store(absolute ? kModeAbsolute : kModeRelative);
    UpdateParameterRanges();
    center.SetValue(absolute ? RandomFloatInRange(20.0f, 10000.0f)
                             : RandomFloatInRange(2.0f, 30.0f));
    bandwidth.SetValue(absolute ? RandomFloatInRange(20.0f, 2000.0f)
                                : RandomFloatInRange(2.0f, 20.0f));
    amplitude.SetValue(RandomFloatInRange(0.2f, 0.6f));
    ReserveVoiceSets();
    return true;
}

void Noise::GetMutateOptions(PList* options) {
    AppendMutateOptions(options, {{"Shape", kShapeOption}, {"Density", kDensityOption}});
}

void Noise::Mutate(ProcessorMutateOption* option, float amount) {
    PartialProcessor::Mutate(option, amount);
    if (amount < 0.5f) return;
    if (MutateOptionApplies(option, kShapeOption)) {
        noiseType.Set(static_cast<int32_t>(RandomFloatInRange(0.0f, 4.0f)));
    }
    if (MutateOptionApplies(option, kDensityOption)) {
        harmonicCount.Set(static_cast<int32_t>(RandomFloatInRange(100.0f, 800.0f)));
        ReserveVoiceSets();
    }
}

void Noise::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(frequencyMode.load());
    buffer.WriteInt32(noiseType.Get());
    buffer.WriteInt32(harmonicCount.Get());
    buffer.WriteInt8(static_cast<int8_t>(pitchBendOff.Get()));
    buffer.WriteInt8(static_cast<int8_t>(randomize.Get()));
    buffer.WriteInt8(0);
    buffer.WriteInt8(0);
    buffer.WriteFloat(0.0f);
    buffer.WriteInt32(kParameterCount);
    WriteParameters(buffer);
}

int32_t Noise::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    constexpr int32_t kFixedBytes = 4 * 3 + 4 + 4 + 4;
    if (buffer.Remaining() < kFixedBytes) return -1;
    int32_t mode = 0;
    int32_t type = 0;
    int32_t n = 0;
    int8_t bendOff = 0;
    int8_t jitter = 0;
    int8_t reserved = 0;
    float reservedFloat = 0.0f;
    int32_t count = 0;
    buffer.ReadInt32(mode);
    buffer.ReadInt32(type);
    buffer.ReadInt32(n);
    buffer.ReadInt8(bendOff);
    buffer.ReadInt8(jitter);
    buffer.ReadInt8(reserved);
    buffer.ReadInt8(reserved);
    buffer.ReadFloat(reservedFloat);
    buffer.ReadInt32(count);
    if (type < 0 || type >= kNoiseTypes || n < 1 || n > kMaxHarmonics) return -1;
    if (!ParametersReadable(buffer, kParameterCount)) return -1;
    // The ranges of the stored mode first, so that values in Hz are not clamped to the
    // relative range.
    frequencyMode.store(mode);
    UpdateParameterRanges();
    ReadParameters(buffer, kParameterCount);
    noiseType.Set(type);
    harmonicCount.Set(n);
    pitchBendOff.Set(bendOff != 0 ? 1 : 0);
    randomize.Set(jitter != 0 ? 1 : 0);
    ReserveVoiceSets();
    return 0;
}
