/*
 * Draws and sizes a list row that stacks one child element under a line of text. SetElement
 * measures the element, adopts it and recomputes the row, and ComputeOwnSize then places it below
 * the text relative to the row's frame. Render paints only the background, text and decorations
 * and moves the accessory, so the element's position depends on ComputeOwnSize having run. Colours
 * are resolved again at each draw, which lets the selection change without a new layout.
 */
#include "ui/widgets/lists/UIStringAndElementItem.h"

#include <algorithm>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/ListRowText.h"
#include "ui/widgets/lists/RowSizeLimits.h"
#include "ui/widgets/lists/UIList.h"

namespace {

// Groups lay their children out at their preferred size; leaves only measure.
void SizeToPreferred(UIElement* element) {
    // A group must compute its limits first, because the preferred size read on the next line
    // comes from them; Relayout then spreads its children over that size.
    if (element->GroupType() != UI_NOT_GROUP) {
        element->ComputeLimits();
        element->Relayout(element->PrefW(), element->PrefH());
    } else {
        element->ComputeOwnSize();
        element->ResizeTo(element->PrefW(), element->PrefH(), false);
    }
}

}  // namespace

UIStringAndElementItem::UIStringAndElementItem(const char* text, PFont* font, uint32_t textColor)
    : UIListItem(nullptr, nullptr),
      text_(std::make_unique<PTextLayout>(text != nullptr ? text : "", font, textColor)),
      textColor_(textColor) {
    SetFlags(Flags() | UI_WILL_DRAW | UI_SHOW_HELP_TEXT | UI_ADJUST_MINIMUM_WIDTH |
             UI_ADJUST_MINIMUM_HEIGHT);
}

UIStringAndElementItem::~UIStringAndElementItem() = default;

void UIStringAndElementItem::SetText(const char* text) {
    text_->SetText(text != nullptr ? text : "");
    ListRowTextChanged(*this, text_.get(), false);
}

void UIStringAndElementItem::SetFont(PFont* font) {
    text_->SetFont(font);
    ListRowTextChanged(*this, text_.get(), false);
}

// Null only drops the pointer and returns before any layout, so the row gives up the element's
// height at its next ComputeOwnSize.
void UIStringAndElementItem::SetElement(UIElement* element) {
    element_ = element;
    if (element == nullptr) return;
    SizeToPreferred(element);
    UIList* list = List();
    UIWindowBase* window = list != nullptr ? list->Window() : Window();
    // Remembers whether the lock was obtained, so that the unlock at the end is paired with it.
    // The lock covers adopting, resizing and relaying out the rows as one step.
    const bool locked = window != nullptr && window->LockWindow();
    AddChild(element);
    ComputeOwnSize();
    ResizeTo(PrefW(), PrefH(), true);
    // Without automatic layout, or before the list is in a window, the rows below are left to a
    // later layout.
    if (list != nullptr && list->AutoLayout() && list->Window() != nullptr)
        list->LayoutItems(false);
    if (locked) window->UnlockWindow();
}

// The element starts where the text line ends: with a line of 18 and an element 40 high, elementY_
// is 18 and the row 58 high. The width is the larger of text and element, passed through
// RowPreferredWidth.
void UIStringAndElementItem::ComputeOwnSize() {
    const RowTextMeasure m = RowTextMeasure::Of(text_.get());
    const float line = m.RowHeight();
    textY_ = m.TextY();
    elementY_ = line;
    float w = m.width, h = line;
    const float x0 = ListRowContentOffset(*this);
    if (element_ != nullptr) {
        SizeToPreferred(element_);
        w = std::max(w, element_->PrefW());
        h = elementY_ + element_->PrefH();
        element_->MoveTo(PPoint(Frame().left + x0, Frame().top + elementY_), true);
    }
    w = RowPreferredWidth(*this, w);
    if (UIElement* accessory = Accessory()) {
        // A negative preferred size is taken as not measured yet.
        if (accessory->PrefW() < 0 || accessory->PrefH() < 0) SizeToPreferred(accessory);
        const PPoint offset = AccessoryOffset();
        accessory->MoveTo(PPoint(Frame().left + x0 + offset.x, Frame().top + offset.y));
        // Measured from the row's left edge, so the content offset counts here: x0 20, offset 5
        // and an accessory 50 wide need 75.
        w = std::max(w, x0 + offset.x + accessory->PrefW());
        h = std::max(h, offset.y + accessory->PrefH());
    }
    SetRowPreferredSize(*this, w, h);
}

void UIStringAndElementItem::Render(PBufferWindow* target) {
    PRect part;
    // Returning here is harmless to the caller's clip, which is replaced further down and put back
    // at the end.
    if (!VisiblePart(&part)) return;
    UIList* list = List();
    const PRect row = ListRowSpan(*this);
    const PRect savedClip = target->ClipRect();
    target->SetClipRect(savedClip & part);
    const float x0 = ListRowContentOffset(*this);
    if (UIElement* accessory = Accessory()) {
        if (accessory->PrefW() < 0 || accessory->PrefH() < 0) SizeToPreferred(accessory);
        const PPoint offset = AccessoryOffset();
        accessory->MoveTo(PPoint(row.left + x0 + offset.x, row.top + offset.y));
    }
    const bool selected = IsSelected();
    uint32_t fill = ResolveWidgetColor(selected ? selectedBackground_ : background_,
                                       selected ? 0xff3060a0 : 0xff202020);
    // Stripes tint odd rows only while they are unselected, so the selection colour stays the same
    // on each row.
    if (!selected && IsOddRow() && list != nullptr && (list->ListFlags() & UI_LIST_STRIPED))
        fill = BlendColor(fill, 0x20808080);
    target->FillRect(row, 0, fill);
    DrawFocusFrame(target);
    text_->SetColor(ResolveWidgetColor(selected ? selectedTextColor_ : textColor_,
                                       selected ? 0xffffffff : 0xffe0e0e0));
    const PRect frame = Frame();
    text_->Draw(target, PPoint(frame.left + x0, frame.top + textY_));
    DrawDecorations(target, row);
    target->SetClipRect(savedClip);
}

// Offers the full text as help when it runs past the list's right edge, or the row's own edge
// without a list. In a list from 0 to 200, an offset of 20 and a text 190 wide reach 210, so help
// is set; otherwise null clears it. The element's width plays no part.
void UIStringAndElementItem::UpdateHelpText(PPoint) {
    UIList* list = List();
    const PRect bounds = list != nullptr ? list->Frame() : Frame();
    const RowTextMeasure m = RowTextMeasure::Of(text_.get());
    if (bounds.left + ListRowContentOffset(*this) + m.width > bounds.right)
        SetHelpText(text_->Text());
    else
        SetHelpText(nullptr);
}
