/*
 * Each kernel walks the stored blocks of a set and the used lanes within them, and rewrites
 * targets or phases in place, so effects chain by being called one after another on the same set.
 * Decay and the jitter and shimmer pass also keep a running level or LFO phase in the slots of
 * each partial's record, which carries their state from call to call. The other kernels work from
 * the set and their arguments alone. As each one reads what the previous one left, the order of
 * calls changes the result.
 */
#include "synth/dsp/SpectralEffectKernels.h"

#include <algorithm>
#include <cmath>

#include "synth/dsp/FilterKernels.h"
#include "synth/partials/PartialsBlockOps.h"
#include "synth/partials/PartialsLanes.h"

namespace {

constexpr int32_t kTargetAmplitude = Partials::kTargetAmplitude;
constexpr int32_t kTargetFrequency = Partials::kTargetFrequency;
constexpr float kTable = Partials::kTableLength;

float ElementOrLast(const TArray<float>& values, int32_t i) {
    return values[i];  // clamps to the last element; an empty array reads 0
}

// One subtraction or addition covers phases up to one table length outside the range; fmod takes
// over for larger jumps. For example 40000 becomes 23616, still too large, and fmod gives 7232;
// -20000 becomes -3616 and ends at 12768.
float WrapPhase(float p) {
    if (p >= kTable) {
        p -= kTable;
        if (p >= kTable) p = std::fmod(p, kTable);
    } else if (p < 0.0f) {
        p += kTable;
        if (p < 0.0f) p = std::fmod(p, kTable) + kTable;
    }
    // Rounding can land exactly on the table length; a NaN stays for the bank to mute.
    return p >= kTable ? 0.0f : p;
}

}  // namespace

bool ApplyDecay(Partials& set, int32_t levelSlot, int32_t factorSlot, int32_t frames) {
    if (!IsSlotNumber(levelSlot) || !IsSlotNumber(factorSlot)) return false;
    float highest = 0.0f;
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            // An early return leaves the partials before this one already decayed and the later
            // ones untouched.
            PartialRecord* record = RecordOf(set, b * Partials::kLanes + l);
            // A partial without a record has no level to have decayed.
            if (record == nullptr) return false;
            float level = record->slots[levelSlot];
            const float factor = record->slots[factorSlot];
            int32_t left = frames;
            // Eight factors at a time, multiplied from left to right as the single steps below do
            // it; 19 frames take two rounds here and three single steps.
            while (left >= 8) {
                level =
                    level * factor * factor * factor * factor * factor * factor * factor * factor;
                left -= 8;
            }
            while (left-- > 0) level *= factor;
            record->slots[levelSlot] = level;
            amplitude[l] = level * amplitude[l];
            highest = std::max(highest, level);
        }
    }
    // 1e-5 is -100 dB. The maximum starts at 0, so an empty set reports that it has faded out.
    return highest < 1e-5f;
}

void ApplyJitterShimmer(Partials& set, const TArray<float>& jitterDepth,
                        const TArray<float>& jitterRate, const TArray<float>& shimmerDepth,
                        const TArray<float>& shimmerRate, int32_t jitterSlot, int32_t shimmerSlot,
                        int32_t frames, LFOShape shape) {
    if (!IsSlotNumber(jitterSlot) || !IsSlotNumber(shimmerSlot)) return;
    const float advance = set.secondsPerSample * static_cast<float>(frames);
    const float scale = set.frequencyScale;
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            const int32_t i = b * Partials::kLanes + l;
            PartialRecord* record = RecordOf(set, i);
            if (record == nullptr) return;
            const float f = frequency[l];
            const float a = amplitude[l];

            float ps = record->slots[shimmerSlot] + ElementOrLast(shimmerRate, i) * advance;
            // Subtracting the floor also wraps a phase that runs backwards: with a negative rate,
            // -0.25 becomes 0.75.
            ps -= std::floor(ps);
            record->slots[shimmerSlot] = ps;
            const float vs = LFOValue(shape, ps);

            float q = ElementOrLast(jitterRate, i) * advance;
            if (q < 0.0f) q = 0.0f;
            float pj = record->slots[jitterSlot] + q;
            pj -= std::floor(pj);
            record->slots[jitterSlot] = pj;
            const float vj = LFOValue(shape, pj);

            // The depth is in Hz while f is in units of the frequency scale, hence the division.
            // The clamp keeps a deep downward swing from making the frequency negative.
            frequency[l] = std::max(0.0f, f + (ElementOrLast(jitterDepth, i) / scale) * vj);
            amplitude[l] = a + a * ElementOrLast(shimmerDepth, i) * vs * 0.01f;
        }
    }
}

void ApplyHarmonize(Partials& set, float amount, int32_t grid) {
    if (grid != 1 && grid != 2 && grid != 4) return;
    const float g = static_cast<float>(grid);
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            float gf = g * frequency[l];
            // Worked example with grid 2, amount 0.5 and f = 1.3: gf is 2.6, nearest is 3, the
            // distance of -0.4 is halved to -0.2, and 2.8 / 2 gives 1.4.
            float nearest = std::floor(gf + 0.5f);
            frequency[l] = ((gf - nearest) * (1.0f - amount) + nearest) / g;
        }
    }
}

void ApplyCompression(Partials& set, float amount) {
    if (set.count <= 0) return;
    const float total = SumAbsTargetAmplitudes(set);
    // The count check above keeps this division from running on an empty set.
    const float mean = total / static_cast<float>(set.count);
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            float a = amplitude[l];
            if (amount >= 0.0f) {
                a = a - (a - mean) * amount;
            } else {
                // With amplitudes 1 and 3 the mean is 2; an amount of -0.5 gives 0.5 and 4.5.
                // Below -1 the quiet factor turns negative, which the next line cuts to 0.
                a = a >= mean ? a * (1.0f - amount) : a * (1.0f + amount);
                if (a <= 0.0f) a = 0.0f;
            }
            amplitude[l] = a;
        }
    }
    const float after = SumAbsTargetAmplitudes(set);
    // Spreading changes the sum, so it is scaled back: in the example above the sum went from 4 to
    // 5, and the factor 0.8 gives 0.4 and 3.6. When every amplitude has become 0 there is nothing
    // to divide by.
    if (after != 0.0f) ScaleAmplitudes(set, total / after);
}

void ShiftTargetFrequenciesHz(Partials& set, float shift) {
    const float delta = shift / set.frequencyScale;
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            float f = frequency[l] + delta;
            frequency[l] = shift >= 0.0f ? f : std::fabs(f);
        }
    }
}

void ShiftTargetFrequencies(Partials& set, float shift) {
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* frequency = LanesOf(set, b, kTargetFrequency);
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            float f = frequency[l] + shift;
            if (shift < 0.0f) {
                // Reflection at 0: a partial at 1 shifted by -3 lands on 2.
                frequency[l] = std::fabs(f);
            } else if (f < kTable) {
                frequency[l] = f;
            } else {
                // Setting both targets to 0 silences the partial but keeps its place in the set,
                // so the count and the records stay aligned.
                frequency[l] = 0.0f;
                amplitude[l] = 0.0f;
            }
        }
    }
}

// The offset grows with frequency, which is what makes it a time shift: x = 4096 moves a partial
// at 1 by a quarter cycle and one at 2 by half a cycle. It reads the target frequencies as they
// stand, so earlier frequency changes count.
void AdvancePhasesByFrequency(Partials& set, float x) {
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* phase = LanesOf(set, b, Partials::kPhase);
        const float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            phase[l] = WrapPhase(x * frequency[l] + phase[l]);
        }
    }
}
