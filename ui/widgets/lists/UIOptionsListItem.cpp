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
#include "ui/widgets/lists/UIStringItem.h"

UIOptionsListItem::UIOptionsListItem(const char* text, int32_t options, uint32_t iconColourOff,
                                     uint32_t iconColourOn, PFont* font)
    : UIListItem(nullptr, nullptr),
      textLayout_(std::make_unique<PTextLayout>(text != nullptr ? text : "", font, 0xF90000)),
      options_(options) {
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
    textLayout_->SetText(text != nullptr ? text : "");
    ResizeAfterChange(secondTextLayout_ != nullptr);
    Invalidate(false);
}

void UIOptionsListItem::SetFont(PFont* font) {
    textLayout_->SetFont(font);
    ResizeAfterChange(false);
    Invalidate(false);
}

void UIOptionsListItem::SetSecondText(float offset, const char* text, PFont* font) {
    if (!secondTextLayout_)
        secondTextLayout_ =
            std::make_unique<PTextLayout>(text != nullptr ? text : "", font, 0xFF000000);
    else
        secondTextLayout_->SetText(text != nullptr ? text : "");
    secondTextOffset_ = offset;
    ResizeAfterChange(false);
    Invalidate(false);
}

void UIOptionsListItem::SetTextColors(uint32_t normal, uint32_t selected) {
    textColor_ = secondTextColor_ = normal;
    selectedTextColor_ = selectedSecondTextColor_ = selected;
}

void UIOptionsListItem::SetSecondTextColors(uint32_t normal, uint32_t selected) {
    if (normal != 0) secondTextColor_ = normal;
    if (selected != 0) selectedSecondTextColor_ = selected;
}

void UIOptionsListItem::SetBackgroundColors(uint32_t normal, uint32_t selected) {
    background_ = normal;
    selectedBackground_ = selected;
}

float UIOptionsListItem::ContentOffset() const {
    UIList* list = List();
    if (list == nullptr) return 0;
    float inset = 0, indent = 0;
    list->GetRowMetrics(&inset, &indent, nullptr);
    return static_cast<float>(Level()) * indent + inset;
}

void UIOptionsListItem::ResizeAfterChange(bool measurePreferred) {
    UIList* list = List();
    const uint32_t flags = Flags();
    if (list == nullptr || !(flags & (UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE))) return;
    ComputeOwnSize();
    float w, h;
    if (measurePreferred) {
        w = PrefW(), h = PrefH();
    } else {
        const RowTextMeasure m = RowTextMeasure::Of(textLayout_.get());
        w = m.width, h = m.height;
    }
    ResizeTo((flags & UI_ALLOW_H_RESIZE) ? w : Frame().Width(),
             (flags & UI_ALLOW_V_RESIZE) ? h : Frame().Height(), true);
    list->ComputeLimits();
    list->LayoutChildren(list->PrefW(), list->PrefH());
}

void UIOptionsListItem::ComputeOwnSize() {
    const RowTextMeasure m1 = RowTextMeasure::Of(textLayout_.get());
    float w = m1.width, h = m1.RowHeight();
    textY_ = m1.TextY();
    if (secondTextLayout_) {
        const RowTextMeasure m2 = RowTextMeasure::Of(secondTextLayout_.get());
        const float offset = secondTextOffset_;
        if (offset < 0)
            w = m1.width - offset;
        else if (offset > 0)
            w = m2.width + offset;
        else
            w = std::max(m1.width, m2.width);
        if (offset != 0) {
            h = std::max(m1.RowHeight(), m2.RowHeight());
            secondTextY_ = m2.TextY();
        } else {
            const float l1 = m1.RowHeight();
            h = std::floor(0.4f * m2.lineHeight) + m2.height + l1 - 5;
            secondTextY_ = std::floor(0.2f * m2.lineHeight) + l1 - 5;
        }
    }
    if (UIList* list = List()) {
        PRect data;
        list->DataRect(&data);
        w = data.Width();
    }
    SetPreferredSize(w, h);
    const uint32_t flags = Flags();
    float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
    if (flags & UI_ADJUST_MINIMUM_WIDTH) minW = maxW = w;
    if (flags & UI_ADJUST_MINIMUM_HEIGHT) minH = maxH = h;
    if (flags & UI_ADJUST_MAXIMUM_WIDTH) maxW = w;
    if (flags & UI_ADJUST_MAXIMUM_HEIGHT) maxH = h;
    SetCurrentLimits(minW, maxW, minH, maxH);

    // The buttons sit centred in the first text's line, before or over the text.
    const float line = m1.RowHeight();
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
    UIList* list = List();
    const PRect frame = Frame();
    const PRect listFrame = list != nullptr ? list->Frame() : frame;
    const PRect row(listFrame.left, frame.top, listFrame.right, frame.bottom);
    const PRect savedClip = target->ClipRect();
    target->SetClipRect(savedClip & part);
    for (UIButton* button : {starButton_, clupButton_}) {
        if (button == nullptr || (button->PrefW() >= 0 && button->PrefH() >= 0)) continue;
        button->ComputeOwnSize();
        button->ResizeTo(button->PrefW(), button->PrefH(), false);
    }
    PlaceButtons(PRect(frame.left, frame.top, frame.right, frame.bottom));
    const bool selected = IsSelected();
    target->FillRect(row, 0,
                     ResolveWidgetColor(selected ? selectedBackground_ : background_,
                                        selected ? 0xff3060a0 : 0xff202020));
    textLayout_->SetColor(ResolveWidgetColor(selected ? selectedTextColor_ : textColor_,
                                             selected ? 0xffffffff : 0xffe0e0e0));
    const float left = frame.left + ContentOffset() + textShift_;
    if (!secondTextLayout_) {
        textLayout_->Draw(target, PPoint(left, frame.top + textY_));
    } else {
        secondTextLayout_->SetColor(
            ResolveWidgetColor(selected ? selectedSecondTextColor_ : secondTextColor_,
                               selected ? 0xffffffff : 0xffe0e0e0));
        const float offset = secondTextOffset_;
        if (offset < 0) {
            secondTextLayout_->Draw(target, PPoint(left, frame.top + secondTextY_));
            textLayout_->Draw(target, PPoint(left - offset, frame.top + textY_));
        } else {
            textLayout_->Draw(target, PPoint(left, frame.top + textY_));
            secondTextLayout_->Draw(target, PPoint(left + offset, frame.top + secondTextY_));
        }
    }
    DrawDecorations(target, row);
    target->SetClipRect(savedClip);
}

void UIOptionsListItem::UpdateHelpText(PPoint) {
    UIList* list = List();
    const float right = list != nullptr ? list->Frame().right : Frame().right;
    const float left = list != nullptr ? list->Frame().left : Frame().left;
    const RowTextMeasure m = RowTextMeasure::Of(textLayout_.get());
    if (left + ContentOffset() + m.width > right)
        SetHelpText(Text());
    else
        SetHelpText(nullptr);
}
