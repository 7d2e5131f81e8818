// What a list does while something is dragged over it and when it is dropped: the drop
// indicator between rows (or the focus frame on a row), opening a row by hovering over it,
// scrolling near its edges, and the drop itself, which reorders the list's own rows or hands
// rows of another list and files to the client. The indicator and the reordering drop both
// count item indices, so a row lands where the indicator showed, collapsed rows or not.
#include <algorithm>
#include <memory>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "ui/core/dragdrop/UIDropDelivery.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/lists/ListMetrics.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

namespace {

// Rows dragged from a list carry their pointers; files come from other programs.
bool IsRowDrag(const PMessage* drag) {
    return drag != nullptr && drag->what == kListRowsDragged;
}

}  // namespace

void UIList::RegisterDropCodes() {
    AddAcceptedDragCode(kListRowsDragged);
    // Either flag is enough to accept files, but the indicator and the built-in drop want both.
    // With just one, files reach only dropHandler or the messageDropped hook.
    if (flags_ & (UI_LIST_TAKE_DROPS | UI_LIST_TAKE_FILE_DROPS)) AddAcceptedDragCode(kDroppedFiles);
}

void UIList::SetHoverExpandDelay(int64_t microseconds) {
    hoverExpand_ = true;
    hoverDelay_ = microseconds;
    // Hovering is noticed in MouseMoved, so the list has to ask for these events; its other flags
    // are kept.
    SetFlags(Flags() | UI_REQUIRES_MOUSE_MOVED_EVENTS);
}

void UIList::WindowAttached(UIWindowBase* window) {
    UIElement::WindowAttached(window);
    // globalListener_ records the registration itself, so it isn't made twice and WindowDetached
    // undoes it even if flags_ has changed since.
    if ((flags_ & UI_LIST_GLOBAL_MOTION) && window != nullptr && !globalListener_) {
        window->RegisterGlobalMouseListener(this, false, true, false);
        globalListener_ = true;
    }
}

void UIList::WindowDetached() {
    if (UIWindowBase* window = Window()) {
        // The timer's function holds plain pointers to the list and a row, so it must not outlive
        // the list's stay in the window.
        if (hoverTimer_ != nullptr) window->RemoveAnimation(hoverTimer_);
        // A detached list may be deleted while the window lives on: it must not stay listed.
        if (globalListener_) window->UnregisterGlobalMouseListener(this);
    }
    hoverTimer_ = nullptr;
    globalListener_ = false;
    scroller_.Stop();
    UIElement::WindowDetached();
}

// ---- rows under a point ----

int32_t UIList::IndexAtPoint(PPoint where) const {
    // A row scrolled partly past the list's edge can't be hit outside that edge.
    if (!Frame().Contains(where)) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->IsVisibleRow() && Shown(items_[i])->Frame().Contains(where))
            return static_cast<int32_t>(i);
    return -1;
}

// Looks only at visible children of parent, null meaning top-level rows, and falls back to the
// vertically nearest. At y = 50, rows from 0 to 20 and 70 to 90 are 30 and 20 away, so the second
// wins. On a tie the earlier row stays.
int32_t UIList::IndexAtPoint(PPoint where, const UIListItem* parent) const {
    if (!Frame().Contains(where)) return -1;
    int32_t nearest = -1;
    float distance = 1000000;
    for (size_t i = 0; i < items_.size(); ++i) {
        UIListItem* row = items_[i];
        if (!row->IsVisibleRow() || row->ParentItem() != parent) continue;
        const PRect frame = Shown(row)->Frame();
        if (frame.Contains(where)) return static_cast<int32_t>(i);
        // If the point is level with the row but beside it, this is zero or negative, so such a
        // row beats those above and below.
        const float d = where.y >= frame.bottom ? where.y - frame.bottom : frame.top - where.y;
        if (d < distance) distance = d, nearest = static_cast<int32_t>(i);
    }
    return nearest;
}

