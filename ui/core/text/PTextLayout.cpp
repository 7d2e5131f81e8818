/*
 * Turns a text into positioned runs, answers size questions from them and draws them. Setters only
 * mark the layout dirty; the next size query or Draw rebuilds runs_, through Layout for plain text
 * or LayoutRich for markup or a wrap width. Both use the same runs_, and the valid flags tell
 * whether it is current. Each of these entry points first calls CheckFontSize, since the font can
 * change size without the layout being told. Ellipsize differs in that it shortens the stored text
 * itself, so the cut part is gone afterwards.
 */
#include "ui/core/text/PTextLayout.h"

#include <algorithm>
#include <cstring>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"

namespace {

std::atomic<PIconSource> gIconSource{nullptr};

PFont* FontOrSystem(PFont* font) {
    if (font != nullptr) return font->Retain();
    return PFontEngine::Instance()->SystemFont();
}

}  // namespace

void SetTextLayoutIconSource(PIconSource source) {
    gIconSource.store(source);
}

int32_t RunStyleToFontStyle(uint8_t runStyle) {
    static const int32_t bits[8] = {kStyleBold,  kStyleItalic, kStyleUnderline, kStyleMedium,
                                    kStyleLight, kStyleNarrow, kStyleBlack,     kStyleThin};
    // Bit i of runStyle picks entry i of the table, so the table must keep the order of
    // PTextRunStyle: 0x05 has bits 0 and 2 set and gives bold plus underline.
    int32_t style = 0;
    for (int i = 0; i < 8; ++i)
        if (runStyle & (1 << i)) style |= bits[i];
    return style;
}

// To be applied once only: a[b] becomes a[[b], and a second pass would make that a[[[[b]. A
// closing bracket is left alone.
PString EscapeMarkup(const PString& text) {
    std::string out;
    for (const char* p = text.String(); *p != 0; ++p) {
        out += *p;
        if (*p == '[') out += '[';
    }
    return PString(out);
}

PTextLayout::PTextLayout(const char* text, PFont* font, uint32_t colour) {
    Init(PString(text != nullptr ? text : ""), font, colour);
}

PTextLayout::PTextLayout(const PString& text, PFont* font, uint32_t colour) {
    Init(text, font, colour);
}

// Runs are not copied: they can hold font references that ClearRuns releases, so sharing them
// would release a font twice. The copy lays itself out when first used. Bitmaps and elements are
// copied in order, so handles in the text keep their meaning.
PTextLayout::PTextLayout(const PTextLayout& other) {
    Init(other.text_, other.font_, other.colour_);
    bitmaps_ = other.bitmaps_;
    elements_ = other.elements_;
}

void PTextLayout::Init(const PString& text, PFont* font, uint32_t colour) {
    text_ = text;
    font_ = FontOrSystem(font);
    fontSizeSeen_ = font_ != nullptr ? font_->Size() : 0;
    colour_ = colour;
    DetectMarkup();
}

PTextLayout::~PTextLayout() {
    ClearRuns();
    if (font_ != nullptr) font_->Release();
}

void PTextLayout::DetectMarkup() {
    // "[[" is markup too: escaped outside text without a single tag still shows one '['.
    hasMarkup_ = text_.Contains('[') && (text_.Contains(']') || text_.Contains("[["));
}

void PTextLayout::MarkLayoutDirty() {
    richValid_ = plainValid_ = false;
    // -1 makes GetTextSize measure again. The old runs stay in runs_ until the next layout, so
    // Runs and RunAtOffset still show the former text until then.
    cachedWidth_ = cachedHeight_ = -1;
}

void PTextLayout::SetText(const char* text) {
    // Setting the same text again keeps the finished layout; SetTextString has no such test and
    // always discards it.
    if (text != nullptr && text_ == text) return;
    text_ = text != nullptr ? text : "";
    MarkLayoutDirty();
    DetectMarkup();
}

void PTextLayout::SetTextString(const PString& text) {
    text_ = text;
    MarkLayoutDirty();
    DetectMarkup();
}

void PTextLayout::SetFont(PFont* font) {
    PFont* old = font_;
    // The new font is taken before the old one is released. If both are the same object, releasing
    // first could drop its last reference.
    font_ = FontOrSystem(font);
    fontSizeSeen_ = font_ != nullptr ? font_->Size() : 0;
    MarkLayoutDirty();
    if (old != nullptr) old->Release();
}

int32_t PTextLayout::Rotation() const {
    return font_ != nullptr ? font_->Rotation() : 0;
}

void PTextLayout::SetWrapWidth(int16_t width) {
    if (width == wrapWidth_) return;
    wrapWidth_ = width;
    MarkLayoutDirty();
}

uint32_t PTextLayout::RegisterBitmap(PBufferWindow* bitmap) {
    bitmaps_.push_back(bitmap);
    MarkLayoutDirty();
    // The handle is the index plus one, so the first bitmap gets 1 and 0 names none.
    return static_cast<uint32_t>(bitmaps_.size());
}

uint32_t PTextLayout::RegisterElement(PInlineElement* element) {
    elements_.push_back(element);
    MarkLayoutDirty();
    return static_cast<uint32_t>(elements_.size());
}

