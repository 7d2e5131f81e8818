/*
 * Two processors that apply a filter slope or a resonant peak to the partials of a voice, in
 * place. At each block Process reads the parameters for the voice's key and hands them to a shared
 * kernel, set by set. Frequency and bandwidth are either harmonic numbers or hertz, and the mode
 * decides their ranges, so whoever changes the mode must call UpdateParameterRanges afterwards.
 * Randomize keeps to that order: mode, ranges, then values.
 */
#include "engine/processors/filters/ControllerFilters.h"

#include <iterator>

#include "base/curves/ShapeCurves.h"
#include "base/system/Random.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/shared/FrequencyModeChoices.h"
#include "engine/processors/shared/VoiceKey.h"
#include "synth/dsp/FilterKernels.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"

namespace {

constexpr const char* kFilterDescription =
    "High-pass, low-pass, band-pass or band-reject filter controllable MIDI CC's or "
    "automation.\n'Bandwidth' for HPF and LPF means the frequency range between the 0dB and "
    "fully attenuated signal.\nThis filter works on either harmonics or absolute frequencies.";
constexpr const char* kResonanceDescription =
    "Resonant filter that is controlled by time or MIDI CC's.\nThis filter makes a resonant "
    "peak in the spectrum.\nIt works on either harmonics or absolute frequencies.";

// Frequency and bandwidth as a new processor has them, in the harmonic mode; the mode
// gives them their ranges (SetFrequencyRanges).
// clang-format off
constexpr ParameterDescription kFilterParameters[] = {
    {.name = "Frequency", .format = "%.1f", .unit = "",
     .min = 0.0f, .max = 200.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 6.0f,
     .help = "Filter cutoff frequency", .storedIndex = 0, .mutateId = 1},
    {.name = "Bandwidth", .format = "%.1f", .unit = "",
     .min = 1.0f, .max = 200.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 3.0f,
     .help = "[b]LP/HP[/b]: transition band between passband and stopband\n"
             "[b]BP/BR[/b]: bandwidth around center frequency", .storedIndex = 1, .mutateId = 2},
    {.name = "Curve", .format = "%.1p", .unit = "",
     .min = 0.0f, .max = 1.0f, .step = 0.01f, .coarseStep = 0.1f, .defaultValue = 0.2f,
     .help = "Filter slope shape", .storedIndex = 2, .mutateId = 3},
};

// Stored as centre, gain, bandwidth, curve.
constexpr ParameterDescription kResonanceParameters[] = {
    {.name = "Center Frequency", .format = "%.1f", .unit = "",
     .min = 0.0f, .max = 200.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 6.0f,
     .help = "Resonance center frequency", .storedIndex = 0, .mutateId = 1},
    {.name = "Resonator Bandwidth", .format = "%.1f", .unit = "",
     .min = 1.0f, .max = 200.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 3.0f,
     .help = "Resonance bandwidth", .storedIndex = 2, .mutateId = 2},
    {.name = "Gain", .format = "%.2f", .unit = "dB",
     .min = -30.0f, .max = 30.0f, .step = 0.01f, .coarseStep = 0.1f, .defaultValue = 3.0f,
     .help = "Resonance gain in decibels", .storedIndex = 1, .mutateId = 3},
    {.name = "Curve", .format = "%.1p", .unit = "",
     .min = 0.0f, .max = 1.0f, .step = 0.01f, .coarseStep = 0.1f, .defaultValue = 0.2f,
     .help = "Resonance shape", .storedIndex = 3, .mutateId = 4},
};
// clang-format on

constexpr int32_t kTypeCount = 4;
// Bounds what KnownShape accepts from a chunk; the assertion below ties it to the menu.
constexpr int32_t kShapeCount = 4;

// Serves both the chunk check and SetFrequencyRanges, so a mode that loads is also one that has
// ranges.
bool IsKnownMode(int32_t mode) {
    return mode == kFilterModeHertz || mode == kFilterModeHarmonics;
}

// What a chunk may hold.
bool KnownType(int32_t& stored) {
    // The value comes by reference, but these three checks leave it as it is and only accept or
    // refuse it.
    return stored >= 0 && stored < kTypeCount;
}
bool KnownMode(int32_t& stored) {
    return IsKnownMode(stored);
}
bool KnownShape(int32_t& stored) {
    return stored >= 0 && stored < kShapeCount;
}

// The chunk check and Randomize both work with the numbers 0 to 3, so a new type needs a row here
// and a higher kTypeCount.
constexpr SettingChoice kTypeChoices[] = {
    {kFilterLowPass, "LP"},
    {kFilterHighPass, "HP"},
    {kFilterBandPass, "BP"},
    {kFilterBandReject, "BR"},
};
// The mode menu is shared with other code and uses its own constants. If the two sets of numbers
// drifted apart, a choice in the menu would select the wrong mode here.
static_assert(kFilterModeHertz == kFrequencyModeHertz &&
              kFilterModeHarmonics == kFrequencyModeHarmonics);
constexpr SettingChoice kShapeChoices[] = {
    {kFilterShapeExponential, "Exponential"},
    {kFilterShapeExponentialConnecting, "Exponential Connecting"},
    {kFilterShapeSinc, "Sinc"},
    {kFilterShapeBrickwall, "Brickwall"},
};
// A row added without raising the count, or the reverse, stops the build instead of leaving a menu
// choice that chunks can't hold.
static_assert(std::size(kTypeChoices) == kTypeCount && std::size(kShapeChoices) == kShapeCount);

constexpr const char* kShapeHelp =
    "Select the shape of the resonant peak.\nThe first two options have an additional curve "
    "setting.";

// Both write two reserved words after their settings; random presets are drawn by the
// classes themselves, as the mode decides the frequencies' ranges.
constexpr SettingDescription kFilterSettings[] = {
    {.name = "Filter Type",
     .value = SettingOf(&FilterCC::filterType),
     .accept = &KnownType,
     .randomLow = 0,
     .randomHigh = kTypeCount - 1,
     .mutateId = 4,
     .choices = kTypeChoices,
     .label = "Filter",
     .help = "Select the filter type:\n[b]LP[/b]: low-pass filter\n[b]HP[/b]: high-pass "
             "filter\n[b]BP[/b]: band-pass filter\n[b]BR[/b]: band-reject filter"},
    {.name = "Frequency Mode",
     .value = SettingOf(&FilterCC::frequencyMode),
     .defaultValue = kFilterModeHarmonics,
     .accept = &KnownMode,
     .choices = kFrequencyModeChoices,
     .label = "Mode",
     .help = "Select if the filter should work on harmonics or absolute frequencies."},
    {.name = "Shape",
     .value = SettingOf(&FilterCC::shape),
     .accept = &KnownShape,
     .choices = kShapeChoices,
     .help = kShapeHelp},
    {.name = "Reserved"},
    {.name = "Reserved"},
};
constexpr SettingDescription kResonanceSettings[] = {
    {.name = "Frequency Mode",
     .value = SettingOf(&ResonanceCC::frequencyMode),
     .defaultValue = kFilterModeHarmonics,
     .accept = &KnownMode,
     .choices = kFrequencyModeChoices,
     .label = "Mode",
     .help = "Select if the resonance filter should work on harmonics or absolute "
             "frequencies.\nOn harmonics the peak follows the note that is pressed;\non "
             "frequencies it stays at the same frequency (from 0 to half the sampling rate)\n"
             "whatever note is pressed."},
    {.name = "Shape",
     .value = SettingOf(&ResonanceCC::shape),
     .defaultValue = kFilterShapeSinc,
     .accept = &KnownShape,
     .choices = kShapeChoices,
     .help = kShapeHelp},
    {.name = "Reserved"},
    {.name = "Reserved"},
};

// Frequency and bandwidth take the ranges of the mode; their values are not clamped.
void SetFrequencyRanges(MIDIParameter& frequency, MIDIParameter& bandwidth, int32_t mode) {
    // An unknown mode leaves the ranges of the last known one in place.
    if (!IsKnownMode(mode)) return;
    const bool hertz = mode == kFilterModeHertz;
    // Both parameters share everything but the lower limit: up to 24000 Hz in the one mode, up to
    // harmonic 200 in the other. The step stays 0.1 in either.
    for (MIDIParameter* p : {&frequency, &bandwidth}) {
        p->max = hertz ? 24000.0f : 200.0f;
        p->step = 0.1f;
        p->coarseStep = 1.0f;
        p->format = hertz ? "%.Af" : "%.1f";
        p->unit = hertz ? "Hz" : "";
    }
    frequency.min = 0.0f;
    // The bandwidth's range starts at 1 and not at 0, so it does not include a zero width.
    bandwidth.min = 1.0f;
}

// The mode Randomize picks and the lowest frequency and bandwidth it draws.
int32_t RandomMode(float* low) {
    // Harmonics are the more frequent outcome: a draw of 0.3 gives harmonics with a lowest value
    // of 2, a draw of 0.7 gives hertz with a lowest value of 20.
    const bool hertz = RandomUnitFloat() >= 0.6f;
    *low = hertz ? 20.0f : 2.0f;
    return hertz ? kFilterModeHertz : kFilterModeHarmonics;
}

// Draws from a narrower span than the parameters allow, so random presets stay in the lower part
// of the range: 20 to 10000 Hz of a possible 24000, or harmonics 2 to 30 of a possible 200. The
// low value must come from RandomMode for the same mode, or the units would not match.
void RandomizeFrequencies(MIDIParameter& frequency, MIDIParameter& bandwidth, int32_t mode,
                          float low) {
    const bool hertz = mode == kFilterModeHertz;
    frequency.SetValue(RandomFloatInRange(low, hertz ? 10000.0f : 30.0f));
    bandwidth.SetValue(RandomFloatInRange(low, hertz ? 2000.0f : 20.0f));
}

// Uses the parameter's full range as it stands at the call. For frequency and bandwidth that would
// be too wide, so they have their own function above.
void SetRandomInRange(MIDIParameter& p) {
    p.SetValue(RandomFloatInRange(p.min, p.max));
}

}  // namespace

