/*
 * Edits a set of partials in place, where float lanes in blocks hold the numeric values and a
 * separate array of side records holds the selection flags. The accessors test the index with
 * IsPartial, so a rejected read gives 0 and a rejected write is dropped. The selection functions
 * only write flags, which the ScaleSelected functions, ForEachSelectedPartial and
 * RemoveSelectedPartials read later. Lanes and side records are matched by index alone, so
 * removing a partial has to shift both arrays.
 */
#include "synth/partials/PartialsEditing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/system/Random.h"

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

bool IsPartial(const Partials& set, int32_t i) {
    return i >= 0 && i < set.count &&
           Partials::FieldIndex(i, 0) + Partials::kBlockFloats <= set.blocks.Count();
}

float Get(const Partials& set, int32_t i, int32_t field) {
    return IsPartial(set, i) ? set.FieldOf(i, field) : 0.0f;
}

void Set(Partials& set, int32_t i, int32_t field, float value) {
    if (IsPartial(set, i)) set.FieldOf(i, field) = value;
}

// Clamping lets a set have fewer records than partials: the last record then stands for the
// partials beyond it. With 4 records, selecting partial 6 sets the flag in record 3, and partials
// 3, 4, 5 and so on all read as selected. Null comes back only when there are no records.
PartialRecord* Record(Partials& set, int32_t i) {
    int32_t n = set.records.Count();
    return n > 0 ? set.records.Data() + std::clamp(i, 0, n - 1) : nullptr;
}

void SetSelected(Partials& set, int32_t i, uint8_t selected) {
    PartialRecord* record = Record(set, i);
    if (record != nullptr) record->selected = selected;
}

bool IsSelected(Partials& set, int32_t i) {
    PartialRecord* record = Record(set, i);
    return record != nullptr && record->selected != 0;
}

void MarkEveryOther(Partials& set, int32_t a, uint8_t selected) {
    // A negative start counts as 0, so a = -3 marks 0, 2, 4 and not 1, 3, 5.
    for (int32_t i = std::max(a, 0); i < set.count; i += 2) SetSelected(set, i, selected);
}

// Ratios exactly 1, 2, 4, 8 ...: doubling from 1 while not above the ratio.
bool IsOctaveRatio(float ratio) {
    // Without this test an infinite ratio would count as an octave, because p doubles until it
    // overflows to infinity and then compares equal. A base frequency of 0 produces such ratios.
    if (!std::isfinite(ratio)) return false;
    // Powers of two are exact in a float, so equality is a sound test here. A ratio of 6 passes 1,
    // 2 and 4 and fails once p is 8; a ratio below 1 never enters the loop.
    for (float p = 1.0f; p <= ratio; p *= 2.0f) {
        if (p == ratio) return true;
    }
    return false;
}

void MarkOctavesOf(Partials& set, int32_t a, uint8_t selected) {
    if (!IsPartial(set, a)) return;
    SetSelected(set, a, selected);
    // Divided, not multiplied by the inverse: 82 x (1 / 41) misses 2 by a rounding step.
    const float base = set.FieldOf(a, Partials::kFrequency);
    for (int32_t i = a + 1; i < set.count; ++i) {
        if (IsOctaveRatio(set.FieldOf(i, Partials::kFrequency) / base)) {
            SetSelected(set, i, selected);
        }
    }
}

// Brings degrees into [0, 360] with one addition or subtraction, and uses fmod only when that was
// not enough: 800 becomes 440, then 80, and -400 becomes -40, then 320. Both ends can come out,
// since 360 gives 0 but 720 gives 360.
float WrapDegrees(float d) {
    if (d >= 360.0f) {
        d -= 360.0f;
        if (d > 360.0f) d = std::fmod(d, 360.0f);
    } else if (d < 0.0f) {
        d += 360.0f;
        if (d < 0.0f) d = std::fmod(d, 360.0f) + 360.0f;
    }
    return d;
}

// Has no index check of its own, unlike Set; the caller must pass a stored partial.
void ClearLanes(Partials& set, int32_t i) {
    for (int32_t f = 0; f < Partials::kFieldCount; ++f) set.FieldOf(i, f) = 0.0f;
}

}  // namespace

