// The analysis of a timeline: pairing the partials of neighbouring breakpoints, giving
// them ids and filling each breakpoint's interpolation data.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

constexpr int32_t kFree = -1;
constexpr int32_t kTakenThisStep = -2;
constexpr int32_t L = Partials::kLanes;

float FrequencyOf(const Partials& set, int32_t i) {
    return set.FieldOf(i, Partials::kFrequency);
}

// n entries, all set to value.
template <typename T>
void Fill(TArray<T>& array, int32_t n, T value) {
    array.SetCount(n);
    std::fill(array.begin(), array.end(), value);
}

void ResizeZeroed(TArray<float>& array, int32_t n) {
    array.SetCount(n);
    if (n > 0) std::memset(array.Data(), 0, sizeof(float) * static_cast<size_t>(n));
}

// Relative distance larger / smaller - 1.
float Distance(float x, float y) {
    return std::max(x, y) / std::min(x, y) - 1.0f;
}

// The candidate of the set nearest to frequency f (the lower index on equal distances);
// -1 when there is none.
int32_t Nearest(const Partials& set, const TArray<uint8_t>& candidate, float f, float* distance) {
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t j = 0; j < set.count; ++j) {
        if (candidate.Data()[j] == 0) continue;
        float d = Distance(f, FrequencyOf(set, j));
        if (std::isnan(d)) continue;
        if (best < 0 || d < bestDistance) {
            best = j;
            bestDistance = d;
        }
    }
    *distance = bestDistance;
    return best;
}

// Noise partials are generated and phases read in cycles before partials are compared.
void Prepare(Partials& set) {
    set.GenerateNoisePartials();
    ConvertPhasesToCycles(set);
}

}  // namespace

void PartialBreakpointArray::MatchPartials(Partials& a, Partials& b, Match& match) {
    Prepare(a);
    Prepare(b);
    const int32_t na = a.count;
    const int32_t nb = b.count;
    match.pairA.SetCount(0);
    match.pairB.SetCount(0);
    match.deaths.SetCount(0);
    match.births.SetCount(0);
    TArray<uint8_t> takenA;
    TArray<uint8_t> takenB;
    Fill<uint8_t>(takenA, na, 0);
    Fill<uint8_t>(takenB, nb, 0);
    auto pair = [&](int32_t i, int32_t j) {
        match.pairA.AddItem(i);
        match.pairB.AddItem(j);
        takenA.Data()[i] = 1;
        takenB.Data()[j] = 1;
    };

    // Exact frequencies. A partial of B is paired once: two partials of A at the same
    // frequency would otherwise share one partial of B and two ids one oscillator.
    for (int32_t i = 0; i < na; ++i) {
        const float f = FrequencyOf(a, i);
        for (int32_t j = 0; j < nb; ++j) {
            if (takenB.Data()[j] == 0 && FrequencyOf(b, j) == f) {
                pair(i, j);
                break;
            }
        }
    }

    // Mutual nearest neighbours among the partials the exact pass left free.
    if (matchDistance > 0.0f) {
        TArray<uint8_t> candidateA;
        TArray<uint8_t> candidateB;
        Fill<uint8_t>(candidateA, na, 0);
        Fill<uint8_t>(candidateB, nb, 0);
        for (int32_t i = 0; i < na; ++i) candidateA.Data()[i] = takenA.Data()[i] == 0;
        for (int32_t j = 0; j < nb; ++j) candidateB.Data()[j] = takenB.Data()[j] == 0;
        for (int32_t i = 0; i < na; ++i) {
            if (takenA.Data()[i] != 0) continue;
            float f = 0.0f;
            const int32_t e = Nearest(b, candidateB, FrequencyOf(a, i), &f);
            if (e < 0) continue;
            float ignored = 0.0f;
            const int32_t o = Nearest(a, candidateA, FrequencyOf(b, e), &ignored);
            if (o == i && f <= matchDistance) {
                if (takenB.Data()[e] == 0) pair(i, e);
                continue;
            }
            float h = 0.0f;
            const int32_t g = o >= 0 ? Nearest(b, candidateB, FrequencyOf(a, o), &h) : -1;
            // o may already hold this very pair from an earlier i.
            if (g == e && h <= matchDistance && takenA.Data()[o] == 0 && takenB.Data()[e] == 0) {
                pair(o, e);
            }
        }
    }

    for (int32_t i = 0; i < na; ++i) {
        if (takenA.Data()[i] == 0) match.deaths.AddItem(i);
    }
    for (int32_t j = 0; j < nb; ++j) {
        if (takenB.Data()[j] == 0) match.births.AddItem(j);
    }
}

