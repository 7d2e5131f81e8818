// The list's layout, size, scrolling and painting.
#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

// Null pointers are skipped, so a caller can ask for just the values it needs.
void UIList::GetRowMetrics(float* inset, float* indent, float* gap) const {
    if (inset != nullptr) *inset = inset_;
    if (indent != nullptr) *indent = indent_;
    if (gap != nullptr) *gap = gap_;
}

// A negative argument leaves that metric as it was, so (-1, 12, -1) changes the indent alone. The
// rows move at once only if autoLayout_ is on.
void UIList::SetRowMetrics(float inset, float indent, float gap) {
    if (inset >= 0) inset_ = inset;
    if (indent >= 0) indent_ = indent;
    if (gap >= 0) {
        gap_ = gap;
        SetSpacing(gap);
    }
    // This runs after the assignments so that the flag wins: all three metrics end at zero
    // whatever was passed in.
    if (flags_ & UI_LIST_NO_GAPS) {
        inset_ = indent_ = gap_ = 0;
        SetSpacing(0);
    }
    LayoutItems(false);
}

// Stacks the visible rows from sy above the list's top and returns the y where the next row would
// go, one trailing gap included. Rows 20 and 30 high with gap 2 and sy 10 take y from -10 to 12 to
// 44. With sizes false the rows are only moved.
float UIList::PlaceRows(float sx, float sy, bool sizes) {
    const PRect list = Frame();
    const float width = fixedRowWidth_ < 0 ? list.Width() : fixedRowWidth_;
    const int32_t hidden = HideCount() + 1;
    float y = -sy;
    int32_t n = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        UIListItem* item = items_[i];
        UIElement* element = item->Element();
        // A row that has an element is represented by it: the element is what gets moved, hidden
        // and measured, not the item.
        UIElement* shown = element != nullptr ? element : item;
        // A filtered row gets a hide count one above the list's own, takes no height and does not
        // advance n.
        if (!item->IsVisibleRow()) {
            shown->SetHideCount(hidden);
            continue;
        }
        if (element != nullptr) {
            const float x = inset_ + static_cast<float>(item->Level()) * indent_;
            element->MoveTo(PPoint(list.left - sx + x, list.top + y));
            // An element gets what the inset and indent leave: inset 4 and level 2 at indent 10
            // make x 24, so a list 200 wide leaves 176. fixedRowWidth_ applies only to rows
            // without an element.
            if (sizes) element->Relayout(list.Width() - x, 10);
        } else {
            item->MoveTo(PPoint(list.left - sx, list.top + y));
            if (sizes) {
                if (item->GroupType() != UI_NOT_GROUP)
                    item->Relayout(width, item->Frame().Height());
                else
                    item->ResizeTo(width, item->Frame().Height(), false);
            }
        }
        shown->SetHideCount(HideCount());
        // The height is read after the sizing above, which may have changed it.
        y += shown->Frame().Height() + gap_;
        if ((flags_ & UI_LIST_REPORT_SEEN) && !item->seen_ && (shown->Frame() & list).HasArea()) {
            // Set before the handler runs, so a layout started from inside the handler does not
            // report the row again.
            item->seen_ = true;
            if (rowSeenHandler) rowSeenHandler(this, static_cast<int32_t>(i));
        }
        // n counts visible rows only, so the stripes still alternate when hidden rows lie in
        // between.
        item->oddRow_ = (flags_ & UI_LIST_STRIPED) != 0 && (n & 1) != 0;
        ++n;
    }
    return y;
}

// Places all rows, derives the data rectangle from where they ended, and leaves a record in
// placed_ from which LayoutAppended can continue. Without force it does nothing while autoLayout_
// is off.
void UIList::LayoutItems(bool force) {
    if (!force && !autoLayout_) return;
    UIWindowBase* window = Window();
    const bool locked = window != nullptr && window->LockWindow();
    const PPoint position = DataPosition();
    // Rounds to whole pixels with halves going down: 10.5 gives 10 and 10.6 gives 11.
    // LayoutAppended must round the same way, because it compares its result with the one stored
    // here.
    const float sx = std::floor(position.x + 0.499f), sy = std::floor(position.y + 0.499f);
    if (horizontalOffsetHandler && -sx != lastHorizontalOffset_) {
        lastHorizontalOffset_ = -sx;
        horizontalOffsetHandler(-sx);
    }
    const float y = PlaceRows(sx, sy, true);
    const float width = fixedRowWidth_ < 0 ? Frame().Width() : fixedRowWidth_;
    // y began at -sy and carries a trailing gap, so both are taken out: 44 - 2 + 10 is 52, the
    // height of rows 20 and 30 with one gap of 2. The maximum covers a list with no visible rows,
    // where the sum would be -gap_.
    SetDataRect(PRect(0, 0, width, std::max(0.0f, y - gap_ + sy)), 1, 1, false);
    // The data rectangle clamps the position; the rows follow when it moved.
    const PPoint clamped = DataPosition();
    const float cx = std::floor(clamped.x + 0.499f), cy = std::floor(clamped.y + 0.499f);
    float placedY = y;
    // Row sizes do not depend on the scroll position, so the second pass only moves the rows.
    if (cx != sx || cy != sy) placedY = PlaceRows(cx, cy, false);
    placed_.valid = true;
    placed_.frame = Frame();
    placed_.sx = cx, placed_.sy = cy, placed_.y = placedY;
    placed_.count = CountItems();
    placed_.visible = 0;
    for (UIListItem* item : items_)
        if (item->IsVisibleRow()) ++placed_.visible;
    Invalidate(false);
    if (locked) window->UnlockWindow();
}

