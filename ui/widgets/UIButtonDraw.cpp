// How a button measures itself from its label, style and font, and how it paints its box,
// icon or image, texts and decorations.
#include <algorithm>
#include <cmath>

#include "base/chunks/FourCC.h"
#include "base/chunks/PBufferWindow.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/DrawShadedBox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

// What the theme tokens give when there is no colour manager.
constexpr uint32_t kFallbackFill = 0xff303030;
constexpr uint32_t kFallbackOnFill = 0xff089efd;
constexpr uint32_t kFallbackText = 0xffececec;
constexpr uint32_t kFallbackOnText = 0xffffffff;
constexpr uint32_t kFallbackEdge = 0xff747474;
constexpr uint32_t kFallbackLabel = 0xffececec;

bool IsCheckKind(int32_t kind) {
    return kind == kStyleCheckBox || kind == kStyleRadioCheck || kind == kStyleCheckBoxCaption;
}

bool IsFieldKind(int32_t kind) {
    return kind == kStyleMenuField || kind == kStyleValueSelector;
}

// A null layout measures 0, so callers may ask about secondLayout_ without checking it first.
float Bound(PTextLayout* layout, bool width) {
    int32_t w = 0, h = 0;
    if (layout != nullptr) layout->GetBounds(&w, &h);
    return static_cast<float>(width ? w : h);
}

// Rounds down to a whole pixel, and the result is negative when the inner size is the larger: 20
// and 13 give 3, 10 and 13 give -2.
float Centred(float outer, float inner) {
    return std::floor((outer - inner) / 2);
}

void DrawIcon(PBufferWindow* buffer, uint32_t code, uint32_t colour, float height, float x, float y,
              int32_t alpha) {
    // The fraction is dropped, so a height below 1 draws nothing. The icon is then painted at its
    // own bitmap size, with no stretching to the requested height.
    const auto h = static_cast<int32_t>(height);
    if (h <= 0) return;
    const PBufferWindow* icon = GetIcon(code, colour, h, 0);
    if (icon == nullptr) return;
    const PRect r(x, y, x + static_cast<float>(icon->Width()),
                  y + static_cast<float>(icon->Height()));
    if (alpha >= 255)
        buffer->DrawBitmap(icon, r, 1);
    else
        buffer->DrawBitmapAlpha(icon, r, 1, alpha);
}

// An icon of one font unit, right-aligned in the box and centred vertically.
void DrawEndArrow(PBufferWindow* buffer, uint32_t code, uint32_t colour, PRect box) {
    const float size = PFontEngine::ScaledSize(1);
    const PBufferWindow* icon = GetIcon(code, colour, static_cast<int32_t>(size), 0);
    if (icon == nullptr) return;
    const auto w = static_cast<float>(icon->Width()), h = static_cast<float>(icon->Height());
    const float x = box.right - w, y = box.top + Centred(box.Height(), h);
    buffer->DrawBitmap(icon, PRect(x, y, x + w, y + h), 1);
}

void DrawUnlessEmpty(PBufferWindow* buffer, const PString& text, PTextLayout* layout, PPoint at) {
    if (!text.IsEmpty()) layout->Draw(buffer, at);
}

}  // namespace

// The colours and measures for one painting, already resolved against the theme and blended for
// the disabled state by StateLook. DrawFace and DrawDecorations take them as final. The off fill
// is kept apart from the fill because the spin arrows take their contrast from it even while the
// button is on.
struct UIButton::Look {
    uint32_t fill = 0;
    uint32_t text = 0;
    uint32_t caption = 0;
    uint32_t second = 0;
    uint32_t edge = 0;
    int32_t edgeWidth = 0;
    int32_t radius = 0;
    int32_t shading = 0;
    uint32_t offFill = 0;
    int32_t disabledAlpha = 255;
};

