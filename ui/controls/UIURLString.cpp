/*
 * Draws a one-line text as a link, lets the pointer pick its colour, and turns a press into a
 * handler call, a posted message or the opening of a URL. Size flows from the layout: its bounds
 * become limits and a preferred size, and a new text or font passes them on to the frame while the
 * window's lock is held. The mail functions only build strings; OpenURL is where they and web
 * links meet, and it hands them to the replaceable opener or starts the desktop's tool. That
 * opener is shared by the whole process and guarded by its own mutex.
 */
#include "ui/controls/UIURLString.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/chunks/PBufferWindow.h"
#include "base/messaging/PMessage.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIShellTools.h"
#include "ui/widgets/WidgetColors.h"

namespace {

// The two minimum bits make ComputeOwnSize raise the minimums to the text's size, and ResizeToText
// does nothing unless at least one of the two resize bits is set.
constexpr uint32_t kLinkFlags = UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS |
                                UI_WILL_DRAW | UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE |
                                UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT;

// Without a font engine both the height and the offset are 0, so MeasureText then keeps the plain
// height of the text.
float LineHeightOf(PFont* font, float* offset) {
    *offset = 0;
    if (!PFontEngine::HasInstance()) return 0;
    return PFontEngine::Instance()->LineHeight(offset, font);
}

std::mutex openerLock;
// Built on first use, so a call made during static initialisation still finds a constructed
// opener. Callers hold openerLock while they touch the reference.
URLOpener& Opener() {
    static URLOpener opener;
    return opener;
}

// Every byte but the unreserved ones as %XX: an '&' or '#' in a subject would end it, and a
// line break in a body would cut the mail.
void AppendPercentEncoded(std::string& url, const char* text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
        // A plain char may be signed: a byte above 0x7F would then be negative, and the shift
        // below would index kHex before its start.
        const auto byte = static_cast<unsigned char>(*c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            url += static_cast<char>(byte);
        } else {
            url += '%';
            // High half first: 0xC3 gives 12 and 3, so an e with an acute accent, C3 A9 in UTF-8,
            // comes out as %C3%A9.
            url += kHex[byte >> 4];
            url += kHex[byte & 0x0F];
        }
    }
}

}  // namespace