// A shortcut that places only the last row. It returns false before changing anything when the
// record in placed_ does not fit, which leaves the work to a full LayoutItems.
bool UIList::LayoutAppended() {
    // Only the last row is new, and nothing else moved since the rows were placed.
    const PPoint position = DataPosition();
    const float sx = std::floor(position.x + 0.499f), sy = std::floor(position.y + 0.499f);
    const PRect frame = Frame();
    // placed_.y is relative to the frame and scroll position it was recorded with, so either one
    // changing makes it useless as a starting point.
    if (placed_.count + 1 != CountItems() || placed_.sx != sx || placed_.sy != sy ||
        frame.left != placed_.frame.left || frame.top != placed_.frame.top ||
        frame.right != placed_.frame.right || frame.bottom != placed_.frame.bottom)
        return false;
    UIWindowBase* window = Window();
    const bool locked = window != nullptr && window->LockWindow();
    UIListItem* item = items_.back();
    UIElement* shown = Shown(item);
    float y = placed_.y;
    // A hidden new row leaves y and the visible count alone, but is still counted below, so the
    // next append can use the shortcut too.
    if (!item->IsVisibleRow()) {
        shown->SetHideCount(HideCount() + 1);
    } else {
        // These steps mirror PlaceRows with sizes on. A change to one belongs in both, or an
        // appended row would shift at the next full layout.
        if (UIElement* element = item->Element()) {
            const float x = inset_ + static_cast<float>(item->Level()) * indent_;
            element->MoveTo(PPoint(frame.left - sx + x, frame.top + y));
            element->Relayout(frame.Width() - x, 10);
        } else {
            const float width = fixedRowWidth_ < 0 ? frame.Width() : fixedRowWidth_;
            item->MoveTo(PPoint(frame.left - sx, frame.top + y));
            if (item->GroupType() != UI_NOT_GROUP)
                item->Relayout(width, item->Frame().Height());
            else
                item->ResizeTo(width, item->Frame().Height(), false);
        }
        shown->SetHideCount(HideCount());
        y += shown->Frame().Height() + gap_;
        if ((flags_ & UI_LIST_REPORT_SEEN) && !item->seen_ && (shown->Frame() & frame).HasArea()) {
            item->seen_ = true;
            if (rowSeenHandler) rowSeenHandler(this, CountItems() - 1);
        }
        // placed_.visible is the number of visible rows before this one, which is the same value n
        // has in PlaceRows.
        item->oddRow_ = (flags_ & UI_LIST_STRIPED) != 0 && (placed_.visible & 1) != 0;
        ++placed_.visible;
    }
    const float width = fixedRowWidth_ < 0 ? frame.Width() : fixedRowWidth_;
    SetDataRect(PRect(0, 0, width, std::max(0.0f, y - gap_ + sy)), 1, 1, false);
    placed_.valid = true;
    // The frame and scroll position need no update, since the test at the top found them equal.
    placed_.y = y;
    placed_.count = CountItems();
    Invalidate(false);
    if (locked) window->UnlockWindow();
    return true;
}

// The base stores the position first because LayoutItems reads it back through DataPosition. Rows
// follow the scroll by being laid out again.
void UIList::SetDataPosition(PPoint where, bool clamp) {
    UIElement::SetDataPosition(where, clamp);
    LayoutItems(false);
}

bool UIList::LayoutChildren(float, float) {
    if (GroupType() == UI_LIST_GROUP) LayoutItems(false);
    return false;
}

void UIList::ComputeLimits() {
    // A negative preferred width marks the first computation. That one starts from the initial
    // size, while later ones keep the current frame, so a size given to the list since then
    // survives.
    const bool first = PrefW() < 0;
    if (!autoLayout_) {
        if (!first) SetPreferredSize(Frame().Width(), Frame().Height());
        return;
    }
    UIElement::ComputeLimits();
    UIElement* child = ChildAt(0);
    float w, h;
    if (first) {
        if (initialWidth_ <= 0) initialWidth_ = Frame().Width();
        w = (flags_ & UI_LIST_WIDTH_FROM_FIRST) && child != nullptr ? child->PrefW()
                                                                    : initialWidth_;
        h = (flags_ & UI_LIST_HEIGHT_FROM_FIRST) && child != nullptr ? child->PrefH()
                                                                     : initialHeight_;
    } else {
        w = (flags_ & UI_LIST_WIDTH_FROM_FIRST) && child != nullptr ? child->PrefW()
                                                                    : Frame().Width();
        h = (flags_ & UI_LIST_HEIGHT_FROM_FIRST) && child != nullptr ? child->PrefH()
                                                                     : Frame().Height();
    }
    SetPreferredSize(w, h);
    ApplyLayoutRules();
}