// FilterCC

const ProcessorLayout FilterCC::kLayout = {.tag = kTag,
                                           .version = kVersion,
                                           .parameters = kFilterParameters,
                                           .settings = kFilterSettings,
                                           .description = kFilterDescription};

// Reads the stored mode, so a new mode must be stored before this call.
void FilterCC::UpdateParameterRanges() {
    SetFrequencyRanges(*Parameter(kFrequency), *Parameter(kBandwidth), frequencyMode.load());
}

void FilterCC::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                       PartialList* in, PartialList** out) {
    // The input list itself is passed on and its sets are changed in place; a null input is passed
    // on as null.
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    // The parameters are evaluated for this key, so that controllers depending on the note give
    // each voice its own values.
    const uint8_t key = VoiceKey(*this, voice, false);
    const float frequency = Parameter(kFrequency)->GetCurrentValue(&context, key);
    const float bandwidth = Parameter(kBandwidth)->GetCurrentValue(&context, key);
    // Converted once per block, as every set of the voice uses the same exponent.
    const float exponent = ShapeToExponent(Parameter(kCurve)->GetCurrentValue(&context, key));
    // Each setting is loaded once before the loop. A change made while the block is computed can't
    // give two sets of the same voice different types, modes or shapes.
    const int32_t type = filterType.load();
    const int32_t mode = frequencyMode.load();
    const int32_t s = shape.load();
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyFilterShape(*set, type, mode, frequency, bandwidth, s, exponent);
    }
}

