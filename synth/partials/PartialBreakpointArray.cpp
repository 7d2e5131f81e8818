// Interpolation along the timeline and the editing of the breakpoint list.

#include "synth/partials/PartialBreakpointArray.h"

#include <algorithm>

#include "synth/curves/ParameterSource.h"
#include "synth/partials/NoiseSegment.h"

namespace {

// i must be a valid index; the item is dereferenced without a check.
float PositionOf(const TList<Partials*>& list, int32_t i) {
    return list.ItemAt(i)->timelinePosition;
}

// Index of the last breakpoint whose position is below x; -1 when there is none.
int32_t LastBefore(const TList<Partials*>& list, float x) {
    // Strictly below: with positions 0, 0.5 and 1, x = 0.5 gives index 0, and x = 0 gives -1.
    int32_t found = -1;
    for (int32_t i = 0; i < list.CountItems(); ++i) {
        if (PositionOf(list, i) < x) found = i;
    }
    return found;
}

// The segment holding x, for x strictly between the first and the last position: its
// first breakpoint s and the fraction u within it.
void FindSegment(const TList<Partials*>& list, float x, int32_t* s, float* u) {
    // With positions 0, 0.5 and 1, x = 0.25 gives s = 0 and u = 0.5. An x exactly on the inner
    // breakpoint gives s = 0 and u = 1, the end of the segment before it.
    int32_t r = 1;
    while (r < list.CountItems() - 1 && !(PositionOf(list, r) >= x)) ++r;
    *s = r - 1;
    float from = PositionOf(list, r - 1);
    float to = PositionOf(list, r);
    // Only an unsorted list (before CheckConsistency) can give an empty or reversed span.
    *u = to > from ? (x - from) / (to - from) : 1.0f;
}

}  // namespace

PartialBreakpointArray::~PartialBreakpointArray() {
    // Leaves the first breakpoint alone, as it belongs to the array's owner.
    MakeEmpty();
    for (NoiseSegment* segment : spareSegments) delete segment;
}

int32_t PartialBreakpointArray::GetHighestPartialId() const {
    int32_t highest = 0;
    for (Partials* p : breakpoints) highest = std::max(highest, p->segmentIdCount);
    return highest;
}

void PartialBreakpointArray::InterpolateForVoice(const VoiceContext* context, Partials& target,
                                                 uint8_t note) {
    if (timelineParameter == nullptr) return;
    // The parameter is in percent, so a value of 25 becomes position 0.25.
    InterpolateIntoNext(timelineParameter->GetCurrentValue(context, note) / 100.0f, target, true);
}

void PartialBreakpointArray::InterpolateForVoiceNoFlag(const VoiceContext* context,
                                                       Partials& target, uint8_t note) {
    if (timelineParameter == nullptr) return;
    InterpolateIntoNext(timelineParameter->GetCurrentValue(context, note) / 100.0f, target, false);
}

// Evaluates start + u * delta for every id of the segment stored in a. u = 0 gives a itself and u
// = 1 the following breakpoint, with births and deaths at zero amplitude on their silent side.
void PartialBreakpointArray::InterpolateSegment(float u, const Partials& a, Partials& target,
                                                bool withPhases) {
    constexpr int32_t L = Partials::kLanes;
    int32_t blocks = Partials::BlocksFor(a.segmentIdCount);
    // The block count is cut to what both data arrays and the target really hold, so nothing is
    // read or written past them. A segment of 20 ids with a target of two blocks ends up with a
    // count of 16.
    blocks = std::min(blocks, a.interpolationData.Count() / kDataFloats);
    blocks = std::min(blocks, a.interpolationPhases.Count() / kPhaseFloats);
    blocks = std::min(blocks, target.blocks.Count() / Partials::kBlockFloats);
    blocks = std::max(blocks, 0);
    for (int32_t b = 0; b < blocks; ++b) {
        const float* data = a.interpolationData.Data() + b * kDataFloats;
        float* out = target.blocks.Data() + b * Partials::kBlockFloats;
        float* amplitude = out + Partials::kTargetAmplitude * L;
        float* frequency = out + Partials::kTargetFrequency * L;
        for (int32_t l = 0; l < L; ++l) {
            amplitude[l] = data[l] + u * data[L + l];
            frequency[l] = data[2 * L + l] + u * data[3 * L + l];
        }
        if (withPhases) {
            const float* phases = a.interpolationPhases.Data() + b * kPhaseFloats;
            float* phase = out + Partials::kPhase * L;
            for (int32_t l = 0; l < L; ++l) phase[l] = phases[l] + u * phases[L + l];
        }
    }
    // Must come before count is overwritten, or the previous count would be lost.
    target.previousCount = target.count;
    target.count = std::min(a.segmentIdCount, blocks * L);
    target.phasesInTableUnits = true;
}

