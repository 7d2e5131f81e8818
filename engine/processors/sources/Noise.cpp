/*
 * Places many partials in a frequency band to imitate noise. Voices reach Build through Generate,
 * which skips the work while the inputs in the record are unchanged; the editors reach it through
 * GenerateNoise, which builds on each call. The frequency mode decides the ranges of centre and
 * bandwidth, so the ranges must be updated before values for a new mode are set. The partial count
 * decides how large the voices' sets must be, so a new count has to be followed by
 * ReserveVoiceSets.
 */
#include "engine/processors/sources/Noise.h"

#include <algorithm>
#include <iterator>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "engine/graph/ParameterMutation.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/shared/FrequencyModeChoices.h"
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

// The upper limit of both centre and bandwidth in Hz, in place of the 200 they have in the
// relative mode.
constexpr float kAbsoluteMax = 24000.0f;

// The panel's choices come from a shared table with its own constants, while this class compares
// with its own, so the two must stay equal.
static_assert(Noise::kModeAbsolute == kFrequencyModeHertz &&
              Noise::kModeRelative == kFrequencyModeHarmonics);
constexpr SettingChoice kSpectra[] = {
    {0, "White"},
    {1, "Pink (3 dB/octave)"},
    {2, "Brown (6 dB/octave)"},
    {3, "Sinc"},
};
constexpr SettingChoice kNoYes[] = {{0, "No"}, {1, "Yes"}};
// Counted from the table, so a new row also widens what KnownSpectrum accepts. The draws in
// Randomize and Mutate have their own bound of 4.
constexpr auto kNoiseTypes = static_cast<int32_t>(std::size(kSpectra));

// What a chunk or the panel may give: a spectrum and a count of the ranges, a switch
// held to 0 or 1. A mode is taken as it is.
bool KnownSpectrum(int32_t& stored) {
    return stored >= 0 && stored < kNoiseTypes;
}
// A count out of range is refused here, while SetHarmonicCount clamps it.
bool KnownCount(int32_t& stored) {
    return stored >= 1 && stored <= Noise::kMaxHarmonics;
}
// Corrects the value in place and refuses nothing: 5 and -1 both become 1.
bool Switch(int32_t& stored) {
    stored = stored != 0 ? 1 : 0;
    return true;
}

// In the chunk's order. The class writes the chunk itself, as the switches are bytes of
// one word there; it draws the spectrum and the count for Randomize and Mutate as it
// always did, not by the table. The panel's mode choice also gives the frequencies the
// mode's starting values.
constexpr SettingDescription kSettings[] = {
    {.name = "Frequency Mode",
     .value = SettingOf(&Noise::frequencyMode),
     .defaultValue = Noise::kModeRelative,
     .choices = kFrequencyModeChoices,
     .label = "Mode",
     .help = "Select if the noise generator should work on harmonics or absolute frequencies."},
    {.name = "Spectrum",
     .value = SettingOf(&Noise::noiseType),
     .accept = &KnownSpectrum,
     .choices = kSpectra,
     .help = "Select the noise spectrum."},
    {.name = "Partials",
     .value = SettingOf(&Noise::harmonicCount),
     .defaultValue = Noise::kDefaultHarmonics,
     .accept = &KnownCount,
     .displayMin = 1,
     .displayMax = Noise::kMaxHarmonics,
     .help = "Set number of harmonics to use for noise generation."},
    {.name = "Disable Pitch Bending",
     .value = SettingOf(&Noise::pitchBendOff),
     .accept = &Switch,
     .choices = kNoYes,
     .help = "Disable pitch bend for the noise generator."},
    {.name = "Randomize Frequencies",
     .value = SettingOf(&Noise::randomize),
     .defaultValue = 1,
     .accept = &Switch,
     .choices = kNoYes,
     .help = "Slightly randomize frequencies to reduce the 'machine gun' effect."},
};
// The k...Setting constants index this table, and the last of them must be its last row.
static_assert(std::size(kSettings) == Noise::kRandomizeSetting + 1);

// The most partials a band of n can hold: an even band n + 1 (n + 2 with rounding), an
// octave band at most two per step.
int32_t MostBandPartials(int32_t n) {
    // A count of 200 reserves 2 x 200 + 8 = 408 partials and the largest count, 2000, reserves
    // 4008. The clamp gives a count of 0 the room of one step, 10 partials.
    return 2 * std::clamp(n, 1, Noise::kMaxHarmonics) + 8;
}

}  // namespace

