/*
 * Lays out and draws one level of a pop-up menu. Construction makes a row element for each entry,
 * measuring combines the entries' text widths and row heights, placing gives the rows their
 * frames, and drawing walks the element tree with an ever narrower clip. Rows read the entry's
 * state and the panel's highlight while drawing, so changing those needs a redraw but no new
 * panel; entries added to the menu later get no row. Measuring works from the menu alone, so it
 * has to use the same row heights as the row elements.
 */
#include "ui/widgets/UIMenuPanel.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"

namespace {

constexpr float kBorder = 1;
constexpr float kCheckColumn = 22;
constexpr float kArrowColumn = 18;
constexpr float kShortcutGap = 24;
constexpr float kRightPadding = 8;
constexpr float kSeparatorHeight = 9;
constexpr float kMinimumTextWidth = 80;
// Without a font engine (some tests) rows keep a plausible size.
constexpr float kFallbackLineHeight = 17;

// Always writes textOffset, with 0 when there is no engine, so callers can add it without a check.
float LineHeight(float* textOffset) {
    *textOffset = 0;
    if (!PFontEngine::HasInstance()) return kFallbackLineHeight;
    const float h = PFontEngine::Instance()->LineHeight(textOffset, nullptr);
    return h > 0 ? h : kFallbackLineHeight;
}

// The line height is rounded up before the 4 extra pixels are added, which keeps row edges on
// whole pixels: a line of 16.2 makes a row of 21.
float RowHeight(const UIMenuItem* item) {
    if (item->IsSeparator()) return kSeparatorHeight;
    float offset = 0;
    return std::ceil(LineHeight(&offset)) + 4;
}

// Without an engine each byte counts as 7 pixels, so "Save" measures 28 and layout still works
// where nothing can be drawn.
float TextWidth(const std::string& text) {
    if (text.empty() || !PFontEngine::HasInstance()) return static_cast<float>(text.size() * 7);
    return static_cast<float>(PFontEngine::Instance()->StringWidth(text.c_str()));
}

void DrawText(PBufferWindow* bitmap, const std::string& text, float x, float top, float height,
              uint32_t colour) {
    if (text.empty() || !PFontEngine::HasInstance()) return;
    PFontEngine* engine = PFontEngine::Instance();
    PFont* font = engine->SystemFont();
    if (font == nullptr) return;
    float offset = 0;
    const float line = LineHeight(&offset);
    // Centres the line in the row, rounded down to a whole pixel: a 17 pixel line in a 21 pixel
    // row starts 2 below its top, plus the font engine's offset.
    const float y = top + std::floor((height - line) / 2) + offset;
    engine->DrawString(text.c_str(), static_cast<int32_t>(text.size()), font,
                       static_cast<int32_t>(TextWidth(text)) + 4, static_cast<int32_t>(line),
                       colour, bitmap, static_cast<int32_t>(x), static_cast<int32_t>(y));
    // Gives back the font obtained from SystemFont; a return added after the null check would have
    // to do the same.
    font->Release();
}

void DrawCheckMark(PBufferWindow* bitmap, PRect row, uint32_t colour) {
    const float cx = row.left + kCheckColumn / 2;
    const float cy = std::floor((row.top + row.bottom) / 2);
    bitmap->DrawLineAA(cx - 4, cy, cx - 1, cy + 3, colour, 1);
    bitmap->DrawLineAA(cx - 1, cy + 3, cx + 5, cy - 4, colour, 1);
    // The same two strokes again one pixel lower, which thickens the mark.
    bitmap->DrawLineAA(cx - 4, cy + 1, cx - 1, cy + 4, colour, 1);
    bitmap->DrawLineAA(cx - 1, cy + 4, cx + 5, cy - 3, colour, 1);
}

void DrawArrow(PBufferWindow* bitmap, PRect row, uint32_t colour) {
    const float x = row.right - kArrowColumn / 2 - 2;
    const float cy = std::floor((row.top + row.bottom) / 2);
    // Four one-pixel columns, 9, 7, 5 and 3 pixels high from left to right, form a triangle
    // pointing right.
    for (int i = 0; i < 4; ++i)
        bitmap->FillRect(PRect(x + i, cy - 4 + i, x + i + 1, cy + 5 - i), 0, colour);
}

// One entry or separator of a shown menu.
class UIMenuRow : public UIElement {
public:
    UIMenuRow(UIMenuPanel* panel, UIMenuItem* item, int index)
        : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW, 0, UI_UNBOUNDED, 0, 0, 0, 0),
          panel_(panel),
          item_(item),
          index_(index) {
        // Least and greatest height are the same, which fixes the row's height; PlaceAt reads it
        // back through MinH.
        const float h = RowHeight(item);
        SetLimits(0, UI_UNBOUNDED, h, h, 0, 0);
    }

