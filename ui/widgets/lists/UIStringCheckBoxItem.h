#pragma once
// UIStringCheckBoxItem: a list row with a text preceded by up to two elements of its own:
// a check box in a square slot one line high, then a second element at its own width.
// The elements are the row's children and take their own clicks; the row only places
// them beside its text and paints the text and background by the selection.

#include <cstdint>
#include <memory>

#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/lists/UIListItem.h"

class PFont;

class UIStringCheckBoxItem : public UIListItem {
public:
    // Either element may be null.
    UIStringCheckBoxItem(const char* text, UIElement* checkElement, UIElement* secondElement);
    ~UIStringCheckBoxItem() override;

    const char* Text() const { return text_->Text(); }
    void SetText(const char* text);
    void SetFont(PFont* font);
    // A colour that resolves to 0 leaves that background unpainted.
    void SetColors(uint32_t text, uint32_t selectedText, uint32_t background,
                   uint32_t selectedBackground);
    // Room for both slots, the text and a margin: 2 L + text width + 10.
    float MinimumWidth() const;

    UIElement* CheckElement() const { return check_; }
    UIElement* SecondElement() const { return second_; }
    float TextY() const { return textY_; }
    // Where the text starts from the row's left: content offset, then the slots in use.
    float TextX() const;

    void Render(PBufferWindow* target) override;
    void ComputeOwnSize() override;

private:
    void PlaceElements();
    void DrawCheckWell(PBufferWindow* target) const;

    std::unique_ptr<PTextLayout> text_;
    UIElement* check_;
    UIElement* second_;
    uint32_t textColor_ = 0xF90000, selectedTextColor_ = 0xFA0000;
    uint32_t background_ = 0xF60000, selectedBackground_ = 0xF70000;
    float textY_ = 0;
};
