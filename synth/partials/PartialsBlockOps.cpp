#include "synth/partials/PartialsBlockOps.h"

#include "synth/partials/PartialsLanes.h"

namespace {

constexpr int32_t L = Partials::kLanes;

// Multiplies one field of every whole block (unused lanes included) by x.
void ScaleWholeBlocks(Partials& set, int32_t field, float x) {
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* lanes = LanesOf(set, b, field);
        for (int32_t l = 0; l < L; ++l) lanes[l] *= x;
    }
}

// Multiplies one field of the partials below the count by x. The whole blocks run on all
// their lanes at once, with the counts kept aside: the compiler makes vector code of a
// loop of fixed length over a block and no other; the products are the same.
void ScaleField(Partials& set, int32_t field, float x) {
    const int32_t blocks = StoredBlockCount(set);
    const int32_t whole = std::min(blocks, set.count / L);
    for (int32_t b = 0; b < whole; ++b) {
        float* lanes = LanesOf(set, b, field);
        for (int32_t l = 0; l < L; ++l) lanes[l] *= x;
    }
    if (whole < blocks) {
        float* lanes = LanesOf(set, whole, field);
        for (int32_t l = 0; l < UsedLanes(set, whole); ++l) lanes[l] *= x;
    }
}

void ClearField(Partials& set, int32_t field) {
    const int32_t blocks = StoredBlockCount(set);
    const int32_t whole = std::min(blocks, set.count / L);
    for (int32_t b = 0; b < whole; ++b) {
        float* lanes = LanesOf(set, b, field);
        for (int32_t l = 0; l < L; ++l) lanes[l] = 0.0f;
    }
    if (whole < blocks) {
        float* lanes = LanesOf(set, whole, field);
        for (int32_t l = 0; l < UsedLanes(set, whole); ++l) lanes[l] = 0.0f;
    }
}

void UpdateIncrementsFrom(Partials& set, int32_t field, float sampleRate) {
    const float factor = set.frequencyScale * Partials::kTableLength / sampleRate;
    const int32_t blocks = StoredBlockCount(set);
    for (int32_t b = 0; b < blocks; ++b) {
        const float* frequency = LanesOf(set, b, field);
        float* increment = LanesOf(set, b, Partials::kIncrement);
        // Through a local block: the two fields may be the same for all the compiler
        // knows, and it would keep to one lane at a time.
        float values[L];
        for (int32_t l = 0; l < L; ++l) values[l] = frequency[l] * factor;
        // NaN counts as beyond the Nyquist frequency too.
        for (int32_t l = 0; l < L; ++l) {
            increment[l] = values[l] <= Partials::kMaxIncrement ? values[l] : 0.0f;
        }
    }
}

}  // namespace

void ConvertPhasesToTableUnits(Partials& set) {
    if (set.phasesInTableUnits) return;
    ScaleWholeBlocks(set, Partials::kPhase, Partials::kTableLength);
    set.phasesInTableUnits = true;
}

void ConvertPhasesToCycles(Partials& set) {
    if (!set.phasesInTableUnits) return;
    ScaleWholeBlocks(set, Partials::kPhase, 1.0f / Partials::kTableLength);
    set.phasesInTableUnits = false;
}

void UpdateIncrementsFromCurrent(Partials& set, float sampleRate) {
    UpdateIncrementsFrom(set, Partials::kFrequency, sampleRate);
}

void UpdateIncrements(Partials& set, float sampleRate) {
    UpdateIncrementsFrom(set, Partials::kTargetFrequency, sampleRate);
}

void ScaleAmplitudes(Partials& set, float x) {
    if (x == 1.0f) return;
    if (x == 0.0f) {
        ClearField(set, Partials::kTargetAmplitude);
        return;
    }
    ScaleField(set, Partials::kTargetAmplitude, x);
}

void MultiplyTargetAmplitudes(Partials& set, float x) {
    ScaleField(set, Partials::kTargetAmplitude, x);
}

void ScaleTargetFrequencies(Partials& set, float x) {
    if (x == 1.0f) return;
    ScaleField(set, Partials::kTargetFrequency, x);
}

void ClearTargetAmplitudes(Partials& set) {
    ClearField(set, Partials::kTargetAmplitude);
}

void ClearAmplitudes(Partials& set) {
    ClearField(set, Partials::kAmplitude);
}

void ClearPhases(Partials& set) {
    ClearField(set, Partials::kPhase);
}
