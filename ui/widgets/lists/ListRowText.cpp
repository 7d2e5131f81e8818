/*
 * Measures and draws the one or two texts of a list row and passes text changes on to the list.
 * Measure stores the vertical positions that Draw uses, so it has to run again after a change of
 * text, font or offset and before the next drawing. The sign of secondOffset picks the
 * arrangement: negative puts the second text at the left and moves the first one right, positive
 * moves the second one right, and zero stacks the second below the first. The free functions also
 * accept a row that is in no list.
 */
#include "ui/widgets/lists/ListRowText.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/text/PFont.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

RowTextMeasure RowTextMeasure::Of(PTextLayout* layout) {
    RowTextMeasure m;
    if (layout == nullptr) return m;
    if (PFont* font = layout->Font()) {
        int32_t a = 0, d = 0, l = 0;
        font->GetHeight(&a, &d, &l);
        // Subtracting the descent adds its size when the font reports it as negative: ascent 12,
        // descent -3 and leading 1 give 16.
        m.lineHeight = static_cast<float>(a - d + l);
    }
    int32_t w = 0, h = 0;
    layout->GetBounds(&w, &h);
    m.width = static_cast<float>(w);
    m.height = static_cast<float>(h);
    return m;
}

// A line height of 16 and a text height of 15 give 6 + 15 + 1 = 22, and TextY gives 3 + 1 = 4, so
// the padding is split about evenly above and below.
float RowTextMeasure::RowHeight() const {
    return std::floor(0.4f * lineHeight) + height + 1;
}

float RowTextMeasure::TextY() const {
    return std::floor(0.2f * lineHeight) + 1;
}

// Null text counts as empty. The colour given here is replaced on each Draw.
ListRowText::ListRowText(const char* text, PFont* font)
    : first(std::make_unique<PTextLayout>(text != nullptr ? text : "", font, 0xF90000)) {}

ListRowText::~ListRowText() = default;

void ListRowText::SetText(const char* text) {
    first->SetText(text != nullptr ? text : "");
}

void ListRowText::SetFont(PFont* font) {
    first->SetFont(font);
}

// The font takes effect only on the call that creates the second layout; later calls change text
// and offset.
void ListRowText::SetSecondText(float offset, const char* text, PFont* font) {
    if (!second)
        second = std::make_unique<PTextLayout>(text != nullptr ? text : "", font, 0xFF000000);
    else
        second->SetText(text != nullptr ? text : "");
    secondOffset = offset;
}

// Sets the second text's colours as well, so SetSecondTextColors has to come after this call to
// have an effect.
void ListRowText::SetTextColors(uint32_t normal, uint32_t selected) {
    textColor = secondTextColor = normal;
    selectedTextColor = selectedSecondTextColor = selected;
}

void ListRowText::SetSecondTextColors(uint32_t normal, uint32_t selected) {
    // Zero leaves the present colour, so one of the two can be changed alone.
    if (normal != 0) secondTextColor = normal;
    if (selected != 0) selectedSecondTextColor = selected;
}

void ListRowText::SetBackgroundColors(uint32_t normal, uint32_t selected) {
    background = normal;
    selectedBackground = selected;
}

uint32_t ListRowText::Background(bool selected) const {
    return ResolveWidgetColor(selected ? selectedBackground : background,
                              selected ? 0xff3060a0 : 0xff202020);
}

void ListRowText::Measure(const UIListItem& row, float* w, float* h) {
    const RowTextMeasure m1 = RowTextMeasure::Of(first.get());
    *w = m1.width, *h = m1.RowHeight();
    textY = m1.TextY();
    if (second) {
        const RowTextMeasure m2 = RowTextMeasure::Of(second.get());
        const float offset = secondOffset;
        // The width runs to the end of the text that is moved right: offset -20 with a first text
        // 50 wide gives 70, and offset 30 with a second text 40 wide gives 70 too. The text at the
        // left is not counted.
        if (offset < 0)
            *w = m1.width - offset;
        else if (offset > 0)
            *w = m2.width + offset;
        else
            *w = std::max(m1.width, m2.width);
        if (offset != 0) {
            *h = std::max(m1.RowHeight(), m2.RowHeight());
            secondY = m2.TextY();
        } else {
            // The second line starts 5 px before the end of the first one's.
            const float l1 = m1.RowHeight();
            *h = std::floor(0.4f * m2.lineHeight) + m2.height + l1 - 5;
            // If the first row height is 22 and the second line height 16, the second text is
            // drawn at 3 + 22 - 5 = 20.
            secondY = std::floor(0.2f * m2.lineHeight) + l1 - 5;
        }
    }
    // Inside a list the row is as wide as the list's data area, and the text widths above count
    // only for a row without a list.
    if (UIList* list = row.List()) {
        PRect data;
        list->DataRect(&data);
        *w = data.Width();
    }
}

