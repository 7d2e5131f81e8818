/*
 * Lays out and paints a list row whose text follows up to two child elements. The elements are
 * measured once in the constructor, and TextX adds up the slots they take; PlaceElements works
 * backwards from that one value, so text and elements stay aligned. Both ComputeOwnSize and Render
 * call PlaceElements. Slot and line heights come from the system font, whatever font the text
 * itself uses.
 */
#include "ui/widgets/lists/UIStringCheckBoxItem.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/ListRowText.h"
#include "ui/widgets/lists/RowSizeLimits.h"

namespace {

// The system font's line height, and the text's offset inside such a line.
float SystemLineHeight(float* textOffset) {
    // Cleared first so that the caller reads a defined offset even when there is no font engine;
    // the height is then 0 and the check box slot takes no width.
    if (textOffset != nullptr) *textOffset = 0;
    if (!PFontEngine::HasInstance()) return 0;
    return PFontEngine::Instance()->LineHeight(textOffset);
}

// A missing element takes no room, and a negative preferred width counts as 0 rather than pulling
// the text to the left.
float SlotWidth(const UIElement* element) {
    return element != nullptr ? std::max(0.0f, element->PrefW()) : 0;
}

}  // namespace

UIStringCheckBoxItem::UIStringCheckBoxItem(const char* text, UIElement* checkElement,
                                           UIElement* secondElement)
    : UIListItem(nullptr, nullptr),
      text_(std::make_unique<PTextLayout>(text != nullptr ? text : "", nullptr, 0xFF000000)),
      check_(checkElement),
      second_(secondElement) {
    SetFlags(Flags() | UI_WILL_DRAW | UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT);
    // The elements need their sizes before the row computes its own, since TextX reads the second
    // element's preferred width. They are sized as single elements, without laying out children.
    for (UIElement* element : {check_, second_}) {
        if (element == nullptr) continue;
        AddChild(element);
        element->ComputeOwnSize();
        element->ResizeTo(element->PrefW(), element->PrefH(), false);
    }
    ComputeOwnSize();
    ResizeTo(PrefW(), PrefH(), false);
}

UIStringCheckBoxItem::~UIStringCheckBoxItem() = default;

void UIStringCheckBoxItem::SetText(const char* text) {
    text_->SetText(text != nullptr ? text : "");
    ListRowTextChanged(*this, text_.get(), false);
}

void UIStringCheckBoxItem::SetFont(PFont* font) {
    text_->SetFont(font);
    ListRowTextChanged(*this, text_.get(), false);
}

void UIStringCheckBoxItem::SetColors(uint32_t text, uint32_t selectedText, uint32_t background,
                                     uint32_t selectedBackground) {
    textColor_ = text;
    selectedTextColor_ = selectedText;
    background_ = background;
    selectedBackground_ = selectedBackground;
}

// Counts two line-high slots whether or not the elements exist, and leaves out the content offset.
// With a line of 16 and a text 80 wide it gives 32 + 80 + 10 = 122.
float UIStringCheckBoxItem::MinimumWidth() const {
    return 2 * SystemLineHeight(nullptr) + RowTextMeasure::Of(text_.get()).width + 10;
}

// With an offset of 20, a line of 16 and a second element 12 wide, the text starts at 48; without
// the check box it starts at 32.
float UIStringCheckBoxItem::TextX() const {
    return ListRowContentOffset(*this) + (check_ != nullptr ? SystemLineHeight(nullptr) : 0) +
           SlotWidth(second_);
}

// The text's vertical offset is the system line's, and the row is at least one such line high, so
// a smaller text font does not shrink the check box slot.
void UIStringCheckBoxItem::ComputeOwnSize() {
    const RowTextMeasure m = RowTextMeasure::Of(text_.get());
    float offset = 0;
    const float line = SystemLineHeight(&offset);
    textY_ = offset;
    SetRowPreferredSize(*this, RowPreferredWidth(*this, m.width), std::max(m.RowHeight(), line));
    PlaceElements();
}

// Steps back from the text: with TextX 48, a line of 16 and a second element 12 wide, the second
// stands at 36 and the check box at 20, the content offset. A change to the slots in TextX must be
// matched here.
void UIStringCheckBoxItem::PlaceElements() {
    const PRect row = ListRowSpan(*this);
    const float textX = TextX();
    const float secondWidth = SlotWidth(second_);
    if (check_ != nullptr)
        check_->MoveTo(PPoint(row.left + textX - SystemLineHeight(nullptr) - secondWidth, row.top));
    if (second_ != nullptr) second_->MoveTo(PPoint(row.left + textX - secondWidth, row.top));
}

// A box's faint frame fades into the selection: on a selected row the box keeps the
// ground it has on the others, whose edge stands out against the selection.
void UIStringCheckBoxItem::DrawCheckWell(PBufferWindow* target) const {
    // The cast gives null both for a row without a check element and for one that is not a
    // UIButton; neither gets a well.
    const auto* box = dynamic_cast<const UIButton*>(check_);
    if (box == nullptr) return;
    // Uses the unselected background although this runs for selected rows, and does nothing if
    // that colour resolves to 0.
    const uint32_t ground = ResolveWidgetColor(background_, 0xff202020);
    if (ground == 0) return;
    float x = 0, y = 0, w = 0, h = 0;
    // The area is relative to the box, hence the frame's corner added below.
    box->GetTextArea(&x, &y, &w, &h);
    const PRect f = box->Frame();
    target->FillRect(PRect(f.left + x, f.top + y, f.left + x + w, f.top + y + h), 0, ground);
}

void UIStringCheckBoxItem::Render(PBufferWindow* target) {
    PRect part;
    if (!VisiblePart(&part)) return;
    const PRect row = ListRowSpan(*this);
    const PRect savedClip = target->ClipRect();
    target->SetClipRect(savedClip & part);
    // Must come before DrawCheckWell, which reads the box's frame and would otherwise paint the
    // well at its former place.
    PlaceElements();
    const float textX = TextX();
    const bool selected = IsSelected();
    const uint32_t fill = ResolveWidgetColor(selected ? selectedBackground_ : background_,
                                             selected ? 0xff3060a0 : 0xff202020);
    if (fill != 0) target->FillRect(row, 0, fill);
    // Without a painted selection there is nothing to set the box off from, so the well is left
    // out too.
    if (selected && fill != 0) DrawCheckWell(target);
    text_->SetColor(ResolveWidgetColor(selected ? selectedTextColor_ : textColor_,
                                       selected ? 0xffffffff : 0xffe0e0e0));
    const PRect frame = Frame();
    text_->Draw(target, PPoint(frame.left + textX, frame.top + textY_));
    DrawDecorations(target, row);
    target->SetClipRect(savedClip);
}
