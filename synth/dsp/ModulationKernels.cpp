/*
 * Modulates the target amplitudes and target frequencies of a set in place. RunLFO, behind tremolo
 * and vibrato, carries a phase per partial from call to call in a record slot; the other kernels
 * derive their change from the present frequency and their arguments. Since they share the target
 * lanes, order matters: kernels that compare frequencies exactly, such as ApplyHarmonicLevels, no
 * longer recognise a harmonic that vibrato or inharmonicity has moved.
 */
#include "synth/dsp/ModulationKernels.h"

#include <bit>
#include <cmath>

#include "synth/bank/SharedTables.h"
#include "synth/curves/FreqEnvelope.h"
#include "synth/partials/PartialsLanes.h"
#include "synth/partials/PartialsModes.h"

namespace {

constexpr int32_t kTargetAmplitude = Partials::kTargetAmplitude;
constexpr int32_t kTargetFrequency = Partials::kTargetFrequency;

// These belong together: kC5 is twice kC4, kC7 is eight times kC4 and kInverseC4 is 1 / kC4. The
// folding in OctavePositionHz depends on these ratios.
constexpr float kC4 = 261.62558f;
constexpr float kC5 = 523.25116f;
constexpr float kC7 = 2093.0046f;
constexpr float kInverseC4 = 0.003822256f;

// Harmonics that ApplyHarmonicLevels gives a level of their own, in level order.
constexpr float kLeveledHarmonics[kHarmonicLevelCount - 1] = {1, 2, 3,  4,  5,  6,
                                                              7, 8, 12, 16, 24, 32};

template <typename Modulate>
void RunLFO(Partials& set, const FreqEnvelope& depthEnvelope, const FreqEnvelope& rateEnvelope,
            int32_t slot, float frames, LFOShape shape, Modulate modulate) {
    // The slot indexes the record's array below. Two modulators given the same slot would advance
    // one phase twice per block.
    if (!IsSlotNumber(slot)) return;
    // Time covered by this call in seconds; a rate of 2 over 0.01 s moves the phase by 0.02
    // cycles.
    const float advance = set.secondsPerSample * frames;
    const float scale = set.frequencyScale;
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            PartialRecord* record = RecordOf(set, b * Partials::kLanes + l);
            // A missing record ends the whole run, so the partials after it stay unmodulated.
            if (record == nullptr) return;
            float f = frequency[l];
            float rate = EnvelopeAt(rateEnvelope, f, scale, 0.0f);
            float depth = EnvelopeAt(depthEnvelope, f, scale, 0.0f);
            float phase = record->slots[slot] + rate * advance;
            // Keeps the fractional part, for negative rates too: 1.02 becomes 0.02 and -0.25
            // becomes 0.75. Storing the wrapped value keeps the phase from growing and losing
            // precision over time.
            phase -= std::floor(phase);
            record->slots[slot] = phase;
            modulate(amplitude[l], frequency[l], depth * LFOValue(shape, phase));
        }
    }
}

// Exact comparison works because folding scales by powers of two, which leaves the mantissa
// intact: harmonic 3 becomes 1.5, 5 becomes 1.25, 7 becomes 1.75 and 9 becomes 1.125. Detuned
// partials and harmonics such as 17 (1.0625) take the remaining level.
float OctaveLevelOf(float r, const OctaveLevels& levels) {
    if (r == 1.0f) return levels.octave;
    if (r == 1.5f) return levels.fifth;
    if (r == 1.25f || r == 1.75f) return levels.third;
    if (r == 1.125f || r == 1.375f || r == 1.625f || r == 1.875f) return levels.ninth;
    return levels.other;
}

}  // namespace

// |sin(pi d f)| from the sine table. The index is folded to its absolute value, which
// reads the same magnitude and keeps a negative duty or frequency inside the table.
float PulseFactor(float duty, float f) {
    // One period spans 16384 entries, so 8192 stands for pi. With duty 0.5, f = 1 gives index
    // 4096, the peak, and f = 2 gives 8192, a zero crossing: even harmonics vanish, as in a square
    // wave.
    double k = std::trunc(static_cast<double>(duty * 8192.0f * f));
    // Must precede the cast, as a NaN or infinity has no integer value; fmod then bounds the
    // index.
    if (!std::isfinite(k)) return 0.0f;
    int32_t index = static_cast<int32_t>(std::fabs(std::fmod(k, 16384.0)));
    return std::fabs(gSineTable[index]);
}

void ApplyTremolo(Partials& set, const FreqEnvelope& depth, const FreqEnvelope& rate, int32_t slot,
                  float frames, LFOShape shape) {
    // The amplitude swings around its own value: depth 0.5 with the square shape alternates
    // between 0.5 a and 1.5 a.
    RunLFO(set, depth, rate, slot, frames, shape,
           [](float& a, float&, float dw) { a = a + a * dw; });
}

void ApplyVibrato(Partials& set, const FreqEnvelope& depth, const FreqEnvelope& rate, int32_t slot,
                  float frames, LFOShape shape) {
    // Depth is a fraction of the frequency, so partials with equal depth and phase keep their
    // ratios.
    RunLFO(set, depth, rate, slot, frames, shape,
           [](float&, float& f, float dw) { f = f + f * dw; });
}

