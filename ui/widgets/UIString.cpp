/*
 * Measures, lays out and paints a text label. Text, font and wrap width live in one text layout;
 * ComputeLimits and ComputeOwnSize read its bounds and turn them into the element's limits and
 * preferred size, and Render paints it, or a shortened copy when the frame is too narrow. Colours
 * are kept as given and resolved while drawing, so tokens follow the theme. Setters differ in what
 * they trigger: some only store a value, some redraw, and SetText and SetFont can also ask the
 * window for a new layout.
 */
#include "ui/widgets/UIString.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetColors.h"

namespace {
constexpr uint32_t kLabelFlags = UI_WILL_DRAW | UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE |
                                 UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT;
// The alpha byte is 0, which marks a token that ResolveWidgetColor looks up while drawing.
constexpr uint32_t kLabelColorToken = 0xff0000;
constexpr float kWrapMeasureWidth = 600;

float LineHeightOf(PFont* font, float* offset) {
    // Without a font engine both results are 0, so ApplyLineHeight leaves a height of 0 or more as
    // it was.
    if (!PFontEngine::HasInstance()) {
        *offset = 0;
        return 0;
    }
    return PFontEngine::Instance()->LineHeight(offset, font);
}
}  // namespace

UIString::UIString(const char* text, PFont* font, uint32_t colour, bool fullLineHeight)
    : UIElement(PRect(0, 0, 64, 10), nullptr, kLabelFlags, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED,
                UI_NO_RESIZE, 0),
      layout_(std::make_unique<PTextLayout>(text ? text : "", font, colour)),
      textColour_(colour),
      fullLineHeight_(fullLineHeight) {
    if (Flags() & (UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE)) ComputeOwnSize();
}

UIString* UIString::UIStringWithFlags(const char* text, uint32_t colour, int32_t effectMode,
                                      uint32_t effectColour, PFont* font, uint32_t flags) {
    UIString* s = new UIString(text, font, colour, false);
    // This replaces the constructor's whole flag set. UI_WILL_DRAW is added here, so callers need
    // not pass it.
    s->SetFlags(flags | UI_WILL_DRAW);
    s->effectMode_ = effectMode;
    s->effectColour_ = effectColour;
    // The constructor already sized the label under kLabelFlags; the flags have changed since, and
    // they decide which limits follow the text.
    if (s->Flags() & (UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE)) s->ComputeOwnSize();
    return s;
}

UIString* UIString::UIStringPlain(const char* text, bool fullLineHeight) {
    return new UIString(text, nullptr, kLabelColorToken, fullLineHeight);
}

UIString::~UIString() = default;

void UIString::SetWrapWidth(float width) {
    // The layout takes a 16-bit width, so the value is clamped before the cast: 40000 becomes
    // 32767 and a negative width 0.
    int16_t w = static_cast<int16_t>(std::clamp(width, 0.0f, 32767.0f));
    if (w != layout_->WrapWidth()) layout_->SetWrapWidth(w);
}

// Raises a height below one line to the line height, and adds the font's offset to any other. With
// a line of 16 and an offset of 3, a height of 12 becomes 16 and one of 30 becomes 33. The rule is
// the same for both values of forWrapping.
void UIString::ApplyLineHeight(int32_t& h, bool forWrapping) {
    if (!fullLineHeight_) return;
    float offset = 0;
    float line = LineHeightOf(layout_->Font(), &offset);
    if (forWrapping)
        h = h < line ? static_cast<int32_t>(line)
                     : static_cast<int32_t>(static_cast<float>(h) + offset);
    else
        h = static_cast<float>(h) >= line ? static_cast<int32_t>(static_cast<float>(h) + offset)
                                          : static_cast<int32_t>(line);
}

