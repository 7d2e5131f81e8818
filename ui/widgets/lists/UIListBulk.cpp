// The list's operations on many rows at once (selection, expansion, order, handing rows
// over) and the queries that find rows by position, value or place on screen. They run on
// the caller's thread; the structural ones take the window lock through the tree
// operations they use.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/containers/PList.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

// ---- selection ----

void UIList::SelectIndex(int32_t index, bool notify) {
    // An index outside the list makes ItemAt return null, and the call then changes and publishes
    // nothing.
    UIListItem* row = ItemAt(index);
    if (row == nullptr) return;
    row->Select();
    if (notify) {
        Publish(UI_LIST_BIT_SELECTED, index);
    } else {
        // A silent selection is noted as a pending event instead of being published. There is one
        // slot, so a second silent selection replaces the first.
        pendingCode_ = UI_LIST_SELECTED;
        pendingIndex_ = index;
    }
}

void UIList::DeselectIndex(int32_t index) {
    UIListItem* row = ItemAt(index);
    if (row == nullptr) return;
    row->Deselect();
    Publish(UI_LIST_BIT_DESELECTED, index);
}

// Both ends are inclusive, may come in either order and are clamped. With 4 rows, from 5 and to 2
// become 3 and 2, are swapped, and rows 2 and 3 get selected. A range wholly past the end still
// selects the last row.
void UIList::SelectRange(int32_t from, int32_t to, bool notify) {
    const int32_t n = CountItems();
    // An empty list has to leave here: std::clamp with an upper bound of -1 below the lower bound
    // 0 is undefined.
    if (n == 0) return;
    from = std::clamp(from, 0, n - 1);
    to = std::clamp(to, 0, n - 1);
    if (from > to) std::swap(from, to);
    for (int32_t i = from; i <= to; ++i) items_[static_cast<size_t>(i)]->Select();
    if (notify) Publish(UI_LIST_BIT_SELECTED, -1);
}

void UIList::DeselectRange(int32_t from, int32_t to, bool notify) {
    const int32_t n = CountItems();
    if (n == 0) return;
    from = std::clamp(from, 0, n - 1);
    to = std::clamp(to, 0, n - 1);
    if (from > to) std::swap(from, to);
    for (int32_t i = from; i <= to; ++i) items_[static_cast<size_t>(i)]->Deselect();
    // One event covers the whole range, so its index is -1 rather than a row.
    if (notify) Publish(UI_LIST_BIT_DESELECTED, -1);
}

void UIList::SelectAll() {
    const UIElementWatcher watch(this);
    for (size_t i = 0; i < items_.size(); ++i) {
        UIListItem* row = items_[i];
        // The callback runs before Select, so it still sees the row as unselected. Rows already
        // selected don't cause a call.
        if (callback_ != nullptr && !row->IsSelected()) {
            const UIElementWatcher rowWatch(row);
            callback_(this, UI_LIST_SELECTED, static_cast<int32_t>(i));
            // The callback may delete the list, after which no member may be touched, not even
            // items_.
            if (!watch.Alive()) return;
            // The callback may have removed the row: the next one now stands at i.
            if (!rowWatch.Alive() || i >= items_.size() || items_[i] != row) {
                // At i = 0 this wraps the unsigned index round, and the loop's ++i brings it back
                // to 0, so the row that moved up is looked at next.
                --i;
                continue;
            }
        }
        row->Select();
    }
    Publish(UI_LIST_BIT_SELECTED, -1);
}

// Finds the n-th selected row, counting from 0. The decrement runs only for selected rows: with
// rows 1 and 4 selected and n = 1, row 1 lowers n to 0 and row 4 is returned.
int32_t UIList::SelectedIndex(int32_t n) const {
    if (n < 0) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->IsSelected() && n-- == 0) return static_cast<int32_t>(i);
    return -1;
}

// With too few selected rows the index is -1, which ItemAt turns into null.
UIListItem* UIList::SelectedItem(int32_t n) const {
    return ItemAt(SelectedIndex(n));
}

