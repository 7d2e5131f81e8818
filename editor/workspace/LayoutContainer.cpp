// The layout tree's queries, measuring and placing.

#include "editor/workspace/LayoutContainer.h"

#include <algorithm>
#include <cmath>

#include "editor/workspace/UIPartialProcessor.h"
#include "engine/graph/PartialProcessor.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

bool IsType(const UIPartialProcessor* box, int32_t type) {
    return box != nullptr && box->processor != nullptr && box->processor->typeId == type;
}

// Depth-first search that tests leaves alone: an inner node answers through its children, and its
// own box and grouped flag are not looked at. A spacer leaf has no box, so IsType turns it down.
bool HasUngrouped(const LayoutContainer& c, int32_t type) {
    if (c.IsLeaf()) return !c.grouped && IsType(c.box, type);
    for (const auto& child : c.children)
        if (HasUngrouped(*child, type)) return true;
    return false;
}

}  // namespace

bool LayoutContainer::Contains(const UIPartialProcessor* wanted) const {
    // The null test matters because spacers and inner nodes may hold a null box too; without it,
    // asking for null would match the first of them.
    if (box == wanted && wanted != nullptr) return true;
    for (const auto& child : children)
        if (child->Contains(wanted)) return true;
    return false;
}

LayoutContainer* LayoutContainer::FindContainerOf(const UIPartialProcessor* wanted) {
    if (wanted == nullptr) return nullptr;
    if (box == wanted) return this;
    for (const auto& child : children)
        if (LayoutContainer* found = child->FindContainerOf(wanted)) return found;
    return nullptr;
}

// Follows the first child down to a leaf. The result is null when that leaf is a spacer, so
// callers have to expect it.
UIPartialProcessor* LayoutContainer::FirstBox() const {
    if (IsLeaf()) return box;
    return children.front()->FirstBox();
}

UIPartialProcessor* LayoutContainer::LastBox() const {
    if (IsLeaf()) return box;
    return children.back()->LastBox();
}

bool LayoutContainer::HasUngroupedAdder() const {
    return HasUngrouped(*this, kAdderType);
}

bool LayoutContainer::HasUngroupedSplitter() const {
    return HasUngrouped(*this, kSplitterType);
}

// One layout runs before the loop and at most eight after it, nine in all. The bound ends the work
// even if a line keeps switching between its two forms and LayoutChildren never reports rest.
void LayoutInFrame(UIElement* shown) {
    constexpr int kMostPasses = 8;
    const PRect frame = shown->Frame();
    shown->ComputeLimits();
    bool again = shown->LayoutChildren(frame.Width(), frame.Height());
    for (int pass = 0; again && pass < kMostPasses; ++pass) {
        shown->ComputeLimits();
        again = shown->LayoutChildren(frame.Width(), frame.Height());
    }
}

// Works from the leaves up, since a node's size is made from its children's. It must run before
// PlaceContainer, which reads these widths and heights.
void MeasureContainer(LayoutContainer* c, float moduleWidth, float hgap, float vgap) {
    if (c->IsLeaf()) {
        if (c->box == nullptr) {
            c->width = moduleWidth;
            c->height = 10;
            return;
        }
        UIPartialProcessor* box = c->box;
        UIWindowScopedLock lock(box->Shown()->Window());
        box->ComputeLimits();
        c->width = std::min(box->MaxW(), moduleWidth);
        const float aspect =
            box->referenceWidth > 0 ? box->referenceHeight / box->referenceWidth : 0.5f;
        // The height follows from moduleWidth, not from the possibly smaller c->width. With a
        // reference of 200 x 100 the aspect is 0.5, so a module width of 300 gives 150, unless
        // MaxH is lower.
        c->height = std::min(aspect * moduleWidth, box->MaxH());
        // Its rows keep their sizes at every zoom: a box narrower than its design width may
        // stack lines and need more than the aspect gives (in a window of its own the box is
        // not measured here; its placeholder keeps the aspect).
        if (box->iconImage == nullptr && box->Shown() == box)
            c->height = std::max(c->height, std::ceil(box->HeightAtWithLimits(c->width)));
        return;
    }
    float along = 0, across = 0;
    for (const auto& child : c->children) {
        MeasureContainer(child.get(), moduleWidth, hgap, vgap);
        along += c->vertical ? child->height : child->width;
        across = std::max(across, c->vertical ? child->width : child->height);
    }
    // Gaps lie between members only: three members with a gap of 10 add 20. Leaves have returned
    // above, so size() is at least 1 and the unsigned subtraction cannot wrap.
    const float gaps = static_cast<float>(c->children.size() - 1) * (c->vertical ? vgap : hgap);
    if (c->vertical) {
        c->width = across;
        c->height = along + gaps;
    } else {
        c->height = across;
        c->width = along + gaps;
    }
}

void PlaceContainer(LayoutContainer* c, PPoint topLeft, float hgap, float vgap) {
    c->x = topLeft.x;
    c->y = topLeft.y;
    if (c->IsLeaf()) {
        if (c->box == nullptr) return;
        UIElement* shown = c->box->Shown();
        UIWindowScopedLock lock(shown->Window());
        // Rounds the edges, not the size, so that neighbours sharing an edge land on the same
        // pixel. An x of 10.4 and a width of 20.3 give edges 10 and 31, a frame 21 wide.
        auto round = [](float v) { return std::floor(v + 0.5f); };
        const PRect frame(round(c->x), round(c->y), round(c->x + c->width),
                          round(c->y + c->height));
        shown->SetFrame(frame);
        LayoutInFrame(shown);
        return;
    }
    float running = c->vertical ? c->y : c->x;
    float tallest = 0;
    for (const auto& child : c->children) {
        child->parent = c;
        if (c->vertical) {
            // A member 200 wide in a column 300 wide starts 50 further right; the floor keeps that
            // offset whole.
            PlaceContainer(child.get(),
                           PPoint(c->x + std::floor((c->width - child->width) / 2), running), hgap,
                           vgap);
            running += child->height + vgap;
        } else {
            PlaceContainer(child.get(), PPoint(running, c->y), hgap, vgap);
            running += child->width + hgap;
            tallest = std::max(tallest, child->height);
        }
    }
    // Runs after the members were placed, so it changes the nodes' heights and not the frames
    // already set. Placing again without measuring first would give a row's leaves frames of the
    // raised height.
    if (!c->vertical)
        for (const auto& child : c->children) child->height = tallest;
}