void UIString::ComputeOwnSize() {
    layout_->MarkLayoutDirty();
    // Mode 1 wraps at the frame's present width, and a larger value is itself the wrap width in
    // pixels. Mode 0 leaves the layout's wrap width alone.
    if (wrapMode_ == 1)
        SetWrapWidth(std::trunc(Frame().Width()));
    else if (wrapMode_ > 1)
        SetWrapWidth(static_cast<float>(wrapMode_));
    int32_t w = 0, h = 0;
    layout_->GetBounds(&w, &h);
    ApplyLineHeight(h, false);
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
    uint32_t f = Flags();
    // Each adjust flag ties one limit to the measured text; limits without their flag keep their
    // present value.
    if (f & UI_ADJUST_MINIMUM_WIDTH) minW = fw;
    if (f & UI_ADJUST_MINIMUM_HEIGHT) minH = fh;
    if (f & UI_ADJUST_MAXIMUM_WIDTH) maxW = fw;
    if (f & UI_ADJUST_MAXIMUM_HEIGHT) maxH = fh;
    SetCurrentLimits(minW, maxW, minH, maxH);
    // A fixed size of 0 means "not fixed", separately for width and height.
    SetPreferredSize(fixedW_ ? static_cast<float>(fixedW_) : fw,
                     fixedH_ ? static_cast<float>(fixedH_) : fh);
    ApplyLayoutRules();
}

void UIString::ComputeLimits() {
    if (GroupType() != UI_WRAPPING_STRING) {
        ComputeOwnSize();  // applies the layout rules itself
        return;
    }
    float frameW = Frame().Width();
    // Without a known width the text is measured at a generous one.
    float measure = PrefW() < 0 ? std::max(frameW, kWrapMeasureWidth) : frameW;
    // With no preferred width yet, a frame of 200 is measured at 600 and one of 800 at 800;
    // otherwise the frame's width counts as it is.
    SetWrapWidth(std::trunc(measure));
    int32_t w = 0, h = 0;
    layout_->GetBounds(&w, &h);
    ApplyLineHeight(h, true);
    float fh = static_cast<float>(h);
    // Minimum and maximum height are equal, so the element gets exactly the height its wrapped
    // lines need.
    SetCurrentLimits(MinW(), MaxW(), fh, fh);
    SetPreferredSize(static_cast<float>(w), fh);
    ApplyLayoutRules();
}

bool UIString::LayoutChildren(float w, float) {
    if (GroupType() == UI_WRAPPING_STRING) {
        // Wraps by the width handed in, which need not be the frame's width yet.
        SetWrapWidth(std::trunc(w));
        int32_t bw = 0, bh = 0;
        layout_->GetBounds(&bw, &bh);
    }
    return false;
}

void UIString::SetText(const char* text, bool relayout) {
    UIWindowBase* window = Window();
    // Leaving here is right only because the lock was not obtained. Every path after this line
    // runs to the unlock at the end, so an early return added below would keep the window locked.
    if (window && !window->LockWindow()) return;
    const char* next = text ? text : "";
    if (std::strcmp(next, layout_->Text()) != 0) {
        layout_->SetText(next);
        // Without relayout the new text is stored but neither measured nor redrawn; that is left
        // to the caller.
        if (relayout) {
            if (Flags() & (UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE)) {
                ComputeOwnSize();
                int32_t w = 0, h = 0;
                layout_->GetBounds(&w, &h);
                // A direction that may not resize keeps the frame's size, so it cannot cause a
                // layout by itself.
                float wantW =
                    (Flags() & UI_ALLOW_H_RESIZE) ? static_cast<float>(w) : Frame().Width();
                float wantH =
                    (Flags() & UI_ALLOW_V_RESIZE) ? static_cast<float>(h) : Frame().Height();
                if ((wantW != Frame().Width() || wantH != Frame().Height()) && window)
                    window->ScheduleLayout(this, 0, PPoint());
            }
            Invalidate(false);
        }
    }
    if (window) window->UnlockWindow();
}

void UIString::SetFont(PFont* font) {
    layout_->SetFont(font);
    if (Flags() & (UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE)) {
        ComputeOwnSize();
        int32_t w = 0, h = 0;
        layout_->GetBounds(&w, &h);
        ResizeTo((Flags() & UI_ALLOW_H_RESIZE) ? static_cast<float>(w) : Frame().Width(),
                 (Flags() & UI_ALLOW_V_RESIZE) ? static_cast<float>(h) : Frame().Height(), true);
        if (Window()) Window()->ScheduleLayout(nullptr, 0, PPoint());
    }
    Invalidate(false);
}