int32_t UIList::CountSelected() const {
    return static_cast<int32_t>(
        std::count_if(items_.begin(), items_.end(), [](UIListItem* r) { return r->IsSelected(); }));
}

// The caller owns the returned list and has to delete it, as DragRow does through a unique_ptr. It
// is empty, not null, when nothing is selected.
TList<UIListItem*>* UIList::GetSelectedItems() const {
    auto* out = new TList<UIListItem*>;
    for (UIListItem* row : items_)
        if (row->IsSelected()) out->AddItem(row);
    return out;
}

// ---- expansion ----

void UIList::ExpandIndex(int32_t index) {
    SetExpanded(ItemAt(index), true);
}

void UIList::CollapseIndex(int32_t index) {
    SetExpanded(ItemAt(index), false);
}

// Sets the flags directly, so that visibility and layout are worked out once for all rows and not
// once per row.
void UIList::ExpandAll() {
    for (UIListItem* row : items_) row->SetExpandedFlag(true);
    UpdateAllRowVisibility();
    LayoutItems(false);
    // The callback may delete the list, so Publish has to wait for this check.
    const UIElementWatcher watch(this);
    if (callback_ != nullptr) {
        callback_(this, UI_LIST_EXPANDED, 0);
        if (!watch.Alive()) return;
    }
    Publish(UI_LIST_BIT_EXPANDED, -1);
}

void UIList::CollapseAll() {
    for (UIListItem* row : items_) row->SetExpandedFlag(false);
    UpdateAllRowVisibility();
    LayoutItems(false);
    Publish(UI_LIST_BIT_COLLAPSED, 0);
}

// Collapses the expanded direct children of parent, not parent itself; a null parent means the
// top-level rows. A nonzero quiet changes only the flags at this level, without layout or event.
// The result is the row count, or 0 if the list was deleted on the way.
int32_t UIList::CollapseChildren(UIListItem* parent, bool recursive, int quiet) {
    // Rows are looked up afresh: a subscriber of a nested collapse may change the list.
    for (size_t i = 0; i < items_.size(); ++i) {
        UIListItem* row = items_[i];
        if (row->ParentItem() != parent || !row->IsExpanded()) continue;
        if (recursive) {
            const UIElementWatcher watch(this);
            // Passing quiet = -1 limits the recursion to one further level. The nested call gets
            // quiet 0, so it lays out and publishes even when this one doesn't.
            CollapseChildren(row, quiet != -1, 0);
            if (!watch.Alive()) return 0;
            // The nested event may have removed the row. IndexOf finds that out from the pointer
            // before the row is used again.
            if (IndexOf(row) < 0) continue;
        }
        row->SetExpandedFlag(false);
    }
    if (quiet != 0) return CountItems();
    UpdateAllRowVisibility();
    LayoutItems(false);
    Publish(UI_LIST_BIT_COLLAPSED, parent != nullptr ? IndexOf(parent) : -1);
    return CountItems();
}

// Expands the row and its direct children, or with recursive its whole subtree. Each row that was
// closed publishes its own event, and any of these may end the list, hence the repeated checks.
void UIList::ExpandItem(UIListItem* row, bool recursive, int depth) {
    if (row == nullptr) return;
    const UIElementWatcher watch(this);
    if (!row->IsExpanded()) {
        row->SetExpandedFlag(true);
        Publish(UI_LIST_BIT_EXPANDED, IndexOf(row));
        if (!watch.Alive()) return;
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        UIListItem* child = items_[i];
        if (child->ParentItem() != row) continue;
        if (recursive) {
            ExpandItem(child, true, depth + 1);
        } else if (!child->IsExpanded()) {
            child->SetExpandedFlag(true);
            Publish(UI_LIST_BIT_EXPANDED, static_cast<int32_t>(i));
        }
        if (!watch.Alive()) return;
    }
    // Nested calls stop here; the outermost one, at depth 0, updates visibility and layout once
    // for the whole subtree.
    if (depth != 0) return;
    UpdateAllRowVisibility();
    LayoutItems(false);
}

