#pragma once
// UIStringAndElementItem: a list row with a text and, below it inside the row, one element
// (any control or group). The row grows by the element's height; setting the element on
// a row already shown moves the rows below at once. Drawing and help follow the text row.

#include <cstdint>
#include <memory>

#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/lists/UIListItem.h"

class PFont;

class UIStringAndElementItem : public UIListItem {
public:
    UIStringAndElementItem(const char* text, PFont* font, uint32_t textColor);
    ~UIStringAndElementItem() override;

    const char* Text() const { return text_->Text(); }
    void SetText(const char* text);
    void SetFont(PFont* font);
    // The row takes the element as its child. An element set before stays a child: a
    // second call only changes which one the row sizes and places.
    void SetElement(UIElement* element);
    UIElement* GetElement() const { return element_; }
    void SetTextColors(uint32_t normal, uint32_t selected) {
        textColor_ = normal;
        selectedTextColor_ = selected;
    }
    void SetBackgroundColors(uint32_t normal, uint32_t selected) {
        background_ = normal;
        selectedBackground_ = selected;
    }

    float TextY() const { return textY_; }
    float ElementY() const { return elementY_; }

    void Render(PBufferWindow* target) override;
    void ComputeOwnSize() override;
    void UpdateHelpText(PPoint where) override;

private:
    std::unique_ptr<PTextLayout> text_;
    uint32_t textColor_, selectedTextColor_ = 0xFA0000;
    uint32_t background_ = 0xF60000, selectedBackground_ = 0xF70000;
    float textY_ = 0;
    float elementY_ = 0;
    UIElement* element_ = nullptr;
};