UIString* UIString::SetColor(uint32_t colour) {
    if (colour == textColour_) return this;
    SetColorQuiet(colour);
    // The effect fades faster than the text: its alpha is three times the text's less 510, and not
    // below 0. Text alpha 255 gives 255, 200 gives 90, and 170 or less gives 0, which includes
    // tokens with their alpha byte of 0.
    uint32_t alpha = 255 - std::min<uint32_t>(255, 765 - 3 * (colour >> 24));
    effectColour_ = (alpha << 24) | (effectColour_ & 0xFFFFFF);
    Invalidate(false);
    return this;
}

void UIString::SetColorQuiet(uint32_t colour) {
    textColour_ = colour;
    layout_->SetColor(colour);
}

void UIString::SetAlpha(int32_t alpha) {
    alpha_ = alpha;
    alphaOn_ = true;
}

void UIString::SetAlignment(int32_t alignment) {
    alignment_ = alignment;
    Invalidate(false);
}

void UIString::SetFixedSize(int32_t width, int32_t height) {
    fixedW_ = width;
    fixedH_ = height;
}

UIString* UIString::SetOffset(float x, float y) {
    offsetX_ = x;
    offsetY_ = y;
    return this;
}

void UIString::SetWordWrap() {
    // The adjust flags have to go, or ComputeOwnSize would make the measured text width the
    // minimum and the label could not be narrowed to wrap.
    SetFlags(
        (Flags() & ~static_cast<uint32_t>(UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT |
                                          UI_ADJUST_MAXIMUM_WIDTH | UI_ADJUST_MAXIMUM_HEIGHT)) |
        UI_FORWARD_MOUSE_WHEEL_TO_PARENT);
    wrapMode_ = 1;
    SetGroupType(UI_WRAPPING_STRING);
    SetLimits(10, UI_UNBOUNDED, 10, UI_UNBOUNDED, 0, 0.5f);
    ComputeOwnSize();
}

void UIString::DrawPass(PTextLayout& layout, PBufferWindow* buffer, PPoint p, uint32_t colour) {
    layout.SetColor(colour);
    layout.Draw(buffer, p, 1);
}

void UIString::FitTo(float width) {
    const float whole = static_cast<float>(layout_->Width());
    // With a whole width of 120 and a least width of 20, a request for 80.7 gives 80, one for 5
    // gives 20 and one for 200 gives 120.
    const float fitted = std::min(whole, std::max(std::floor(width), LeastWidth()));
    SetCurrentLimits(fitted, fitted, MinH(), MaxH());
    SetPreferredSize(fitted, PrefH());
}

float UIString::LeastWidth() const {
    const int32_t whole = layout_->Width();
    if (whole == leastWhole_ && leastFrom_ == layout_->Text()) return least_;
    PTextLayout least(layout_->Text(), layout_->Font(), layout_->Color());
    // A width of 1 forces the strongest shortening. Its result can be wider than a very short
    // text, hence the cap at the whole width below.
    least.Ellipsize(1, false);
    leastFrom_ = layout_->Text();
    leastWhole_ = whole;
    least_ = std::min(static_cast<float>(least.Width()), static_cast<float>(whole));
    return least_;
}

PTextLayout& UIString::Shown() {
    const auto width = static_cast<int32_t>(Frame().Width());
    // Wrapped text is never shortened, and text that fits is drawn from its own layout.
    if (!shortens_ || wrapMode_ != 0 || layout_->Width() <= width) return *layout_;
    if (shortened_ == nullptr || shortenedWidth_ != width || shortenedFrom_ != layout_->Text()) {
        shortenedFrom_ = layout_->Text();
        shortenedWidth_ = width;
        // The colour given here does not matter, since DrawPass sets one before each draw.
        // Replacing the copy ends the life of the old one, so a reference from an earlier Shown
        // call must not be kept.
        shortened_ = std::make_unique<PTextLayout>(layout_->Text(), layout_->Font(), 0xff000000);
        shortened_->Ellipsize(width, false);
    }
    return *shortened_;
}

const char* UIString::ShownText() {
    return Shown().Text();
}

