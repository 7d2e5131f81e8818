// How the slider draws: the track, the style's fill, the knob, the end labels and the texts.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "base/pixels/ColorConversions.h"
#include "base/pixels/GradientFill.h"
#include "ui/controls/sliders/SliderDrawParts.h"
#include "ui/controls/sliders/SliderFormats.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/draw/ColorSpaces.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/DrawShadedBox.h"
#include "ui/widgets/WidgetColors.h"

using namespace slider_draw;

namespace {

// Blends from red to yellow over the lower half and from yellow to green over the upper, using the
// overlay's alpha as the mix. The factor 511 makes each half end at 255.5, cut to 255, so the
// alpha fits its byte; 512 would reach 256 and be shifted out. At 0.25 the alpha is 127, about
// half way.
uint32_t LevelColour(float p) {
    if (p < 0) return 0xffff0000u;
    if (p < 0.5f)
        return BlendColor(0xffff0000u, (static_cast<uint32_t>(p * 511) << 24) | 0xffe800u);
    if (p <= 1)
        return BlendColor(0xffffe800u, (static_cast<uint32_t>((p - 0.5f) * 511) << 24) | 0x5bef71u);
    return 0xff5bef71u;
}

}  // namespace

// Built on first use and kept from then on, so whatever changes labelFormat_ has to clear
// labelRangeBuilt_, or the old range format stays in use. RightRangeFormat follows the same rule
// with its own flag.
const PString& UISliderControl::LabelRangeFormat() {
    if (!labelRangeBuilt_) {
        labelRangeFormat_ = RangeFormatOf(labelFormat_, ".0123dflsu");
        labelRangeBuilt_ = true;
    }
    return labelRangeFormat_;
}

const PString& UISliderControl::RightRangeFormat() {
    if (!rightRangeBuilt_) {
        rightRangeFormat_ = RangeFormatOf(rightFormat_, ".0123dflu");
        rightRangeBuilt_ = true;
    }
    return rightRangeFormat_;
}

// Paints back to front: track box, style, knob, texts. The style has to come before the texts,
// since for the level style it records the colour and cut that DrawOnTrack reads.
void UISliderControl::Render(PBufferWindow* buffer) {
    const PRect f = Frame();
    const float w = f.Width();
    const PRect track(f.left, f.top, f.right, f.top + height_);
    // Whole pixels from the track's left edge, rounding up from a fraction of about 0.6: at width
    // 200, position 0.252 gives 50 and 0.254 gives 51.
    const auto u = static_cast<int32_t>(std::floor(w * position_ + 0.4f));
    // With a single value h equals u, so the styles that draw a part right of h start it at the
    // knob.
    const int32_t h =
        twoSided || rangeMode_ ? static_cast<int32_t>(std::floor(w * position2_ + 0.4f)) : u;
    const auto r = static_cast<int32_t>(ResolveWidgetColor(kCornerToken, kCornerDefault));
    uint32_t fill = ResolveWidgetColor(fillColour_, kFillDefault);
    uint32_t trackColour = ResolveWidgetColor(trackColour_, kTrackDefault);
    uint32_t edge = ResolveWidgetColor(kEdgeToken, kEdgeDefault);
    // The dimmed colours are passed on to the style; texts and the right part's colour are dimmed
    // where they are drawn.
    if (!IsEnabled()) {
        fill = HalfAlpha(fill);
        trackColour = HalfAlpha(trackColour);
        edge = HalfAlpha(edge);
    }
    FilledBox(buffer, track, r, trackColour);
    DrawStyle(buffer, track, u, h, r, fill, trackColour, edge);
    if (style != kStyleFill && (sliderFlags_ & kNoKnob) == 0) DrawKnob(buffer, track, u, h);
    DrawTexts(buffer, track);
}