// parent matters only when filtered is set. That search already finds the nearest row, so it needs
// no help in gaps.
int32_t UIList::ProbeIndex(PPoint where, const UIListItem* parent, bool filtered) const {
    if (filtered) return IndexAtPoint(where, parent);
    // In a gap between rows the rows 4 px below and above count too.
    int32_t index = IndexAtPoint(where);
    // The row below the gap is tried first and so wins when both are within reach.
    if (index < 0) index = IndexAtPoint(PPoint(where.x, where.y + 4));
    if (index < 0) index = IndexAtPoint(PPoint(where.x, where.y - 4));
    return index;
}

// ---- drag over the list ----

void UIList::MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) {
    // For other transits the row is null, which lets the calls below clear the hover, focus and
    // indicator state.
    const bool over = transit == UI_TRANSIT_INSIDE || transit == UI_TRANSIT_ENTERED;
    UIListItem* row = over ? ItemAt(ProbeIndex(where, nullptr, false)) : nullptr;
    HoverRow(row, drag);
    if (flags_ & (UI_LIST_FOCUS_PARENTS | UI_LIST_FOCUS_ODD_TAGS))
        UpdateFocus(row, over, drag);
    else
        UpdateIndicator(where, over, drag);
    // UpdateIndicator resets dropIndex_ when the drag leaves or ends. The last place shown is kept
    // here, because MessageDropped needs it afterwards.
    if (dropIndex_ >= 0) lastDropIndex_ = dropIndex_;
}

void UIList::HoverRow(UIListItem* row, PMessage* drag) {
    UIWindowBase* window = Window();
    // The wait starts anew only when the row changes, so moving about within one row doesn't
    // prolong it. A drag that begins over the row already hovered starts no timer until the
    // pointer has been elsewhere.
    if (hoverExpand_ && drag != nullptr && row != hoveredRow_ && window != nullptr) {
        if (hoverTimer_ != nullptr) window->RemoveAnimation(hoverTimer_);
        hoverTimer_ = nullptr;
        // On the window's clock: the animation thread runs it, under the window lock.
        if (row != nullptr)
            hoverTimer_ =
                window->AddAnimationAt(window->Now() + hoverDelay_, 0, [this, row](int64_t) {
                    // Cleared first, so that nobody later removes an animation that has already
                    // run.
                    hoverTimer_ = nullptr;
                    // The row may have been removed during the wait; IndexOf compares the pointer
                    // before the row is used. An open row is closed by the same hovering.
                    if (IndexOf(row) >= 0 && row->HasChildrenHint())
                        SetExpanded(row, !row->IsExpanded());
                    return false;
                });
    }
    hoveredRow_ = row;
}

void UIList::UpdateFocus(UIListItem* row, bool over, PMessage* drag) {
    if (drag == nullptr || !over || row == nullptr) {
        SetFocusIndex(-1);
        return;
    }
    // The focus goes to the row's parent unless one of the tests below picks the row itself. A
    // top-level row that passes neither gives -1, no focus.
    UIListItem* focus = row->ParentItem();
    if (((flags_ & UI_LIST_FOCUS_PARENTS) && row->CountChildItems() > 0) ||
        ((flags_ & UI_LIST_FOCUS_ODD_TAGS) && (row->Tag() & 1)))
        focus = row;
    SetFocusIndex(focus != nullptr ? IndexOf(focus) : -1);
}

// UpdateIndicator uses this both to erase the old mark and to draw the new one, so equal arguments
// must give equal areas. With a gap of 4 and a row from 50 to 70, after is 70 to 74 and before is
// 46 to 50.
PRect UIList::IndicatorRect(int32_t index, bool after) const {
    const PRect list = Frame();
    UIListItem* row = ItemAt(index);
    if (row == nullptr) return PRect(list.left, list.top, list.right, list.top + gap_);
    const PRect frame = Shown(row)->Frame();
    // Without gaps the row draws a line inside itself.
    if (gap_ <= 0) return PRect(list.left, frame.top, list.right, frame.bottom);
    if (after) return PRect(list.left, frame.bottom, list.right, frame.bottom + gap_);
    // There is no gap above the first row, so its strip lies within the row's own top.
    if (index == 0) return PRect(list.left, frame.top, list.right, frame.top + gap_);
    return PRect(list.left, frame.top - gap_, list.right, frame.top);
}