// Works in three steps: place the text area (the part that becomes the box), find the natural
// width and height for the kind, then turn these into limits and a preferred size. Render relies
// on the text area, text position and text size left here. A text position of -1 is not a
// coordinate: it tells LabelPositions to align or centre the text when drawing.
void UIButton::ComputeOwnSize() {
    PFont* font = labelLayout_->Font();
    int32_t ascent = 0, descent = 0, leading = 0;
    const auto fontHeight =
        static_cast<float>(font != nullptr ? font->GetHeight(&ascent, &descent, &leading) : 0);
    float offset = 0;
    const float line = PFontEngine::Instance()->LineHeight(&offset, font);
    const int32_t kind = style_ & kStyleKindMask;
    const auto narrower = static_cast<float>(PFontEngine::Instance()->ButtonSizeOffset());
    const bool hasSecond = secondLayout_ && !secondString_.IsEmpty();
    // The caption column fits the second text plus a gap of 10, but is at least the minimum
    // caption width if one is set: a text 50 wide with a minimum of 80 gives 80, a text 90 wide
    // gives 100.
    const float captionWidth = std::max(hasSecond ? Bound(secondLayout_.get(), true) + 10 : 0.0f,
                                        minCaptionWidth_ > 0 ? minCaptionWidth_ : 0.0f);
    const float boxSide = fontHeight + 2;
    // Zero is meaningful for width and height: Render then stretches the box to the edge of the
    // frame.
    textAreaX_ = textAreaY_ = textAreaWidth_ = textAreaHeight_ = 0;
    if (IsFieldKind(kind)) {
        textAreaX_ = captionWidth;
    } else if (kind == kStyleCheckBox || kind == kStyleRadioCheck) {
        // Only the minimum caption width counts here; the second text does not push the box aside
        // for these two kinds.
        textAreaX_ = std::max(minCaptionWidth_, 0.0f) + 1;
        // Centres the square box on the text line: a line of 20 and a side of 15 give 2.
        textAreaY_ = std::floor((line - boxSide) / 2);
        textAreaWidth_ = textAreaHeight_ = boxSide;
    } else if (kind == kStyleCheckBoxCaption) {
        textAreaWidth_ = textAreaHeight_ = boxSide;
        if (secondLayout_) {
            textAreaX_ = captionWidth;
            textAreaY_ = std::floor((line - boxSide) / 2);
        } else {
            textAreaX_ = std::max(minCaptionWidth_, 0.0f);
        }
    }
    // The full label has to be back in the layout before it is measured. Otherwise the button
    // would take its size from the shortened text and would not ask for the room the whole label
    // needs.
    if (truncated_) {
        labelLayout_->SetTextString(label_);
        truncated_ = false;
    }
    textWidth_ = Bound(labelLayout_.get(), true);
    textHeight_ = Bound(labelLayout_.get(), false);
    // Distance from the frame's left edge to the label of a check box, covering the box and a gap.
    // With a font height of 14 the box side is 16 and the label starts at 21.
    const float halfAgain = std::floor(1.5f * fontHeight);
    float w = 0, h = 0;
    switch (kind) {
        case kStyleMenuField:
        case kStyleValueSelector:
            textX_ = 8, textY_ = -1;
            textAreaHeight_ = line;
            // Twice the ascent leaves space beside the label: ascent 12 and a label 60 wide give a
            // box of 24 + 60 + 8 = 92, to which the caption column is added for the whole width.
            textAreaWidth_ = 2 * static_cast<float>(ascent) + textWidth_ + 8;
            w = textAreaWidth_ + textAreaX_, h = line;
            break;
        case kStyleCheckBox:
        case kStyleRadioCheck:
            textX_ = halfAgain, textY_ = offset;
            // Without a label only the box counts: with no minimum caption width and a side of 16
            // that is 16 + 1 + 1 = 18.
            w = label_.IsEmpty() ? textAreaWidth_ + textAreaX_ + 1 : textX_ + textWidth_ + 1;
            h = std::max(textY_ + textHeight_ + 3, line);
            break;
        case kStyleCheckBoxCaption:
            textX_ = 1, textY_ = offset;
            // When there is a second text, its size replaces that of the label in textWidth_ and
            // textHeight_, and the width below follows from it.
            if (secondLayout_)
                textWidth_ = Bound(secondLayout_.get(), true),
                textHeight_ = Bound(secondLayout_.get(), false);
            // A minimum caption of 100 with a font height of 14 gives 121, which wins over a text
            // 60 wide (60 + 21 + 2 = 83).
            w = std::max(minCaptionWidth_ > 0 ? minCaptionWidth_ + halfAgain : 0.0f,
                         textWidth_ + halfAgain + 2);
            h = std::max(textY_ + textHeight_ + 3, line);
            break;
        case kStyleImage:
            // A missing image gives 1 by 1, which fails the size test further down, so the button
            // keeps the size of its present frame.
            w = offImage_ != nullptr ? static_cast<float>(offImage_->Width()) : 1;
            h = offImage_ != nullptr ? static_cast<float>(offImage_->Height()) : 1;
            break;
        case kStyleImageLeft:
            textY_ = -1;
            textX_ = (offImage_ != nullptr ? static_cast<float>(offImage_->Width()) : 0) + 6;
            w = label_.IsEmpty() ? textAreaWidth_ + textAreaX_ + 1 : textWidth_ + textX_ + 1;
            h = std::max(textHeight_ + 2, line);
            break;
        default:
            textX_ = textY_ = -1;
            // Chosen so that text height plus extra height equals one line: a line of 22 and a
            // text of 16 give 6. An override set by the owner replaces it below.
            extraHeight_ = line - textHeight_;
            // The user's button height: only the standard text buttons follow it.
            if (kind == kStyleText) extraHeight_ += narrower;
            // Two stacked texts need the wider of the two widths; label and value side by side
            // need the sum plus a gap of 12, so 40 and 25 give 77.
            if ((buttonFlags_ & kButtonSecondTextBelow) != 0 && secondLayout_) {
                w = std::max(textWidth_, Bound(secondLayout_.get(), true));
                h = Bound(secondLayout_.get(), false) + line;
            } else if ((buttonFlags_ & kButtonValueText) != 0 && secondLayout_) {
                w = std::max(textWidth_, textWidth_ + Bound(secondLayout_.get(), true) + 12);
                h = textHeight_;
            } else {
                w = textWidth_, h = textHeight_;
            }
            break;
    }
    // A negative override means none was set. This has to follow the switch, which assigns
    // extraHeight_ for the default kinds.
    if (extraHeightOverride_ >= 0) extraHeight_ = extraHeightOverride_;
    if (extraWidthOverride_ >= 0) extraWidth_ = extraWidthOverride_;
    // Only the drawn box changes, since w was fixed above: with zero width Render runs the box to
    // the right edge of the frame.
    if ((buttonFlags_ & kButtonValueSelectorFace) != 0) textAreaWidth_ = 0;
    const uint32_t flags = Flags();
    if (w > 1 || h > 1) {
        const bool widened =
            kind == kStyleText || kind == kStyleImageLeft || kind == kStyleImageRight;
        // Starts from the present limits and replaces only those whose adjust flag is set. A
        // maximum without its flag is still raised to the new minimum, so that the two cannot
        // cross. For a text button 60 wide with the default extra width of 30, the adjusted range
        // is 70 to 90.
        float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
        if ((flags & UI_ADJUST_MINIMUM_WIDTH) != 0) minW = widened ? w + 10 : w;
        // The button size offset may be negative, so the outer max keeps the minimum from dropping
        // below the content: h 16 with an offset of -6 would give 14 and stays 16.
        if ((flags & UI_ADJUST_MINIMUM_HEIGHT) != 0)
            minH = widened ? std::max(h, h + 4 + (kind == kStyleText ? narrower : 0.0f)) : h;
        maxW = (flags & UI_ADJUST_MAXIMUM_WIDTH) != 0 ? (widened ? w + extraWidth_ : w)
                                                      : std::max(maxW, minW);
        maxH = (flags & UI_ADJUST_MAXIMUM_HEIGHT) != 0 ? (widened ? h + extraHeight_ : h)
                                                       : std::max(maxH, minH);
        SetCurrentLimits(minW, maxW, minH, maxH);
        if (kind == kStyleText)
            SetPreferredSize(w + extraWidth_, h + extraHeight_);
        else
            SetPreferredSize(std::max(w, minW), h);
    } else {
        SetPreferredSize(Frame().Width(), Frame().Height());
    }
    // Reads the minimum width back, so it must come after SetCurrentLimits.
    if ((flags & UI_SET_PREFERRED_WIDTH_TO_MINIMUM) != 0) SetPreferredSize(MinW(), PrefH());
    ApplyLayoutRules();
}