// Rows are sized again before the layout, which takes its heights from their frames. The layout is
// forced so that lists with autoLayout_ off follow as well.
void UIList::ScaleChanged() {
    for (UIListItem* item : items_) SizeNewRow(item);
    LayoutItems(true);
}

// Placement 0 puts the row's top at the list's middle, 2 puts its bottom at the list's bottom, and
// other values put its top at the list's top. For a row at 500 to 520 in a list 200 high, that
// scrolls to 400, 320 or 500.
void UIList::ScrollToItem(UIListItem* item, int placement) {
    if (item == nullptr || IndexOf(item) < 0) return;
    const PRect frame = Shown(item)->Frame();
    const PRect list = Frame();
    const PPoint position = DataPosition();
    // Row frames already have the scroll taken off, so it is added back: a frame top of 250 in a
    // list at 50, scrolled by 300, lies at 500 in the content.
    const float top = frame.top - list.top + position.y;
    float y = top;
    if (placement == 0) y = top - std::floor(list.Height() / 2);
    if (placement == 2) y = frame.bottom - list.top + position.y - list.Height();
    UIElement::SetDataPosition(PPoint(position.x, std::max(0.0f, y)), true);
    LayoutItems(false);
    if (UIElement* bar = LinkedScrollbar(true)) bar->Invalidate(false);
    if (UIElement* bar = LinkedScrollbar(false)) bar->Invalidate(false);
    Invalidate(false);
}

void UIList::SetFocusIndex(int32_t index) {
    if (index == focusIndex_) return;
    focusIndex_ = index;
    Invalidate(false);
}

// A negative index removes the indicator, since Render stops there.
void UIList::SetDropIndex(int32_t index, bool after) {
    lastDropIndex_ = dropIndex_;
    dropIndex_ = index;
    dropAfter_ = after;
    Invalidate(false);
}

void UIList::MouseWheel(PPoint where, float delta, int modifiers) {
    if (flags_ & UI_LIST_SMOOTH_WHEEL) {
        scroller_.AddImpulse(delta, Window(), ScrollStepFunction());
        return;
    }
    UIElement* bar = LinkedScrollbar(true);
    if (bar == nullptr) bar = LinkedScrollbar(false);
    if (bar != nullptr) bar->MouseWheel(where, delta, modifiers);
}

void UIList::PreciseScroll(PPoint where, float dx, float dy, int modifiers) {
    if (UIElement* bar = LinkedScrollbar(true)) bar->PreciseScroll(where, dx, dy, modifiers);
    if (UIElement* bar = LinkedScrollbar(false)) bar->PreciseScroll(where, dx, dy, modifiers);
}

// For a list outside the window's main tree, closes the popup once its layer fades below 0.7, the
// list scrolls or the popup's row moves. It compares with the positions OpenPopup recorded, and
// runs at each Render.
void UIList::CheckPopupInLayer() {
    UIWindowBase* window = Window();
    if (popupToken_ == 0 || window == nullptr) return;
    if (UIWindowBase::TreeContains(this, window->Root())) return;
    float opacity = 1;
    PPoint where;
    bool modal = false;
    window->GetLayer(window->LayerIdContaining(this), &where, &opacity, &modal);
    if (opacity < 0.7f || DataPosition() != popupDataPosition_ || popupRow_ == nullptr ||
        Shown(popupRow_)->Frame().LeftTop() != popupRowPosition_)
        ClosePendingPopup();
}

void UIList::Render(PBufferWindow* target) {
    CheckPopupInLayer();
    background_ = ResolveWidgetColor(0xf60000, 0xff202020);
    target->FillRect(Frame(), 0, background_);
    // The drop indicator in the gaps between rows.
    if (dropIndex_ < 0 || gap_ <= 0) return;
    UIListItem* row = ItemAt(dropIndex_);
    // No gap lies above the first row, so a drop before it shows no indicator.
    if (row == nullptr || (dropIndex_ == 0 && !dropAfter_)) return;
    const PRect frame = Shown(row)->Frame();
    const PRect list = Frame();
    const uint32_t indicator = ColorLuminance(background_) < 96 ? 0xFFFFD800u : 0xFF000000u;
    // After one row and before the next name the same strip: with a bottom at 40, gap 4 and the
    // next top at 44, both give 40.
    const float y = dropAfter_ ? frame.bottom : frame.top - gap_;
    target->FillRect(PRect(list.left, y, list.right, y + gap_), 1, indicator);
}
