#pragma once
// The workspace's layout tree: leaves are module boxes, inner nodes columns (members top to
// bottom) and rows (side by side). Grouping (WorkspaceGrouping.h) builds it from the
// graph; measuring gives every node its size at a module width, placing its position and
// the boxes' frames. An empty leaf is a spacer: the lane a splitter's direct wire into
// the Adder of its own branches runs through.
//
// Threads: built, measured and placed by the workspace on the window's threads; placing
// takes the lock of the window that shows a leaf's box.

#include <memory>
#include <vector>

#include "base/geometry/PRect.h"

class UIElement;
class UIPartialProcessor;

struct LayoutContainer {
    explicit LayoutContainer(UIPartialProcessor* box = nullptr) : box(box) {}

    float x = 0, y = 0, width = 0, height = 0;
    std::vector<std::unique_ptr<LayoutContainer>> children;
    LayoutContainer* parent = nullptr;
    // An Adder's or Splitter's leaf once its inputs or outputs were grouped around it.
    bool grouped = false;
    bool vertical = true;
    UIPartialProcessor* box = nullptr;

    bool IsLeaf() const { return children.empty(); }
    bool Contains(const UIPartialProcessor* wanted) const;
    LayoutContainer* FindContainerOf(const UIPartialProcessor* wanted);
    UIPartialProcessor* FirstBox() const;
    UIPartialProcessor* LastBox() const;
    bool HasUngroupedAdder() const;
    bool HasUngroupedSplitter() const;
};

// A splitter's direct wire into the Adder that merges its other branches, and the spacer
// the layout keeps for it among the branches.
struct SplitterBypass {
    UIPartialProcessor* splitter = nullptr;
    UIPartialProcessor* adder = nullptr;
    LayoutContainer* spacer = nullptr;
};

// Sizes at a module width: a box keeps its reference aspect (capped by its maximum size),
// and is never lower than it needs at that width; a spacer is module width x 10, a column
// stacks, a row lines up.
void MeasureContainer(LayoutContainer* container, float moduleWidth, float horizontalGap,
                      float verticalGap);
// Positions from the top-left: columns centre their members, rows raise theirs to the
// row's height; each leaf's frame, rounded, goes to its box's shown element.
void PlaceContainer(LayoutContainer* container, PPoint topLeft, float horizontalGap,
                    float verticalGap);
// Lays a box's shown element out in the frame it has, again while a line of it changed
// between side by side and stacked (the pass that changes one leaves what it holds where it
// was).
void LayoutInFrame(UIElement* shown);