// Resolves every colour and measure for one state. In the fill and text colours 1 means that none
// was set and the theme token applies; for edge colours that mark is 0, and for radius and edge
// width it is -1. Set colours go through ResolveWidgetColor too, with themselves as the fallback,
// so an owner can pass a token as well as a plain colour.
UIButton::Look UIButton::StateLook(bool on, bool enabled, int32_t kind) const {
    Look look;
    UIWindowBase* window = Window();
    const uint32_t tint = window != nullptr ? window->DisabledTint() : 0;
    const int32_t alpha = window != nullptr ? window->DisabledAlpha() : 128;
    auto disabled = [&](uint32_t colour) {
        return enabled ? colour : BlendColorSetAlpha(colour, tint, alpha);
    };
    uint32_t offFill = offFill_ == 1 ? ResolveWidgetColor(0xb00000, kFallbackFill)
                                     : ResolveWidgetColor(offFill_, offFill_);
    uint32_t onFill = onFill_ == 1 ? ResolveWidgetColor(0xc00000, kFallbackOnFill)
                                   : ResolveWidgetColor(onFill_, onFill_);
    uint32_t offText = offText_;
    if ((buttonFlags_ & kButtonFlat) != 0) {
        PPoint pointer;
        WidgetMouse(window, &pointer, nullptr);
        // The hover flag alone is not enough for a flat button in a window: the pointer must also
        // be inside the frame. Without a window the flag decides.
        if (hovered_ && (window == nullptr || Frame().Contains(pointer))) {
            offFill = ResolveWidgetColor(activeFill_, activeFill_);
            // An on fill of 0 has nothing to lighten, so it takes the hover fill; any other on
            // fill keeps its own colour with a faint white blended in.
            onFill = onFill == 0 ? offFill : BlendColor(onFill, 0x20ffffff);
            if (activeText_ != 1) offText = activeText_;
        }
    } else if (hovered_ && (buttonFlags_ & kButtonInert) == 0) {
        const uint32_t hover = ResolveWidgetColor(0xb10000, 0x20ffffff);
        // A hover colour whose top byte, the alpha, is zero leaves both fills as they are.
        if ((hover >> 24) != 0)
            offFill = BlendColor(offFill, hover), onFill = BlendColor(onFill, hover);
    }
    look.offFill = offFill;
    look.fill = on ? onFill : offFill;
    if (!enabled) {
        // A disabled fill set by the owner is used exactly as resolved. Only the fallback, the
        // fill of the current state, is blended with the window's disabled tint.
        const uint32_t chosen =
            disabledFill_ == 1 ? look.fill : ResolveWidgetColor(disabledFill_, disabledFill_);
        look.fill = disabledFill_ == 1 ? disabled(chosen) : chosen;
        look.disabledAlpha = alpha;
    }
    // The token is read as a number here, not as a colour. The order matters: scaling first, then
    // the limits for the kind, then the button's own radius, which therefore is neither doubled
    // nor capped.
    int32_t radius = static_cast<int32_t>(ResolveWidgetColor(on ? 0xc30000 : 0xb30000, 4));
    if (PFontEngine::ScaleFactor() > 1) radius *= 2;
    if (IsFieldKind(kind) || kind == kStyleCheckBox || kind == kStyleCheckBoxCaption)
        radius = std::min(radius, 1);
    // Half the side less one, which makes the box round: a side of 16 gives 7.
    if (kind == kStyleRadioCheck)
        radius = static_cast<int32_t>(std::floor(textAreaHeight_ / 2)) - 1;
    const int32_t ownRadius = on ? onRadius_ : offRadius_;
    if (ownRadius != -1)
        radius = static_cast<int32_t>(
            ResolveWidgetColor(static_cast<uint32_t>(ownRadius), static_cast<uint32_t>(ownRadius)));
    look.radius = radius;
    const uint32_t edge = on ? onEdgeColour_ : offEdgeColour_;
    look.edge = disabled(edge != 0 ? ResolveWidgetColor(edge, edge)
                                   : ResolveWidgetColor(on ? 0xc40000 : 0xb40000, kFallbackEdge));
    const int32_t width = on ? onEdgeWidth_ : offEdgeWidth_;
    look.edgeWidth =
        width != -1 ? width : static_cast<int32_t>(ResolveWidgetColor(on ? 0xc50000 : 0xb50000, 1));
    // Shading explicitly set to 0 stays off even when the theme has no answer; any other value
    // falls back to 1.
    const uint32_t shading = on ? onShading_ : offShading_;
    look.shading = static_cast<int32_t>(ResolveWidgetColor(shading, shading == 0 ? 0 : 1));
    uint32_t text = 0;
    // The label of a check kind stands beside its box, not on the fill, so it uses the general
    // label colour in both states. Fields likewise keep their off text colour when on; only the
    // remaining kinds switch to the on text colour.
    if (IsCheckKind(kind))
        text = offText == 1 ? ResolveWidgetColor(0xff0000, kFallbackLabel)
                            : ResolveWidgetColor(offText, offText);
    else if (IsFieldKind(kind) || !on)
        text = offText == 1 ? ResolveWidgetColor(0xb20000, kFallbackText)
                            : ResolveWidgetColor(offText, offText);
    else
        text = onText_ == 1 ? ResolveWidgetColor(0xc20000, kFallbackOnText)
                            : ResolveWidgetColor(onText_, onText_);
    look.text = disabled(text);
    look.caption = disabled(ResolveWidgetColor(0xff0000, kFallbackLabel));
    // A value text is drawn in the label's colour at about half opacity: 0xffececec becomes
    // 0x80ececec.
    look.second = (buttonFlags_ & kButtonValueText) != 0 ? ((look.text & 0x00ffffffu) | 0x80000000u)
                                                         : look.text;
    // Comes last so that it wins for fields: their second text is the caption outside the box and
    // must not take the colour meant for text on the fill.
    if (IsFieldKind(kind)) look.second = look.caption;
    return look;
}

