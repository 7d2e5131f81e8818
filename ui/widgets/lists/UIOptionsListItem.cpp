#include "ui/widgets/lists/UIOptionsListItem.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/UIList.h"

UIOptionsListItem::UIOptionsListItem(const char* text, int32_t options, uint32_t iconColourOff,
                                     uint32_t iconColourOn, PFont* font)
    : UIListItem(nullptr, nullptr), text_(text, font), options_(options) {
    SetFlags(Flags() | UI_WILL_DRAW | UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT |
             UI_SHOW_HELP_TEXT);
    const int32_t size =
        PFontEngine::HasInstance()
            ? static_cast<int32_t>(PFontEngine::Instance()->TextHeight(nullptr)) + 2
            : 16;
    if (options & UI_OPTIONS_STAR) {
        starButton_ = CreateIconButton(IconCode("star"), IconCode("star"), false, nullptr, size,
                                       iconColourOff, iconColourOn);
        AddChild(starButton_);
    }
    if (options & UI_OPTIONS_CLOUD) {
        clupButton_ = CreateIconButton(IconCode("clup"), IconCode("clup"), false, nullptr, size,
                                       iconColourOff, iconColourOn);
        AddChild(clupButton_);
    }
}

UIOptionsListItem::~UIOptionsListItem() = default;

void UIOptionsListItem::SetText(const char* text) {
    text_.SetText(text);
    ListRowTextChanged(*this, text_, text_.second != nullptr);
}

void UIOptionsListItem::SetFont(PFont* font) {
    text_.SetFont(font);
    ListRowTextChanged(*this, text_, false);
}

void UIOptionsListItem::SetSecondText(float offset, const char* text, PFont* font) {
    text_.SetSecondText(offset, text, font);
    ListRowTextChanged(*this, text_, false);
}

void UIOptionsListItem::ComputeOwnSize() {
    float w, h;
    text_.Measure(*this, &w, &h);
    SetPreferredSize(w, h);
    const uint32_t flags = Flags();
    float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
    if (flags & UI_ADJUST_MINIMUM_WIDTH) minW = maxW = w;
    if (flags & UI_ADJUST_MINIMUM_HEIGHT) minH = maxH = h;
    if (flags & UI_ADJUST_MAXIMUM_WIDTH) maxW = w;
    if (flags & UI_ADJUST_MAXIMUM_HEIGHT) maxH = h;
    SetCurrentLimits(minW, maxW, minH, maxH);

    // The buttons sit centred in the first text's line, before or over the text.
    const float line = RowTextMeasure::Of(text_.first.get()).RowHeight();
    for (UIButton* button : {starButton_, clupButton_}) {
        if (button == nullptr) continue;
        button->ComputeOwnSize();
        button->ResizeTo(button->PrefW(), button->PrefH(), false);
    }
    const float starW = starButton_ != nullptr ? starButton_->Frame().Width() : 0;
    const float clupW = clupButton_ != nullptr ? clupButton_->Frame().Width() : 0;
    if (options_ & UI_OPTIONS_BUTTONS_FIRST) {
        starOffset_.x = 0;
        clupOffset_.x = starButton_ != nullptr ? starW + 2 : 0;
        textShift_ =
            (starButton_ != nullptr ? starW + 2 : 0) + (clupButton_ != nullptr ? clupW + 4 : 0);
    } else {
        textShift_ = 0;
        starOffset_.x = 4;
        clupOffset_.x = starButton_ != nullptr ? starW + 6 : 4;
    }
    if (starButton_ != nullptr)
        starOffset_.y = std::floor((line - starButton_->Frame().Height()) * 0.5f);
    if (clupButton_ != nullptr)
        clupOffset_.y = std::floor((line - clupButton_->Frame().Height()) * 0.5f);
    ApplyLayoutRules();
    PlaceButtons(PRect(Frame().left, Frame().top, Frame().right, Frame().bottom));
}

void UIOptionsListItem::PlaceButtons(PRect row) {
    const float x0 = ContentOffset();
    if (starButton_ != nullptr)
        starButton_->MoveTo(PPoint(row.left + x0 + starOffset_.x, row.top + starOffset_.y));
    if (clupButton_ != nullptr)
        clupButton_->MoveTo(PPoint(row.left + x0 + clupOffset_.x, row.top + clupOffset_.y));
}

void UIOptionsListItem::Render(PBufferWindow* target) {
    PRect part;
    if (!VisiblePart(&part)) return;
    const PRect frame = Frame();
    const PRect row = ListRowSpan(*this);
    const PRect savedClip = target->ClipRect();
    target->SetClipRect(savedClip & part);
    for (UIButton* button : {starButton_, clupButton_}) {
        if (button == nullptr || (button->PrefW() >= 0 && button->PrefH() >= 0)) continue;
        button->ComputeOwnSize();
        button->ResizeTo(button->PrefW(), button->PrefH(), false);
    }
    PlaceButtons(PRect(frame.left, frame.top, frame.right, frame.bottom));
    const bool selected = IsSelected();
    target->FillRect(row, 0, text_.Background(selected));
    text_.Draw(target, frame.left + ContentOffset() + textShift_, frame.top, selected);
    DrawDecorations(target, row);
    target->SetClipRect(savedClip);
}

void UIOptionsListItem::UpdateHelpText(PPoint) {
    ListRowUpdateHelpText(*this, text_);
}
