#pragma once
// UIOptionsListItem: a list row with a text, an optional second text and up to two small
// icon toggles (a star and a cloud) before the text, as the preset browser shows presets.
// The row neither interprets nor reports its buttons: their owner gives them handlers.
// Size, drawing and help follow the text row; the row leaves its searchable text empty.

#include <cstdint>
#include <memory>

#include "ui/widgets/lists/ListRowText.h"
#include "ui/widgets/lists/UIListItem.h"

class PFont;
class UIButton;

// Option bits.
enum : int32_t {
    UI_OPTIONS_STAR = 0x1,
    UI_OPTIONS_CLOUD = 0x2,
    UI_OPTIONS_BUTTONS_FIRST = 0x4,
};

class UIOptionsListItem : public UIListItem {
public:
    UIOptionsListItem(const char* text, int32_t options, uint32_t iconColourOff,
                      uint32_t iconColourOn, PFont* font);
    ~UIOptionsListItem() override;

    const char* Text() const { return text_.first->Text(); }
    void SetText(const char* text);
    void SetFont(PFont* font);
    void SetSecondText(float offset, const char* text, PFont* font);
    void SetTextColors(uint32_t normal, uint32_t selected) {
        text_.SetTextColors(normal, selected);
    }
    void SetSecondTextColors(uint32_t normal, uint32_t selected) {
        text_.SetSecondTextColors(normal, selected);
    }
    void SetBackgroundColors(uint32_t normal, uint32_t selected) {
        text_.SetBackgroundColors(normal, selected);
    }

    int32_t Options() const { return options_; }
    UIButton* StarButton() const { return starButton_; }
    UIButton* ClupButton() const { return clupButton_; }
    // Where the texts start after the buttons, from the row's content offset.
    float TextShift() const { return textShift_; }
    // The row's own content offset: level x indent + inset.
    float ContentOffset() const { return ListRowContentOffset(*this); }

    void Render(PBufferWindow* target) override;
    void ComputeOwnSize() override;
    void UpdateHelpText(PPoint where) override;

private:
    void PlaceButtons(PRect row);

    ListRowText text_;
    int32_t options_;
    UIButton* starButton_ = nullptr;
    UIButton* clupButton_ = nullptr;
    PPoint starOffset_, clupOffset_;
    float textShift_ = 0;
};
