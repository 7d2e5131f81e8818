// The connection lines between the boxes and the junction dots of their open ports: built
// from the neighbour fields and the layout tree after every layout, drawn, and hovered as
// the mouse moves (a junction within 10 px wins over a line within 8 px).

#include <algorithm>
#include <cmath>

#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "engine/graph/PartialProcessor.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

// Turns the laid-out boxes into two flat lists, dots and line pieces, which drawing and hit
// testing share. Hovering is kept twice: as an index into each list, which the click dispatch
// reads, and as a flag on the entries, which drawing reads. The two setters keep index and flags
// in step. Since the indices mean nothing once a list changes, a rebuild resets them along with
// the lists.
constexpr float kJunctionReach = 10;
constexpr float kLineReach = 8;
constexpr uint32_t kOpenPortColour = 0xFFFF4040;

PPoint TopCentre(const PRect& f) {
    return PPoint(std::floor((f.left + f.right) / 2), f.top);
}

PPoint BottomCentre(const PRect& f) {
    return PPoint(std::floor((f.left + f.right) / 2), f.bottom);
}

float Distance(PPoint a, PPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance from p to the nearest point of the segment a-b, its ends included.
float DistanceToSegment(PPoint p, PPoint a, PPoint b) {
    // length holds the squared length, which saves a root. With a (0,0), b (10,0) and p (13,4), t
    // is 130 / 100 = 1.3, clamped to 1, so the distance is measured to b and is 5. A segment of no
    // length keeps t at 0 and measures to a.
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = dx * dx + dy * dy;
    float t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return Distance(p, PPoint(a.x + t * dx, a.y + t * dy));
}

PRect JunctionArea(const Junction& j) {
    // Eight pixels each way cover the drawn square in both positions, shifted up for an input or
    // down for an output.
    return PRect(j.centre.x - 8, j.centre.y - 8, j.centre.x + 8, j.centre.y + 8);
}

PRect SegmentArea(const LineSegment& s) {
    // The margin of 3 also keeps the area of an upright or level line from being empty: an upright
    // one still gets 6 pixels of width.
    return PRect(std::min(s.start.x, s.end.x) - 3, std::min(s.start.y, s.end.y) - 3,
                 std::max(s.start.x, s.end.x) + 3, std::max(s.start.y, s.end.y) + 3);
}

}  // namespace

void UIWorkspace::RebuildConnections() {
    junctions_.clear();
    segments_.clear();
    hoveredJunction_ = -1;
    hoveredSegment_ = -1;
    for (UIPartialProcessor* box : modules_) AddBoxConnections(box);
}

void UIWorkspace::AddBoxConnections(UIPartialProcessor* box) {
    const int32_t type = box->processor != nullptr ? box->processor->typeId : 0;
    const bool source =
        box->processor != nullptr && box->processor->processorClass == kProcessorSource;
    // A port starts as open when its single neighbour field is null, then the type overrides that.
    // An Adder keeps its input dot and a Splitter its output dot however many boxes are connected,
    // while a source that is no Splitter never shows an input.
    bool input = box->inputBox == nullptr;
    bool output = box->outputBox == nullptr;
    if (type == kAdderType) input = true;
    if (type == kSplitterType) output = true;
    if (source && type != kSplitterType) input = false;
    const PRect frame = box->Shown()->Frame();
    if (input) junctions_.push_back({box, true, TopCentre(frame), false});
    if (output) junctions_.push_back({box, false, BottomCentre(frame), false});
    // The single neighbour takes precedence; the list is walked only when that field is null.
    if (box->outputBox != nullptr) {
        AddSegments(box, box->outputBox);
        return;
    }
    for (UIPartialProcessor* fed : box->outputBoxes) AddSegments(box, fed);
}

void UIWorkspace::AddSegments(UIPartialProcessor* from, UIPartialProcessor* to) {
    const PPoint start = BottomCentre(from->Shown()->Frame());
    const PPoint end = TopCentre(to->Shown()->Frame());
    // A splitter wired straight into its Adder has an empty lane in the row of branches. The line
    // goes down the middle of that lane, in three pieces, so that it stays clear of the boxes in
    // the branches beside it.
    for (const SplitterBypass& bypass : bypasses_) {
        if (bypass.splitter != from || bypass.adder != to || bypass.spacer == nullptr) continue;
        const LayoutContainer& lane = *bypass.spacer;
        const float cx = std::floor(lane.x + lane.width / 2);
        const PPoint top(cx, lane.y), bottom(cx, lane.y + lane.height);
        segments_.push_back({from, to, start, top, false});
        segments_.push_back({from, to, top, bottom, false});
        segments_.push_back({from, to, bottom, end, false});
        return;
    }
    // Climbs from the box's container for as long as it is the last child of a column, until it
    // meets a row. If the box ends above the row's bottom, the line first drops straight to that
    // bottom and only then turns to its target, clear of taller neighbours. With a row from y 100
    // to 400 and a box ending at 250, the first piece runs from 250 to 400.
    LayoutContainer* at = root_ != nullptr ? root_->FindContainerOf(from) : nullptr;
    while (at != nullptr && at->parent != nullptr) {
        LayoutContainer* parent = at->parent;
        if (parent->vertical) {
            // Something follows in the same column, so no row bottom has to be cleared and one
            // direct piece is enough.
            if (parent->children.back().get() != at) break;
            at = parent;
            continue;
        }
        const float rowBottom = parent->y + parent->height;
        if (start.y < rowBottom) {
            const PPoint down(start.x, rowBottom);
            segments_.push_back({from, to, start, down, false});
            segments_.push_back({from, to, down, end, false});
            return;
        }
        break;
    }
    segments_.push_back({from, to, start, end, false});
}