void PartialBreakpointArray::InterpolateIntoNext(float x, Partials& target, bool withPhases) {
    const int32_t n = breakpoints.CountItems();
    if (n == 0) return;
    // The negated comparison also sends a NaN position to the first breakpoint.
    if (n == 1 || !(x > PositionOf(breakpoints, 0))) {
        InterpolateSegment(0.0f, *breakpoints.ItemAt(0), target, withPhases);
        // Births and deaths are written only when the segment changes; further calls within the
        // same segment leave them as they are.
        if (target.currentSegment != 0) {
            target.currentSegment = 0;
            target.births = 1;
            target.deaths = 1;
        }
        return;
    }
    // At or beyond the last position the final segment is used with u = 1, because the last
    // breakpoint has no segment data of its own.
    int32_t s = n - 2;
    float u = 1.0f;
    if (!(x >= PositionOf(breakpoints, n - 1))) FindSegment(breakpoints, x, &s, &u);
    const Partials& from = *breakpoints.ItemAt(s);
    InterpolateSegment(u, from, target, withPhases);
    if (target.currentSegment != s) {
        target.currentSegment = s;
        target.births = from.births;
        target.deaths = from.deaths;
    }
}

void PartialBreakpointArray::InterpolateNoiseSegments(float x, Partials& target, bool unused) {
    const int32_t n = breakpoints.CountItems();
    if (n == 0) return;
    Partials* a = breakpoints.ItemAt(0);
    Partials* b = a;
    float u = 0.0f;
    if (n > 1 && x > PositionOf(breakpoints, 0)) {
        if (x >= PositionOf(breakpoints, n - 1)) {
            // Noise is read from the breakpoints themselves and not from segment data, so the last
            // one can serve as both ends with u = 0.
            a = b = breakpoints.ItemAt(n - 1);
        } else {
            int32_t s = 0;
            FindSegment(breakpoints, x, &s, &u);
            a = breakpoints.ItemAt(s);
            b = breakpoints.ItemAt(s + 1);
        }
    }
    DoInterpolateNoise(u, *a, *b, target, unused);
}

int32_t PartialBreakpointArray::InsertBreakpointAt(float x, bool copyFlag, bool breakpointFlag) {
    const int32_t c = LastBefore(breakpoints, x);
    if (c < 0) return 0;
    const Partials& source = *breakpoints.ItemAt(c);
    const Partials& first = *breakpoints.ItemAt(0);
    auto* set = new Partials();
    // Behind the last breakpoint there is no second end to interpolate towards, so it is copied
    // even without copyFlag.
    if (copyFlag || c == breakpoints.CountItems() - 1) {
        source.CopyTo(*set, 0, 0.0f, false);
        source.CopyNoiseSegmentsTo(*set);
    } else {
        // Sized for the highest id count of all segments, since interpolation writes only into
        // blocks the target already holds.
        set->InitFrom(first, GetHighestPartialId());
        if (first.noiseMode != 0) {
            InterpolateNoiseSegments(x, *set);
        } else {
            InterpolateIntoNext(x, *set, true);
        }
        // Interpolation writes target amplitudes and frequencies, while the analysis reads the
        // plain ones, so the targets have to be applied before the set is analysed.
        set->ApplyTargets();
    }
    set->timelinePosition = x;
    set->creationFlag = 1;
    set->isBreakpoint = breakpointFlag;
    if (first.noiseMode != 0) set->noiseMode = first.noiseMode;
    breakpoints.AddItemAt(set, c + 1);
    // The insertion splits a segment in two, which leaves the data stored in breakpoint c
    // describing the old, longer span.
    AnalyzeBreakpoints();
    return c + 1;
}