// Yields the label position in x and y and the second text's in v and f. The second text is
// measured from the frame; DrawFace adds x and y to the box, or to the frame for check kinds. It
// may also change the text in the label layout and the stored text size, so it has to run before
// TruncateLabel.
void UIButton::LabelPositions(PRect k, int32_t kind, float& x, float& y, float& v, float& f) {
    const PRect fr = Frame();
    const float secondW = Bound(secondLayout_.get(), true),
                secondH = Bound(secondLayout_.get(), false);
    // A fixed text position wins over the alignment flags, and centring is the last resort. Right
    // alignment leaves 2 pixels: a box 100 wide filling the frame and a text of 40 give 58.
    auto horizontal = [&](float width) {
        if (textX_ >= 0) return textX_;
        if ((style_ & kStyleAlignLeft) != 0) return 4.0f;
        if ((style_ & kStyleAlignRight) != 0) return k.right - fr.left - width - 2;
        return Centred(fr.Width(), width);
    };
    if ((buttonFlags_ & kButtonValueText) != 0) {
        x = textX_ >= 0 ? textX_ : Centred(fr.Width(), textWidth_);
        y = textY_ >= 0 ? textY_ : Centred(fr.Height(), textHeight_);
        v = k.right - fr.left - secondW - 4, f = y;
    } else if ((buttonFlags_ & kButtonSecondTextBelow) != 0) {
        x = horizontal(textWidth_);
        // Centres the pair as one block with a gap of 2: in a frame 40 high, two texts of 14 start
        // at 5 and 21.
        y = textY_ >= 0 ? textY_ : std::floor((fr.Height() - (secondH + textHeight_ + 2)) / 2);
        v = horizontal(secondW);
        f = textY_ >= 0 ? textY_ : y + textHeight_ + 2;
    } else if (IsFieldKind(kind) || kind == kStyleCheckBoxCaption) {
        x = textX_ >= 0 ? textX_ : k.left - fr.left + Centred(k.Width(), textWidth_);
        y = textY_ >= 0 ? textY_ : k.top - fr.top + Centred(k.Height(), textHeight_);
        v = 1, f = y;
    } else {
        // With none of the layouts above, the second text is not an extra text but the label for
        // the on state. It goes into the label layout, and the size is taken again because
        // centring below depends on it.
        if (!secondString_.IsEmpty()) {
            const PString& shown = state_ != 0 ? secondString_ : label_;
            if (PString(labelLayout_->Text()) != shown) labelLayout_->SetTextString(shown);
            textWidth_ = Bound(labelLayout_.get(), true);
            textHeight_ = Bound(labelLayout_.get(), false);
        }
        x = textXOverride_ >= 0 ? textXOverride_
            : textX_ >= 0       ? textX_
                                : Centred(fr.Width(), textWidth_);
        y = (textY_ >= 0 ? textY_ : Centred(fr.Height(), textHeight_)) + textYOffset_;
        v = 0, f = 0;
    }
    // Centring a text wider than the frame gives a negative x; holding it at 0 keeps the beginning
    // of the text visible. Vertically a text may rise up to 2 pixels above the edge.
    x = std::max(x, 0.0f);
    y = std::max(y, -2.0f);
}

