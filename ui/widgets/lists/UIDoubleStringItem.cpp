/*
 * Sizes and paints a row of two texts from shared offsets. ComputeOwnSize measures the first text
 * and stores textY_ and, for two lines, secondY_; Render and SecondTextOrigin read them, so sizing
 * has to come before painting. The colour setters only store values, which Render resolves and
 * hands to the text layouts at each paint.
 */
#include "ui/widgets/lists/UIDoubleStringItem.h"

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/ListRowText.h"
#include "ui/widgets/lists/RowSizeLimits.h"
#include "ui/widgets/lists/UIList.h"

UIDoubleStringItem::UIDoubleStringItem(const char* text1, const char* text2,
                                       float secondColumnOffset)
    : UIListItem(nullptr, nullptr),
      first_(std::make_unique<PTextLayout>(text1 != nullptr ? text1 : "", nullptr, 0xFF000000)),
      second_(std::make_unique<PTextLayout>(text2 != nullptr ? text2 : "", nullptr, 0xFF000000)),
      offset_(secondColumnOffset) {
    // With all four adjust flags, SetRowPreferredSize pins both axes to the preferred size.
    SetFlags(Flags() | UI_WILL_DRAW | UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT |
             UI_ADJUST_MAXIMUM_WIDTH | UI_ADJUST_MAXIMUM_HEIGHT);
}

UIDoubleStringItem::~UIDoubleStringItem() = default;

void UIDoubleStringItem::SetText(const char* text) {
    first_->SetText(text != nullptr ? text : "");
    ListRowTextChanged(*this, first_.get(), false);
}

void UIDoubleStringItem::SetTextColors(uint32_t first, uint32_t second, uint32_t selected) {
    firstColor_ = first;
    secondColor_ = second;
    selectedColor_ = selected;
}

PPoint UIDoubleStringItem::SecondTextOrigin() const {
    const float x0 = ListRowContentOffset(*this);
    if (IsTwoLines()) return PPoint(x0, secondY_);
    return PPoint(x0 + offset_, textY_);
}

// The second text is not measured: the first one's height also stands for the second line.
void UIDoubleStringItem::ComputeOwnSize() {
    const RowTextMeasure m = RowTextMeasure::Of(first_.get());
    const float rowHeight = m.RowHeight();
    textY_ = m.TextY();
    float h = rowHeight;
    if (IsTwoLines()) {
        h = rowHeight + m.height;
        // The second line starts 2 above the end of a one-line row: with a row height of 24 and a
        // text height of 15, the row becomes 39 high and the second text sits at 22.
        secondY_ = rowHeight - 2;
    }
    SetRowPreferredSize(*this, RowPreferredWidth(*this, m.width), h);
}

void UIDoubleStringItem::Render(PBufferWindow* target) {
    PRect part;
    // Leaves before the clip is touched, so there is nothing to restore.
    if (!VisiblePart(&part)) return;
    UIList* list = List();
    const PRect row = ListRowSpan(*this);
    const PRect savedClip = target->ClipRect();
    target->SetClipRect(savedClip & part);
    const bool selected = IsSelected();
    if (selected) {
        if (selectedBackground_ != 0)
            target->FillRect(row, 0, ResolveWidgetColor(selectedBackground_, 0xff3060a0));
    } else if (background_ != 0) {
        uint32_t fill = ResolveWidgetColor(background_, 0xff202020);
        if (IsOddRow() && list != nullptr && (list->ListFlags() & UI_LIST_STRIPED))
            fill = BlendColor(fill, 0x20808080);
        target->FillRect(row, 0, fill);
    }
    first_->SetColor(ResolveWidgetColor(selected ? selectedColor_ : firstColor_,
                                        selected ? 0xffffffff : 0xffe0e0e0));
    second_->SetColor(ResolveWidgetColor(selected ? selectedColor_ : secondColor_,
                                         selected ? 0xffffffff : 0xffe0e0e0));
    const PRect frame = Frame();
    const float x0 = ListRowContentOffset(*this);
    first_->Draw(target, PPoint(frame.left + x0, frame.top + textY_));
    const PPoint second = SecondTextOrigin();
    second_->Draw(target, PPoint(frame.left + second.x, frame.top + second.y));
    DrawDecorations(target, row);
    target->SetClipRect(savedClip);
}
