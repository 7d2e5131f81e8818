#pragma once
// UIURLString: a one-line text that acts like a link. It takes the hover colour while the
// pointer is over it and, when pressed, runs its click handler (or its double-click
// handler), else posts its message, else opens its URL (the text itself when no URL is
// set; a text with an at sign opens a new mail to that address). Panels use it for
// clickable names, menu entries and web links.
//
// Links are opened by the desktop's "xdg-open", started with the URL as one argument,
// never through a shell. The opener can be replaced for the whole process (tests do).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/element/UIElement.h"

class PFont;
class PMessage;
class PTextLayout;

class UIURLString : public UIElement {
public:
    using Handler = std::function<void(UIURLString*)>;

    static constexpr uint32_t kDefaultHoverColour = 0xFF9BC0FF;
    static constexpr uint32_t kNormalTextToken = 0xF30000;

    // A null font is the system font; colours are ARGB values or colour tokens.
    UIURLString(const char* text, PFont* font, uint32_t colour, uint32_t hoverColour,
                bool verticalCentring);
    // The message is copied.
    static UIURLString* UIURLStringWithMessage(const char* text, const PMessage* message,
                                               PFont* font, uint32_t colour);
    static UIURLString* UIURLStringWithURL(const char* text, const char* url, PFont* font,
                                           uint32_t colour, uint32_t hoverColour,
                                           bool verticalCentring);
    static UIURLString* UIURLStringDefaultFont(const char* text, bool verticalCentring);
    static UIURLString* UIURLStringWithHandler(const char* text, Handler clickHandler,
                                               bool verticalCentring);
    ~UIURLString() override;
    UIURLString(const UIURLString&) = delete;
    UIURLString& operator=(const UIURLString&) = delete;

    void SetClickHandler(Handler handler) { clickHandler_ = std::move(handler); }
    // Resizes to the new text when the element may resize, and asks for a layout. These
    // take the window lock; refused, nothing changes.
    void SetText(const char* text);
    const char* Text() const;
    PTextLayout* TextLayout() const { return layout_.get(); }
    PFont* Font() const;
    float TextWidth() const;
    // Takes the font and resizes to the text where the element may resize.
    void SetFont(PFont* font);
    void FitToText();

    const char* URL() const { return url_.c_str(); }
    void SetURL(const char* url) { url_ = url != nullptr ? url : ""; }
    void SetBackgroundColor(uint32_t colour) { background_ = colour; }
    uint32_t BackgroundColor() const { return background_; }
    void SetHoverColor(uint32_t colour) { hoverColour_ = colour; }
    uint32_t HoverColor() const { return hoverColour_; }
    void SetNormalColor(uint32_t colour);
    uint32_t NormalColor() const { return normalColour_; }
    bool IsHovered() const { return hovered_; }
    const PMessage* Message() const { return message_.get(); }
    // The buttons and modifier keys of the latest press, for the handlers.
    int32_t LastButtons() const { return lastButtons_; }
    int32_t LastModifiers() const { return lastModifiers_; }

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;
    void ComputeOwnSize() override;

    // Run by a press with two or more clicks, instead of the click handler.
    Handler doubleClickHandler;

private:
    // The text's size, one full line high with vertical centring.
    void MeasureText(float* w, float* h) const;
    void ResizeToText();

    std::unique_ptr<PTextLayout> layout_;
    std::string url_;
    bool verticalCentring_ = true;
    uint32_t background_ = 0;
    uint32_t hoverColour_ = kDefaultHoverColour;
    uint32_t normalColour_ = kNormalTextToken;
    bool hovered_ = false;
    std::unique_ptr<PMessage> message_;
    Handler clickHandler_;
    int32_t lastButtons_ = 0;
    int32_t lastModifiers_ = 0;
};

// "mailto:ADDRESS?subject=SUBJECT&body=BODY" with subject and body percent-encoded (every
// byte but letters, digits and "-._~" as %XX); a null subject or body is empty.
std::string MailToURL(const char* address, const char* subject, const char* body);
// Opens the URL with the desktop's handler: 0, or a negative errno (-EINVAL for an empty
// URL or one starting with '-', which the opener would read as an option; -ENOENT when
// no opener is installed).
int32_t OpenURL(const char* url);
// Opens a new mail message to the address.
int32_t OpenMailTo(const char* address, const char* subject, const char* body);
// The longest mail link handed on: mail handlers refuse or cut longer ones.
constexpr size_t kMailComposerLimit = 2020;
// MailToURL cut to at most limit bytes, never inside an escape nor between the escapes of
// one UTF-8 character, so that what is left decodes whole.
std::string MailComposerURL(const char* address, const char* subject, const char* body,
                            size_t limit = kMailComposerLimit);
// Opens a new mail with subject and body as far as MailComposerURL keeps them.
int32_t OpenMailComposer(const char* address, const char* subject, const char* body);

// The argument vector that opens the URL: the opener's path, then the URL as it is.
// Empty when the opener is missing.
std::vector<std::string> OpenURLCommand(const char* url);

// What OpenURL hands the URL to (by default it starts OpenURLCommand); returns the one it
// replaces. A null opener restores the default.
using URLOpener = std::function<int32_t(const char* url)>;
URLOpener SetURLOpener(URLOpener opener);
