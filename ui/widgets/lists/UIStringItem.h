#pragma once
// UIStringItem: the plain text row of a list. It draws one text (optionally a second one
// beside or below it) indented by the row's level, on a background that follows the
// selection and the list's stripes, with an optional accessory; a text cut off by the
// list's edge becomes the row's pop-up help.

#include <cstdint>
#include <memory>

#include "base/strings/PString.h"
#include "ui/widgets/lists/ListRowText.h"
#include "ui/widgets/lists/UIListItem.h"

class PFont;

class UIStringItem : public UIListItem {
public:
    UIStringItem(const char* text, PFont* font);
    static UIStringItem* UIStringItemString(PString text, PFont* font);
    ~UIStringItem() override;

    const char* Text() const { return text_.first->Text(); }
    PFont* Font() const { return text_.first->Font(); }
    // The searchable text keeps the text given to the constructor.
    void SetText(const char* text);
    void SetFont(PFont* font);
    // Made on first use with the font; later calls replace only the text.
    void SetSecondText(float offset, const char* text, PFont* font);
    const char* SecondText() const { return text_.SecondText(); }
    void SetTextColors(uint32_t normal, uint32_t selected) {
        text_.SetTextColors(normal, selected);
    }
    // A 0 leaves that colour unchanged.
    void SetSecondTextColors(uint32_t normal, uint32_t selected) {
        text_.SetSecondTextColors(normal, selected);
    }
    void SetBackgroundColors(uint32_t normal, uint32_t selected) {
        text_.SetBackgroundColors(normal, selected);
    }
    uint32_t SecondTextColor() const { return text_.secondTextColor; }
    uint32_t SelectedSecondTextColor() const { return text_.selectedSecondTextColor; }
    float TextY() const { return text_.textY; }
    float SecondTextY() const { return text_.secondY; }
    // The row's own offset of its content: level x indent + inset.
    float ContentOffset() const { return ListRowContentOffset(*this); }

    void Render(PBufferWindow* target) override;
    void ComputeOwnSize() override;
    void UpdateHelpText(PPoint where) override;

private:
    ListRowText text_;
};