    void Render(PBufferWindow* bitmap) override {
        const PRect f = Frame();
        if (item_->IsSeparator()) {
            const float y = std::floor((f.top + f.bottom) / 2);
            bitmap->FillRect(PRect(f.left + 4, y, f.right - 4, y + 1), 0, menu_look::kSeparator);
            return;
        }
        // Checks the entry as well as the highlight, so an entry disabled while highlighted stops
        // being lit at the next drawing.
        const bool lit = panel_->Highlight() == index_ && item_->IsEnabled();
        if (lit) bitmap->FillRect(f, 0, menu_look::kHighlight);
        const uint32_t colour = !item_->IsEnabled() ? menu_look::kDisabledText
                                : lit               ? menu_look::kHighlightText
                                                    : menu_look::kText;
        const UIMenuRowText text = MenuRowText(item_->DisplayText());
        if (item_->IsMarked() && item_->Submenu() == nullptr) DrawCheckMark(bitmap, f, colour);
        DrawText(bitmap, text.label, f.left + kCheckColumn, f.top, f.Height(), colour);
        if (!text.shortcut.empty()) {
            // Right-aligned against the arrow column, which is kept free even in menus without
            // sub-menus, so shortcuts end at the same x in every row.
            const float x = f.right - kArrowColumn - TextWidth(text.shortcut);
            DrawText(bitmap, text.shortcut, x, f.top, f.Height(), colour);
        }
        if (item_->Submenu() != nullptr) DrawArrow(bitmap, f, colour);
    }

private:
    UIMenuPanel* panel_;
    UIMenuItem* item_;
    int index_;
};

// Draws an element before its children, each clipped to its own frame within its parent's clip. A
// hidden element, or one wholly outside the clip, takes its whole subtree with it. The bitmap's
// clip is left as the last element set it, so the caller has to restore it.
void RenderTree(UIElement* e, PBufferWindow* bitmap, PRect clip) {
    if (e->HideCount() > 0) return;
    const PRect area = clip & e->Frame();
    if (!area.IsValid()) return;
    bitmap->SetClipRect(area);
    e->Render(bitmap);
    for (UIElement* child : e->Children()) RenderTree(child, bitmap, area);
}

}  // namespace

// Reads "Cut && &Paste\tCtrl-X" as label "Cut & Paste" and shortcut "Ctrl-X". Just the first tab
// splits; a later one stays in the shortcut. Null gives two empty texts.
UIMenuRowText MenuRowText(const char* displayText) {
    UIMenuRowText out;
    std::string* target = &out.label;
    for (const char* p = displayText ? displayText : ""; *p != 0; ++p) {
        if (*p == '\t' && target == &out.label) {
            target = &out.shortcut;
        } else if (*p == '&') {
            if (p[1] == '&') {
                *target += '&';
                // Steps over the second '&' of the pair, so it is not taken for a marker or the
                // start of another pair: "&&&O" becomes "&O".
                ++p;
            }
        } else {
            *target += *p;
        }
    }
    return out;
}

UIMenuPanel::UIMenuPanel(UIPopUp* menu)
    : UIElement(PRect(0, 0, 1, 1), "menu", UI_WILL_DRAW, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0),
      menu_(menu) {
    SetGroupType(UI_VERTICAL);
    SetMargins(kBorder, kBorder, kBorder, kBorder);
    // Separators get a row too, which keeps child index and item index equal. RowAt, IsSelectable
    // and the highlight rely on that.
    for (int i = 0; i < menu->CountItems(); ++i) AddChild(new UIMenuRow(this, menu->ItemAt(i), i));
}

