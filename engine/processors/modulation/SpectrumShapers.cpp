#include "engine/processors/modulation/SpectrumShapers.h"

#include <cmath>
#include <iterator>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "engine/graph/ProcessorParameters.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/shared/ParameterMutation.h"
#include "synth/dsp/ModulationKernels.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

constexpr const char* kInharmonicityDescription =
    "Inharmonicity is the degree to which the frequencies of partials (overtones)\n"
    "depart from whole multiples of the fundamental frequency.\n"
    "Inharmonicity is present in sounds produced by string instruments, such as\n"
    "the piano or the guitar and can be precisely simulated in additive synthesis.";

// clang-format off
constexpr ParameterDescription kPWMParameters[] = {
    {.name = "PWM Duty Cycle", .format = "%.3f", .unit = "%",
     .min = 50.0f, .max = 1.0f, .step = 0.001f, .coarseStep = 5.0f, .defaultValue = 20.0f,
     .help = "PWM duty cycle from 1% to 50%"},
};
constexpr ParameterDescription kInharmonicityParameters[] = {
    {.name = "Inharmonicity", .format = "%.3f", .unit = "",
     .min = 0.0f, .max = 4.0f, .step = 0.001f, .coarseStep = 1.0f, .defaultValue = 3.0f,
     .help = "Inharmonicity amount; bigger values mean more inharmonicity"},
};
constexpr ParameterDescription kPitchBendParameters[] = {
    {.name = "Pitch Bend Range", .format = "%.2f", .unit = "semitones",
     .min = 0.0f, .max = 48.0f, .step = 1.0f, .coarseStep = 1.0f, .defaultValue = 2.0f,
     .help = "Pitch bend range in semitones", .storedIndex = 0},
    {.name = "Pitch Bend", .format = "%.3f", .unit = "%",
     .min = -100.0f, .max = 100.0f, .step = 0.001f, .coarseStep = 5.0f, .defaultValue = 0.0f,
     .help = "Pitch bend between -100% and +100%", .storedIndex = 1},
};
// clang-format on

constexpr int32_t kPWMTypes = 3;

// The int32 setting and the parameters of a one-setting chunk.
void WriteSettingChunk(PBuffer& buffer, uint32_t tag, int32_t version, const int32_t* setting,
                       const TList<MIDIParameter*>& parameters, ParameterTable table) {
    buffer.WriteInt32(static_cast<int32_t>(tag));
    buffer.WriteInt32(version);
    if (setting != nullptr) buffer.WriteInt32(*setting);
    FlattenParameters(parameters, table, buffer);
}

}  // namespace

// PWM

const ProcessorLayout PWM::kLayout = {.tag = PWM::kTag,
                                      .version = PWM::kVersion,
                                      .parameters = kPWMParameters,
                                      .description = "Pulse width modulation."};

PWM::PWM() : PartialProcessor(kLayout) {}

PWM::~PWM() = default;

void PWM::Process(const VoiceContext& context, int32_t, uint64_t, uint64_t, PartialList* in,
                  PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    const float d = duty.GetCurrentValue(&context, VoiceKey(context)) / 100.0f;
    const int32_t kind = type.load();
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyPWM(*set, d, kind);
    }
}

void PWM::ResetToDefaults() {
    type.store(defaultType);
    ResetParametersToDefaults(parameters, kPWMParameters);
}

bool PWM::Randomize() {
    type.store(static_cast<int32_t>(RandomFloatInRange(0.0f, static_cast<float>(kPWMTypes))) %
               kPWMTypes);
    duty.SetValue(RandomFloatInRange(duty.min, duty.max));
    return true;
}

void PWM::GetMutateOptions(PList* options) {
    AddMutateOption(options, duty.name, 1);
    AddMutateOption(options, PString("PWM Type"), 2);
}

void PWM::Mutate(ProcessorMutateOption* option, float amount) {
    if (MutateOptionApplies(option, 1)) MoveByRandom(duty, amount);
    if (MutateOptionApplies(option, 2) && amount >= 0.5f) {
        type.store(static_cast<int32_t>(RandomFloatInRange(0.0f, static_cast<float>(kPWMTypes))) %
                   kPWMTypes);
    }
}

void PWM::FlattenSpecific(PBuffer& buffer) {
    const int32_t kind = type.load();
    WriteSettingChunk(buffer, kTag, kVersion, &kind, parameters, kPWMParameters);
}

int32_t PWM::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    int32_t kind = 0;
    buffer.ReadInt32(kind);
    type.store(kind);
    UnflattenParameters(parameters, kPWMParameters, std::ssize(kPWMParameters), buffer);
    return 0;
}

