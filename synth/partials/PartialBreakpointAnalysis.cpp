// The analysis of a timeline: pairing the partials of neighbouring breakpoints, giving
// them ids and filling each breakpoint's interpolation data.

#include <algorithm>
#include <cstring>

#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

// In ids and newIds: the id holds no partial at that end of the segment. In idOfPartial: the
// partial has no id.
constexpr int32_t kFree = -1;
// Differs from kFree so that the search for a free id passes over one already given to a birth in
// the same segment.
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

// Noise partials are generated and phases read in cycles before partials are compared.
void Prepare(Partials& set) {
    set.GenerateNoisePartials();
    ConvertPhasesToCycles(set);
}

}  // namespace

void PartialBreakpointArray::MatchPartials(Partials& a, Partials& b, Match& match) {
    // Both sets are prepared before their counts are read, as generating noise partials can change
    // how many there are.
    Prepare(a);
    Prepare(b);
    TArray<float> fa;
    TArray<float> fb;
    fa.SetCount(a.count);
    fb.SetCount(b.count);
    for (int32_t i = 0; i < a.count; ++i) fa.Data()[i] = FrequencyOf(a, i);
    for (int32_t j = 0; j < b.count; ++j) fb.Data()[j] = FrequencyOf(b, j);
    MatchFrequencies(fa.Data(), a.count, fb.Data(), b.count, matchDistance, match);
}

// Turns the two id tables into start and delta values, stored in a. Blocks hold 8 ids side by
// side: id 10 is lane 2 of block 1, so its amplitude start is at float 34, the delta at 42, the
// frequency start at 50 and its delta at 58.
void PartialBreakpointArray::FillInterpolationDataFromIds(Partials& a, const Partials& b,
                                                          const TArray<int32_t>& ids,
                                                          const TArray<int32_t>& newIds) {
    const int32_t t = ids.Count();
    a.segmentIdCount = t;
    const int32_t blocks = Partials::BlocksFor(t);
    // The cases below write only what differs from zero, so the clearing is what makes unused ids
    // silent and unset deltas constant.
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
                // A death: the amplitude reaches 0 at u = 1, while frequency and phase hold
                // because their deltas stay zero.
                data[L] = -amplitude;
            }
        } else {
            // A birth: the amplitude starts at the cleared 0 and grows to b's, at b's frequency
            // and phase throughout. An amplitude of 0.5 is at 0.125 for u = 0.25.
            data[L] = b.FieldOf(to, Partials::kAmplitude);
            data[2 * L] = b.FieldOf(to, Partials::kFrequency);
            phases[0] = b.FieldOf(to, Partials::kPhase) * Partials::kTableLength;
        }
    }
}

// Pairs partials by index instead of by frequency. Called with the same set twice, it yields zero
// deltas and so a constant spectrum.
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

// Walks the segments in order, carrying ids, which maps each id to its partial in A; newIds is the
// same map for B and becomes ids for the next step. Segment k's data goes into breakpoint k, so
// the last of several breakpoints gets none and is reached as u = 1 of the segment before it.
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
        // Starting from a copy keeps free ids free; pairs and deaths then overwrite the entries of
        // the partials they list.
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
        // An id whose partial dies here is still fading out, and a birth in it would overwrite
        // that fade. With ids {0, 1}, partial 1 dying and one birth, the newcomer gets id 2, and
        // id 1 becomes available in the next segment.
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

        // Taken before the trimming below, because the segment just filled used the trailing ids
        // too.
        highest = std::max(highest, newIds.Count());
        // Only free ids at the end are cut. In {4, free, 7, free} the first three stay, since
        // removing the gap would move partial 7 to another id.
        int32_t kept = newIds.Count();
        while (kept > 0 && newIds.Data()[kept - 1] == kFree) --kept;
        ids = newIds;
        ids.SetCount(kept);
    }
    idCount = highest;
    return idCount;
}
