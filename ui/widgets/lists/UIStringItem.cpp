#include "ui/widgets/lists/UIStringItem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "ui/core/text/PFont.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/UIList.h"

RowTextMeasure RowTextMeasure::Of(PTextLayout* layout) {
    RowTextMeasure m;
    if (layout == nullptr) return m;
    if (PFont* font = layout->Font()) {
        int32_t a = 0, d = 0, l = 0;
        font->GetHeight(&a, &d, &l);
        m.lineHeight = static_cast<float>(a - d + l);
    }
    int32_t w = 0, h = 0;
    layout->GetBounds(&w, &h);
    m.width = static_cast<float>(w);
    m.height = static_cast<float>(h);
    return m;
}

float RowTextMeasure::RowHeight() const {
    return std::floor(0.4f * lineHeight) + height + 1;
}

float RowTextMeasure::TextY() const {
    return std::floor(0.2f * lineHeight) + 1;
}

UIStringItem::UIStringItem(const char* text, PFont* font)
    : UIListItem(nullptr, nullptr),
      textLayout_(std::make_unique<PTextLayout>(text != nullptr ? text : "", font, 0xF90000)) {
    SetFlags(Flags() | UI_WILL_DRAW | UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT |
             UI_SHOW_HELP_TEXT);
    SetSearchText(text);
}

UIStringItem* UIStringItem::UIStringItemString(PString text, PFont* font) {
    return new UIStringItem(text.String(), font);
}

UIStringItem::~UIStringItem() = default;

void UIStringItem::SetText(const char* text) {
    textLayout_->SetText(text != nullptr ? text : "");
    ResizeAfterChange(secondTextLayout_ != nullptr);
    Invalidate(false);
}

void UIStringItem::SetFont(PFont* font) {
    textLayout_->SetFont(font);
    ResizeAfterChange(false);
    Invalidate(false);
}

void UIStringItem::SetSecondText(float offset, const char* text, PFont* font) {
    if (!secondTextLayout_)
        secondTextLayout_ =
            std::make_unique<PTextLayout>(text != nullptr ? text : "", font, 0xFF000000);
    else
        secondTextLayout_->SetText(text != nullptr ? text : "");
    secondTextOffset_ = offset;
    ResizeAfterChange(false);
    Invalidate(false);
}

void UIStringItem::SetTextColors(uint32_t normal, uint32_t selected) {
    textColor_ = secondTextColor_ = normal;
    selectedTextColor_ = selectedSecondTextColor_ = selected;
}

void UIStringItem::SetSecondTextColors(uint32_t normal, uint32_t selected) {
    if (normal != 0) secondTextColor_ = normal;
    if (selected != 0) selectedSecondTextColor_ = selected;
}

void UIStringItem::SetBackgroundColors(uint32_t normal, uint32_t selected) {
    background_ = normal;
    selectedBackground_ = selected;
}

void UIStringItem::ResizeAfterChange(bool measurePreferred) {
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

float UIStringItem::ContentOffset() const {
    UIList* list = List();
    if (list == nullptr) return 0;
    float inset = 0, indent = 0;
    list->GetRowMetrics(&inset, &indent, nullptr);
    return static_cast<float>(Level()) * indent + inset;
}

void UIStringItem::ComputeOwnSize() {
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
            // The second line starts 5 px before the end of the first one's.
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
    if (UIElement* accessory = Accessory()) {
        if (accessory->PrefW() < 0 || accessory->PrefH() < 0) {
            if (accessory->GroupType() != UI_NOT_GROUP) {
                accessory->ComputeLimits();
                accessory->Relayout(accessory->PrefW(), accessory->PrefH());
            } else {
                accessory->ComputeOwnSize();
                accessory->ResizeTo(accessory->PrefW(), accessory->PrefH(), false);
            }
        }
        const float x0 = ContentOffset();
        const PPoint offset = AccessoryOffset();
        accessory->MoveTo(PPoint(Frame().left + x0 + offset.x, Frame().top + offset.y));
        w = std::max(w, x0 + offset.x + accessory->PrefW());
        h = std::max(h, offset.y + accessory->PrefH());
    }
    SetPreferredSize(w, h);
    const uint32_t flags = Flags();
    float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
    if (flags & UI_ADJUST_MINIMUM_WIDTH) minW = w;
    if (flags & UI_ADJUST_MINIMUM_HEIGHT) minH = h;
    maxW = (flags & UI_ADJUST_MAXIMUM_WIDTH) ? w : std::max(maxW, minW);
    maxH = (flags & UI_ADJUST_MAXIMUM_HEIGHT) ? h : std::max(maxH, minH);
    SetCurrentLimits(minW, maxW, minH, maxH);
    ApplyLayoutRules();
}

void UIStringItem::Render(PBufferWindow* target) {
    PRect part;
    if (!VisiblePart(&part)) return;
    UIList* list = List();
    const PRect frame = Frame();
    const PRect listFrame = list != nullptr ? list->Frame() : frame;
    const PRect row(listFrame.left, frame.top, listFrame.right, frame.bottom);
    const PRect savedClip = target->ClipRect();
    target->SetClipRect(savedClip & part);
    const float x0 = ContentOffset();
    if (UIElement* accessory = Accessory()) {
        if (accessory->PrefW() < 0 || accessory->PrefH() < 0) {
            accessory->ComputeOwnSize();
            accessory->ResizeTo(accessory->PrefW(), accessory->PrefH(), false);
        }
        const PPoint offset = AccessoryOffset();
        accessory->MoveTo(PPoint(row.left + x0 + offset.x, row.top + offset.y));
    }
    const bool selected = IsSelected();
    uint32_t fill = ResolveWidgetColor(selected ? selectedBackground_ : background_,
                                       selected ? 0xff3060a0 : 0xff202020);
    if (!selected && IsOddRow() && list != nullptr && (list->ListFlags() & UI_LIST_STRIPED))
        fill = BlendColor(fill, 0x20808080);
    target->FillRect(row, 0, fill);
    DrawFocusFrame(target);
    textLayout_->SetColor(ResolveWidgetColor(selected ? selectedTextColor_ : textColor_,
                                             selected ? 0xffffffff : 0xffe0e0e0));
    const float left = frame.left + x0;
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

void UIStringItem::UpdateHelpText(PPoint) {
    UIList* list = List();
    const float right = list != nullptr ? list->Frame().right : Frame().right;
    const float left = list != nullptr ? list->Frame().left : Frame().left;
    const RowTextMeasure m = RowTextMeasure::Of(textLayout_.get());
    if (left + ContentOffset() + m.width > right)
        SetHelpText(Text());
    else
        SetHelpText(nullptr);
}