// ---- layout and order ----

void UIList::SetAutoLayout(bool on) {
    autoLayout_ = on;
    placed_.valid = false;
    // Switching off leaves the rows where they stand.
    if (!on) return;
    UpdateAllRowVisibility();
    if (Window() != nullptr) LayoutItems(false);
}

// The comparator gets pointers to the array's elements, so each argument is a pointer to a
// UIListItem pointer. qsort doesn't promise to keep equal rows in order. Levels are ignored here,
// so the comparator must keep children behind their parent; FirstChildOf and MoveItems rely on
// that.
void UIList::SortItems(int (*compare)(const void*, const void*)) {
    if (compare == nullptr || items_.size() < 2) return;
    std::qsort(items_.data(), items_.size(), sizeof(UIListItem*), compare);
    placed_.valid = false;
    LayoutItems(false);
}

void UIList::ScrollItemToTop(UIListItem* row) {
    ScrollToItem(row, 1);
}

// ---- handing rows over ----

void UIList::Reset(int32_t capacity, bool removeRows) {
    // Without removeRows the rows are merely forgotten: they are neither detached nor told that
    // they left, so the caller must look after them.
    if (removeRows) RemoveAllItems();
    items_.clear();
    placed_.valid = false;
    popupRow_ = nullptr;
    // A negative capacity would turn into a huge size_t.
    items_.reserve(static_cast<size_t>(std::max(0, capacity)));
}

// Appends the rows to out in item order. Without detach their elements stay children of this list
// and their list_ still points here.
void UIList::TakeAllItems(PList* out, bool detach) {
    if (out == nullptr) return;
    std::vector<UIListItem*> rows;
    // The list is emptied first, so code reached by the detaching below finds no rows instead of a
    // half-finished set.
    rows.swap(items_);
    placed_.valid = false;
    popupRow_ = nullptr;
    hoveredRow_ = nullptr;
    for (UIListItem* row : rows) out->AddItem(row);
    if (!detach) return;
    // A row leaves together with what it shows, so that no row keeps an element the list
    // deletes.
    for (UIListItem* row : rows) {
        UIElement* shown = Shown(row);
        if (shown->Parent() == this) DetachChild(shown, false);
        row->list_ = nullptr;
    }
    RemoveAllChildren(false, true);
}

// Replaces this list's rows with those of the other list, which ends up empty. Adopting from
// itself must do nothing, since RemoveAllItems would destroy the very rows to be kept.
void UIList::AdoptItemsFrom(UIList* other) {
    if (other == nullptr || other == this) return;
    RemoveAllItems();
    std::vector<UIListItem*> rows;
    rows.swap(other->items_);
    other->placed_.valid = false;
    other->popupRow_ = nullptr;
    other->hoveredRow_ = nullptr;
    if (other->popupToken_ != 0) other->ClosePendingPopup();
    for (UIListItem* row : rows) {
        UIElement* shown = Shown(row);
        // The elements have to leave the old tree here, because the loop below attaches only those
        // without a parent.
        if (shown->Parent() == other) other->DetachChild(shown, false);
    }
    items_ = std::move(rows);
    for (UIListItem* row : items_) {
        row->list_ = this;
        UIElement* shown = Shown(row);
        if (shown->Parent() == nullptr) {
            if (autoLayout_)
                AddChild(shown);
            else
                AddChildSimple(shown, -1);
        }
        UpdateRowVisibility(row);
    }
    // One layout after all rows are in, and only when a window is there.
    if (autoLayout_ && Window() != nullptr) LayoutItems(false);
}

// ---- queries ----

UIListItem* UIList::VisibleItemAt(int32_t n) const {
    return ItemAt(IndexOfVisibleRow(n));
}

// Counts only visible rows. If rows 1 and 2 are hidden, n = 1 gives index 3.
int32_t UIList::IndexOfVisibleRow(int32_t n) const {
    if (n < 0) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->IsVisibleRow() && n-- == 0) return static_cast<int32_t>(i);
    return -1;
}

