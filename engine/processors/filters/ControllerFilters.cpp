#include "engine/processors/filters/ControllerFilters.h"

#include <cmath>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "base/curves/ShapeCurves.h"
#include "base/system/Random.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"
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
     .help = "Filter cutoff frequency", .storedIndex = 0},
    {.name = "Bandwidth", .format = "%.1f", .unit = "",
     .min = 1.0f, .max = 200.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 3.0f,
     .help = "[b]LP/HP[/b]: transition band between passband and stopband\n"
             "[b]BP/BR[/b]: bandwidth around center frequency", .storedIndex = 1},
    {.name = "Curve", .format = "%.1p", .unit = "",
     .min = 0.0f, .max = 1.0f, .step = 0.01f, .coarseStep = 0.1f, .defaultValue = 0.2f,
     .help = "Filter slope shape", .storedIndex = 2},
};

// Stored as centre, gain, bandwidth, curve.
constexpr ParameterDescription kResonanceParameters[] = {
    {.name = "Center Frequency", .format = "%.1f", .unit = "",
     .min = 0.0f, .max = 200.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 6.0f,
     .help = "Resonance center frequency", .storedIndex = 0},
    {.name = "Resonator Bandwidth", .format = "%.1f", .unit = "",
     .min = 1.0f, .max = 200.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 3.0f,
     .help = "Resonance bandwidth", .storedIndex = 2},
    {.name = "Gain", .format = "%.2f", .unit = "dB",
     .min = -30.0f, .max = 30.0f, .step = 0.01f, .coarseStep = 0.1f, .defaultValue = 3.0f,
     .help = "Resonance gain in decibels", .storedIndex = 1},
    {.name = "Curve", .format = "%.1p", .unit = "",
     .min = 0.0f, .max = 1.0f, .step = 0.01f, .coarseStep = 0.1f, .defaultValue = 0.2f,
     .help = "Resonance shape", .storedIndex = 3},
};
// clang-format on

constexpr int32_t kTypeCount = 4;
constexpr int32_t kShapeCount = 4;
constexpr int32_t kFilterTypeOption = 4;

bool IsKnownMode(int32_t mode) {
    return mode == kFilterModeHertz || mode == kFilterModeHarmonics;
}

bool IsKnownShape(int32_t shape) {
    return shape >= 0 && shape < kShapeCount;
}

// Frequency and bandwidth take the ranges of the mode; their values are not clamped.
void SetFrequencyRanges(MIDIParameter& frequency, MIDIParameter& bandwidth, int32_t mode) {
    if (!IsKnownMode(mode)) return;
    const bool hertz = mode == kFilterModeHertz;
    for (MIDIParameter* p : {&frequency, &bandwidth}) {
        p->max = hertz ? 24000.0f : 200.0f;
        p->step = 0.1f;
        p->coarseStep = 1.0f;
        p->format = hertz ? "%.Af" : "%.1f";
        p->unit = hertz ? "Hz" : "";
    }
    frequency.min = 0.0f;
    bandwidth.min = 1.0f;
}

// The mode Randomize picks and the lowest frequency and bandwidth it draws.
int32_t RandomMode(float* low) {
    const bool hertz = RandomUnitFloat() >= 0.6f;
    *low = hertz ? 20.0f : 2.0f;
    return hertz ? kFilterModeHertz : kFilterModeHarmonics;
}

void RandomizeFrequencies(MIDIParameter& frequency, MIDIParameter& bandwidth, int32_t mode,
                          float low) {
    const bool hertz = mode == kFilterModeHertz;
    frequency.SetValue(RandomFloatInRange(low, hertz ? 10000.0f : 30.0f));
    bandwidth.SetValue(RandomFloatInRange(low, hertz ? 2000.0f : 20.0f));
}

void SetRandomInRange(MIDIParameter& p) {
    p.SetValue(RandomFloatInRange(p.min, p.max));
}

// The int32 header fields of a chunk, read aside before they are applied.
struct StoredSettings {
    int32_t type = 0;
    int32_t mode = 0;
    int32_t shape = 0;
};

}  // namespace

const ProcessorLayout FilterCC::kLayout = {.tag = FilterCC::kTag,
                                           .version = FilterCC::kVersion,
                                           .parameters = kFilterParameters,
                                           .description = kFilterDescription};

FilterCC::FilterCC() : ParameterEffect(kLayout) {
    UpdateParameterRanges();
}

void FilterCC::UpdateParameterRanges() {
    SetFrequencyRanges(*Parameter(kFrequency), *Parameter(kBandwidth), frequencyMode.load());
}

void FilterCC::ResetToDefaults() {
    filterType.store(0);
    frequencyMode.store(kFilterModeHarmonics);
    shape.store(0);
    ParameterEffect::ResetToDefaults();
    UpdateParameterRanges();
}

void FilterCC::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                       PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    const uint8_t key = KeyOf(voice);
    const float frequency = Parameter(kFrequency)->GetCurrentValue(&context, key);
    const float bandwidth = Parameter(kBandwidth)->GetCurrentValue(&context, key);
    const float exponent = ShapeToExponent(Parameter(kCurve)->GetCurrentValue(&context, key));
    const int32_t type = filterType.load();
    const int32_t mode = frequencyMode.load();
    const int32_t s = shape.load();
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyFilterShape(*set, type, mode, frequency, bandwidth, s, exponent);
    }
}