void UIList::UpdateIndicator(PPoint where, bool over, PMessage* drag) {
    // Only the index is reset. dropAfter_ stays, since the drop that follows reads it together
    // with lastDropIndex_.
    if (dropIndex_ >= 0 && (drag == nullptr || !over)) {
        InvalidateRect(IndicatorRect(dropIndex_, dropAfter_), false, 0);
        dropIndex_ = -1;
    }
    const bool files = drag != nullptr && drag->what == kDroppedFiles &&
                       (flags_ & (UI_LIST_TAKE_DROPS | UI_LIST_TAKE_FILE_DROPS)) ==
                           (UI_LIST_TAKE_DROPS | UI_LIST_TAKE_FILE_DROPS);
    // Both kinds of drag tested here require a message, so drag can't be null beyond this line.
    if (!over || !(flags_ & UI_LIST_TAKE_DROPS) || !(IsRowDrag(drag) || files)) return;
    int32_t index = -1;
    void* underParent = nullptr;
    // FillDefaultDrag adds this field for rows that stay among their siblings. A stored null is
    // valid and means the top level, which is why the search is filtered even then.
    if (drag->FindPointer("under_parent", &underParent) == 0)
        index = ProbeIndex(where, static_cast<const UIListItem*>(underParent), true);
    // Without a usable sibling any row under the pointer will do.
    if (index < 0) index = ProbeIndex(where, nullptr, false);
    if (index < 0) {
        // Below all rows the last visible one is taken; the pointer is then under its middle, so
        // the mark goes after it.
        for (int32_t i = CountItems() - 1; i >= 0 && index < 0; --i)
            if (items_[static_cast<size_t>(i)]->IsVisibleRow()) index = i;
    }
    bool before = true;
    if (index >= 0) {
        const PRect frame = Shown(items_[static_cast<size_t>(index)])->Frame();
        // The upper half means before, the lower half after. For a row from 40 to 60, y = 49 is
        // before and y = 50 is after.
        before = where.y < frame.top + frame.Height() / 2;
    } else {
        index = 0;  // an empty list: before its first place
    }
    // Most moves change nothing, and leaving here spares a repaint for each.
    if (index == dropIndex_ && dropAfter_ == !before) return;
    // The old mark must be invalidated while the fields still describe it.
    if (dropIndex_ >= 0) InvalidateRect(IndicatorRect(dropIndex_, dropAfter_), false, 0);
    dropIndex_ = index;
    dropAfter_ = !before;
    InvalidateRect(IndicatorRect(dropIndex_, dropAfter_), false, 0);
}

void UIList::GlobalMouseMoved(PPoint where, PMessage* drag) {
    const PRect frame = Frame();
    UIWindowBase* window = Window();
    if (window == nullptr || !(flags_ & UI_LIST_GLOBAL_MOTION) || drag == nullptr || IsHidden() ||
        where.x < frame.left || where.x > frame.right) {
        // Set directly, because one of the cases that lead here is having no window to pass to
        // SetMode.
        scroller_.mode = 0;
        return;
    }
    if (!window->LockWindow()) return;
    // The strips that scroll are one text line high. With a frame from 100 to 400 and a line of
    // 16, y = 110 gives mode 1, y = 390 mode 2 and y = 200 mode 0. In a list too low for two
    // strips the upper one wins.
    const float line = static_cast<float>(SystemTextMetrics::Get().lineHeight);
    int32_t mode = 0;
    if (frame.top <= where.y && where.y < frame.top + line)
        mode = 1;
    else if (frame.bottom - line < where.y && where.y < frame.bottom)
        mode = 2;
    // Coasting is only news to a scroller that runs.
    if (mode != 0 || scroller_.animation != nullptr)
        scroller_.SetMode(mode, window, ScrollStepFunction());
    window->UnlockWindow();
}