Partials* PartialBreakpointArray::GetBreakpointAt(float x, bool breakpointFlag) {
    auto* set = new Partials();
    set->Clear();
    set->timelinePosition = x;
    set->creationFlag = 1;
    set->isBreakpoint = breakpointFlag;
    const int32_t c = LastBefore(breakpoints, x);
    if (c < 0) {
        // Appending can put a low x behind higher positions; CheckConsistency restores the order,
        // and the caller still has to run the analysis.
        breakpoints.AddItem(set);
    } else {
        breakpoints.AddItemAt(set, c + 1);
    }
    return set;
}

void PartialBreakpointArray::CheckConsistency() {
    if (breakpoints.CountItems() == 0) return;
    // Remembered before sorting, which may move it away from index 0. The list is not analysed
    // again here, so changed positions or dropped breakpoints need AnalyzeBreakpoints afterwards.
    Partials* owned = breakpoints.ItemAt(0);
    for (Partials* p : breakpoints) {
        float position = p->timelinePosition;
        // Negated so that NaN becomes 0 as well; the sort needs comparable positions.
        if (!(position >= 0.0f)) position = 0.0f;
        if (position > 1.0f) position = 1.0f;
        p->timelinePosition = position;
    }
    // Stability matters for breakpoints sharing a position: their order tells which side of the
    // jump each one describes.
    breakpoints.StableSort(
        [](Partials* a, Partials* b) { return a->timelinePosition < b->timelinePosition; });
    auto drop = [&](int32_t i) {
        Partials* p = breakpoints.RemoveItemAt(i);
        if (p != owned) delete p;
    };
    while (breakpoints.CountItems() >= 2 && PositionOf(breakpoints, 1) == 0.0f) drop(0);
    // At 0 the last of several is kept, at 1 the first: 0, 0, 0.5, 1, 1 loses its first and its
    // last entry.
    while (breakpoints.CountItems() >= 2 &&
           PositionOf(breakpoints, breakpoints.CountItems() - 2) == 1.0f) {
        drop(breakpoints.CountItems() - 1);
    }
    int32_t i = 0;
    while (i + 2 < breakpoints.CountItems()) {
        float p = PositionOf(breakpoints, i);
        if (PositionOf(breakpoints, i + 1) == p && PositionOf(breakpoints, i + 2) == p) {
            // Drops the middle of three equal positions, keeping the outer two as the sides of a
            // jump. i stays put, so four equal ones are also cut down to two.
            drop(i + 1);
        } else {
            ++i;
        }
    }
}

int32_t PartialBreakpointArray::AnalyzeSets(const std::vector<Partials*>& sets,
                                            int32_t interpolationType, float matchDistance) {
    PartialBreakpointArray aside;
    aside.interpolationType = interpolationType;
    aside.matchDistance = matchDistance;
    // The sets themselves receive the interpolation data, so the results outlast this temporary
    // array.
    for (Partials* set : sets) aside.breakpoints.AddItem(set);
    const int32_t ids = aside.AnalyzeBreakpoints(-1);
    // Out of the list before the array goes: going, it deletes what the list holds.
    while (aside.breakpoints.CountItems() > 0)
        aside.breakpoints.RemoveItemAt(aside.breakpoints.CountItems() - 1);
    return ids;
}

void PartialBreakpointArray::MakeEmpty() {
    // Runs from the back so that removals do not shift indices still to be visited, and stops at 1
    // to keep the first breakpoint in the list.
    for (int32_t i = breakpoints.CountItems() - 1; i >= 1; --i) {
        delete breakpoints.RemoveItemAt(i);
    }
}
