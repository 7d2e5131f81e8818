/*
 * Renders pulse-width weighting, inharmonic stretching and pitch bend by changing the partial sets
 * of a voice in place. Each Process forwards its input list as output, reads its controls once for
 * the block using the voice's key, turns them into one number and applies that to the sets that
 * are present. The two effects that move frequencies also recompute the phase increments
 * afterwards, while PWM does not. Nothing is remembered between blocks, so there is no voice setup
 * and no order of calls to respect.
 */
#include "engine/processors/modulation/SpectrumShapers.h"

#include <cmath>

#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/shared/VoiceKey.h"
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
     .help = "PWM duty cycle from 1% to 50%", .mutateId = 1},
};
// The first value in each entry is what PWM::type holds and what goes to the kernel as its kind.
constexpr SettingChoice kPWMTypes[] = {
    {kPWMNormal, "Normal"}, {kPWMStrong, "Strong"}, {kPWMAggressive, "Aggressive"},
};
// Random presets may draw any of the three types, since the bounds are the first and last choice.
constexpr SettingDescription kPWMSettings[] = {
    {.name = "PWM Type", .value = SettingOf(&PWM::type), .defaultValue = PWM::kDefaultType,
     .randomized = true, .randomLow = kPWMNormal, .randomHigh = kPWMAggressive, .mutateId = 2,
     .choices = kPWMTypes,
     .help = "PWM settings:\n[b]Normal:[/b] normal/average PWM effect\n[b]Strong:[/b] stronger "
             "high harmonics\n[b]Aggressive:[/b] strongest high harmonics"},
};
// The amount is a logarithmic scale: 0 to 4 spans coefficients from 1e-7 to 1e-3, and the default
// of 3 gives 1e-4.
constexpr ParameterDescription kInharmonicityParameters[] = {
    {.name = "Inharmonicity", .format = "%.3f", .unit = "",
     .min = 0.0f, .max = 4.0f, .step = 0.001f, .coarseStep = 1.0f, .defaultValue = 3.0f,
     .help = "Inharmonicity amount; bigger values mean more inharmonicity", .mutateId = 1},
};
// A check box.
constexpr SettingChoice kNoYes[] = {{0, "No"}, {1, "Yes"}};
// A random draw of 1 switches piano mode on, and the amount then has no effect on the sound.
constexpr SettingDescription kInharmonicitySettings[] = {
    {.name = "Piano Mode", .value = SettingOf(&Inharmonicity::pianoMode),
     .randomized = true, .randomLow = 0, .randomHigh = 1,
     .choices = kNoYes, .label = "Set automatically for piano",
     .help = "When enabled, the inharmonicity is calculated automatically\nfor the piano based "
             "on the active MIDI note.\nThe above 'Inharmonicity' setting is ignored."},
};
// Neither is drawn at random: a random bend would detune the whole sound.
constexpr ParameterDescription kPitchBendParameters[] = {
    {.name = "Pitch Bend Range", .format = "%.2f", .unit = "semitones",
     .min = 0.0f, .max = 48.0f, .step = 1.0f, .coarseStep = 1.0f, .defaultValue = 2.0f,
     .help = "Pitch bend range in semitones", .storedIndex = 0,
     .randomized = false, .mutateId = 1},
    {.name = "Pitch Bend", .format = "%.3f", .unit = "%",
     .min = -100.0f, .max = 100.0f, .step = 0.001f, .coarseStep = 5.0f, .defaultValue = 0.0f,
     .help = "Pitch bend between -100% and +100%", .storedIndex = 1,
     .randomized = false, .mutateId = 2},
};
// clang-format on

}  // namespace

// PWM

const ProcessorLayout PWM::kLayout = {.tag = kTag,
                                      .version = kVersion,
                                      .parameters = kPWMParameters,
                                      .settings = kPWMSettings,
                                      .description = "Pulse width modulation."};

// Duty and type are read before the loop, so a change made while rendering cannot give the sets of
// one block different settings.
void PWM::Process(const VoiceContext& context, int32_t, uint64_t, uint64_t, PartialList* in,
                  PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    // Percent to fraction: the default of 20 becomes 0.2.
    const float d = duty.GetCurrentValue(&context, VoiceKey(context)) / 100.0f;
    const int32_t kind = type.load();
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyPWM(*set, d, kind);
    }
}

// Inharmonicity

const ProcessorLayout Inharmonicity::kLayout = {.tag = kTag,
                                                .version = kVersion,
                                                .parameters = kInharmonicityParameters,
                                                .settings = kInharmonicitySettings,
                                                .description = kInharmonicityDescription};

// Each whole step of the amount multiplies the coefficient by ten: 2 gives 1e-5 and 3 gives 1e-4.
float Inharmonicity::CoefficientOfAmount(float value) {
    return std::pow(10.0f, value - 7.0f);
}

// The coefficient grows as a power of the note's frequency, fitted in logarithms. Note 69 has f0 =
// 440, so the exponent is 2.54 * 6.087 - 24.6, about -9.14, and the result about 1.07e-4, close to
// the default amount of 3. An octave higher it is about 5.8 times larger.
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
    // Piano mode depends on the key alone, so the amount and its controllers are not even
    // evaluated. One coefficient serves all sets of the voice.
    const float b = pianoMode.load() != 0
                        ? PianoCoefficient(key)
                        : CoefficientOfAmount(amount.GetCurrentValue(&context, key));
    for (Partials* set : in->sets) {
        if (set == nullptr) continue;
        ApplyInharmonicity(*set, b);
        // Stretching moves the partial frequencies, so the increments must be derived again
        // afterwards, at the rate of this render.
        UpdateIncrements(*set, context.Rate());
    }
}

// PitchBendCC

const ProcessorLayout PitchBendCC::kLayout = {
    .tag = kTag,
    .version = kVersion,
    .parameters = kPitchBendParameters,
    .description = "Pitch bending controlled by MIDI CC or automation."};

// Both controls are evaluated for the voice's key and combined into one frequency ratio, so all
// partials move by the same interval and keep their relations to each other.
void PitchBendCC::Process(const VoiceContext& context, int32_t, uint64_t, uint64_t, PartialList* in,
                          PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    const uint8_t key = VoiceKey(context);
    const float semitones = range.GetCurrentValue(&context, key);
    // The divisor 1200 below is 100 for the percent times 12 semitones per octave. With a range of
    // 2 and a bend of 50 the exponent is 100 / 1200, one semitone up, a factor of about 1.0595; a
    // bend of -100 gives two semitones down, about 0.891.
    const float percent = bend.GetCurrentValue(&context, key);
    // Bend in percent of the range: +100 % is the whole range up.
    const float factor = std::exp2(semitones * percent / 1200.0f);
    // At rest the targets stay as they came.
    if (factor == 1.0f) return;
    // The increments follow the bent targets: a note that starts under a bend takes its
    // frequencies without a glide, and would otherwise keep the source's increments unbent.
    for (Partials* set : in->sets) {
        // Empty entries can occur in the list and are skipped.
        if (set == nullptr) continue;
        // Scaling comes before the increments are updated, since they are computed from the scaled
        // targets.
        ScaleTargetFrequencies(*set, factor);
        UpdateIncrements(*set, context.Rate());
    }
}