// ---- the drop ----

void UIList::MessageDropped(PPoint where, PMessage* message) {
    if (message == nullptr || IsHidden()) return;
    const UIElementWatcher watch(this);
    const bool accepted = AcceptsDragCode(message->what);
    // A client's handler replaces all the built-in handling below, and dropHandler goes before the
    // hook. It gets a null row when the drop hit none.
    if (accepted && (dropHandler || (Hooks() != nullptr && Hooks()->messageDropped))) {
        if (dropHandler)
            dropHandler(this, message, ItemAt(IndexAtPoint(where)));
        else
            Hooks()->messageDropped(this, message);
        if (!watch.Alive()) return;
        SetFocusIndex(-1);
        Invalidate(false);
        return;
    }
    const bool rows = message->what == kListRowsDragged;
    const bool files = message->what == kDroppedFiles &&
                       (flags_ & (UI_LIST_TAKE_DROPS | UI_LIST_TAKE_FILE_DROPS)) ==
                           (UI_LIST_TAKE_DROPS | UI_LIST_TAKE_FILE_DROPS);
    if (!rows && !files) return;
    PPoint dropPoint;
    // A nonzero result means that the field is missing; the built-in drop goes by this point and
    // not by where.
    if (message->FindPoint("drop_point", &dropPoint) != 0 || !Frame().Contains(dropPoint)) return;
    TList<UIListItem*> dragged;
    void* pointer = nullptr;
    // The message holds one pointer per dragged row under the same name; the first index that
    // fails ends the collection.
    for (int32_t i = 0; message->FindPointer("itemptr", &pointer, i) == 0; ++i)
        dragged.AddItem(static_cast<UIListItem*>(pointer));
    if (rows && dragged.IsEmpty()) return;
    // Taken and cleared at once, so a later drop can't reuse the place of this one.
    const int32_t last = lastDropIndex_;
    lastDropIndex_ = -1;
    // Only the pointer is compared: a row of another list may be gone by now.
    if (rows && IndexOf(dragged.FirstItem()) >= 0) {
        dropIndex_ = -1;
        Invalidate(false);
        // If no indicator was shown during the drag, the rows stay where they are.
        if (last < 0) return;
        // After a row means after what it hides, before the next row shown.
        int32_t target = last;
        // If row 2 is collapsed and hides 3 and 4, dropping after it skips those and gives 5. With
        // no visible row behind it the target stays -1, the end of the list.
        if (dropAfter_) {
            target = -1;
            for (int32_t i = last + 1; i < CountItems() && target < 0; ++i)
                if (items_[static_cast<size_t>(i)]->IsVisibleRow()) target = i;
        }
        MoveItems(&dragged, target, true);
        // MoveItems adjusts its own copy of the target, so the handler gets the index as it was
        // before the rows moved.
        if (movedHandler) movedHandler(&dragged, target);
        return;
    }
    // While the handler runs, dropIndex_ holds the last place shown, even if the end of the drag
    // had reset it.
    if (dropIndex_ == -1) dropIndex_ = last;
    if (outsideDropHandler_ != nullptr)
        outsideDropHandler_(this, dropPoint, files ? nullptr : &dragged, message);
    // The handler may have deleted the list.
    if (!watch.Alive()) return;
    dropIndex_ = -1;
    Invalidate(false);
}

// ---- moving rows ----

namespace {

// The row and the rows after it that are deeper: its subtree in item order.
int32_t BlockLength(const std::vector<UIListItem*>& items, size_t index, bool withDescendants) {
    // A block is at least the row itself. For levels 1 2 3 1 the block at index 0 is 3 long, as
    // the last row isn't deeper than the first.
    size_t n = 1;
    if (withDescendants)
        while (index + n < items.size() && items[index + n]->Level() > items[index]->Level()) ++n;
    return static_cast<int32_t>(n);
}

}  // namespace

