/*
 * Handles input on one list row, works out its geometry and draws the marks laid over or around
 * it. MouseDown sorts a press into an expander toggle, a double click, a secondary click or a
 * primary click, and the list carries it out. List calls can run client code that deletes the row,
 * so a press stores the row in PressedListItem, the destructor clears it, and the click methods
 * ask StillPressed before they touch members again.
 */
#include "ui/widgets/lists/UIListItem.h"

#include <cmath>
#include <cstdlib>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/ListMetrics.h"
#include "ui/widgets/lists/UIList.h"

std::atomic<UIListItem*> PressedListItem{nullptr};

namespace {

// The press still belongs to the row: client code did not delete it.
bool StillPressed(const UIListItem* row) {
    return PressedListItem.load(std::memory_order_acquire) == row;
}

}  // namespace

UIListItem::UIListItem(UIList* list, UIElement* element)
    : UIElement(PRect(0, 0, 1, 1), "li", UI_REQUIRES_MOUSE_DOWN_EVENTS, 1, 64000, 1, 64000, 0, 0),
      element_(element),
      list_(list) {
    // A square of the text height, 2 px in, centred in a row as high as a text row.
    const SystemTextMetrics m = SystemTextMetrics::Get();
    const float t = m.textHeight;
    // With textHeight 12, lineHeight 15, ascent 11 and descent 3 this is floor((6 + 14 + 1 - 12) /
    // 2) = 4, so the square spans 2 to 14 across and 4 to 16 down.
    const float f = std::floor((std::floor(0.4f * static_cast<float>(m.lineHeight)) +
                                static_cast<float>(m.ascent + m.descent) + 1 - t) /
                               2);
    expanderRect_ = PRect(2, f, 2 + t, f + t);
}

UIListItem::~UIListItem() {
    UIListItem* self = this;
    // Clears the press only when it is this row's, so deleting another row leaves a running press
    // alone. A failed exchange overwrites its first argument, hence the local copy of this.
    PressedListItem.compare_exchange_strong(self, nullptr);
    if (ownsData_) std::free(data_);
}

void UIListItem::Select() {
    if (selected_ || !selectable_ || selectionMode_ == 255) return;
    selected_ = true;
    InvalidateVisiblePart();
}

void UIListItem::Deselect() {
    // A row made unselectable, or put in mode 255, while selected stays selected: the guard stops
    // this call too.
    if (!selected_ || !selectable_ || selectionMode_ == 255) return;
    selected_ = false;
    InvalidateVisiblePart();
}

void UIListItem::InvalidateVisiblePart() {
    PRect part;
    if (list_ == nullptr) {
        Invalidate(false);
    } else if (VisiblePart(&part)) {
        InvalidateRect(part, false, 0);
    }
}

// Neither repaints nor updates row visibility. UIList::UpdateRowVisibility reads the flag, so it
// has to be set first, as the filter setters do.
void UIListItem::SetExpandedFlag(bool expanded) {
    expanded_ = expanded;
    if (expandedMirror_ != nullptr) *expandedMirror_ = expanded ? 1 : 0;
}

void UIListItem::SetFlagged(bool flagged) {
    if (flagged_ == flagged) return;
    flagged_ = flagged;
    InvalidateVisiblePart();
}

// Tries the filter at each start in the text. With text "Blue Note" and filter "note" the first
// five starts fail and the sixth reaches the filter's end, so the result is false. A row without
// text fails a non-empty filter. Only A to Z are folded; other bytes must match exactly.
bool UIListItem::FailsTextFilter(const char* filter) const {
    if (filter == nullptr || *filter == 0) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const char* text = text_.String();
    for (const char* start = text; *start != 0; ++start) {
        const char* a = start;
        const char* b = filter;
        while (*a != 0 && *b != 0 && lower(*a) == lower(*b)) ++a, ++b;
        if (*b == 0) return false;
    }
    return true;
}

NamedDataItemList* UIListItem::Attributes() {
    if (!attributes_) attributes_ = std::make_unique<NamedDataItemList>();
    return attributes_.get();
}