// Inharmonicity

const ProcessorLayout Inharmonicity::kLayout = {.tag = Inharmonicity::kTag,
                                                .version = Inharmonicity::kVersion,
                                                .parameters = kInharmonicityParameters,
                                                .description = kInharmonicityDescription};

Inharmonicity::Inharmonicity() : PartialProcessor(kLayout) {}

Inharmonicity::~Inharmonicity() = default;

float Inharmonicity::CoefficientOfAmount(float value) {
    return std::pow(10.0f, value - 7.0f);
}

float Inharmonicity::PianoCoefficient(int32_t note) {
    // Equal temperament at 440 Hz, whatever the sound's tuning: the fit is for a piano.
    const float f0 = 440.0f * std::exp2((static_cast<float>(note) - 69.0f) / 12.0f);
    return std::exp(2.54f * std::log(f0) - 24.6f);
}

void Inharmonicity::Process(const VoiceContext& context, int32_t, uint64_t, uint64_t,
                            PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    const uint8_t key = VoiceKey(context);
    const float b = pianoMode.load() != 0
                        ? PianoCoefficient(key)
                        : CoefficientOfAmount(amount.GetCurrentValue(&context, key));
    for (Partials* set : in->sets) {
        if (set == nullptr) continue;
        ApplyInharmonicity(*set, b);
        UpdateIncrements(*set, context.Rate());
    }
}

void Inharmonicity::ResetToDefaults() {
    pianoMode.store(0);
    ResetParametersToDefaults(parameters, kInharmonicityParameters);
}

bool Inharmonicity::Randomize() {
    pianoMode.store(RandomUnitFloat() >= 0.5f ? 1 : 0);
    amount.SetValue(RandomFloatInRange(amount.min, amount.max));
    return true;
}

void Inharmonicity::GetMutateOptions(PList* options) {
    AddMutateOption(options, amount.name, 1);
}

void Inharmonicity::Mutate(ProcessorMutateOption* option, float value) {
    if (MutateOptionApplies(option, 1)) MoveByRandom(amount, value);
}

void Inharmonicity::FlattenSpecific(PBuffer& buffer) {
    const int32_t piano = pianoMode.load();
    WriteSettingChunk(buffer, kTag, kVersion, &piano, parameters, kInharmonicityParameters);
}

int32_t Inharmonicity::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    int32_t piano = 0;
    buffer.ReadInt32(piano);
    pianoMode.store(piano);
    UnflattenParameters(parameters, kInharmonicityParameters, std::ssize(kInharmonicityParameters),
                        buffer);
    return 0;
}

// PitchBendCC

const ProcessorLayout PitchBendCC::kLayout = {
    .tag = PitchBendCC::kTag,
    .version = PitchBendCC::kVersion,
    .parameters = kPitchBendParameters,
    .description = "Pitch bending controlled by MIDI CC or automation."};

PitchBendCC::PitchBendCC() : PartialProcessor(kLayout) {}

PitchBendCC::~PitchBendCC() = default;

void PitchBendCC::Process(const VoiceContext& context, int32_t, uint64_t, uint64_t, PartialList* in,
                          PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    const uint8_t key = VoiceKey(context);
    const float semitones = range.GetCurrentValue(&context, key);
    const float percent = bend.GetCurrentValue(&context, key);
    // Bend in percent of the range: +100 % is the whole range up.
    const float factor = std::exp2(semitones * percent / 1200.0f);
    for (Partials* set : in->sets) {
        if (set != nullptr) ScaleTargetFrequencies(*set, factor);
    }
}

void PitchBendCC::ResetToDefaults() {
    ResetParametersToDefaults(parameters, kPitchBendParameters);
}

bool PitchBendCC::Randomize() {
    return false;
}

void PitchBendCC::GetMutateOptions(PList* options) {
    AddMutateOption(options, range.name, 1);
    AddMutateOption(options, bend.name, 2);
}

void PitchBendCC::Mutate(ProcessorMutateOption* option, float value) {
    if (MutateOptionApplies(option, 1)) MoveByRandom(range, value);
    if (MutateOptionApplies(option, 2)) MoveByRandom(bend, value);
}

void PitchBendCC::FlattenSpecific(PBuffer& buffer) {
    WriteSettingChunk(buffer, kTag, kVersion, nullptr, parameters, kPitchBendParameters);
}

int32_t PitchBendCC::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    UnflattenParameters(parameters, kPitchBendParameters, std::ssize(kPitchBendParameters), buffer);
    return 0;
}