void PTextLayout::CheckFontSize() {
    if (font_ != nullptr && font_->Size() != fontSizeSeen_) {
        fontSizeSeen_ = font_->Size();
        MarkLayoutDirty();
    }
}

void PTextLayout::ClearRuns() {
    // Plain runs leave font null and are drawn with font_, so only runs with a font of their own
    // have a reference to give back.
    for (auto& run : runs_)
        if (run.font != nullptr) run.font->Release();
    runs_.clear();
}

int32_t PTextLayout::MeasureBytes(int32_t start, int32_t length, int32_t* height) const {
    int32_t w = 0, h = 0;
    if (PFontEngine::HasInstance() && font_ != nullptr)
        PFontEngine::Instance()->MeasureString(text_.String() + start, length, font_, &w, &h);
    if (height != nullptr) *height = h;
    return w;
}

// --- Plain layout ---

void PTextLayout::Layout() {
    CheckFontSize();
    // A wrap width sends even text without markup to LayoutRich; the loop below breaks only at
    // line break characters.
    if (hasMarkup_ || wrapWidth_ > 0) {
        LayoutRich();
        return;
    }
    if (plainValid_) return;
    ClearRuns();
    const char* text = text_.String();
    const auto length = static_cast<int32_t>(std::strlen(text));
    int32_t a = 0, d = 0, l = 0;
    if (font_ != nullptr) font_->GetHeight(&a, &d, &l);
    // Descent is negative, so subtracting it adds: ascent 12, descent -3 and leading 2 give 17.
    // Three lines then take 3 x 17 - 2 = 49, as no leading follows the last.
    const int32_t pitch = a - d + l;
    const bool turned = font_ != nullptr && (font_->Rotation() == 90 || font_->Rotation() == 270);
    int32_t widest = 0;
    int32_t i = 0;
    int32_t line = 0;
    // The body runs at least once, so an empty text still gets one record and the height of one
    // line.
    do {
        int32_t end = i;
        while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
        text_line record;
        record.y = line * pitch;
        record.start = i;
        record.length = end - i;
        record.width = MeasureBytes(i, end - i, &record.height);
        // Taken before the swap, so laidOutWidth_ is measured along the text even when the font is
        // turned.
        widest = std::max(widest, record.width);
        if (turned) std::swap(record.width, record.height);
        runs_.push_back(record);
        ++line;
        // Adjacent break characters end a single line: CR LF counts as one break, blank lines
        // produce no record, and a break at the very end adds no line.
        i = end;
        while (i < length && (text[i] == '\r' || text[i] == '\n')) ++i;
    } while (i < length);
    laidOutWidth_ = widest;
    laidOutHeight_ = line * pitch - l;
    plainValid_ = true;
}

// --- Size queries ---

void PTextLayout::GetTextSize(int32_t* width, int32_t* height) {
    CheckFontSize();
    // A text of zero width also gets here each time, but for plain text Layout then returns at
    // once because plainValid_ is set.
    if (cachedWidth_ <= 0) {
        Layout();
        cachedWidth_ = laidOutWidth_;
        cachedHeight_ = laidOutHeight_;
    }
    if (width != nullptr) *width = cachedWidth_;
    if (height != nullptr) *height = cachedHeight_;
}

int32_t PTextLayout::Width() {
    int32_t w = 0;
    GetTextSize(&w, nullptr);
    return w;
}

int32_t PTextLayout::Height() {
    int32_t h = 0;
    GetTextSize(nullptr, &h);
    return h;
}

void PTextLayout::GetBounds(int32_t* width, int32_t* height) {
    CheckFontSize();
    if (hasMarkup_) {
        LayoutRich();
        if (width != nullptr) *width = laidOutWidth_;
        if (height != nullptr) *height = laidOutHeight_;
        return;
    }
    int32_t w = 0, h = 0;
    GetTextSize(&w, &h);
    // GetTextSize measures along the text, while bounds are meant on screen: 100 x 20 at 90
    // degrees becomes 20 x 100.
    if (Rotation() == 90 || Rotation() == 270) std::swap(w, h);
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
}

const text_line* PTextLayout::RunAtOffset(int32_t offset) const {
    for (const auto& run : runs_)
        if (offset >= run.start && offset < run.start + run.length) return &run;
    // An offset on a line break or past the end belongs to no run and yields the first one; null
    // means there are no runs. The pointer holds only until runs_ is rebuilt.
    return runs_.empty() ? nullptr : &runs_.front();
}

// --- Drawing ---