// Shortens the label to what is left of the box to the right of x. The truncated_ flag set here
// tells ComputeOwnSize and the next call to put the full label back before measuring.
void UIButton::TruncateLabel(PRect k, int32_t kind, float x) {
    if ((style_ & kStyleDrawsLabel) == 0 || IsCheckKind(kind)) return;
    // Space at the right end that the label must not enter; for a value selector it is where
    // DrawDecorations paints the spin arrows. In a menu field 100 wide with x at 8, a label of 85
    // reaches 93, past the limit of 90, and is cut to 82.
    const float reserve = kind == kStyleMenuField       ? 10
                          : kind == kStyleValueSelector ? k.Height() - 4
                                                        : 0;
    const float room = k.Width() - reserve - textRightMargin_;
    // Measured on the full label, so that a shortened one is not taken for fitting.
    if (truncated_) {
        labelLayout_->SetTextString(label_);
        truncated_ = false;
    }
    if (x + Bound(labelLayout_.get(), true) > room) {
        labelLayout_->Ellipsize(static_cast<int32_t>(room - x), truncationMode_ != 0);
        truncated_ = true;
    }
}

// Depends on the measures ComputeOwnSize left behind. Positions come before truncation, which
// needs x and the final label text, and the decorations are painted last so that they lie over the
// face.
void UIButton::Render(PBufferWindow* buffer) {
    const PRect fr = Frame();
    const int32_t kind = style_ & kStyleKindMask;
    const bool enabled = IsEnabled();
    const bool on = state_ != 0;
    // Box: the text area inside the frame.
    PRect k(fr.left + textAreaX_, fr.top + textAreaY_, 0, 0);
    // A positive width counts from the left of the box, while zero reaches the right edge of the
    // frame. The outer min keeps the box inside a frame smaller than the size asked for: a text
    // area of 92 in a frame of 80 is cut to 80.
    k.right = std::min(textAreaWidth_ > 0 ? k.left + textAreaWidth_ : fr.right + textAreaWidth_,
                       fr.right);
    k.bottom = std::min(textAreaHeight_ > 0 ? k.top + textAreaHeight_ : fr.bottom + textAreaHeight_,
                        fr.bottom);
    // Moves the box up without changing its height. The frame stays put, so whatever is placed
    // from the frame, such as the second text, does not move along.
    if ((buttonFlags_ & kButtonRaised) != 0) k.top -= 2, k.bottom -= 2;
    float x = 0, y = 0, v = 0, f = 0;
    LabelPositions(k, kind, x, y, v, f);
    TruncateLabel(k, kind, x);
    const Look look = StateLook(on, enabled, kind);
    DrawFace(buffer, k, look, on, kind, x, y, v, f);
    DrawDecorations(buffer, k, look, kind);
}

