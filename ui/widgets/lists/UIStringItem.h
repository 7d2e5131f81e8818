#pragma once
// UIStringItem: the plain text row of a list. It draws one text (optionally a second one
// beside or below it) indented by the row's level, on a background that follows the
// selection and the list's stripes, with an optional accessory; a text cut off by the
// list's edge becomes the row's pop-up help.

#include <cstdint>
#include <memory>

#include "base/strings/PString.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/lists/UIListItem.h"

class PFont;

// Heights of a text row, from one text layout: the line height H of its font and its
// displayed bounds; shared by the row kinds that follow the text row.
struct RowTextMeasure {
    float lineHeight = 0;  // H, whole pixels
    float width = 0, height = 0;
    static RowTextMeasure Of(PTextLayout* layout);
    // floor(0.4 H) + h + 1: one line of this text.
    float RowHeight() const;
    // floor(0.2 H) + 1: the text's offset from the row top.
    float TextY() const;
};

class UIStringItem : public UIListItem {
public:
    UIStringItem(const char* text, PFont* font);
    static UIStringItem* UIStringItemString(PString text, PFont* font);
    ~UIStringItem() override;

    const char* Text() const { return textLayout_->Text(); }
    // The searchable text keeps the text given to the constructor.
    void SetText(const char* text);
    void SetFont(PFont* font);
    // Made on first use with the font; later calls replace only the text.
    void SetSecondText(float offset, const char* text, PFont* font);
    const char* SecondText() const {
        return secondTextLayout_ ? secondTextLayout_->Text() : nullptr;
    }
    void SetTextColors(uint32_t normal, uint32_t selected);
    // A 0 leaves that colour unchanged.
    void SetSecondTextColors(uint32_t normal, uint32_t selected);
    void SetBackgroundColors(uint32_t normal, uint32_t selected);
    uint32_t SecondTextColor() const { return secondTextColor_; }
    uint32_t SelectedSecondTextColor() const { return selectedSecondTextColor_; }
    float TextY() const { return textY_; }
    float SecondTextY() const { return secondTextY_; }
    // The row's own offset of its content: level x indent + inset.
    float ContentOffset() const;

    void Render(PBufferWindow* target) override;
    void ComputeOwnSize() override;
    void UpdateHelpText(PPoint where) override;

private:
    void ResizeAfterChange(bool measurePreferred);

    std::unique_ptr<PTextLayout> textLayout_;
    uint32_t textColor_ = 0xF90000, selectedTextColor_ = 0xFA0000;
    uint32_t secondTextColor_ = 0xF90000, selectedSecondTextColor_ = 0xFA0000;
    uint32_t background_ = 0xF60000, selectedBackground_ = 0xF70000;
    float textY_ = 0;
    float secondTextOffset_ = 0;
    std::unique_ptr<PTextLayout> secondTextLayout_;
    float secondTextY_ = 0;
};
