// The list's lasso, which selects the rows a rectangle dragged from empty space sweeps, and
// its smooth scrolling, which spends the wheel's impulses (and the edge scrolling of drags)
// frame by frame on the window's animation thread.
#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

int32_t UIList::IndexAtY(float y) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i]->IsVisibleRow()) continue;
        const PRect frame = Shown(items_[i])->Frame();
        // A row also owns the gap below it: with gap 2, a row from 40 to 60 takes y 61, while 62
        // is left to the next row. A y that no visible row owns gives -1.
        if (frame.top <= y && y < frame.bottom + gap_) return static_cast<int32_t>(i);
    }
    return -1;
}

void UIList::VisibleRowsBounds(PRect* out) const {
    if (out == nullptr) return;
    bool any = false;
    // These bounds are invalid, which is how TrackLasso learns that no row is visible. The first
    // frame replaces them, since joining it to them would pull the origin into the result.
    PRect bounds(0, 0, -1, -1);
    for (UIListItem* row : items_) {
        if (!row->IsVisibleRow()) continue;
        const PRect frame = Shown(row)->Frame();
        bounds = any ? (bounds | frame) : frame;
        any = true;
    }
    *out = bounds;
}

PRect UIList::LassoRect() const {
    return PRect(std::min(lassoStart_.x, lassoEnd_.x), std::min(lassoStart_.y, lassoEnd_.y),
                 std::max(lassoStart_.x, lassoEnd_.x), std::max(lassoStart_.y, lassoEnd_.y));
}

void UIList::ShowLasso(bool active, PPoint from, PPoint to) {
    lassoActive_ = active;
    lassoStart_ = from;
    lassoEnd_ = to;
    Invalidate(false);
}

void UIList::TrackLasso(PPoint where, int modifiers) {
    if (!(modifiers & 0x3)) DeselectAllQuiet();
    lassoStart_ = lassoEnd_ = where;
    lassoActive_ = true;
    const auto anchorAt = [this](float y) {
        // Empty space below the rows gives CountItems(), which step clamps: with 10 rows a press
        // there gives 10, and a pointer on row 7 then selects 7 to 9.
        const int32_t index = IndexAtY(y);
        return index < 0 ? CountItems() : index;
    };
    int32_t anchor = anchorAt(where.y);
    // The rows the lasso has selected (clamped), none while it touches no row.
    bool touching = false;
    int32_t from = 0, to = -1;
    UIWindowBase* window = Window();
    const UIElementWatcher watch(this);
    const auto step = [&](PPoint pointer) {
        if (!watch.Alive()) return;
        lassoEnd_ = pointer;
        PRect rows;
        VisibleRowsBounds(&rows);
        const PRect lasso = LassoRect();
        // Touching, edges included: a lasso may be a line.
        const bool meets = rows.IsValid() && lasso.left <= rows.right && rows.left <= lasso.right &&
                           lasso.top <= rows.bottom && rows.top <= lasso.bottom;
        // With no rows this is -1, and std::clamp must not get an upper bound below its lower one;
        // meets keeps that case out.
        const int32_t last = CountItems() - 1;
        if (meets) {
            int32_t b = IndexAtY(pointer.y);
            if (b >= 0)
                anchor = anchorAt(lassoStart_.y);
            else if (pointer.y >= rows.bottom)
                b = last;
            // Above the first row b stays -1: the range starts at row 0.
            const int32_t newFrom = std::clamp(std::min(b, anchor), 0, last);
            const int32_t newTo = std::clamp(std::max(b, anchor), 0, last);
            // Rows the lasso leaves go, also when the pointer crossed the anchor in one move.
            if (touching) {
                // With 5 to 8 selected from anchor 5, a jump to row 2 gives 2 to 5 and deselects 6
                // to 8. The min and max keep rows between two disjoint ranges out of the calls.
                if (from < newFrom) DeselectRange(from, std::min(to, newFrom - 1), false);
                if (to > newTo) DeselectRange(std::max(from, newTo + 1), to, false);
            }
            SelectRange(newFrom, newTo, false);
            from = newFrom, to = newTo;
            touching = true;
        } else if (touching) {
            DeselectRange(from, to, false);
            // Forgetting the range makes the next contact start fresh instead of trimming rows
            // already deselected.
            touching = false;
        }
        Invalidate(false);
    };
    if (window != nullptr) window->TrackMouse(step, true);
    // The list may have been deleted during tracking, so no member may be touched before this
    // check.
    if (!watch.Alive()) return;
    lassoActive_ = false;
    Invalidate(false);
    FlushPendingEvent();
}

void UIList::RenderOverlay(PBufferWindow* target) {
    if (!lassoActive_ || target == nullptr) return;
    const PRect area = LassoRect() & Frame();
    if (!area.IsValid()) return;
    const uint32_t colour = (ResolveWidgetColor(0xf10000, 0xff3d7fd6) & 0x00ffffffu) | 0x60000000u;
    const PRect clip = target->ClipRect();
    // Narrows the caller's clip rather than replacing it; the old one is put back for later
    // drawing.
    target->SetClipRect(Frame() & clip);
    target->FillRect(area, 1, colour);
    target->SetClipRect(clip);
}

std::function<bool(int64_t)> UIList::ScrollStepFunction() {
    // Step runs first, and a false from it leaves the position untouched. The function holds a
    // bare this, so it must not be called after the list is gone.
    return [this](int64_t) { return scroller_.Step() && SmoothScrollStep(); };
}

bool UIList::SmoothScrollStep() {
    UIWindowBase* window = Window();
    const bool locked = window != nullptr && window->LockWindow();
    PRect data;
    DataRect(&data);
    const PPoint position = DataPosition();
    const float height = Frame().Height();
    float y = position.y + scroller_.remainder + scroller_.velocity;
    bool end = false;
    if (y >= data.top) {
        if (y > data.bottom - height) {
            y = data.bottom - height;
            end = true;
        } else {
            const float rounded = std::floor(y + 0.5f);
            // At position 100 with remainder 0.25 and velocity 3.5, y is 103.75: the list moves to
            // 104 and keeps -0.25, so the next frame counts from 103.75 and no fraction is lost.
            scroller_.remainder = y - rounded;
            y = rounded;
        }
    } else {
        // Already at the top: nothing moves and the impulse is spent.
        if (position.y + scroller_.remainder == data.top) {
            scroller_.Reset();
            // This return skips the common exit, so it has to release the lock itself.
            if (locked) window->UnlockWindow();
            return false;
        }
        y = data.top;
        end = true;
    }
    SetDataPosition(PPoint(position.x, y), true);
    if (window != nullptr) {
        UIElement* hovered = window->HoverElement();
        // The rows have moved under the pointer, so a hover on a descendant may be out of date; a
        // hover on the list itself stays.
        if (hovered != nullptr && hovered != this && HasDescendant(hovered))
            window->EndHover(hovered);
    }
    if (UIElement* bar = LinkedScrollbar(true)) bar->Invalidate(false);
    if (UIElement* bar = LinkedScrollbar(false)) bar->Invalidate(false);
    Invalidate(false);
    if (locked) window->UnlockWindow();
    if (end) scroller_.Reset();
    return !end;
}