void ListRowText::Draw(PBufferWindow* target, float left, float top, bool selected) {
    first->SetColor(ResolveWidgetColor(selected ? selectedTextColor : textColor,
                                       selected ? 0xffffffff : 0xffe0e0e0));
    if (!second) {
        first->Draw(target, PPoint(left, top + textY));
        return;
    }
    second->SetColor(ResolveWidgetColor(selected ? selectedSecondTextColor : secondTextColor,
                                        selected ? 0xffffffff : 0xffe0e0e0));
    if (secondOffset < 0) {
        second->Draw(target, PPoint(left, top + secondY));
        // Subtracting the negative offset moves the first text right: left 10 and offset -20 give
        // 30.
        first->Draw(target, PPoint(left - secondOffset, top + textY));
    } else {
        first->Draw(target, PPoint(left, top + textY));
        second->Draw(target, PPoint(left + secondOffset, top + secondY));
    }
}

float ListRowContentOffset(const UIListItem& row) {
    UIList* list = row.List();
    if (list == nullptr) return 0;
    float inset = 0, indent = 0;
    list->GetRowMetrics(&inset, &indent, nullptr);
    // Level 2 with an indent of 16 and an inset of 4 gives 36.
    return static_cast<float>(row.Level()) * indent + inset;
}

void ListRowTextChanged(UIListItem& row, const ListRowText& text, bool measurePreferred) {
    ListRowTextChanged(row, text.first.get(), measurePreferred);
}

// Only a row that may resize in some direction makes the list lay out again; otherwise the repaint
// at the end is enough. A direction without its resize flag keeps its present size.
void ListRowTextChanged(UIListItem& row, PTextLayout* text, bool measurePreferred) {
    UIList* list = row.List();
    const uint32_t flags = row.Flags();
    if (list != nullptr && (flags & (UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE))) {
        row.ComputeOwnSize();
        float w, h;
        if (measurePreferred) {
            w = row.PrefW(), h = row.PrefH();
        } else {
            // This is the bare text size, without the padding that RowHeight adds.
            const RowTextMeasure m = RowTextMeasure::Of(text);
            w = m.width, h = m.height;
        }
        row.ResizeTo((flags & UI_ALLOW_H_RESIZE) ? w : row.Frame().Width(),
                     (flags & UI_ALLOW_V_RESIZE) ? h : row.Frame().Height(), true);
        // The limits come first because the layout below uses the preferred size they produce.
        list->ComputeLimits();
        list->LayoutChildren(list->PrefW(), list->PrefH());
    }
    row.Invalidate(false);
}

// Covers the list's full width at the row's own height, or just the row's frame without a list.
PRect ListRowSpan(const UIListItem& row) {
    const PRect frame = row.Frame();
    const UIList* list = row.List();
    const PRect listFrame = list != nullptr ? list->Frame() : frame;
    return PRect(listFrame.left, frame.top, listFrame.right, frame.bottom);
}

void ListRowUpdateHelpText(UIListItem& row, const ListRowText& text) {
    UIList* list = row.List();
    const float right = list != nullptr ? list->Frame().right : row.Frame().right;
    const float left = list != nullptr ? list->Frame().left : row.Frame().left;
    const RowTextMeasure m = RowTextMeasure::Of(text.first.get());
    // The text becomes its own help only when it is cut off: in a list from 0 to 200, offset 36
    // and width 180 reach 216. Otherwise null clears a help text left from a longer text or a
    // narrower list. Only the first text is considered.
    if (left + ListRowContentOffset(row) + m.width > right)
        row.SetHelpText(text.first->Text());
    else
        row.SetHelpText(nullptr);
}