void UIString::Render(PBufferWindow* buffer) {
    PRect f = Frame();
    if (background_ != 0) buffer->FillRect(f, 1, ResolveWidgetColor(background_, background_));
    PTextLayout& shown = Shown();
    int32_t tw = 0, th = 0;
    shown.GetBounds(&tw, &th);
    PPoint scrolled = DataPosition();
    // Scrolling moves the text by whole pixels, with an exact half rounded down: 2.5 moves it by 2
    // and 2.6 by 3.
    f.OffsetBy(-std::floor(scrolled.x + 0.499f), -std::floor(scrolled.y + 0.499f));
    PPoint p = f.LeftTop();
    if (alignment_ == 2)
        p.x = f.right - static_cast<float>(tw);
    else if (alignment_ == 1)
        p.x = f.left + std::floor((f.Width() - static_cast<float>(tw) + 1) * 0.5f);
    if (fullLineHeight_) {
        float offset = 0;
        LineHeightOf(layout_->Font(), &offset);
        p.y += offset;
    }
    p += PPoint(offsetX_, offsetY_);
    uint32_t c = ResolveWidgetColor(hovered_ ? hoverColour_ : textColour_, 0xff000000);
    // The alpha is put in after the token is resolved, because before that a nonzero alpha byte
    // would turn the token into a plain colour.
    if (alphaOn_) c = (static_cast<uint32_t>(alpha_) << 24) | (c & 0xFFFFFF);
    UIWindowBase* window = Window();
    uint32_t disabled = window
                            ? BlendColorSetAlpha(c, window->DisabledTint(), window->DisabledAlpha())
                            : BlendColorSetAlpha(c, 0, 128);
    static const PPoint kOutline1[] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    static const PPoint kOutline2[] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1},
                                       {2, 0}, {-2, 0}, {0, -2}, {0, 2}};
    switch (effectMode_) {
        case 1: {
            // The shadow depends on what is already painted at the text's origin, so this pixel
            // must be read before any pass. An origin outside the buffer counts as colour 0.
            uint32_t under = 0;
            int32_t x = static_cast<int32_t>(p.x - buffer->origin.x),
                    y = static_cast<int32_t>(p.y - buffer->origin.y);
            if (x >= 0 && y >= 0 && x < buffer->width && y < buffer->height)
                under =
                    buffer->Pixels()[static_cast<size_t>(y) * static_cast<size_t>(buffer->width) +
                                     static_cast<size_t>(x)];
            // On a dark ground the text is drawn once without a shadow, and the return skips the
            // common last pass.
            if (ColorLuminance(under) < 160) {
                uint32_t dark =
                    textColour_ == 0xff787878 ? (IsEnabled() ? 0xffbbbbbb : 0xff808080) : c;
                DrawPass(shown, buffer, p, dark);
                return;
            }
            DrawPass(shown, buffer, p + PPoint(1, 1), effectColour_);
            break;
        }
        case 2:
            for (PPoint d : kOutline1) DrawPass(shown, buffer, p + d, effectColour_);
            break;
        case 3:
            DrawPass(shown, buffer, p + PPoint(2, 2), effectColour_);
            break;
        case 4:
            for (PPoint d : kOutline2) DrawPass(shown, buffer, p + d, effectColour_);
            break;
        default:
            break;
    }
    // The text goes last so that it covers the shadow or outline drawn before it.
    DrawPass(shown, buffer, p, IsEnabled() ? c : disabled);
}

void UIString::MouseDown(PPoint, int32_t buttons, int32_t clicks, int32_t) {
    // A handler for the click count wins over clickHandler, which gets the press only when no such
    // handler is set for it and the pointer is over the label. The bool is true unless the primary
    // button alone is down.
    if (singleClickHandler && clicks == 1)
        singleClickHandler(this, buttons != 1);
    else if (multiClickHandler && clicks > 1)
        multiClickHandler(this, buttons != 1);
    else if (hovered_ && clickHandler)
        clickHandler(this);
}

void UIString::MouseMoved(PPoint, int32_t transit) {
    // Movement inside the label (1) changes nothing and so costs no redraw.
    if (transit == 2 || transit == 3) {
        hovered_ = transit == 2;
        Invalidate(false);
    }
}
