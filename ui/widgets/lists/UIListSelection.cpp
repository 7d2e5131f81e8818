// The list's selection rules and the events they report. The C callback always runs before
// subscribers hear of the same event; either may delete the list, so the list asks its
// watcher before it touches itself again.
#include <cstdlib>

#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

namespace {

// Codes 1-6 are bits 1-32; bit 64 has no code; 7 and 8 are 128 and 256.
uint32_t BitOfCode(int32_t code) {
    if (code >= 1 && code <= 6) return 1u << (code - 1);
    // Shifting by the code itself, not by one less, is what steps over bit 64: code 7 gives 128.
    if (code == 7 || code == 8) return 1u << code;
    // Zero makes Deliver publish nothing, so a code without a bit reaches the callback alone.
    return 0;
}

}  // namespace

// The callback may delete the list, hence the check before Publish. Nothing is touched after
// Publish, so no second check is needed.
void UIList::Deliver(int32_t code, int32_t index) {
    const UIElementWatcher watch(this);
    if (callback_ != nullptr) {
        callback_(this, code, index);
        if (!watch.Alive()) return;
    }
    if (const uint32_t bit = BitOfCode(code)) Publish(bit, index);
}

// Tells the callback only, never the subscribers. The selection is tested again after Deselect
// because a row may stay selected, and then there is nothing to report.
void UIList::DeselectRow(UIListItem* row, bool report) {
    if (!row->IsSelected()) return;
    row->Deselect();
    if (report && callback_ != nullptr && !row->IsSelected())
        callback_(this, UI_LIST_DESELECTED, IndexOf(row));
}

// Pass -1 to clear every row. The callback hears of each row by its index, while subscribers get a
// single event with index -1 at the end, and only if some row really changed.
void UIList::DeselectAllExcept(int32_t index) {
    const UIElementWatcher watch(this);
    bool any = false;
    for (size_t i = 0; i < items_.size(); ++i) {
        UIListItem* row = items_[i];
        if (static_cast<int32_t>(i) == index || !row->IsSelected()) continue;
        row->Deselect();
        if (row->IsSelected()) continue;
        any = true;
        if (callback_ != nullptr) {
            callback_(this, UI_LIST_DESELECTED, static_cast<int32_t>(i));
            if (!watch.Alive()) return;
        }
    }
    if (any) Publish(UI_LIST_BIT_DESELECTED, -1);
}

// Neither the callback nor the subscribers are told.
void UIList::DeselectAllQuiet() {
    for (UIListItem* row : items_) row->Deselect();
}

// Applies the clicked item's selection mode to the other selected rows; the item itself is left to
// ClickItem. Modes 4 to 7 repeat the rules of 0 to 3, but only among rows with the same parent.
void UIList::DeselectByMode(UIListItem* item, bool toggle) {
    const bool multiple = !(flags_ & UI_LIST_SINGLE_SELECTION);
    const bool report = callback_ != nullptr;
    const uint8_t mode = item->SelectionMode();
    for (UIListItem* row : items_) {
        if (row == item || !row->IsSelected()) continue;
        const bool sameParent = row->ParentItem() == item->ParentItem();
        const bool sameTag = row->Tag() == item->Tag();
        bool deselect = false;
        switch (mode) {
            case 0:
                // A toggling click keeps the other rows, but only in a list that allows several
                // selected rows. Mode 1 clears them even then.
                deselect = !(toggle && multiple);
                break;
            case 1:
                deselect = true;
                break;
            case 2:
                deselect = sameTag;
                break;
            case 3:
                deselect = !sameTag;
                break;
            case 4:
                deselect = sameParent && !(toggle && multiple);
                break;
            case 5:
                deselect = sameParent;
                break;
            case 6:
                deselect = sameParent && sameTag;
                break;
            case 7:
                deselect = sameParent && !sameTag;
                break;
            // Mode 254 ends up here, so clicking such a row leaves the other rows selected.
            default:
                break;
        }
        // Mode 0 tells the callback only when the list asks for it.
        if (deselect)
            DeselectRow(row, report && (mode != 0 || (flags_ & UI_LIST_REPORT_DESELECTED)));
    }
}

// Selects, reselects or deselects the item, then either delivers the event at once or parks it for
// FlushPendingEvent. Only one event can be parked, so a new click replaces the last.
void UIList::ClickItem(UIListItem* item, bool toggle, bool immediate, bool openPopUp,
                       bool keepOthers) {
    const int32_t index = IndexOf(item);
    if (item == nullptr || index < 0) return;
    // Dropped before the early returns below, so a click that changes nothing also discards the
    // parked event. RangeSelectTo restores it for that reason.
    if (!immediate) pendingCode_ = -1;
    const UIElementWatcher watch(this), rowWatch(item);
    int32_t code;
    if (item->IsSelected()) {
        if (!toggle) {
            if (item->SelectionMode() != 254 && !keepOthers) {
                // Subscribers hear of the others at once and may delete the list or the row.
                DeselectAllExcept(index);
                if (!watch.Alive() || !rowWatch.Alive()) return;
            }
            ClosePendingPopup();
            if (openPopUp) OpenPopup(item);
            code = UI_LIST_SELECTED_AGAIN;
        } else {
            item->Deselect();
            ClosePendingPopup();
            code = UI_LIST_DESELECTED;
        }
    } else {
        const uint8_t mode = item->SelectionMode();
        // Rows with modes 8 to 253, or 255, cannot be selected and report nothing.
        if (mode > 7 && mode != 254) return;
        DeselectByMode(item, toggle);
        if (!watch.Alive()) return;
        // A 254 row is never marked selected here, yet it still opens its popup and reports
        // UI_LIST_SELECTED, so each click on it acts like a first one.
        if (mode != 254) {
            item->Select();
            ClosePendingPopup();
        }
        if (openPopUp) OpenPopup(item);
        code = UI_LIST_SELECTED;
    }
    if (immediate) {
        Deliver(code, index);
    } else {
        pendingCode_ = code;
        pendingIndex_ = index;
    }
}