void UISliderControl::DrawStyle(PBufferWindow* b, PRect t, int32_t u, int32_t h, int32_t r,
                                uint32_t fill, uint32_t track, uint32_t edge) {
    const float L = t.left, T = t.top, R = t.right, B = t.bottom, W = t.Width();
    const auto fu = static_cast<float>(u), fh = static_cast<float>(h), fr = static_cast<float>(r);
    switch (style) {
        case kStyleFill:
        case kStyleLeftRight:
            // The part left of the knob, cut straight at the knob.
            ClippedAcross(b, -1e9f, L + fu,
                          [&] { FilledBox(b, PRect(L, T, std::min(R, L + fu + fr), B), r, fill); });
            if (style == kStyleFill && rangeMode_) {
                // Equal or crossed values still get a band two pixels wide, so the range does not
                // vanish.
                const float upper = u < h ? fh : fu + 2;
                ClippedAcross(b, L + fu, L + upper, [&] {
                    FilledBox(b, PRect(std::max(L, L + fu - fr), T, std::min(R, L + upper + fr), B),
                              r, fill);
                });
            }
            if (style == kStyleLeftRight) {
                const uint32_t right = ResolveWidgetColor(kRightPartToken, kFillDefault);
                // With two values, the track colour stays visible between u and h.
                ClippedAcross(b, L + fh, 1e9f, [&] {
                    FilledBox(b, PRect(std::max(L, L + fh - fr), T, R, B), r,
                              IsEnabled() ? right : HalfAlpha(right));
                });
            }
            Outline(b, t, r, edge);
            break;
        case kStyleHueStrip: {
            float hue = 0;
            // Spreads the hue over the width, staying below 255 so that the cast to a byte cannot
            // wrap. Here the low bytes of the two style colours serve as saturation and
            // brightness, not as colours.
            const float step = 255.0f / W;
            const auto saturation = static_cast<uint8_t>(styleColourA & 0xff);
            const auto brightness = static_cast<uint8_t>(styleColourB & 0xff);
            for (float x = L + 1; x < L + 1 + W; x += 1, hue += step) {
                uint8_t red, green, blue;
                HSVToRGB(static_cast<uint8_t>(static_cast<int32_t>(hue)), saturation, brightness,
                         red, green, blue);
                b->FillRect(PRect(x, T + 1, x + 1, B - 1), 0,
                            0xff000000u | red << 16 | green << 8 | blue);
            }
            break;
        }
        case kStyleGradient:
            FillLinearGradient(b, PRect(L + 1, T + 1, R - 1, B - 1), PPoint(L + 1, T + 1), kBlack,
                               PPoint(R - 1, T + 1), 0xffffffffu);
            break;
        case kStyleGroove:
            GroovePart(b, L + 1, L + 1 + fu, T, B, track);
            // Without range mode but with two sides, nothing is drawn between u and h, and the
            // track box shows there.
            if (rangeMode_) GroovePart(b, L + 1 + fu, L + 1 + fh, T, B, fill);
            GroovePart(b, L + 1 + fh, R - 1, T, B, track);
            break;
        case kStyleLevel:
            // Overwrites styleColourA at each drawing, so a colour set by a caller does not last
            // in this style. The shared code below then paints it up to the knob, and DrawOnTrack
            // reads it again to choose the text colour.
            styleColourA = LevelColour(position_);
            levelCut_ = L + 1 + fu;
            [[fallthrough]];
        case kStyleTwoColours:
            b->FillRect(PRect(L + 1, T + 1, L + 1 + fu, B - 1), 0,
                        ResolveWidgetColor(styleColourA, kBlack));
            b->FillRect(PRect(L + 1 + fu, T + 1, R - 1, B - 1), 0,
                        ResolveWidgetColor(styleColourB, kBlack));
            break;
        case kStyleHCLHueStrip: {
            ui_hcl_color hcl;
            // Sets the starting colour once; the loop then changes just the hue, so chroma and
            // lightness stay equal along the strip. At width 180 each column advances 2 degrees.
            HSVToHCL(&hcl, 0, 80, 206);
            float accumulator = 0;
            const float step = 360.0f / W;
            for (float x = L + 1; x < L + 1 + W; x += 1, accumulator += step) {
                hcl.hue = std::fmod(accumulator, 360.0f);
                uint32_t colour = 0;
                HCLToARGB(&colour, &hcl);
                b->FillRect(PRect(x, T + 1, x + 1, B - 1), 0, colour);
            }
            break;
        }
        default:
            break;
    }
}

// Draws a black line with a grey one on either side: for u 50 the columns are 50 grey, 51 black,
// 52 grey. In range mode the pair shares the greys, so with h 120 they lie at 50 and 122 and the
// black lines at 51 and 121.
void UISliderControl::DrawKnob(PBufferWindow* b, PRect t, int32_t u, int32_t h) {
    const float L = t.left, T = t.top, B = t.bottom;
    const auto fu = static_cast<float>(u), fh = static_cast<float>(h);
    b->FillRect(PRect(L + 1 + fu, T + 1, L + 2 + fu, B - 1), 0, kBlack);
    b->FillRect(PRect(L + fu, T + 2, L + fu + 1, B - 2), 0, kKnobGrey);
    const float rightGrey = rangeMode_ ? L + fh + 2 : L + fu + 2;
    if (rangeMode_) b->FillRect(PRect(L + 1 + fh, T + 1, L + 2 + fh, B - 1), 0, kBlack);
    b->FillRect(PRect(rightGrey, T + 2, rightGrey + 1, B - 2), 0, kKnobGrey);
}