// Paints from back to front: box or check icon, label, second text, side texts, image. The x
// passed in is only a starting value, since the switch below may move the label to make room for
// the image.
void UIButton::DrawFace(PBufferWindow* buffer, PRect k, const Look& look, bool on, int32_t kind,
                        float x, float y, float v, float f) {
    const PRect fr = Frame();
    const bool enabled = IsEnabled();
    // Image position, and the label moved aside for the image kinds.
    PBufferWindow* image = on && onImage_ != nullptr ? onImage_ : offImage_;
    if (!enabled && disabledImage_ != nullptr && !IsCheckKind(kind)) image = disabledImage_;
    const float iw = image != nullptr ? static_cast<float>(image->Width()) : 0;
    const float ih = image != nullptr ? static_cast<float>(image->Height()) : 0;
    float ix = k.left, iy = k.top + Centred(k.Height(), ih);
    // Image width plus the gap of 6 between image and label.
    const float m = iw + 6;
    switch (kind) {
        case kStyleImage:
            ix = k.left + Centred(k.Width(), iw);
            break;
        case kStyleImageDropDown:
            ix = k.left + 4;
            break;
        case kStyleText:
            // For this kind an alignment flag replaces the x from LabelPositions, including one
            // set through textXOverride_.
            if ((style_ & kStyleAlignLeft) != 0) x = 4;
            if ((style_ & kStyleAlignRight) != 0) x = k.right - fr.left - textWidth_ - 2;
            break;
        case kStyleImageLeft:
            if ((style_ & kStyleAlignLeft) != 0) {
                x = m + 2, ix = k.left + 2;
            } else if ((style_ & kStyleAlignRight) != 0) {
                x = k.right - fr.left - textWidth_ - 2, ix = k.left + x - m;
            } else {
                // The label moves right by half of m and the image sits m to the left of it. With
                // an image 16 wide, m is 22 and x arrives as 22, so the label goes to 33 and the
                // image to 11.
                x += std::floor(m / 2), ix = k.left + x - m;
            }
            break;
        case kStyleImageRight:
            if ((style_ & kStyleAlignLeft) != 0) {
                x = m + 2, ix = k.left + 2;
            } else if ((style_ & kStyleAlignRight) != 0) {
                ix = k.right - m - 2, x = ix - k.left - 2 - textWidth_;
            } else {
                // x arrives centred for the label alone; moving it left by half of m centres label
                // and image together. In a box of 100 with a text of 40 and an image of 16, the
                // label goes from 30 to 19 and the image spans 65 to 81, leaving 19 on both sides.
                x -= std::floor(m / 2), ix = k.left + x + textWidth_ + 6;
            }
            break;
        default:
            break;
    }
    // Check kinds get an icon as tall as the box in place of the shaded box. The fill serves as
    // the colour of the icon when on, the text colour when off.
    if (IsCheckKind(kind)) {
        const uint32_t code = on ? (kind == kStyleRadioCheck ? FourCC("radi") : FourCC("ch1F"))
                                 : (kind == kStyleRadioCheck ? FourCC("radO") : FourCC("ch0O"));
        DrawIcon(buffer, code, on ? look.fill : look.text, k.Height(), k.left, k.top,
                 enabled ? 255 : look.disabledAlpha);
    } else if ((style_ & kStyleNoBox) == 0) {
        // Bit 2 is set when there is no neighbour on the left, bit 1 when there is none on the
        // right: a button standing alone passes 3, one in the middle of a row passes 0.
        const uint8_t sides = static_cast<uint8_t>(
            ((buttonFlags_ & (kButtonNeighboursBoth | kButtonNeighbourLeft)) == 0 ? 2 : 0) |
            ((buttonFlags_ & (kButtonNeighbourRight | kButtonNeighboursBoth)) == 0 ? 1 : 0));
        DrawShadedBox(buffer, k, look.edgeWidth, look.edge, look.radius, look.fill, look.shading,
                      on, (style_ & kStyleOpaque) != 0, sides);
    }
    if ((style_ & kStyleDrawsLabel) != 0) {
        labelLayout_->SetColor(look.text);
        // The label offset of a check kind already spans the box, as it was measured from the
        // frame; adding it to the box would count that distance twice.
        const PPoint at =
            IsCheckKind(kind) ? PPoint(fr.left + x, fr.top + y) : PPoint(k.left + x, k.top + y);
        labelLayout_->Draw(buffer, at);
    }
    // Without one of these flags the second text is the on-state label, which has just been drawn
    // through the label layout.
    if (secondLayout_ &&
        (buttonFlags_ & (kButtonSecondTextBelow | kButtonCaption | kButtonValueText)) != 0) {
        // Text longer than the frame is cut off at its edge. Intersecting with the present clip
        // keeps the caller's limits in force, and the saved clip must be restored for what is
        // drawn next.
        const PRect saved = buffer->ClipRect();
        buffer->SetClipRect(saved & fr);
        secondLayout_->SetColor(look.second);
        secondLayout_->Draw(buffer, PPoint(fr.left + v, fr.top + f));
        buffer->SetClipRect(saved);
    }
    if ((buttonFlags_ & kButtonSideTexts) != 0) {
        PFont* font = secondLayout_ ? secondLayout_->Font() : labelLayout_->Font();
        PTextLayout left(sideLeft_, font, ResolveWidgetColor(sideLeftColour_, sideLeftColour_));
        PTextLayout right(sideRight_, font, ResolveWidgetColor(sideRightColour_, sideRightColour_));
        DrawUnlessEmpty(buffer, sideLeft_, &left,
                        PPoint(fr.left + 2, fr.bottom - Bound(&left, false)));
        DrawUnlessEmpty(
            buffer, sideRight_, &right,
            PPoint(fr.right - Bound(&right, true) - 2, fr.bottom - Bound(&right, false)));
    }
    // Check kinds show only an on image, centred in the box.
    if (IsCheckKind(kind)) {
        // Overrides the choice made at the top, which falls back to the off image.
        image = on ? onImage_ : nullptr;
        if (image != nullptr) {
            ix = k.left + Centred(k.Width(), static_cast<float>(image->Width()));
            iy = k.top + Centred(k.Height(), static_cast<float>(image->Height()));
        }
    }
    if ((style_ & kStyleDrawsImage) != 0 && image != nullptr) {
        const PRect r(ix, iy, ix + static_cast<float>(image->Width()),
                      iy + static_cast<float>(image->Height()));
        // A disabled image is drawn at full strength because it already shows the state; any other
        // image is faded to half.
        if (!enabled && image != disabledImage_)
            buffer->DrawBitmapAlpha(image, r, 1, 128);
        else
            buffer->DrawBitmap(image, r, 1);
    }
}