void UIList::FlushPendingEvent() {
    if (pendingCode_ < 0) return;
    // Delivered once: a later flush with nothing new to say says nothing.
    const int32_t code = pendingCode_, index = pendingIndex_;
    // Cleared before Deliver, so an event parked by a handler during delivery is not wiped, and no
    // member is touched once the list may be gone.
    pendingCode_ = -1;
    Deliver(code, index);
}

// Selects the visible rows between the item and the nearest selected row. With 2 and 9 selected
// and 6 clicked, the distances are 4 and 3, so rows 6 to 8 are added.
void UIList::RangeSelectTo(UIListItem* item, bool immediate) {
    const int32_t c = IndexOf(item);
    if (c < 0) return;
    int32_t nearest = -1, distance = 1000000;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i]->IsSelected()) continue;
        const int32_t d = std::abs(static_cast<int32_t>(i) - c);
        // The strict comparison lets the lower index win a tie: between 2 and 10, a click on 6
        // extends from 2.
        if (d < distance) distance = d, nearest = static_cast<int32_t>(i);
    }
    if (nearest < 0) {
        if (!item->IsSelected()) ClickItem(item, true, immediate, true, false);
        return;
    }
    const int32_t from = std::min(c, nearest), to = std::max(c, nearest);
    const UIElementWatcher watch(this);
    // The count is read again on each pass because handlers may remove rows.
    for (int32_t i = from; i <= to && i < CountItems(); ++i) {
        UIListItem* row = items_[static_cast<size_t>(i)];
        if (!row->IsVisibleRow() || row->IsSelected()) continue;
        // A pending event of the previous click stays unless a row is selected here.
        const int32_t code = pendingCode_, index = pendingIndex_;
        // Toggle is passed as true so that mode 0 and 4 rows do not clear the range built so far
        // in a list with multiple selection.
        ClickItem(row, true, immediate, true, false);
        if (!watch.Alive()) return;
        if (!immediate && pendingCode_ < 0) pendingCode_ = code, pendingIndex_ = index;
    }
}

void UIList::DoubleClickItem(UIListItem* item) {
    int32_t index;
    {
        // Only the look-up is guarded: the report runs without the mutex, since a
        // subscriber may delete the list or double-click again.
        std::lock_guard<std::mutex> hold(mutex_);
        index = IndexOf(item);
    }
    // std::mutex is not recursive, so a nested double-click would deadlock if the lock were still
    // held here.
    Deliver(UI_LIST_DOUBLE_CLICKED, index);
}

void UIList::OpenPopup(UIListItem* item) {
    if (popupOpener_ == nullptr) return;
    // Only mode 0 rows need the list to be on screen, either in the main tree or in a layer with
    // opacity of at least 0.1.
    if (item->SelectionMode() == 0) {
        UIWindowBase* window = Window();
        bool shown = false;
        if (window != nullptr) {
            if (UIWindowBase::TreeContains(this, window->Root())) {
                shown = true;
            } else {
                float opacity = 0;
                PPoint where;
                bool modal = false;
                window->GetLayer(window->LayerIdContaining(this), &where, &opacity, &modal);
                shown = opacity >= 0.1f;
            }
        }
        if (!shown) {
            popupToken_ = 0;
            return;
        }
    }
    popupToken_ = popupOpener_(this, item);
    popupRow_ = item;
    // Both positions are kept for CheckPopupInLayer, which closes the popup when either one
    // changes.
    popupRowPosition_ = Shown(item)->Frame().LeftTop();
    popupDataPosition_ = DataPosition();
}

// Token 0 means no popup, so calling this again has no effect.
void UIList::ClosePendingPopup() {
    if (popupCloser_ != nullptr && popupToken_ != 0) popupCloser_(this, popupToken_);
    popupToken_ = 0;
}

void UIList::MouseDown(PPoint where, int buttons, int, int modifiers) {
    RecordPress(where, buttons);
    // A lasso takes over the whole press: no rows are deselected here and no empty-press event is
    // sent.
    if ((flags_ & UI_LIST_LASSO) && buttons == 1) {
        TrackLasso(where, modifiers);
        return;
    }
    const UIElementWatcher watch(this);
    if (flags_ & UI_LIST_EMPTY_PRESS_DESELECTS) {
        DeselectAllExcept(-1);
        if (!watch.Alive()) return;
    }
    ClosePendingPopup();
    if (callback_ != nullptr) {
        callback_(this, UI_LIST_EMPTY_PRESSED, 0);
        if (!watch.Alive()) return;
    }
    // Subscribers can tell the first button from the others by the bit, while the callback gets
    // the same code for both.
    Publish(buttons == 1 ? UI_LIST_BIT_EMPTY_PRESSED : UI_LIST_BIT_EMPTY_SECONDARY, 0);
}