// Only the vertical edges count, and touching them is allowed. A row taller than the list never
// qualifies.
bool UIList::IsItemFullyVisible(int32_t index) const {
    UIListItem* row = ItemAt(index);
    if (row == nullptr) return false;
    const PRect frame = Shown(row)->Frame();
    const PRect list = Frame();
    return frame.top >= list.top && frame.bottom <= list.bottom;
}

int32_t UIList::IndexOfUserValue(uint64_t value) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->UserValue() == value) return static_cast<int32_t>(i);
    return -1;
}

// A null parent gives null, not the first top-level row. The search starts behind the parent,
// where its children stand.
UIListItem* UIList::FirstChildOf(UIListItem* parent) const {
    const int32_t p = parent != nullptr ? IndexOf(parent) : -1;
    if (p < 0) return nullptr;
    for (size_t i = static_cast<size_t>(p) + 1; i < items_.size(); ++i)
        if (items_[i]->ParentItem() == parent) return items_[i];
    return nullptr;
}

// The position among the direct children, from 0; deeper rows aren't counted. With the parent at
// 2, children at 3 and 5 and a grandchild at 4, the child at 5 gets 1.
int32_t UIList::ChildOrdinal(UIListItem* child, UIListItem* parent) const {
    const int32_t p = parent != nullptr ? IndexOf(parent) : -1;
    if (p < 0 || child == nullptr || child->ParentItem() != parent) return -1;
    int32_t n = 0;
    for (size_t i = static_cast<size_t>(p) + 1; i < items_.size(); ++i) {
        if (items_[i] == child) return n;
        if (items_[i]->ParentItem() == parent) ++n;
    }
    return -1;
}

// Finds the nearest row that isn't deeper, stepping over subtrees. For levels 0 1 2 1 0, going
// forward from 1 gives 3 and going back from 3 gives 1. The unchanged index means there is none.
int32_t UIList::SubtreeNeighbour(int32_t index, int32_t direction) const {
    const UIListItem* row = ItemAt(index);
    if (row == nullptr || direction == 0) return index;
    const uint32_t level = row->Level();
    if (direction > 0) {
        for (int32_t i = index + 1; i < CountItems(); ++i)
            if (items_[static_cast<size_t>(i)]->Level() <= level) return i;
    } else {
        for (int32_t i = index - 1; i >= 0; --i)
            if (items_[static_cast<size_t>(i)]->Level() <= level) return i;
    }
    return index;
}

int32_t UIList::IndexAtMiddle(float* fraction) const {
    const PRect list = Frame();
    const float y = std::floor((list.top + list.bottom) / 2);
    for (size_t i = 0; i < items_.size(); ++i) {
        const PRect frame = Shown(items_[i])->Frame();
        // The half-open test gives a shared edge to the lower row alone and never matches an empty
        // frame, so the height divided by isn't zero. For y = 60 and a row from 40 to 80 the
        // fraction is 0.5.
        if (frame.top <= y && y < frame.bottom) {
            if (fraction != nullptr) *fraction = (y - frame.top) / frame.Height();
            return static_cast<int32_t>(i);
        }
    }
    if (fraction != nullptr) *fraction = 0;
    return -1;
}

// A row cut by the top edge doesn't count. The result 0 can also mean that no row qualifies or
// that the list is empty.
int32_t UIList::FirstRowBelowTop() const {
    const float top = Frame().top;
    for (size_t i = 0; i < items_.size(); ++i)
        if (Shown(items_[i])->Frame().top >= top) return static_cast<int32_t>(i);
    return 0;
}

// Takes the row before the first one that starts below the bottom: with the bottom at 100 and tops
// 0, 40, 80 and 120 that is row 2. An empty list gives -1.
int32_t UIList::LastRowAboveBottom() const {
    const float bottom = Frame().bottom;
    for (size_t i = 0; i < items_.size(); ++i)
        if (Shown(items_[i])->Frame().top > bottom) return i == 0 ? 0 : static_cast<int32_t>(i) - 1;
    return CountItems() - 1;
}
