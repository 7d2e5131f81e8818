#pragma once
// UIMenuPanel: one level of a shown pop-up menu as an element tree: a vertical group of
// rows (entries and separators) with a check column, the label, the shortcut text at the
// right and an arrow for entries that open a sub-menu. It is laid out and drawn without a
// window, into whatever bitmap shows it.

#include <cstdint>
#include <string>

#include "ui/core/element/UIElement.h"

class UIMenuItem;
class UIPopUp;

namespace menu_look {
constexpr uint32_t kBackground = 0xfff6f6f6;
constexpr uint32_t kBorder = 0xff8a8a8a;
constexpr uint32_t kText = 0xff1e1e1e;
constexpr uint32_t kDisabledText = 0xffa0a0a0;
constexpr uint32_t kHighlight = 0xff3a74c4;
constexpr uint32_t kHighlightText = 0xffffffff;
constexpr uint32_t kSeparator = 0xffd2d2d2;
}  // namespace menu_look

// The shown text of an entry split at its tab, with "&&" turned into '&' and lone '&'
// (mnemonic markers) dropped.
struct UIMenuRowText {
    std::string label;
    std::string shortcut;
};
UIMenuRowText MenuRowText(const char* displayText);

class UIMenuPanel : public UIElement {
public:
    explicit UIMenuPanel(UIPopUp* menu);

    UIPopUp* Menu() const { return menu_; }
    // The panel's size for its entries.
    PPoint Measure() const;
    // Lays the rows out with the panel's top-left corner at the point.
    void PlaceAt(PPoint topLeft);
    // The same with the size already measured.
    void PlaceAt(PPoint topLeft, PPoint size);
    // Row index under the point, -1 outside the rows (the border counts as outside).
    int RowAt(PPoint p) const;
    PRect RowFrame(int index) const;
    // An entry that can be chosen or opened: not a separator, enabled.
    bool IsSelectable(int index) const;
    int Highlight() const { return highlight_; }
    void SetHighlight(int index) { highlight_ = index; }

    // Draws the panel into the bitmap, which is placed in the same coordinates.
    void Draw(PBufferWindow* bitmap);
    void Render(PBufferWindow* bitmap) override;

private:
    UIPopUp* menu_;
    int highlight_ = -1;
};

// The size of a panel showing the menu's entries.
PPoint MeasureMenuPanel(const UIPopUp* menu);
// The row of an item relative to the first row, as the menu would lay it out.
PRect MenuRowFrameRelative(const UIMenuItem* item);