// A null text becomes an empty one. The 1 by 1 frame is only a start; ComputeOwnSize and
// ResizeToText bring in the measured size.
UIURLString::UIURLString(const char* text, PFont* font, uint32_t colour, uint32_t hoverColour,
                         bool verticalCentring)
    : UIElement(PRect(0, 0, 1, 1), nullptr, kLinkFlags, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      layout_(std::make_unique<PTextLayout>(text != nullptr ? text : "", font, colour)),
      verticalCentring_(verticalCentring),
      hoverColour_(hoverColour),
      normalColour_(colour) {
    // A link keeps the size of its text.
    SetLimits(MinW(), MaxW(), MinH(), MaxH(), UI_NO_RESIZE, 0);
}

UIURLString* UIURLString::UIURLStringWithMessage(const char* text, const PMessage* message,
                                                 PFont* font, uint32_t colour) {
    auto* link = new UIURLString(text, font, colour, kDefaultHoverColour, true);
    // With a null message the link has nothing to post, and a press goes on to open the text
    // itself.
    if (message != nullptr) link->message_ = std::make_unique<PMessage>(*message);
    return link;
}

UIURLString* UIURLString::UIURLStringWithURL(const char* text, const char* url, PFont* font,
                                             uint32_t colour, uint32_t hoverColour,
                                             bool verticalCentring) {
    auto* link = new UIURLString(text, font, colour, hoverColour, verticalCentring);
    link->SetURL(url);
    return link;
}

UIURLString* UIURLString::UIURLStringDefaultFont(const char* text, bool verticalCentring) {
    return new UIURLString(text, nullptr, kNormalTextToken, kDefaultHoverColour, verticalCentring);
}

UIURLString* UIURLString::UIURLStringWithHandler(const char* text, Handler clickHandler,
                                                 bool verticalCentring) {
    auto* link = UIURLStringDefaultFont(text, verticalCentring);
    link->clickHandler_ = std::move(clickHandler);
    return link;
}

// Defined here because the header only declares PTextLayout and PMessage, and a unique_ptr needs
// the complete type to delete its object.
UIURLString::~UIURLString() = default;

const char* UIURLString::Text() const {
    return layout_->Text();
}

PFont* UIURLString::Font() const {
    return layout_->Font();
}

float UIURLString::TextWidth() const {
    int32_t w = 0, h = 0;
    layout_->GetBounds(&w, &h);
    return static_cast<float>(w);
}

void UIURLString::SetNormalColor(uint32_t colour) {
    normalColour_ = colour;
    Invalidate(false);
}

void UIURLString::MeasureText(float* w, float* h) const {
    int32_t bw = 0, bh = 0;
    layout_->GetBounds(&bw, &bh);
    *w = static_cast<float>(bw);
    *h = static_cast<float>(bh);
    // The line height is the least height, and a text at least that high grows by the offset. With
    // a line of 16 and an offset of 2, a text of 12 measures 16 and one of 20 measures 22.
    if (verticalCentring_) {
        float offset = 0;
        const float line = LineHeightOf(layout_->Font(), &offset);
        *h = *h >= line ? *h + offset : line;
    }
}

void UIURLString::ComputeOwnSize() {
    layout_->MarkLayoutDirty();
    float w = 0, h = 0;
    MeasureText(&w, &h);
    float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
    const uint32_t f = Flags();
    // Only the limits whose bit is set follow the text. With both minimum bits alone, a text of 80
    // by 16 gives minimums of 80 and 16 and leaves the maximums as they were.
    if (f & UI_ADJUST_MINIMUM_WIDTH) minW = w;
    if (f & UI_ADJUST_MINIMUM_HEIGHT) minH = h;
    if (f & UI_ADJUST_MAXIMUM_WIDTH) maxW = w;
    if (f & UI_ADJUST_MAXIMUM_HEIGHT) maxH = h;
    SetCurrentLimits(minW, maxW, minH, maxH);
    SetPreferredSize(w, h);
    ApplyLayoutRules();
}

void UIURLString::ResizeToText() {
    const uint32_t f = Flags();
    if (!(f & (UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE))) return;
    // The limits are renewed before the frame, so that both describe the same text when the layout
    // runs.
    ComputeOwnSize();
    float w = 0, h = 0;
    MeasureText(&w, &h);
    // A direction without its resize bit keeps the frame's present extent.
    ResizeTo((f & UI_ALLOW_H_RESIZE) ? w : Frame().Width(),
             (f & UI_ALLOW_V_RESIZE) ? h : Frame().Height(), true);
    if (Window() != nullptr) Window()->ScheduleLayout(this, 0, PPoint());
}

// Drawing reads the text: a change takes the window lock, and is dropped when the window
// refuses it (closed, or another thread than its owner).
void UIURLString::SetText(const char* text) {
    // Read once, so that lock and unlock go to the same window. A link outside a window changes
    // without a lock.
    UIWindowBase* window = Window();
    if (window != nullptr && !window->LockWindow()) return;
    const char* next = text != nullptr ? text : "";
    // An equal text costs no resize and no repaint, which also makes passing the link's own Text()
    // harmless.
    if (std::strcmp(next, layout_->Text()) != 0) {
        layout_->SetText(next);
        ResizeToText();
        Invalidate(false);
    }
    if (window != nullptr) window->UnlockWindow();
}

void UIURLString::SetFont(PFont* font) {
    UIWindowBase* window = Window();
    if (window != nullptr && !window->LockWindow()) return;
    layout_->SetFont(font);
    ResizeToText();
    Invalidate(false);
    if (window != nullptr) window->UnlockWindow();
}

// Serves changes made directly on the object from TextLayout(), which do not resize the element by
// themselves.
void UIURLString::FitToText() {
    UIWindowBase* window = Window();
    if (window != nullptr && !window->LockWindow()) return;
    ResizeToText();
    Invalidate(false);
    if (window != nullptr) window->UnlockWindow();
}

void UIURLString::Render(PBufferWindow* buffer) {
    const PRect frame = Frame();
    if (background_ != 0) buffer->FillRect(frame, 1, ResolveWidgetColor(background_, background_));
    uint32_t colour = ResolveWidgetColor(hovered_ ? hoverColour_ : normalColour_, 0xFF000000);
    // The hover colour takes precedence: a disabled link is dimmed only while it is not hovered,
    // and only in a window, which supplies the disabled colour.
    if (!hovered_ && !IsEnabled() && Window() != nullptr) colour = Window()->DisabledColor(colour);
    PPoint at = frame.LeftTop();
    if (verticalCentring_) {
        float offset = 0;
        LineHeightOf(layout_->Font(), &offset);
        // The same offset that MeasureText may add to the height, so the shifted text still fits
        // the measured box.
        at.y += offset;
    }
    // The colour setters change only the link's fields, so the layout gets its colour at each
    // drawing.
    layout_->SetColor(colour);
    layout_->Draw(buffer, at, 1);
}

void UIURLString::MouseMoved(PPoint, UITransitMode transit, PMessage*) {
    const int32_t mode = static_cast<int32_t>(transit);
    // Other transits return before Invalidate and leave both the hover state and the drawing
    // alone.
    if (mode != 2 && mode != 3) return;
    hovered_ = mode == 2;
    Invalidate(false);
}

void UIURLString::MouseDown(PPoint, int buttons, int clicks, int modifiers) {
    // Stored before any handler runs, so that LastButtons and LastModifiers describe the press
    // being handled.
    lastButtons_ = buttons;
    lastModifiers_ = modifiers;
    hovered_ = true;
    Invalidate(false);
    // A handler may delete the label (a menu closing on its entry): it runs from a copy,
    // and nothing of the label is touched afterwards.
    if (clicks >= 2 && doubleClickHandler) {
        const Handler handler = doubleClickHandler;
        handler(this);
        return;
    }
    // Also reached by a double click when no double-click handler is set. With both set, a press
    // with clicks 1 runs this one and a press with clicks 2 runs the other.
    if (clickHandler_) {
        const Handler handler = clickHandler_;
        handler(this);
        return;
    }
    if (message_ != nullptr) {
        // Outside a window nothing is posted, yet the press ends here: a link with a message does
        // not go on to open its URL.
        if (UIWindowBase* window = Window(); window != nullptr) {
            // The window queues a copy; the link keeps its message and its own target.
            Context* ownTarget = message_->target;
            window->PostMessage(message_.get(), FindContext());
            message_->target = ownTarget;
        }
        hovered_ = false;
        return;
    }
    const char* target = url_.empty() ? layout_->Text() : url_.c_str();
    if (std::strchr(target, '@') != nullptr)
        OpenMailTo(target, nullptr, nullptr);
    else
        OpenURL(target);
}

std::string MailToURL(const char* address, const char* subject, const char* body) {
    std::string url = "mailto:";
    url += address != nullptr ? address : "";
    url += "?subject=";
    AppendPercentEncoded(url, subject);
    url += "&body=";
    AppendPercentEncoded(url, body);
    return url;
}

std::vector<std::string> OpenURLCommand(const char* url) {
    // Looked up once per process, so a tool installed later is not noticed until a restart.
    static const UIShellTools tools = UIShellTools::Find();
    if (tools.xdgOpen.empty()) return {};
    return {tools.xdgOpen, url != nullptr ? url : ""};
}

URLOpener SetURLOpener(URLOpener opener) {
    std::lock_guard<std::mutex> hold(openerLock);
    URLOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

int32_t OpenURL(const char* url) {
    // The opener takes a leading '-' for one of its options.
    if (url == nullptr || url[0] == '\0' || url[0] == '-') return -EINVAL;
    URLOpener opener;
    {
        // The lock covers only the copy. An opener that itself calls SetURLOpener or OpenURL would
        // otherwise block on a mutex its own thread holds, and the copy outlives a replacement
        // made meanwhile.
        std::lock_guard<std::mutex> hold(openerLock);
        opener = Opener();
    }
    if (opener) return opener(url);
    const std::vector<std::string> argv = OpenURLCommand(url);
    if (argv.empty()) return -ENOENT;
    return StartTool(argv);
}

int32_t OpenMailTo(const char* address, const char* subject, const char* body) {
    // The temporary string lives until OpenURL returns. Its "mailto:" prefix means that even an
    // empty address, or one starting with '-', passes the check there.
    return OpenURL(MailToURL(address, subject, body).c_str());
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte of the escape that starts at at, or -1 when none starts there.
int EscapedByte(const std::string& url, size_t at) {
    // An escape takes three bytes, so this test must come before the two digits are read. "%4" at
    // the end of the string yields -1, while "%C3" yields 12 * 16 + 3 = 195.
    if (at + 3 > url.size() || url[at] != '%') return -1;
    const int high = HexValue(url[at + 1]), low = HexValue(url[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The bytes a UTF-8 character that begins with lead takes; 1 for any other byte.
size_t Utf8Length(int lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string MailComposerURL(const char* address, const char* subject, const char* body,
                            size_t limit) {
    std::string url = MailToURL(address, subject, body);
    if (url.size() <= limit) return url;
    // The string stays whole until the cut is settled, because a split escape is recognised by
    // digits beyond the limit. The body stands last, so it loses bytes first.
    size_t cut = limit;
    // An escape the cut would split goes whole.
    if (cut >= 1 && EscapedByte(url, cut - 1) >= 0)
        cut -= 1;
    else if (cut >= 2 && EscapedByte(url, cut - 2) >= 0)
        cut -= 2;
    // So do the escapes of a character whose last bytes the cut left out: walk back over
    // the trailing continuation bytes to their lead.
    size_t start = cut, continuation = 0;
    // A UTF-8 character has at most three continuation bytes. A plain character yields -1 and
    // stops the walk too, and start >= 3 keeps the unsigned subtraction from wrapping.
    while (start >= 3 && continuation < 3) {
        const int byte = EscapedByte(url, start - 3);
        if (byte < 0x80 || byte >= 0xC0) break;
        start -= 3;
        ++continuation;
    }
    if (start >= 3) {
        const int lead = EscapedByte(url, start - 3);
        // For a euro sign, %E2%82%AC, cut after %82: one continuation byte was passed and the lead
        // E2 wants 3 bytes, more than 2, so the cut moves before %E2. With %AC kept, 3 is not more
        // than 3 and the character stays.
        if (lead >= 0xC0 && Utf8Length(lead) > continuation + 1) cut = start - 3;
    }
    url.resize(cut);
    return url;
}

int32_t OpenMailComposer(const char* address, const char* subject, const char* body) {
    return OpenURL(MailComposerURL(address, subject, body).c_str());
}