float GetAmplitude(const Partials& set, int32_t i) {
    return Get(set, i, Partials::kAmplitude);
}
void SetAmplitude(Partials& set, int32_t i, float value) {
    Set(set, i, Partials::kAmplitude, value);
}
float GetFrequency(const Partials& set, int32_t i) {
    return Get(set, i, Partials::kFrequency);
}
void SetFrequency(Partials& set, int32_t i, float value) {
    Set(set, i, Partials::kFrequency, value);
}
float GetPhase(const Partials& set, int32_t i) {
    return Get(set, i, Partials::kPhase);
}
void SetPhase(Partials& set, int32_t i, float value) {
    Set(set, i, Partials::kPhase, value);
}
float GetPhaseRadians(const Partials& set, int32_t i) {
    return GetPhase(set, i) * kTwoPi;
}
void SetPhaseRadians(Partials& set, int32_t i, float value) {
    SetPhase(set, i, value / kTwoPi);
}
float GetPhaseDegrees(const Partials& set, int32_t i) {
    return GetPhase(set, i) * 360.0f;
}
// Nothing is wrapped on the way in: 450 degrees is stored as 1.25 cycles.
void SetPhaseDegrees(Partials& set, int32_t i, float value) {
    SetPhase(set, i, value * (1.0f / 360.0f));
}
void RandomizePhase(Partials& set, int32_t i) {
    // The index is tested before the draw, so an ignored call leaves the random sequence where it
    // was.
    if (IsPartial(set, i)) set.FieldOf(i, Partials::kPhase) = RandomUnitFloat();
}
float GetIncrement(const Partials& set, int32_t i) {
    return Get(set, i, Partials::kIncrement);
}
void SetIncrement(Partials& set, int32_t i, float value) {
    // The comparison has no lower bound, so negative increments are stored unchanged.
    Set(set, i, Partials::kIncrement, value >= Partials::kTableLength ? 0.0f : value);
}
float GetAmplitudeStep(const Partials& set, int32_t i) {
    return Get(set, i, Partials::kAmplitudeStep);
}
void SetAmplitudeStep(Partials& set, int32_t i, float value) {
    Set(set, i, Partials::kAmplitudeStep, value);
}
float GetFrequencyStep(const Partials& set, int32_t i) {
    return Get(set, i, Partials::kFrequencyStep);
}
void SetFrequencyStep(Partials& set, int32_t i, float value) {
    Set(set, i, Partials::kFrequencyStep, value);
}
float GetTargetAmplitude(const Partials& set, int32_t i) {
    return Get(set, i, Partials::kTargetAmplitude);
}
void SetTargetAmplitude(Partials& set, int32_t i, float value) {
    Set(set, i, Partials::kTargetAmplitude, value);
}
float GetTargetFrequency(const Partials& set, int32_t i) {
    return Get(set, i, Partials::kTargetFrequency);
}
void SetTargetFrequency(Partials& set, int32_t i, float value) {
    Set(set, i, Partials::kTargetFrequency, value);
}
int32_t GetCount(const Partials& set) {
    return set.count;
}

void SnapFrequency(Partials& set, int32_t i, float grid) {
    if (!IsPartial(set, i)) return;
    if (grid != 1.0f && grid != 0.5f && grid != 0.25f) return;
    // With grid 0.5, a frequency of 2.3 gives floor(4.6 + 0.5) = 5 and so 2.5, while 0.2 gives
    // floor(0.9) = 0 and takes the silencing branch.
    float snapped = std::floor(set.FieldOf(i, Partials::kFrequency) / grid + 0.5f) * grid;
    if (snapped <= 0.0f) {
        set.FieldOf(i, Partials::kAmplitude) = 0.0f;
    } else {
        set.FieldOf(i, Partials::kFrequency) = snapped;
    }
}

void ShiftFrequency(Partials& set, int32_t i, float delta) {
    if (!IsPartial(set, i)) return;
    float shifted = set.FieldOf(i, Partials::kFrequency) + delta;
    if (shifted > 0.0f) {
        set.FieldOf(i, Partials::kFrequency) = shifted;
    } else {
        // Only the current amplitude is cleared; the target amplitude keeps its value.
        set.FieldOf(i, Partials::kAmplitude) = 0.0f;
    }
}

void DeselectAll(Partials& set) {
    for (PartialRecord& record : set.records) record.selected = 0;
}

void SelectEveryOther(Partials& set, int32_t a) {
    MarkEveryOther(set, a, 1);
}

void DeselectEveryOther(Partials& set, int32_t a) {
    MarkEveryOther(set, a, 0);
}

void SelectOctavesOf(Partials& set, int32_t a) {
    MarkOctavesOf(set, a, 1);
}

void DeselectOctavesOf(Partials& set, int32_t a) {
    MarkOctavesOf(set, a, 0);
}

void ForEachSelectedPartial(Partials& set,
                            const std::function<void(PartialRecord&, int32_t)>& function) {
    // The count is read again on each pass and the index always advances, so a callback that
    // removes partial i makes the loop skip the one that moves into its place.
    for (int32_t i = 0; i < set.count; ++i) {
        PartialRecord* record = Record(set, i);
        if (record != nullptr && record->selected != 0) function(*record, i);
    }
}

void ScaleSelectedAmplitudes(Partials& set, float x, bool seed) {
    for (int32_t i = 0; i < set.count; ++i) {
        if (!IsPartial(set, i) || !IsSelected(set, i)) continue;
        float& amplitude = set.FieldOf(i, Partials::kAmplitude);
        // With x = 2 a silent partial ends at 0.02. The target amplitude gets no such seed, so a
        // target of 0 stays 0.
        if (seed && amplitude == 0.0f && x > 1.0f) amplitude = 0.01f;
        amplitude *= x;
        set.FieldOf(i, Partials::kTargetAmplitude) *= x;
    }
}