void PartialBreakpointArray::FillInterpolationDataFromIds(Partials& a, const Partials& b,
                                                          const TArray<int32_t>& ids,
                                                          const TArray<int32_t>& newIds) {
    const int32_t t = ids.Count();
    a.segmentIdCount = t;
    const int32_t blocks = Partials::BlocksFor(t);
    ResizeZeroed(a.interpolationData, blocks * kDataFloats);
    ResizeZeroed(a.interpolationPhases, blocks * kPhaseFloats);
    for (int32_t id = 0; id < t; ++id) {
        int32_t from = ids.Data()[id];
        int32_t to = newIds.Data()[id];
        if (from >= a.count) from = kFree;
        if (to >= b.count) to = kFree;
        if (from < 0 && to < 0) continue;
        float* data = a.interpolationData.Data() + (id >> 3) * kDataFloats + (id & 7);
        float* phases = a.interpolationPhases.Data() + (id >> 3) * kPhaseFloats + (id & 7);
        if (from >= 0) {
            const float amplitude = a.FieldOf(from, Partials::kAmplitude);
            const float phase = a.FieldOf(from, Partials::kPhase) * Partials::kTableLength;
            data[0] = amplitude;
            data[2 * L] = a.FieldOf(from, Partials::kFrequency);
            phases[0] = phase;
            if (to >= 0) {
                data[L] = b.FieldOf(to, Partials::kAmplitude) - amplitude;
                data[3 * L] = b.FieldOf(to, Partials::kFrequency) - data[2 * L];
                phases[L] = b.FieldOf(to, Partials::kPhase) * Partials::kTableLength - phase;
            } else {
                data[L] = -amplitude;
            }
        } else {
            data[L] = b.FieldOf(to, Partials::kAmplitude);
            data[2 * L] = b.FieldOf(to, Partials::kFrequency);
            phases[0] = b.FieldOf(to, Partials::kPhase) * Partials::kTableLength;
        }
    }
}

void PartialBreakpointArray::AnalyzeBreakpointFillInterpolationData(Partials& a,
                                                                    const Partials& b) {
    const int32_t t = std::max(a.count, b.count);
    TArray<int32_t> ids;
    TArray<int32_t> newIds;
    Fill(ids, t, kFree);
    Fill(newIds, t, kFree);
    for (int32_t id = 0; id < t; ++id) {
        if (id < a.count) ids.Data()[id] = id;
        if (id < b.count) newIds.Data()[id] = id;
    }
    FillInterpolationDataFromIds(a, b, ids, newIds);
}

int32_t PartialBreakpointArray::AnalyzeBreakpoints(int32_t) {
    const int32_t n = breakpoints.CountItems();
    if (n == 0) {
        idCount = 0;
        return 0;
    }
    Partials& first = *breakpoints.ItemAt(0);
    if (n == 1) {
        AnalyzeBreakpointFillInterpolationData(first, first);
        idCount = first.count;
        return idCount;
    }
    Prepare(first);
    TArray<int32_t> ids;
    Fill(ids, first.count, kFree);
    for (int32_t i = 0; i < first.count; ++i) ids.Data()[i] = i;
    int32_t highest = first.count;

    Match match;
    TArray<int32_t> newIds;
    TArray<int32_t> idOfPartial;
    for (int32_t k = 0; k + 1 < n; ++k) {
        Partials& a = *breakpoints.ItemAt(k);
        Partials& b = *breakpoints.ItemAt(k + 1);
        MatchPartials(a, b, match);

        // The id holding each partial of A.
        Fill(idOfPartial, a.count, kFree);
        for (int32_t t = 0; t < ids.Count(); ++t) {
            int32_t i = ids.Data()[t];
            if (i >= 0 && i < a.count) idOfPartial.Data()[i] = t;
        }
        newIds = ids;
        for (int32_t p = 0; p < match.pairA.Count(); ++p) {
            int32_t t = idOfPartial.Data()[match.pairA.Data()[p]];
            if (t >= 0) {
                newIds.Data()[t] = match.pairB.Data()[p];
            } else {
                match.births.AddItem(match.pairB.Data()[p]);  // a partial without id starts
            }
        }
        for (int32_t i : match.deaths) {
            int32_t t = idOfPartial.Data()[i];
            if (t >= 0) newIds.Data()[t] = kFree;  // still held in ids while it fades out
        }
        // Births take the lowest id free in A, never one freed by a death of this segment.
        int32_t cursor = 0;
        for (int32_t j : match.births) {
            while (cursor < ids.Count() && ids.Data()[cursor] != kFree) ++cursor;
            if (cursor < ids.Count()) {
                ids.Data()[cursor] = kTakenThisStep;
                newIds.Data()[cursor] = j;
            } else {
                ids.AddItem(kTakenThisStep);
                newIds.AddItem(j);
                cursor = ids.Count();
            }
        }
        for (int32_t& id : ids) {
            if (id == kTakenThisStep) id = kFree;
        }
        FillInterpolationDataFromIds(a, b, ids, newIds);
        a.births = match.births.Count();
        a.deaths = match.deaths.Count();

        highest = std::max(highest, newIds.Count());
        int32_t kept = newIds.Count();
        while (kept > 0 && newIds.Data()[kept - 1] == kFree) --kept;
        ids = newIds;
        ids.SetCount(kept);
    }
    idCount = highest;
    return idCount;
}