// Puts the rows, in the order given, before the row now at target, or at the end if target is
// negative. Rows not in this list are skipped by comparing pointers, so they may already be gone.
void UIList::MoveItems(TList<UIListItem*>* rows, int32_t target, bool withDescendants) {
    if (rows == nullptr) return;
    const UIElementWatcher watch(this);
    for (UIListItem* row : *rows) {
        const int32_t index = IndexOf(row);
        if (index < 0) continue;
        const int32_t n = BlockLength(items_, static_cast<size_t>(index), withDescendants);
        // Such a row may only land before a row with the same tag: the first one from target on,
        // or else the end. The changed target also holds for the rows after it.
        if ((row->DragFlags() & 4) && target >= 0) {
            int32_t next = -1;
            for (int32_t i = target; i < CountItems() && next < 0; ++i)
                if (items_[static_cast<size_t>(i)]->Tag() == row->Tag()) next = i;
            target = next;
        }
        if (index <= target && target < index + n) {
            target += n;
            continue;
        }
        // The filter can refuse one row without stopping the others. It may also delete the list,
        // so that is checked before going on.
        if (moveFilter_ != nullptr && !moveFilter_(this, row, target)) {
            if (!watch.Alive()) return;
            if (target >= 0 && target < index) target += n;
            continue;
        }
        const auto first = items_.begin() + index;
        const auto end = first + n;
        // In A B C D E, moving B to 4 gives A C D B E: E keeps index 4, so the next row lands
        // behind B. Moving D to 1 instead gives A D B C E, and the target must become 2 for the
        // next row to follow D.
        if (target < 0) {
            std::rotate(first, end, items_.end());
        } else if (target < index) {
            std::rotate(items_.begin() + target, first, end);
            target += n;  // the next row follows this block
        } else {
            // Lands before the target row, which keeps its index.
            std::rotate(first, end, items_.begin() + std::min(target, CountItems()));
        }
        placed_.valid = false;
    }
    // One layout for all moves, after the order is final.
    LayoutItems(false);
}

// Unlike MoveItems, a downward move lands after the target row, while an upward one lands before
// it; a negative target means the end. Returns -1 if the row isn't in the list, and 0 also when it
// already stands at target.
int32_t UIList::MoveItem(UIListItem* row, int32_t target, bool withDescendants) {
    const int32_t d = IndexOf(row);
    if (d < 0) return -1;
    if (target == d) return 0;
    const int32_t count = CountItems();
    const int32_t n = BlockLength(items_, static_cast<size_t>(d), withDescendants);
    const auto level = [this](int32_t i) { return items_[static_cast<size_t>(i)]->Level(); };
    if (target > d) {
        if (target < count && level(target) > row->Level()) {
            while (target < count && level(target) > row->Level()) ++target;
        } else if (target < count && level(target) == row->Level() && target + 1 < count &&
                   level(target + 1) > level(target)) {
            // A target on the row's own level that has deeper rows behind it is passed together
            // with them, so its subtree isn't split. For A B C D E with levels 0 0 1 1 0, moving A
            // to 1 advances the target to 3 and gives B C D A E.
            const uint32_t base = level(target);
            while (target + 1 < count && level(target + 1) > base) ++target;
        }
        if (target < d + n) return -1;
        // The block lands after the target row.
        const int32_t stop = std::min(target + 1, count);
        std::rotate(items_.begin() + d, items_.begin() + d + n, items_.begin() + stop);
    } else if (target < 0) {
        std::rotate(items_.begin() + d, items_.begin() + d + n, items_.end());
    } else {
        std::rotate(items_.begin() + target, items_.begin() + d, items_.begin() + d + n);
    }
    placed_.valid = false;
    LayoutItems(false);
    return 0;
}