void ScaleSelectedPhases(Partials& set, float x, bool seed) {
    for (int32_t i = 0; i < set.count; ++i) {
        if (!IsPartial(set, i) || !IsSelected(set, i)) continue;
        float& phase = set.FieldOf(i, Partials::kPhase);
        float d = phase * 360.0f * x;
        // The test sees the product before wrapping. A phase of 0 is seeded, but 0.5 cycles x 2
        // gives 360 degrees, which wraps to 0 and stays there.
        if (seed && d == 0.0f) {
            if (x > 1.0f) d = 0.01f;
        } else {
            d = WrapDegrees(d);
        }
        phase = d / 360.0f;
    }
}

void ScaleFrequencies(Partials& set, float x) {
    if (x == 1.0f) return;
    for (int32_t i = 0; i < set.count; ++i) {
        if (IsPartial(set, i)) set.FieldOf(i, Partials::kFrequency) *= x;
    }
}

void FlipNegativeAmplitudes(Partials& set) {
    for (int32_t i = 0; i < set.count; ++i) {
        if (!IsPartial(set, i)) break;
        float& amplitude = set.FieldOf(i, Partials::kAmplitude);
        if (amplitude < 0.0f) {
            amplitude = -amplitude;
            float& phase = set.FieldOf(i, Partials::kPhase);
            // Half a cycle negates a sine, so the sound is unchanged: amplitude -0.3 at phase 0.75
            // becomes 0.3 at 0.25. A phase of exactly 0.5 moves to 1, not 0.
            phase = phase > 0.5f ? phase - 0.5f : phase + 0.5f;
        }
    }
}

void RandomizeAmplitudes(Partials& set, float x) {
    for (int32_t i = 0; i < set.count; ++i) {
        if (!IsPartial(set, i)) break;
        float& amplitude = set.FieldOf(i, Partials::kAmplitude);
        const float a = amplitude;
        // Indices 0 to 8 get the full weight, and it falls off as 8 / i after that; index 0 is
        // split off to avoid dividing by zero. For i = 16, a = 0.4 and x = 1, the weight is 0.5
        // and r is 0.1, so the new value lies between 0.3 and 0.5.
        const float weight = i == 0 ? 1.0f : std::min(8.0f / static_cast<float>(i), 1.0f);
        const float r = weight * a * x * 0.5f;
        amplitude = RandomFloatInRange(a - r, a + r);
    }
    // An x above 2 can push a low partial below zero, hence the flip. The gain update comes last
    // so that it follows the final amplitudes.
    FlipNegativeAmplitudes(set);
    set.ClearUnusedTail(true);
    set.UpdateGain();
}

// Copies lanes downwards in ascending order, so each source is read before it is overwritten. With
// 5 partials and i = 1, partials 2, 3 and 4 move to 1, 2 and 3, lane 4 is zeroed and the count
// becomes 4. Called alone, it leaves the later values beside their neighbours' records.
void RemovePartialData(Partials& set, int32_t i) {
    if (!IsPartial(set, i)) return;
    const int32_t last = set.count - 1;
    for (int32_t j = i; j < last; ++j) {
        for (int32_t f = 0; f < Partials::kFieldCount; ++f) {
            set.FieldOf(j, f) = set.FieldOf(j + 1, f);
        }
    }
    ClearLanes(set, last);  // the unused tail stays zero
    set.count = last;
}

void RemovePartial(Partials& set, int32_t i) {
    if (!IsPartial(set, i)) return;
    TArray<PartialRecord>& records = set.records;
    const int32_t n = records.Count();
    if (n > 0) {
        const int32_t r = std::min(i, n - 1);
        // The ranges overlap, which memcpy does not allow. The move copies raw bytes, so
        // PartialRecord must stay a type that can be relocated that way. Removing the last record
        // moves 0 bytes.
        std::memmove(static_cast<void*>(records.Data() + r), records.Data() + r + 1,
                     sizeof(PartialRecord) * static_cast<size_t>(n - r - 1));
        records.SetCount(n - 1);
    }
    RemovePartialData(set, i);
}

void RemoveSelectedPartials(Partials& set) {
    int32_t i = 0;
    while (i < set.count) {
        // The record is read directly instead of through IsSelected, whose clamping would make
        // partials without a record share the last one's flag and be removed with it.
        if (IsPartial(set, i) && i < set.records.Count() && set.records.Data()[i].selected != 0) {
            // The index stays put because the next partial has just moved into position i.
            RemovePartial(set, i);
        } else {
            ++i;
        }
    }
}

void CopyHeaderTo(const Partials& set, Partials& destination) {
    if (&destination != &set) destination.CopyHeaderFrom(set);
}

PString ReturnEmptyPString() {
    return PString();
}