void UISliderControl::DrawTexts(PBufferWindow* b, PRect t) {
    // A font change waits until the next drawing and is applied before any width is measured, then
    // cleared so that it happens once.
    if (pendingFont != nullptr) {
        valueText_->SetFont(pendingFont);
        rightText_->SetFont(pendingFont);
        labelText_->SetFont(pendingFont);
        pendingFont = nullptr;
    }
    const bool blackTexts = style == kStyleHueStrip || style == kStyleHCLHueStrip;
    const uint32_t textColour = blackTexts ? kBlack : ResolveWidgetColor(kTextToken, kTextDefault);
    uint32_t labelColour = blackTexts ? kBlack : ResolveWidgetColor(labelColour_, kLabelDefault);
    if (!IsEnabled()) labelColour = FaintAlpha(labelColour);
    const float L = t.left, T = t.top, W = t.Width();

    // The end labels name the track's ends: a plain fill that reaches into one hides it
    // whole, as the fill lies over the track, instead of the label lying over the fill.
    const bool plainFill = style == kStyleFill && !rangeMode_ && !twoSided;
    // The first x at which a label may start. At width 200 and position 0.1 it is 21, so the left
    // label at 4 is hidden, while a right label 30 wide starts at 166 and stays. Other styles get
    // a bound that every label passes.
    const float unfilled = plainFill ? L + std::floor(W * position_ + 0.4f) + 1 : -1e9f;
    auto endLabel = [&](const PString& label, bool right) {
        SetText(labelText_.get(), label, labelColour);
        const auto width = static_cast<float>(labelText_->Width());
        const PPoint at(right ? L + W - 4 - width : L + 4, T + labelY_);
        if (at.x >= unfilled) DrawOnTrack(b, labelText_.get(), at);
        // The width is returned even for a hidden label, so the value texts do not shift as the
        // fill passes over it. A label 10 wide still reserves 24.
        return std::max(width + 8, 24.0f);
    };
    float g = 0, a = 0;
    if (!minLabel_.IsEmpty()) g = endLabel(minLabel_, false);
    if (!maxLabel_.IsEmpty()) a = endLabel(maxLabel_, true);

    const float value = GetValue();
    PString text;
    // A disabled slider shows this one faint text and returns: the formatter, the range text and
    // the right text are all skipped.
    if (!IsEnabled()) {
        if (labelFormat_.Contains(':')) {
            text = NameOfLabel(labelFormat_);
        } else {
            FormatSliderValue(text, labelFormat_.String(), value);
        }
        SetText(valueText_.get(), text, FaintAlpha(textColour));
        DrawOnTrack(b, valueText_.get(), PPoint(L + 4 + g, T + textY_));
        return;
    }
    // Two equal values in range mode are written as one, and the formatter is used just for single
    // values.
    if (rangeMode_ && value != value2_) {
        FormatSliderRange(text, LabelRangeFormat().String(), value, value2_);
    } else if (formatter_) {
        text = OwnText(value);
    } else {
        FormatSliderValue(text, labelFormat_.String(), value);
    }
    if ((sliderFlags_ & kNoValueText) == 0) {
        SetText(valueText_.get(), text, textColour);
        const float y = (sliderFlags_ & kSmallValueText) != 0 ? T - 1 : T + textY_;
        DrawOnTrack(b, valueText_.get(), PPoint(L + 4 + g, y));
    }
    DrawRightText(b, value, twoSided, L + W - 4 - a, T + textY_, textColour);
}

// Right-aligns the text so that it ends at the given x, which the caller has already moved left of
// the maximum label.
void UISliderControl::DrawRightText(PBufferWindow* buffer, float value, bool secondValue,
                                    float right, float y, uint32_t colour) {
    if (rightFormat_.IsEmpty()) return;
    PString text;
    if (rangeMode_ && value2_ != value) {
        // Measured back from the maximum, which swaps the order: in 0..100, values 20 and 70 give
        // 30 and 80.
        FormatSliderRange(text, RightRangeFormat().String(), max_ - value2_, max_ - value);
    } else {
        // A single value is mirrored from the knob's position, not from the stored value: 0.25 in
        // 20..100 gives 0.75 * 80 + 20 = 80.
        float n = secondValue ? value2_ : (1 - position_) * (max_ - min_) + min_;
        // Without this, a tiny negative remainder such as -0.1 would print as -0 when no decimals
        // are shown.
        if (rightFormat_.Contains("%.0f") && n > -0.2f && n < 0) n = 0;
        FormatSliderValue(text, rightFormat_.String(), n);
    }
    SetText(rightText_.get(), text, colour);
    const auto width = static_cast<float>(rightText_->Width());
    DrawOnTrack(buffer, rightText_.get(), PPoint(right - width, y));
}

void UISliderControl::DrawOnTrack(PBufferWindow* buffer, PTextLayout* text, PPoint at) {
    if (style != kStyleLevel) {
        text->Draw(buffer, at);
        return;
    }
    // The level's colours run from red through yellow to light green: a fixed light text
    // vanishes on the yellow and the green.
    const uint32_t alpha = text->Color() & 0xff000000u;
    auto part = [&](float left, float right, uint32_t beneath) {
        ClippedAcross(buffer, left, right, [&] {
            text->SetColor((ContrastingTextColor(beneath) & 0xffffffu) | alpha);
            text->Draw(buffer, at);
        });
    };
    // The same text is drawn twice at one place, each time clipped to its side of the cut, so a
    // letter lying across the knob changes colour in the middle.
    part(-1e9f, levelCut_, ResolveWidgetColor(styleColourA, kBlack));
    part(levelCut_, 1e9f, ResolveWidgetColor(styleColourB, kBlack));
}