// Adds the marks that lie over the face. Most are placed from the box, but the bottom line runs
// along the whole frame.
void UIButton::DrawDecorations(PBufferWindow* buffer, PRect k, const Look& look, int32_t kind) {
    const PRect fr = Frame();
    if ((style_ & 0xf) == 7) DrawEndArrow(buffer, FourCC("arrv"), look.text, k);
    if (bottomLineColour_ != 0)
        buffer->FillRect(PRect(fr.left, fr.bottom - 1, fr.right, fr.bottom), 1,
                         ResolveWidgetColor(bottomLineColour_, bottomLineColour_));
    if (kind == kStyleValueSelector) {
        // Each arrow is a stack of one-pixel rows that lose a pixel at both ends, the upper
        // growing upwards and the lower downwards. For a box 20 high with right edge 100 and top
        // 0, the rows start as 85 to 96 and shrink from 11 to 1 pixels, at y 8 up to 3 and 11 down
        // to 16.
        const float xa = k.right - k.Height() + 5, xe = k.right - 4;
        const float base = std::floor(k.Height() / 2) + k.top - 2;
        // Lightens a dark fill and darkens a light one, so the arrows stand out on either.
        const uint32_t plain = BlendColor(
            look.offFill, ColorLuminance(look.offFill) < 140 ? 0x60ffffffu : 0x60000000u);
        const uint32_t lit = ResolveWidgetColor(0xc00000, kFallbackOnFill);
        for (int32_t half = 1; half <= 2; ++half) {
            const uint32_t colour = spinHalf_ == half ? lit : plain;
            float row = half == 1 ? base : base + 3;
            for (float l = xa, r = xe; l < r; l += 1, r -= 1) {
                buffer->FillRect(PRect(l, row, r, row + 1), 1, colour);
                row += half == 1 ? -1 : 1;
            }
        }
    }
    if ((buttonFlags_ & kButtonSubmenuArrow) != 0)
        DrawEndArrow(buffer, FourCC("arr>"), look.text, k);
    if ((buttonFlags_ & kButtonHoverTriangle) != 0 && hovered_ && IsEnabled()) {
        const uint32_t colour = (buttonFlags_ & kButtonTriangleSelection) != 0 && state_ > 0
                                    ? ResolveWidgetColor(0xf10000, kFallbackOnFill)
                                    : look.text;
        // The triangle scales with the box and points down into the lower right corner: at a
        // height of 30, t is 3 and the rows are 7, 5, 3 and 1 wide. Below a height of 10 a single
        // pixel remains.
        const float t = std::floor(0.1f * k.Height());
        float x = k.right - 2 * t - 1, y = k.bottom - t - 1;
        for (float width = 2 * t + 1; width > 0; width -= 2, y += 1, x += 1)
            buffer->FillRect(PRect(x, y, x + width, y + 1), 1, colour);
    }
    // The seam between joined buttons is drawn by the one on its left, at its own right edge, so
    // the last button of a row, flagged only with a left neighbour, draws none.
    if ((style_ & kStyleNoBox) == 0 &&
        (buttonFlags_ & (kButtonNeighbourRight | kButtonNeighboursBoth)) != 0 &&
        (buttonFlags_ & kButtonNeighbourLeft) == 0)
        buffer->FillRect(PRect(k.right - 1, k.top + 1, k.right, k.bottom - 1), 1, 0x30ffffff);
}