void ApplyPWM(Partials& set, float duty, int32_t type) {
    if (type != kPWMNormal && type != kPWMStrong && type != kPWMAggressive) return;
    // PulseFactor reads the table without a check, so this test has to stay ahead of the loop.
    if (gSineTable == nullptr) return;
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        const float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            float f = frequency[l];
            float s = PulseFactor(duty, f);
            // The stronger types weight upper partials: harmonic 9 gets a further factor of 3
            // (strong) or 9 (aggressive).
            if (type == kPWMStrong) {
                s *= std::sqrt(f);
            } else if (type == kPWMAggressive) {
                s *= f;
            }
            amplitude[l] *= s;
        }
    }
}

void ApplyInharmonicity(Partials& set, float amount) {
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            float f = frequency[l];
            // Stretches upper partials more: with amount 0.0001, f = 10 becomes 10 x sqrt(1.01),
            // about 10.05, while f = 1 hardly moves. Amount 0 changes nothing.
            frequency[l] = std::sqrt(f * amount * f + 1.0f) * f;
        }
    }
}

// Brings f below 2 by halving, five octaves at a time while it is large: 40 becomes 1.25. Values
// already below 1 are not raised. An infinity would never leave the loops, hence the check; r is
// written only on success.
bool FoldIntoOctave(float f, float* r) {
    if (!std::isfinite(f)) return false;
    float v = f;
    while (v >= 32.0f) v *= 1.0f / 32.0f;
    while (v >= 2.0f) v *= 0.5f;
    *r = v;
    return true;
}

// For positive finite input. Read as an integer and scaled by 2^-23, the bits give the biased
// exponent plus a linear mantissa part; the terms in m, the mantissa moved to 0.5 .. 1, correct
// the curve. For v = 1, b is 127, m is 0.5 and the result is about 0.
float FastLog2(float v) {
    uint32_t bits = std::bit_cast<uint32_t>(v);
    float b = static_cast<float>(bits) * 1.1920928955078125e-7f;  // 2^-23
    float m = std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F000000u);
    return b - 124.22552f - 1.4980303f * m - 1.72588f / (m + 0.35208872f);
}

bool OctavePositionHz(float hertz, float* x) {
    // Doubling never reaches the octave from 0 or below, and halving never leaves infinity.
    if (!(hertz > 0.0f) || !std::isfinite(hertz)) return false;
    float h = hertz;
    if (h < kC5) {
        while (h < kC4) h *= 2.0f;
    } else {
        // Three octaves per step; since kC7 / 8 is kC4, this cannot fall below the target octave.
        // 440 Hz ends at about 1.75, and so does 110 Hz.
        if (h >= kC7) {
            while (h >= kC7) h *= 0.125f;
        }
        while (h >= kC5) h *= 0.5f;
    }
    *x = 1.0f + FastLog2(h * kInverseC4);
    return true;
}

// The curve's axis depends on the mode: harmonics are placed linearly and hertz logarithmically,
// so a fifth above the octave's start lies at 1.5 or at about 1.585.
void ApplyOctaveFilter(Partials& set, const FreqEnvelope& envelope) {
    const int32_t mode = envelope.mode;
    if (mode != FreqEnvelope::kModeHarmonics && mode != FreqEnvelope::kModeFrequency) return;
    const float scale = set.frequencyScale;
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        const float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            float x = 0.0f;
            bool folded = mode == FreqEnvelope::kModeHarmonics
                              ? FoldIntoOctave(frequency[l], &x)
                              : OctavePositionHz(frequency[l] * scale, &x);
            // A partial that cannot be folded keeps its amplitude.
            if (folded) amplitude[l] *= envelope.curve.GetValue(x);
        }
    }
}

void ApplyOctaveLevels(Partials& set, const OctaveLevels& levels) {
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        const float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            float r = 0.0f;
            if (FoldIntoOctave(frequency[l], &r)) amplitude[l] *= OctaveLevelOf(r, levels);
        }
    }
}

// levels must hold kHarmonicLevelCount values, the last for frequencies not in the list. The match
// is exact: harmonic 12 takes levels[8], while 12.01 takes the last value.
void ApplyHarmonicLevels(Partials& set, bool replace, const float* levels) {
    const float other = levels[kHarmonicLevelCount - 1];
    float sum = 0.0f;
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        const float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            int32_t h = 0;
            while (h < kHarmonicLevelCount - 1 && kLeveledHarmonics[h] != frequency[l]) ++h;
            bool listed = h < kHarmonicLevelCount - 1;
            float level = listed ? levels[h] : other;
            // Replacing concerns listed harmonics; the rest are scaled in either mode.
            if (replace && listed) {
                amplitude[l] = level;
                sum += level;
            } else {
                amplitude[l] *= level;
            }
        }
    }
    if (replace) set.outputGain = sum > 0.0f ? 1.0f / sum : 1.0f;
}

void ApplyEvenOddLevels(Partials& set, bool replace, float even, float odd, float other) {
    float sum = 0.0f;
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        const float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            float f = frequency[l];
            float whole = std::trunc(f);
            float level = other;
            // Any whole frequency counts as even or odd, 0 as even; 2.5 takes the third level.
            if (f == whole) level = std::fmod(whole, 2.0f) == 0.0f ? even : odd;
            if (replace) {
                amplitude[l] = level;
                sum += level;
            } else {
                amplitude[l] *= level;
            }
        }
    }
    // Harmonics 1 to 4 with odd 1 and even 0.5 sum to 3 and get gain 0.333. A sum of 0 or less
    // falls back to 1, avoiding a division by zero or a negative gain.
    if (replace) set.outputGain = sum > 0.0f ? 1.0f / sum : 1.0f;
}
