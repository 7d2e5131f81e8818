#pragma once
// UIDoubleStringItem: a list row with two texts, either in two columns (the second one a
// fixed distance right of the first) or on two lines (an offset below 1 asks for that).
// It sizes itself like the plain text row, follows the list's indentation and stripes,
// and draws both texts in one colour while selected.

#include <cstdint>
#include <memory>

#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/lists/UIListItem.h"

class UIDoubleStringItem : public UIListItem {
public:
    UIDoubleStringItem(const char* text1, const char* text2, float secondColumnOffset);
    ~UIDoubleStringItem() override;

    const char* Text() const { return first_->Text(); }
    const char* SecondText() const { return second_->Text(); }
    // Replaces the first text; a row that may resize takes its new size.
    void SetText(const char* text);
    void SetTextColors(uint32_t first, uint32_t second, uint32_t selected);
    // 0 paints no background.
    void SetBackgroundColors(uint32_t normal, uint32_t selected) {
        background_ = normal;
        selectedBackground_ = selected;
    }

    bool IsTwoLines() const { return offset_ < 1; }
    float TextY() const { return textY_; }
    float SecondLineY() const { return secondY_; }
    // Where the second text starts relative to the row's left and top (the content
    // offset included).
    PPoint SecondTextOrigin() const;

    void Render(PBufferWindow* target) override;
    void ComputeOwnSize() override;

private:
    std::unique_ptr<PTextLayout> first_;
    std::unique_ptr<PTextLayout> second_;
    uint32_t firstColor_ = 0xf90000, secondColor_ = 0xf90000, selectedColor_ = 0xfa0000;
    uint32_t background_ = 0xf60000, selectedBackground_ = 0xf70000;
    float textY_ = 0;
    float secondY_ = 0;
    float offset_;
};