void UIListItem::SetAccessory(UIElement* element, PPoint offset) {
    accessory_ = element;
    accessoryOffset_ = offset;
    if (element != nullptr) AddChild(element);
}

PRect* UIListItem::GetExpanderRect(PRect* out) const {
    if (out != nullptr) *out = expanderRect_;
    return out;
}

void UIListItem::SetExpanderX(float x) {
    const float w = expanderRect_.Width();
    expanderRect_.left = x;
    expanderRect_.right = x + w;
}

bool UIListItem::VisiblePart(PRect* out) const {
    PRect part = Frame();
    if (list_ != nullptr) part = part & list_->Frame();
    if (out != nullptr) *out = part;
    return part.IsValid();
}

float UIListItem::ContentX() const {
    if (list_ == nullptr) return Frame().left;
    float inset = 0, indent = 0;
    list_->GetRowMetrics(&inset, &indent, nullptr);
    return list_->Frame().left + inset + static_cast<float>(Level()) * indent;
}

void UIListItem::MouseWheel(PPoint where, float delta, int modifiers) {
    if (list_ != nullptr) list_->MouseWheel(where, delta, modifiers);
}

void UIListItem::PreciseScroll(PPoint where, float dx, float dy, int modifiers) {
    if (list_ != nullptr) list_->PreciseScroll(where, dx, dy, modifiers);
}

void UIListItem::MouseDown(PPoint where, int buttons, int clicks, int modifiers) {
    UIList* list = list_;
    if (list == nullptr) return;
    PressedListItem.store(this, std::memory_order_release);
    list->RecordPress(where, buttons);
    const bool ctrl = (modifiers & 0x2) != 0;
    if (HasExpander()) {
        float indent = 0;
        list->GetRowMetrics(nullptr, &indent, nullptr);
        PRect box = expanderRect_;
        // An expander at 2 to 14 in a level 1 row, with list left 10 and indent 16, is hit from x
        // 28 to 40. DrawDecorations uses the same shift, so the two must change together.
        box.OffsetBy(list->Frame().left + static_cast<float>(Level()) * indent, Frame().top);
        if (box.Contains(where)) {
            if (ctrl)
                list->ToggleChildrenExpansion(this);
            else
                list->SetExpanded(this, !expanded_);
            UIListItem* self = this;
            PressedListItem.compare_exchange_strong(self, nullptr);
            return;
        }
    }
    // Three or more clicks match neither branch and do nothing here. A double click with button
    // value 2 goes on to SecondaryClick when the list has the flag.
    if (clicks == 2 &&
        !(buttons == 2 && (list->ListFlags() & UI_LIST_SECONDARY_DOUBLE_IS_SECONDARY))) {
        list->DoubleClickItem(this);
    } else if (clicks == 1 || clicks == 2) {
        if (buttons != 1)
            SecondaryClick(modifiers);
        else
            PrimaryClick(where, clicks, modifiers);
    }
    UIListItem* self = this;
    // Works on the address alone, so a deleted row is not touched, and a different row's press
    // stays in place.
    PressedListItem.compare_exchange_strong(self, nullptr);
}

void UIListItem::SecondaryClick(int modifiers) {
    UIList* list = list_;
    const UIElementWatcher listWatch(list);
    // A row that is already selected is not clicked again, so this step leaves a multiple
    // selection whole.
    if ((list->ListFlags() & UI_LIST_SECONDARY_SELECTS) && !selected_) {
        list->ClickItem(this, (modifiers & 0x2) != 0, false, false, false);
        if (!StillPressed(this)) return;
        list->Invalidate(false);
    }
    const int32_t index = list->IndexOf(this);
    if (UIListCallback callback = list->GetCallback()) {
        callback(list, UI_LIST_SECONDARY_CLICKED, index);
        if (!StillPressed(this) || !listWatch.Alive()) return;
    }
    list->Publish(UI_LIST_BIT_SECONDARY_CLICKED, index);
}

