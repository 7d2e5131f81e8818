#pragma once
// UIOptionsListItem: a list row with a text, an optional second text and up to two small
// icon toggles (a star and a cloud) before the text, as the preset browser shows presets.
// The row neither interprets nor reports its toggles: their owner gives them handlers.
// A list may hold tens of thousands of such rows, of which a few are ever pointed at: the
// row keeps each toggle as its state, help text and handler and draws its icon itself, and
// makes the toggle's icon button when the pointer first reaches it, a press lands on it or
// its owner asks for it. From then on the button draws, toggles, reports and helps, until
// the row goes.
// Size, drawing and help follow the text row; the row leaves its searchable text empty.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/strings/PString.h"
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
    // A toggle of the row (UI_OPTIONS_STAR or UI_OPTIONS_CLOUD): its state, its help text
    // and the handler its button is given, as UIButton's SetStateQuiet, SetHelpText and
    // SetClickHandler. Ignored for a toggle the options leave out.
    void SetToggle(int32_t option, int32_t state, const char* help,
                   std::function<void(UIButton*)> handler);
    // The toggle's state, whether its button is made or not; 0 without the toggle.
    int32_t ToggleState(int32_t option) const;
    // Where the toggle sits in the window once the row is laid out; empty without it.
    PRect ToggleFrame(int32_t option) const;
    // The toggle's button, made on the first call; null without the option.
    UIButton* StarButton();
    UIButton* ClupButton();
    // Where the texts start after the buttons, from the row's content offset.
    float TextShift() const { return textShift_; }
    // The row's own content offset: level x indent + inset.
    float ContentOffset() const { return ListRowContentOffset(*this); }

    void Render(PBufferWindow* target) override;
    void ComputeOwnSize() override;
    void UpdateHelpText(PPoint where) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseUp(PPoint where) override;
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;

private:
    struct Toggle {
        uint32_t icon = 0;
        int32_t state = 0;
        PString help;
        std::function<void(UIButton*)> handler;
        UIButton* button = nullptr;
        PPoint offset;
    };
    Toggle* ToggleOf(int32_t option);
    const Toggle* ToggleOf(int32_t option) const;
    // The toggle's icon as its button shows it (off and on), found in the icon cache.
    const PBufferWindow* Icon(const Toggle& toggle, bool on) const;
    // Its button's size (measured again once a layout cleared it), or its icon's.
    PPoint ToggleSize(const Toggle& toggle) const;
    UIButton* MakeButton(Toggle& toggle);
    // The toggle without a button whose icon holds the point, or null.
    Toggle* UnmadeToggleAt(PPoint where);
    void PlaceButtons(PRect row);

    ListRowText text_;
    int32_t options_;
    uint32_t iconColourOff_, iconColourOn_;
    // The icons' size asked for, as the row was made.
    int32_t iconSize_ = 16;
    Toggle star_, clup_;
    // The button a press on the row went to; its release follows it.
    UIButton* pressed_ = nullptr;
    float textShift_ = 0;
};
