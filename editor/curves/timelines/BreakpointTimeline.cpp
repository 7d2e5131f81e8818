/*
 * Reads keyframes straight from the module's array, so an index holds only until the array is
 * sorted or changed. Snapshot checks each index against CountKeyframes, which gives 0 once the
 * module is detached. MoveKeyframe changes a position without reordering; SortSnapshots restores
 * the order, and IndexOf then finds a snapshot again by its pointer.
 */
#include "editor/curves/timelines/BreakpointTimeline.h"

#include <algorithm>

#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"

BreakpointTimeline::BreakpointTimeline(PartialBreakpointArray* array) : breakpoints(array) {}

int32_t BreakpointTimeline::CountKeyframes() const {
    // The array is the module's: none once it is gone.
    if (breakpoints == nullptr || !Handle().IsAttached()) return 0;
    return breakpoints->breakpoints.CountItems();
}

Partials* BreakpointTimeline::Snapshot(int32_t k) const {
    if (k < 0 || k >= CountKeyframes()) return nullptr;
    return breakpoints->breakpoints.ItemAt(k);
}

float BreakpointTimeline::KeyframePosition(int32_t k) const {
    const Partials* p = Snapshot(k);
    return p != nullptr ? p->timelinePosition : 0;
}

void BreakpointTimeline::MarkSelected(int32_t k) {
    // With three keyframes -1 gives 0 and 5 gives 2; the inner max makes an empty list give 0.
    selectedIndex = std::clamp(k, 0, std::max(0, CountKeyframes() - 1));
}

void BreakpointTimeline::MoveKeyframe(int32_t k, float p, int) {
    Partials* snapshot = Snapshot(k);
    if (snapshot == nullptr) return;
    auto step = Handle().Edit();
    if (!step) return;
    snapshot->timelinePosition = std::clamp(p, kLowestDragPosition, 1.0f);
}

void BreakpointTimeline::SortSnapshots() {
    breakpoints->breakpoints.StableSort(
        [](Partials* a, Partials* b) { return a->timelinePosition < b->timelinePosition; });
}

int32_t BreakpointTimeline::IndexOf(const Partials* snapshot) const {
    for (int32_t i = 0; i < CountKeyframes(); ++i)
        if (Snapshot(i) == snapshot) return i;
    return -1;
}