void UIListItem::PrimaryClick(PPoint where, int clicks, int modifiers) {
    UIList* list = list_;
    const bool shift = (modifiers & 0x1) != 0;
    const bool ctrl = (modifiers & 0x2) != 0;
    const bool alt = (modifiers & 0x4) != 0;
    bool deferred = false;
    if (!(list->ListFlags() & UI_LIST_SINGLE_SELECTION) && shift) {
        list->RangeSelectTo(this, false);
    } else if (selected_) {
        // Deselecting the others waits: the press may start a drag of them all.
        deferred = true;
    } else {
        list->ClickItem(this, ctrl, false, true, alt);
    }
    if (!StillPressed(this)) return;
    if (!deferred) list->Invalidate(false);
    if (clicks == 1 && list->CanDragRow(this)) {
        list->DragRow(this, where, deferred, ctrl, alt);
        return;
    }
    // No drag took over, so the postponed click happens now. With rows 2 to 4 selected and a plain
    // press on 3, all three stay selected up to here; a drag would have handed deferred and the
    // modifiers to DragRow instead.
    if (deferred) {
        list->ClickItem(this, ctrl, false, true, alt);
        if (!StillPressed(this)) return;
        list->Invalidate(false);
    }
    list->FlushPendingEvent();
}

void UIListItem::DrawDecorations(PBufferWindow* target, PRect row) {
    if (list_ == nullptr) return;
    float indent = 0, gap = 0;
    list_->GetRowMetrics(nullptr, &indent, &gap);
    if (HasExpander()) {
        PRect box = expanderRect_;
        box.OffsetBy(row.left + static_cast<float>(Level()) * indent, row.top);
        const PBufferWindow* icon = expanded_ ? list_->ExpandedIcon() : list_->CollapsedIcon();
        if (icon != nullptr) DrawBitmapBlended(target, icon, box);
    }
    const int32_t drop = list_->DropIndex();
    if (drop < 0) return;
    const uint32_t indicator =
        ColorLuminance(ResolveWidgetColor(0xf60000, 0xff202020)) < 96 ? 0xFFFFD800u : 0xFF000000u;
    const int32_t index = list_->IndexOf(this);
    // Without a gap the target row draws a 1 px line inside itself: a row from 40 to 60 fills 59
    // to 60 for a drop after it and 40 to 41 for one before. With a gap only row 0 draws here, for
    // a drop ahead of it.
    if (gap <= 0) {
        if (drop != index) return;
        const float y = list_->DropAfter() ? row.bottom - 1 : row.top;
        target->FillRect(PRect(row.left, y, row.right, y + 1), 1, indicator);
    } else if (index == 0 && drop == 0 && !list_->DropAfter()) {
        target->FillRect(PRect(row.left, row.top, row.right, row.top + gap), 1, indicator);
    }
}

bool UIListItem::GetDragImage(PBufferWindow*, bool*, PPoint*, PPoint) {
    return false;
}

void UIListItem::DrawFocusFrame(PBufferWindow* target) {
    if (list_ == nullptr) return;
    const int32_t focus = list_->FocusIndex();
    if (focus < 0 || list_->ItemAt(focus) != this) return;
    float indent = 0;
    list_->GetRowMetrics(nullptr, &indent, nullptr);
    const PRect list = list_->Frame();
    const PRect frame = Frame();
    const uint8_t width = PFontEngine::ScaledSize(1) > 22 ? 1 : 0;
    // The frame reaches 1 px above and below the row. A level 2 row from 40 to 60, with indent 16
    // and a list from 10 to 210, gets 42 to 209 across and 39 to 61 down.
    target->FillRectStriped(PRect(list.left + static_cast<float>(Level()) * indent, frame.top - 1,
                                  list.right - 1, frame.bottom + 1),
                            1, 0xC000AA00, width);
}

void DrawBitmapBlended(PBufferWindow* target, const PBufferWindow* source, PRect where) {
    if (target == nullptr || source == nullptr) return;
    // The size comes from the source, not from the rectangle: a 16 px icon in a 12 px box is not
    // scaled and runs 4 px past it.
    target->DrawBitmap(source,
                       PRect(where.left, where.top, where.left + static_cast<float>(source->width),
                             where.top + static_cast<float>(source->height)),
                       1);
}