bool FilterCC::Randomize() {
    const int32_t type = static_cast<int32_t>(RandomFloatInRange(0.0f, 4.0f));
    float low = 0.0f;
    const int32_t mode = RandomMode(&low);
    filterType.store(type < kTypeCount ? type : kTypeCount - 1);
    frequencyMode.store(mode);
    UpdateParameterRanges();
    RandomizeFrequencies(*Parameter(kFrequency), *Parameter(kBandwidth), mode, low);
    SetRandomInRange(*Parameter(kCurve));
    shape.store(0);
    return true;
}

void FilterCC::GetMutateOptions(PList* options) {
    ParameterEffect::GetMutateOptions(options);
    if (options == nullptr) return;
    auto* option = new ProcessorParameterMutateOption();
    option->name = "Filter Type";
    option->id = kFilterTypeOption;
    options->AddItem(option);
}

void FilterCC::Mutate(ProcessorMutateOption* option, float amount) {
    ParameterEffect::Mutate(option, amount);
    if (option == nullptr || amount < 0.5f) return;
    const ProcessorParameterMutateOption* entry = option->Find(kFilterTypeOption);
    if (entry == nullptr || !entry->Applies()) return;
    const int32_t type = static_cast<int32_t>(RandomFloatInRange(0.0f, 4.0f));
    filterType.store(type < kTypeCount ? type : kTypeCount - 1);
}

void FilterCC::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(filterType.load());
    buffer.WriteInt32(frequencyMode.load());
    buffer.WriteInt32(shape.load());
    buffer.WriteInt32(0);
    buffer.WriteInt32(0);
    FlattenAllParameters(buffer);
}

int32_t FilterCC::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    if (buffer.Remaining() < 20) return -1;
    StoredSettings stored;
    int32_t unused = 0;
    buffer.ReadInt32(stored.type);
    buffer.ReadInt32(stored.mode);
    buffer.ReadInt32(stored.shape);
    buffer.ReadInt32(unused);
    buffer.ReadInt32(unused);
    if (stored.type < 0 || stored.type >= kTypeCount || !IsKnownMode(stored.mode) ||
        !IsKnownShape(stored.shape)) {
        return -1;
    }
    if (UnflattenAllParameters(buffer) != 0) return -1;
    filterType.store(stored.type);
    frequencyMode.store(stored.mode);
    shape.store(stored.shape);
    UpdateParameterRanges();
    return 0;
}

const ProcessorLayout ResonanceCC::kLayout = {.tag = ResonanceCC::kTag,
                                              .version = ResonanceCC::kVersion,
                                              .parameters = kResonanceParameters,
                                              .description = kResonanceDescription};

ResonanceCC::ResonanceCC() : ParameterEffect(kLayout) {
    UpdateParameterRanges();
}

void ResonanceCC::UpdateParameterRanges() {
    SetFrequencyRanges(*Parameter(kCenter), *Parameter(kBandwidth), frequencyMode.load());
}

void ResonanceCC::ResetToDefaults() {
    frequencyMode.store(kFilterModeHarmonics);
    shape.store(2);
    ParameterEffect::ResetToDefaults();
    UpdateParameterRanges();
}

void ResonanceCC::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                          PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    const uint8_t key = KeyOf(voice);
    const float center = Parameter(kCenter)->GetCurrentValue(&context, key);
    const float bandwidth = Parameter(kBandwidth)->GetCurrentValue(&context, key);
    const float gain = Parameter(kGain)->GetCurrentValue(&context, key);
    const float exponent = ShapeToExponent(Parameter(kCurve)->GetCurrentValue(&context, key));
    const int32_t mode = frequencyMode.load();
    const int32_t s = shape.load();
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyResonance(*set, mode, center, gain, bandwidth, s, exponent);
    }
}

bool ResonanceCC::Randomize() {
    float low = 0.0f;
    const int32_t mode = RandomMode(&low);
    frequencyMode.store(mode);
    UpdateParameterRanges();
    RandomizeFrequencies(*Parameter(kCenter), *Parameter(kBandwidth), mode, low);
    SetRandomInRange(*Parameter(kGain));
    SetRandomInRange(*Parameter(kCurve));
    shape.store(2);
    return true;
}

void ResonanceCC::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(frequencyMode.load());
    buffer.WriteInt32(shape.load());
    buffer.WriteInt32(0);
    buffer.WriteInt32(0);
    FlattenAllParameters(buffer);
}

int32_t ResonanceCC::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    if (buffer.Remaining() < 16) return -1;
    StoredSettings stored;
    int32_t unused = 0;
    buffer.ReadInt32(stored.mode);
    buffer.ReadInt32(stored.shape);
    buffer.ReadInt32(unused);
    buffer.ReadInt32(unused);
    if (!IsKnownMode(stored.mode) || !IsKnownShape(stored.shape)) return -1;
    if (UnflattenAllParameters(buffer) != 0) return -1;
    frequencyMode.store(stored.mode);
    shape.store(stored.shape);
    UpdateParameterRanges();
    return 0;
}