const ProcessorLayout Noise::kLayout = {.tag = kTag,
                                        .version = kVersion,
                                        .parameters = kParameters,
                                        .settings = kSettings,
                                        .description = kDescription};

Noise::Noise() : TemplateSource(kLayout) {
    // By now frequencyMode and the parameter references are initialised, which the update depends
    // on.
    UpdateParameterRanges();
}

// The table can change the mode and the count alike, so both the ranges and the size of the
// voices' sets are renewed, whichever setting it was.
void Noise::SettingsChanged() {
    UpdateParameterRanges();
    ReserveVoiceSets();
}

void Noise::UpdateParameterRanges() {
    const int32_t mode = frequencyMode.load();
    if (mode != kModeRelative && mode != kModeAbsolute) return;
    const bool relative = mode == kModeRelative;
    for (MIDIParameter* p : {&center, &bandwidth}) {
        // The first row's maximum serves both parameters, as centre and bandwidth have the same
        // 200 in the table.
        p->max = relative ? kParameters[0].max : kAbsoluteMax;
        p->format = relative ? "%.1f" : "%.Af";
        p->unit = relative ? "" : "Hz";
        p->step = 0.1f;
        p->coarseStep = 1.0f;
        // Setting the value again puts it through the new limits: a centre of 5000 from the Hz
        // mode lies far above the relative maximum of 200.
        p->SetValue(p->GetValue());
    }
    center.min = 0.0f;
    bandwidth.min = 1.0f;
}

bool Noise::AbsoluteFrequencies() const {
    // Tests against the relative mode, as Build does, so an unknown mode is treated as Hz in both
    // places.
    return frequencyMode.load() != kModeRelative;
}

int32_t Noise::MostPartials() const {
    return MostBandPartials(harmonicCount.load());
}

void Noise::SetHarmonicCount(int32_t n) {
    // The count is stored first because MostPartials reads it when the sets are sized. A request
    // for 0 becomes 1, and 5000 becomes 2000.
    harmonicCount.store(std::clamp(n, 1, kMaxHarmonics));
    ReserveVoiceSets();
}

// Serves voices and editors alike, so that an editor shows the band a voice would play for the
// same inputs.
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
    // Each setting is loaded once into this array. The comparison, the cache and the build then
    // agree on one value, even if the panel changes a setting in between.
    const int32_t words[4] = {noiseType.load(), std::clamp(harmonicCount.load(), 1, kMaxHarmonics),
                              frequencyMode.load(), randomize.load() != 0 ? 1 : 0};
    // The fourth entry is a constant filler, so that the comparison and the copy can cover four
    // cache entries.
    const float values[4] = {c, b, a, 0.0f};
    if (!force && record.generated && std::equal(values, values + 4, record.cache) &&
        std::equal(words, words + 4, record.cacheWords)) {
        return;
    }
    // The record takes exactly the inputs passed to Build below; an input added to Build must also
    // be added here, or a change of it would not rebuild the band.
    std::copy(values, values + 4, record.cache);
    std::copy(words, words + 4, record.cacheWords);
    record.generated = true;
    Build(record.templateSet, c, b, a, words[0], words[1], words[2], words[3] != 0);
}

void Noise::GenerateNoise(const VoiceContext* context, Partials& target, uint8_t key) {
    Build(target, center.GetCurrentValue(context, key), bandwidth.GetCurrentValue(context, key),
          amplitude.GetCurrentValue(context, key), noiseType.load(), harmonicCount.load(),
          frequencyMode.load(), randomize.load() != 0);
}

