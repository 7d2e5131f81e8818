#pragma once
// UIString: a text label that sizes itself to its text, may wrap, aligns, draws an optional
// background and shadow or outline, and can act as a link with hover colour and handlers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/core/element/UIElement.h"
#include "ui/core/text/PTextLayout.h"

class PFont;

class UIString : public UIElement {
public:
    UIString(const char* text, PFont* font, uint32_t colour, bool fullLineHeight);
    static UIString* UIStringWithFlags(const char* text, uint32_t colour, int32_t effectMode,
                                       uint32_t effectColour, PFont* font, uint32_t flags);
    static UIString* UIStringPlain(const char* text, bool fullLineHeight);
    ~UIString() override;

    const char* Text() const { return layout_->Text(); }
    // Takes the window lock when in a window; nothing changes when it is refused.
    void SetText(const char* text, bool relayout);
    PFont* Font() const { return layout_->Font(); }
    void SetFont(PFont* font);
    uint32_t Color() const { return layout_->Color(); }
    UIString* SetColor(uint32_t colour);
    void SetColorQuiet(uint32_t colour);
    uint32_t EffectColor() const { return effectColour_; }
    void SetAlpha(int32_t alpha);
    int32_t Alpha() const { return alphaOn_ ? alpha_ : 255; }
    int32_t Alignment() const { return alignment_; }
    void SetAlignment(int32_t alignment);
    uint32_t BackgroundColor() const { return background_; }
    void SetBackgroundColor(uint32_t colour) { background_ = colour; }
    void SetFixedSize(int32_t width, int32_t height);
    UIString* SetOffset(float x, float y);
    void SetWordWrap();
    int32_t WrapMode() const { return wrapMode_; }
    void SetWrapMode(int32_t mode) { wrapMode_ = mode; }
    void SetHoverColor(uint32_t colour) { hoverColour_ = colour; }
    // A one-line text that may be given less than its width: once ShortenToFit is on, a
    // frame narrower than the text draws it shortened with "..."; FitTo makes it ask for no
    // more than the width (never less than its first letter and "..."), until the next
    // ComputeLimits. Text() stays whole; ShownText() is what is drawn.
    void ShortenToFit() { shortens_ = true; }
    void FitTo(float width);
    float LeastWidth() const;
    const char* ShownText();
    bool IsHovered() const { return hovered_; }

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint point, int32_t buttons, int32_t clicks, int32_t modifiers) override;
    // transit: 1 inside, 2 entered, 3 left.
    void MouseMoved(PPoint point, int32_t transit);
    void MouseMoved(PPoint point, UITransitMode transit, PMessage*) override {
        MouseMoved(point, static_cast<int32_t>(transit));
    }
    void ComputeOwnSize() override;
    bool LayoutChildren(float w, float h) override;
    void ComputeLimits() override;

    std::function<void(UIString*)> clickHandler;
    std::function<void(UIString*, bool)> singleClickHandler;
    std::function<void(UIString*, bool)> multiClickHandler;

private:
    void SetWrapWidth(float width);
    void ApplyLineHeight(int32_t& h, bool forWrapping);
    void DrawPass(PTextLayout& layout, PBufferWindow* buffer, PPoint p, uint32_t colour);
    // The layout drawn: the text's own, or its copy shortened to the frame's width.
    PTextLayout& Shown();

    std::unique_ptr<PTextLayout> layout_;
    std::unique_ptr<PTextLayout> shortened_;
    bool shortens_ = false;
    // The text and width the shortened copy was made for.
    std::string shortenedFrom_;
    int32_t shortenedWidth_ = -1;
    // The least width, measured once for a text at its whole width (a workspace asks for
    // it of every title at every layout).
    mutable std::string leastFrom_;
    mutable int32_t leastWhole_ = -1;
    mutable float least_ = 0;
    uint32_t background_ = 0;
    int32_t wrapMode_ = 0;
    bool alphaOn_ = false;
    int32_t alpha_ = 255;
    uint32_t textColour_;
    uint32_t effectColour_ = 0;
    int32_t effectMode_ = 0;
    int32_t fixedW_ = 0, fixedH_ = 0;
    int32_t alignment_ = 0;
    float offsetX_ = 0, offsetY_ = 0;
    bool fullLineHeight_;
    bool hovered_ = false;
    uint32_t hoverColour_ = 0xff9bc0ff;
};
