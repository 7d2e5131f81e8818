/*
 * Sizes and paints a plain text row, leaving the text work to a ListRowText that measures, colours
 * and draws one or two texts. The setters change that object and then report the change through
 * ListRowTextChanged. ComputeOwnSize turns the measured size, widened for an accessory, into the
 * row's preferred size and limits. Render fills the row's span and draws the texts from the row's
 * frame within a narrowed clip.
 */
#include "ui/widgets/lists/UIStringItem.h"

#include <algorithm>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "ui/widgets/lists/UIList.h"

UIStringItem::UIStringItem(const char* text, PFont* font)
    : UIListItem(nullptr, nullptr), text_(text, font) {
    SetFlags(Flags() | UI_WILL_DRAW | UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT |
             UI_SHOW_HELP_TEXT);
    SetSearchText(text);
}

// Returns a row made with new, which the caller receives as a plain pointer and has to hand on or
// delete.
UIStringItem* UIStringItem::UIStringItemString(PString text, PFont* font) {
    return new UIStringItem(text.String(), font);
}

UIStringItem::~UIStringItem() = default;

void UIStringItem::SetText(const char* text) {
    text_.SetText(text);
    ListRowTextChanged(*this, text_, text_.second != nullptr);
}

void UIStringItem::SetFont(PFont* font) {
    text_.SetFont(font);
    ListRowTextChanged(*this, text_, false);
}

void UIStringItem::SetSecondText(float offset, const char* text, PFont* font) {
    text_.SetSecondText(offset, text, font);
    ListRowTextChanged(*this, text_, false);
}

void UIStringItem::ComputeOwnSize() {
    float w, h;
    text_.Measure(*this, &w, &h);
    if (UIElement* accessory = Accessory()) {
        // An accessory not yet measured has a negative preferred size, which would spoil the sums
        // below. A group also has to lay out its children.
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
        // The accessory can only enlarge the row: with a text size of 120 by 18, x0 10, an offset
        // of (100, 0) and an accessory of 30 by 24, the row becomes 140 by 24.
        w = std::max(w, x0 + offset.x + accessory->PrefW());
        h = std::max(h, offset.y + accessory->PrefH());
    }
    SetPreferredSize(w, h);
    const uint32_t flags = Flags();
    float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
    // The adjust flags tie a limit to the measured size; without them the current limit stays.
    if (flags & UI_ADJUST_MINIMUM_WIDTH) minW = w;
    if (flags & UI_ADJUST_MINIMUM_HEIGHT) minH = h;
    // Without the maximum flag the old maximum is raised where needed to the minimum: a maximum of
    // 100 with a new minimum of 120 becomes 120. With the flag it is exactly the measured width.
    maxW = (flags & UI_ADJUST_MAXIMUM_WIDTH) ? w : std::max(maxW, minW);
    maxH = (flags & UI_ADJUST_MAXIMUM_HEIGHT) ? h : std::max(maxH, minH);
    SetCurrentLimits(minW, maxW, minH, maxH);
    ApplyLayoutRules();
}

void UIStringItem::Render(PBufferWindow* target) {
    PRect part;
    if (!VisiblePart(&part)) return;
    UIList* list = List();
    const PRect row = ListRowSpan(*this);
    const PRect savedClip = target->ClipRect();
    target->SetClipRect(savedClip & part);
    const float x0 = ContentOffset();
    if (UIElement* accessory = Accessory()) {
        // Covers an accessory still unmeasured when the row is drawn.
        if (accessory->PrefW() < 0 || accessory->PrefH() < 0) {
            accessory->ComputeOwnSize();
            accessory->ResizeTo(accessory->PrefW(), accessory->PrefH(), false);
        }
        const PPoint offset = AccessoryOffset();
        accessory->MoveTo(PPoint(row.left + x0 + offset.x, row.top + offset.y));
    }
    const bool selected = IsSelected();
    uint32_t fill = text_.Background(selected);
    // The stripe is blended over the row's own background, so custom background colours keep their
    // stripes. A row outside a list has none.
    if (!selected && IsOddRow() && list != nullptr && (list->ListFlags() & UI_LIST_STRIPED))
        fill = BlendColor(fill, 0x20808080);
    target->FillRect(row, 0, fill);
    DrawFocusFrame(target);
    text_.Draw(target, Frame().left + x0, Frame().top, selected);
    DrawDecorations(target, row);
    target->SetClipRect(savedClip);
}

void UIStringItem::UpdateHelpText(PPoint) {
    ListRowUpdateHelpText(*this, text_);
}