void PTextLayout::Draw(PBufferWindow* target, PPoint topLeft, int32_t) {
    CheckFontSize();
    if (target == nullptr || font_ == nullptr || !PFontEngine::HasInstance()) return;
    PFontEngine* engine = PFontEngine::Instance();
    const auto px = static_cast<int32_t>(topLeft.x);
    const auto py = static_cast<int32_t>(topLeft.y);
    if (!hasMarkup_) {
        Layout();
        // Layout comes before the lock is taken. From here on no path may leave the loop without
        // reaching Unlock.
        if (!engine->Lock()) return;
        for (const auto& run : runs_) {
            if (run.kind != kRunText || run.length <= 0) continue;
            engine->DrawString(text_.String() + run.start, run.length, font_, run.width, run.height,
                               colour_, target, px + run.x, py + run.y);
        }
        engine->Unlock();
        return;
    }
    LayoutRich();
    if (!engine->Lock()) return;
    for (const auto& run : runs_) {
        // The default colour is looked up at drawing time, which is why SetColor need not mark the
        // layout dirty.
        const uint32_t colour = run.colour != 0 ? run.colour : colour_;
        switch (run.kind) {
            case kRunText:
                if (run.length > 0)
                    engine->DrawString(text_.String() + run.start, run.length, run.font, run.width,
                                       run.height, colour, target, px + run.x,
                                       py + run.y + run.baseline - run.ascent);
                break;
            case kRunBitmap:
                if (run.bitmap != nullptr) {
                    const auto x = static_cast<float>(px + run.x);
                    const auto y = static_cast<float>(py + run.y);
                    target->DrawBitmap(run.bitmap,
                                       PRect(x, y, x + static_cast<float>(run.bitmap->width),
                                             y + static_cast<float>(run.bitmap->height)),
                                       1);
                }
                break;
            case kRunElement:
                if (run.element != nullptr) {
                    float y;
                    // With baseline 20, ascent 16, descent -4 and height 10, the text spans 4 to
                    // 24 below run.y. Bottom alignment gives 20 + 4 - 10 = 14, so the element ends
                    // at 24; centring gives 4 + 10 - 5 = 9, so its middle is at 14.
                    if (run.elementAlignment < 0)
                        y = static_cast<float>(py + run.y + run.baseline - run.descent -
                                               run.height);
                    else
                        y = static_cast<float>(py + run.y + run.baseline - run.ascent +
                                               (run.ascent - run.descent) / 2 - run.height / 2);
                    run.element->MoveTo(PPoint(static_cast<float>(px + run.x), y));
                }
                break;
            case kRunIcon:
                // Loaded once into a local, so the pointer tested is the one called even if
                // another source is installed meanwhile.
                if (PIconSource source = gIconSource.load(); source != nullptr) {
                    const PBufferWindow* icon =
                        source(run.iconCode, colour, run.ascent - run.descent, 0);
                    if (icon != nullptr) {
                        const auto x = static_cast<float>(px + run.x);
                        const auto y = static_cast<float>(py + run.y + run.baseline - run.ascent);
                        target->DrawBitmap(icon,
                                           PRect(x, y, x + static_cast<float>(icon->width),
                                                 y + static_cast<float>(icon->height)),
                                           1);
                    }
                }
                break;
            default:
                break;
        }
    }
    engine->Unlock();
}

// --- Ellipsis ---

void PTextLayout::Ellipsize(int32_t maxWidth, bool cutAtStart) {
    const auto length = static_cast<int32_t>(std::strlen(text_.String()));
    if (maxWidth <= 0 || length == 0) return;
    const int32_t whole = MeasureBytes(0, length);
    // Without an engine or a font the whole text measures 0, so the method ends here and font_ is
    // not null below.
    if (maxWidth >= whole) return;
    int32_t dotsWidth = 0, h = 0;
    if (PFontEngine::HasInstance())
        PFontEngine::Instance()->MeasureString("...", 3, font_, &dotsWidth, &h);
    MarkLayoutDirty();
    const int32_t room = maxWidth - dotsWidth;
    const std::string text(text_.String(), static_cast<size_t>(length));
    // Cuts fall only between whole UTF-8 characters: a letter of several bytes is never
    // split into an invalid sequence.
    auto between = [&text](int32_t k) {
        // UTF-8 continuation bytes have the form 10xxxxxx. In C3 A9 the second byte masks to 0x80,
        // so no cut falls before it.
        return (static_cast<unsigned char>(text[static_cast<size_t>(k)]) & 0xC0) != 0x80;
    };
    if (!cutAtStart) {
        int32_t first = 1;
        while (first < length && !between(first)) ++first;
        // Fallback when nothing longer fits: the first character is kept even if it and the dots
        // exceed maxWidth. A text of one character becomes the dots alone.
        int32_t n = first >= length ? 0 : first;
        // Tries the longest prefix first. With room 30 and characters 10 wide, abcdef fails at 5
        // and 4, fits at 3 and becomes abc...
        for (int32_t k = length - 1; k > first; --k) {
            if (!between(k)) continue;
            if (MeasureBytes(0, k) <= room) {
                n = k;
                break;
            }
        }
        SetTextString(PString(text.substr(0, static_cast<size_t>(n)) + "..."));
        return;
    }
    // Drops ever more from the front, so the first tail that fits is the longest. If none does,
    // only the dots remain, unlike the cut at the end.
    for (int32_t k = 1; k < length; ++k) {
        if (!between(k)) continue;
        if (MeasureBytes(k, length - k) <= room) {
            SetTextString(PString("..." + text.substr(static_cast<size_t>(k))));
            return;
        }
    }
    SetTextString(PString("..."));
}