// The widest label and the widest shortcut may come from different entries, since both form
// columns. With a widest label of 50 and a widest shortcut of 40, labels count 80 (the minimum)
// and shortcuts 64 with their gap, so the width is 22 + 144 + 18 + 8 + 2 = 194.
PPoint MeasureMenuPanel(const UIPopUp* menu) {
    float labels = kMinimumTextWidth, shortcuts = 0, height = 0;
    for (int i = 0; i < menu->CountItems(); ++i) {
        const UIMenuItem* item = menu->ItemAt(i);
        height += RowHeight(item);
        if (item->IsSeparator()) continue;
        const UIMenuRowText text = MenuRowText(item->DisplayText());
        labels = std::max(labels, TextWidth(text.label));
        if (!text.shortcut.empty())
            shortcuts = std::max(shortcuts, kShortcutGap + TextWidth(text.shortcut));
    }
    const float width = kCheckColumn + std::ceil(labels + shortcuts) + kArrowColumn + kRightPadding;
    // An empty menu still gets 4 pixels of height inside its border.
    return PPoint(width + 2 * kBorder, std::max(height, 4.0f) + 2 * kBorder);
}

PPoint UIMenuPanel::Measure() const {
    return MeasureMenuPanel(menu_);
}

void UIMenuPanel::PlaceAt(PPoint topLeft) {
    PlaceAt(topLeft, Measure());
}

// The width comes from the size given, the row heights from the rows themselves, so a size not
// taken from Measure can leave rows short of the bottom or running past it.
void UIMenuPanel::PlaceAt(PPoint topLeft, PPoint size) {
    SetFrame(PRect(topLeft.x, topLeft.y, topLeft.x + size.x, topLeft.y + size.y));
    // Rows stack from the panel's corner, inside the border, at their fixed heights.
    float y = topLeft.y + kBorder;
    for (UIElement* row : Children()) {
        const float h = row->MinH();
        row->SetFrame(PRect(topLeft.x + kBorder, y, topLeft.x + size.x - kBorder, y + h));
        y += h;
    }
}

int UIMenuPanel::RowAt(PPoint p) const {
    for (int i = 0; i < CountChildren(); ++i)
        if (ChildAt(i)->Frame().Contains(p)) return i;
    return -1;
}

PRect UIMenuPanel::RowFrame(int index) const {
    const UIElement* row = ChildAt(index);
    return row ? row->Frame() : PRect(0, 0, 0, 0);
}

bool UIMenuPanel::IsSelectable(int index) const {
    const UIMenuItem* item = menu_->ItemAt(index);
    return item != nullptr && !item->IsSeparator() && item->IsEnabled();
}

void UIMenuPanel::Render(PBufferWindow* bitmap) {
    const PRect f = Frame();
    bitmap->FillRect(f, 0, menu_look::kBackground);
    bitmap->StrokeRect(f, 0, menu_look::kBorder);
}

// The clip found on entry bounds all drawing and is put back at the end, because RenderTree
// changes it.
void UIMenuPanel::Draw(PBufferWindow* bitmap) {
    const PRect before = bitmap->ClipRect();
    RenderTree(this, bitmap, before);
    // The border again, over rows that reach it.
    bitmap->SetClipRect(before & Frame());
    bitmap->StrokeRect(Frame(), 0, menu_look::kBorder);
    bitmap->SetClipRect(before);
}

// Needs no panel: it adds up the heights of the items before this one. Behind an entry of 21
// pixels and a separator of 9, the row starts at 30. The width leaves out both borders, as PlaceAt
// does. An item with no menu link, such as a separator, gets zeros.
PRect MenuRowFrameRelative(const UIMenuItem* item) {
    const UIPopUp* menu = item ? item->Menu() : nullptr;
    if (menu == nullptr) return PRect(0, 0, 0, 0);
    float top = 0;
    for (int i = 0; i < menu->CountItems(); ++i) {
        const UIMenuItem* other = menu->ItemAt(i);
        const float h = RowHeight(other);
        if (other == item) {
            const float w = MeasureMenuPanel(menu).x - 2 * kBorder;
            return PRect(0, top, w, top + h);
        }
        top += h;
    }
    return PRect(0, 0, 0, 0);
}