const Junction* UIWorkspace::HoveredJunction() const {
    // The pointer leads into the vector and is good only until the next rebuild.
    return hoveredJunction_ >= 0 ? &junctions_[static_cast<size_t>(hoveredJunction_)] : nullptr;
}

const LineSegment* UIWorkspace::HoveredSegment() const {
    return hoveredSegment_ >= 0 ? &segments_[static_cast<size_t>(hoveredSegment_)] : nullptr;
}

void UIWorkspace::RenderConnections(PBufferWindow* buffer) {
    const uint32_t normal = ResolveColor(kConnectionToken);
    const uint32_t selected = ResolveColor(kSelectedConnectionToken);
    for (const LineSegment& s : segments_)
        buffer->DrawLine(s.start.x, s.start.y, s.end.x, s.end.y, s.hovered ? selected : normal, 4,
                         1);
    // Dots come after the lines so that they cover the line ends.
    for (const Junction& j : junctions_) {
        const PString& message = j.isInput ? j.box->inputMessage : j.box->outputMessage;
        const uint32_t colour = j.hovered            ? selected
                                : !message.IsEmpty() ? kOpenPortColour
                                                     : normal;
        // Moves the 8-pixel square wholly outside the box: for a top edge at y 200, an input dot
        // spans 192 to 200.
        const float shift = j.isInput ? -4.0f : 4.0f;
        buffer->FillRect(
            PRect(j.centre.x - 4, j.centre.y - 4 + shift, j.centre.x + 4, j.centre.y + 4 + shift),
            0, colour);
    }
}

void UIWorkspace::MouseMoved(PPoint where, UITransitMode, PMessage*) {
    int junction = -1, segment = -1;
    // The first dot within reach wins, not the nearest, and finding one keeps the line loop from
    // running.
    for (size_t i = 0; i < junctions_.size() && junction < 0; ++i)
        if (Distance(junctions_[i].centre, where) < kJunctionReach) junction = static_cast<int>(i);
    for (size_t i = 0; i < segments_.size() && junction < 0 && segment < 0; ++i)
        if (DistanceToSegment(where, segments_[i].start, segments_[i].end) < kLineReach)
            segment = static_cast<int>(i);
    // Acting only on a change keeps an open bubble from closing and reopening with each move.
    if (junction != hoveredJunction_) SetHoveredJunction(junction);
    if (segment != hoveredSegment_) SetHoveredSegment(segment);
}

void UIWorkspace::SetHoveredJunction(int index) {
    UIWindowBase* window = Window();
    if (hoveredJunction_ >= 0) {
        Junction& old = junctions_[static_cast<size_t>(hoveredJunction_)];
        old.hovered = false;
        if (junctionBubble_ != 0 && window != nullptr)
            window->CloseLayer(junctionBubble_, true, true);
        junctionBubble_ = 0;
        InvalidateRect(JunctionArea(old), false, 0);
    }
    hoveredJunction_ = index;
    if (index < 0) return;
    Junction& now = junctions_[static_cast<size_t>(index)];
    now.hovered = true;
    const PString& message = now.isInput ? now.box->inputMessage : now.box->outputMessage;
    if (!message.IsEmpty() && window != nullptr) {
        // A rebuild resets the index without closing the bubble, so one may still be open although
        // no old junction was found above.
        if (junctionBubble_ != 0) window->CloseLayer(junctionBubble_, true, true);
        junctionBubble_ = window->OpenBubble(PPoint(now.centre.x + 5, now.centre.y - 5), 0, message,
                                             nullptr, 0xFFFF0000, normalFont_);
    }
    InvalidateRect(JunctionArea(now), false, 0);
}

void UIWorkspace::SetHoveredSegment(int index) {
    UIWindowScopedLock lock(Window());
    auto mark = [this](int at, bool on) {
        if (at < 0) return;
        const LineSegment& s = segments_[static_cast<size_t>(at)];
        // A connection can consist of up to three pieces; all those with the same two ends light
        // up together.
        for (LineSegment& other : segments_) {
            if (other.from != s.from || other.to != s.to) continue;
            other.hovered = on;
            InvalidateRect(SegmentArea(other), false, 0);
        }
    };
    // The old mark has to go first: when the mouse passes between two pieces of one connection,
    // both calls touch the same pieces, and the reverse order would leave them unlit.
    mark(hoveredSegment_, false);
    hoveredSegment_ = index;
    mark(index, true);
}
