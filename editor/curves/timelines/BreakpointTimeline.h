#pragma once
// BreakpointTimeline: what the timelines over a PartialBreakpointArray share. Their
// keyframes are complete spectrum snapshots; a dragged snapshot moves freely within
// [0.001, 1] and stays the same one throughout, and the list is sorted by position only
// when the drag ends. The selection is the timeline's own.

#include <cstdint>

#include "editor/curves/timelines/KeyframeTimeline.h"

class Partials;
class PartialBreakpointArray;

class BreakpointTimeline : public KeyframeTimeline {
public:
    static constexpr float kLowestDragPosition = 0.001f;

    explicit BreakpointTimeline(PartialBreakpointArray* breakpoints);

    int32_t CountKeyframes() const override;
    float KeyframePosition(int32_t k) const override;
    bool KeyframeSelected(int32_t k) const override { return k == selectedIndex; }
    Partials* Snapshot(int32_t k) const;

    PartialBreakpointArray* breakpoints;
    int32_t selectedIndex = 0;

protected:
    void MarkSelected(int32_t k) override;
    void MoveKeyframe(int32_t k, float p, int modifiers) override;
    // Sorts the snapshots by ascending position, keeping the order of equal ones; the
    // caller is in an edit step.
    void SortSnapshots();
    // Where a snapshot stands now, -1 when it is no longer in the list.
    int32_t IndexOf(const Partials* snapshot) const;
};