bool Noise::Randomize() {
    // The cast cuts off the fraction, so a draw of 3.7 gives 3, the last spectrum in the table.
    noiseType.store(static_cast<int32_t>(RandomFloatInRange(0.0f, 4.0f)));
    harmonicCount.store(static_cast<int32_t>(RandomFloatInRange(100.0f, 400.0f)));
    // A uniform draw picks Hz about four times in ten.
    const bool absolute = RandomUnitFloat(nullptr) >= 0.6f;
    frequencyMode.store(absolute ? kModeAbsolute : kModeRelative);
    // Must come before the values are set: a centre drawn in Hz may reach 10000, beyond the
    // relative range.
    UpdateParameterRanges();
    center.SetValue(absolute ? RandomFloatInRange(20.0f, 10000.0f)
                             : RandomFloatInRange(2.0f, 30.0f));
    bandwidth.SetValue(absolute ? RandomFloatInRange(20.0f, 2000.0f)
                                : RandomFloatInRange(2.0f, 20.0f));
    amplitude.SetValue(RandomFloatInRange(0.2f, 0.6f));
    // The drawn count may be larger than the one the voices' sets were sized for.
    ReserveVoiceSets();
    return true;
}

void Noise::GetMutateOptions(PList* options) {
    AppendMutateOptions(options, {{"Shape", kShapeOption}, {"Density", kDensityOption}});
}

// The base class mutates first, with any amount. Below 0.5 the spectrum and the count stay as they
// are, since a redraw replaces them outright and can't be scaled by the amount. The frequency mode
// isn't redrawn here.
void Noise::Mutate(ProcessorMutateOption* option, float amount) {
    PartialProcessor::Mutate(option, amount);
    if (amount < 0.5f) return;
    if (MutateOptionApplies(option, kShapeOption)) {
        noiseType.store(static_cast<int32_t>(RandomFloatInRange(0.0f, 4.0f)));
    }
    if (MutateOptionApplies(option, kDensityOption)) {
        harmonicCount.store(static_cast<int32_t>(RandomFloatInRange(100.0f, 800.0f)));
        ReserveVoiceSets();
    }
}

// Writes the fields in the order UnflattenSpecific reads them; a change to one needs the same
// change in the other.
void Noise::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(frequencyMode.load());
    buffer.WriteInt32(noiseType.load());
    buffer.WriteInt32(harmonicCount.load());
    buffer.WriteInt8(static_cast<int8_t>(pitchBendOff.load()));
    buffer.WriteInt8(static_cast<int8_t>(randomize.load()));
    // Two zero bytes fill up the word begun by the two switches.
    buffer.WriteInt8(0);
    buffer.WriteInt8(0);
    buffer.WriteFloat(0.0f);
    buffer.WriteInt32(kParameterCount);
    WriteParameters(buffer);
}

int32_t Noise::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    // Three setting words, four bytes for the switches and their filler, a float and the parameter
    // count: 12 + 4 + 4 + 4 = 24 bytes. With these known to be there, the reads below need no
    // check of their own.
    constexpr int32_t kFixedBytes = 4 * 3 + 4 + 4 + 4;
    if (buffer.Remaining() < kFixedBytes) return -1;
    // The settings in table order: three words, then the two switches as bytes.
    int32_t stored[std::size(kSettings)] = {};
    int8_t bendOff = 0;
    int8_t jitter = 0;
    int8_t reserved = 0;
    float reservedFloat = 0.0f;
    int32_t count = 0;
    buffer.ReadInt32(stored[kModeSetting]);
    buffer.ReadInt32(stored[kSpectrumSetting]);
    buffer.ReadInt32(stored[kCountSetting]);
    buffer.ReadInt8(bendOff);
    buffer.ReadInt8(jitter);
    buffer.ReadInt8(reserved);
    buffer.ReadInt8(reserved);
    buffer.ReadFloat(reservedFloat);
    buffer.ReadInt32(count);
    stored[kPitchBendSetting] = bendOff;
    stored[kRandomizeSetting] = jitter;
    // The values are checked in a local array, so a refused chunk leaves the settings as they
    // were. The mode row has no accept function and passes unchecked.
    for (size_t k = 0; k < std::size(kSettings); ++k)
        if (kSettings[k].accept != nullptr && !kSettings[k].accept(stored[k])) return -1;
    // The last test before anything is stored: a chunk with unreadable parameters must not leave
    // new settings beside old parameter values.
    if (!ParametersReadable(buffer, kParameterCount)) return -1;
    for (size_t k = 0; k < std::size(kSettings); ++k) (this->*kSettings[k].value).store(stored[k]);
    // The ranges of the stored mode first, so that values in Hz are not clamped to the
    // relative range.
    SettingsChanged();
    ReadParameters(buffer, kParameterCount);
    return 0;
}