bool FilterCC::Randomize() {
    // Truncation turns the draw into 0 to 3, so 3.7 becomes 3. A draw of exactly 4.0 would give 4,
    // which is no type, and is brought back to 3 when stored.
    const int32_t type = static_cast<int32_t>(RandomFloatInRange(0.0f, 4.0f));
    float low = 0.0f;
    const int32_t mode = RandomMode(&low);
    filterType.store(type < kTypeCount ? type : kTypeCount - 1);
    frequencyMode.store(mode);
    // Must stand between storing the mode and setting the values, so that the new frequency and
    // bandwidth meet the ranges of the mode they were drawn for.
    UpdateParameterRanges();
    RandomizeFrequencies(*Parameter(kFrequency), *Parameter(kBandwidth), mode, low);
    SetRandomInRange(*Parameter(kCurve));
    // The shape is not drawn: each random filter preset gets the same one, whatever was set
    // before.
    shape.store(0);
    return true;
}

// ResonanceCC

const ProcessorLayout ResonanceCC::kLayout = {.tag = kTag,
                                              .version = kVersion,
                                              .parameters = kResonanceParameters,
                                              .settings = kResonanceSettings,
                                              .description = kResonanceDescription};

// The same ranges as the filter's, with the centre in the place of the cutoff frequency.
void ResonanceCC::UpdateParameterRanges() {
    SetFrequencyRanges(*Parameter(kCenter), *Parameter(kBandwidth), frequencyMode.load());
}

// Works as the filter's Process does, but with a gain in decibels in place of a filter type.
void ResonanceCC::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                          PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    const uint8_t key = VoiceKey(*this, voice, false);
    const float center = Parameter(kCenter)->GetCurrentValue(&context, key);
    const float bandwidth = Parameter(kBandwidth)->GetCurrentValue(&context, key);
    const float gain = Parameter(kGain)->GetCurrentValue(&context, key);
    const float exponent = ShapeToExponent(Parameter(kCurve)->GetCurrentValue(&context, key));
    // Loaded once here, so that one block uses the same mode and shape for all its sets.
    const int32_t mode = frequencyMode.load();
    const int32_t s = shape.load();
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyResonance(*set, mode, center, gain, bandwidth, s, exponent);
    }
}

// Follows the filter's order, with the mode and its ranges settled before the frequencies are
// drawn.
bool ResonanceCC::Randomize() {
    float low = 0.0f;
    const int32_t mode = RandomMode(&low);
    frequencyMode.store(mode);
    UpdateParameterRanges();
    RandomizeFrequencies(*Parameter(kCenter), *Parameter(kBandwidth), mode, low);
    // The whole range of -30 to 30 dB is open, so a random preset may cut around the centre as
    // well as boost it.
    SetRandomInRange(*Parameter(kGain));
    SetRandomInRange(*Parameter(kCurve));
    // Fixed like the filter's, but with another shape.
    shape.store(2);
    return true;
}
