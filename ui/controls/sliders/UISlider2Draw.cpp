// How the second slider draws: vertical tracks filled from the bottom, the three-colour
// groove and the partial hue strip, the dotted-note end labels and the value texts.

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "ui/controls/sliders/SliderDrawParts.h"
#include "ui/controls/sliders/SliderFormats.h"
#include "ui/controls/sliders/UISliderControl2.h"
#include "ui/core/draw/ColorSpaces.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/WidgetColors.h"

using namespace slider_draw;

namespace {

constexpr uint32_t kBeyondToken = 0xe50bde;  // the part right of the second knob
constexpr const char* kDottedPair = "['2DOT']";
constexpr const char* kDotted = "['1dot']";

// For these styles the end labels and value texts ignore the text colour tokens and are drawn in
// plain black.
bool BlackTexts(uint8_t style) {
    return style == UISliderControl::kStyleHueStrip ||
           style == UISliderControl::kStyleHCLHueStrip ||
           style == UISliderControl2::kStyleHCLHueSpan;
}

}  // namespace

// Tries three sources in turn. A range with two different ends always uses the range format, even
// when a text function is set; once both ends are equal it is treated as a single value. Then the
// text function may supply the text, and the label format is the last resort.
PString UISliderControl2::ValueTextFor(float value) const {
    PString text;
    if (rangeMode_ && value != value2_) {
        const PString format = RangeFormatOf(labelFormat_, ".01238FdflusBR");
        FormatSliderRange(text, format.String(), value, value2_);
        return text;
    }
    if (textFunction && textFunction(value, text)) return text;
    // A function that declines may already have written to the text, so the formatting starts
    // again from an empty one.
    text = PString();
    FormatSliderValue(text, labelFormat_.String(), value);
    return text;
}

// Paints from the back to the front: track, fill or hue strip, knob, then the texts. The texts
// come last because they lie over the track.
void UISliderControl2::Render(PBufferWindow* b) {
    const PRect f = Frame();
    const bool vertical = IsVertical();
    const float length = vertical ? f.Height() : f.Width();
    // Adding 0.4 before the floor rounds up only from a fraction of about .6: a length of 101 at
    // position 0.5 gives 50.9 and so 50 pixels.
    const auto u = static_cast<int32_t>(std::floor(length * position_ + 0.4f));
    // Outside the range mode both offsets are the same, so code that draws two parts meets at the
    // one knob.
    const int32_t h = rangeMode_ ? static_cast<int32_t>(std::floor(length * position2_ + 0.4f)) : u;
    const PRect track = vertical ? PRect(f.left, f.top, f.left + thickness_, f.bottom)
                                 : PRect(f.left, f.top, f.right, f.top + thickness_);
    const auto r = static_cast<int32_t>(ResolveWidgetColor(kCornerToken, kCornerDefault));
    uint32_t fill = ResolveWidgetColor(fillColour_, kFillDefault);
    uint32_t trackColour = ResolveWidgetColor(trackColour_, kTrackDefault);
    uint32_t edge = ResolveWidgetColor(kEdgeToken, kEdgeDefault);
    // Dimming follows the token lookup, so the colours passed to the drawing helpers below are
    // final.
    if (!IsEnabled()) {
        fill = HalfAlpha(fill);
        trackColour = HalfAlpha(trackColour);
        edge = HalfAlpha(edge);
    }
    FilledBox(b, track, r, trackColour);
    if (style == kStyleFill && vertical) {
        // Filled from the bottom up to the knob.
        const float top = track.bottom - static_cast<float>(u);
        // The fill starts one corner radius above the knob and the clip cuts that part off, which
        // leaves a straight upper edge while the bottom keeps its round corners. With the track's
        // bottom at 100, u 30 and r 4, the box starts at 66 and shows from 70. At a full track the
        // box starts at the track's own top, so the upper corners are round again.
        const PRect saved = b->ClipRect();
        PRect clip = saved;
        clip.top = std::max(saved.top, top);
        if (clip.bottom > clip.top) {
            b->SetClipRect(clip);
            FilledBox(b,
                      PRect(track.left, std::max(track.top, top - static_cast<float>(r)),
                            track.right, track.bottom),
                      r, fill);
        }
        // The old clip has to be back before the outline, which also runs round the unfilled part
        // above the knob.
        b->SetClipRect(saved);
        Outline(b, track, r, edge);
    } else if (style == kStyleLeftRight) {
        DrawGroove(b, track, u, h, fill, trackColour);
    } else if (style == kStyleHCLHueSpan) {
        DrawHueSpan(b, track, length);
    } else {
        DrawStyle(b, track, u, h, r, fill, trackColour, edge);
    }
    // Only the hue styles show a knob, and a vertical slider shows none in any style.
    const bool knobStyle =
        style == kStyleHueStrip || style == kStyleHCLHueStrip || style == kStyleHCLHueSpan;
    if (knobStyle && (sliderFlags_ & (kNoKnob | kVertical)) == 0) DrawKnob(b, track, u, h);
    DrawValueTexts(b, track, length);
}

void UISliderControl2::DrawGroove(PBufferWindow* b, PRect t, int32_t u, int32_t h, uint32_t fill,
                                  uint32_t trackColour) {
    const float L = t.left, T = t.top, R = t.right, B = t.bottom;
    // The fill and track colours arrive already dimmed from Render; this third colour is looked up
    // here and needs its own dimming.
    uint32_t beyond = ResolveWidgetColor(kBeyondToken, kFillDefault);
    if (!IsEnabled()) beyond = HalfAlpha(beyond);
    const auto fu = static_cast<float>(u), fh = static_cast<float>(h);
    // Offsets count from one pixel inside the left edge. On a track from 0 to 200 with u 50 and h
    // 120 the parts are 1 to 51, 51 to 121 and 121 to 199. Without the range mode h equals u, so
    // the first and last parts touch and the middle one is left out.
    GroovePart(b, L + 1, L + 1 + fu, T, B, fill);
    if (rangeMode_) GroovePart(b, L + 1 + fu, L + 1 + fh, T, B, trackColour);
    GroovePart(b, L + 1 + fh, R - 1, T, B, beyond);
}

void UISliderControl2::DrawHueSpan(PBufferWindow* b, PRect t, float length) {
    // One conversion gives the strip its chroma and lightness; the loop changes nothing but the
    // hue, one pixel column at a time.
    ui_hcl_color hcl;
    HSVToHCL(&hcl, 0, 80, 206);
    // The whole length spans 140 degrees, from 220 up to 360. At a length of 280 each column adds
    // half a degree, so the last one has 359.5.
    const float step = 140.0f / length;
    float hue = 220;
    for (float x = t.left + 1; x < t.left + 1 + t.Width(); x += 1, hue += step) {
        hcl.hue = std::fmod(hue, 360.0f);
        uint32_t colour = 0;
        HCLToARGB(&colour, &hcl);
        b->FillRect(PRect(x, t.top + 1, x + 1, t.bottom - 1), 0, colour);
    }
}

// Draws an end label at x (the left edge of its box) and returns the box's width. The
// dotted-note pair adds a dotted note further inwards, and its box is that note's.
float UISliderControl2::DrawEndLabel(PBufferWindow* b, const PString& label, float x, float y,
                                     float length, bool atMin, uint32_t colour) {
    // The label layout is shared by both end labels, so its text and width are valid only until
    // the next SetText. The width returned is that of the text set last.
    SetText(labelText_.get(), label, colour);
    DrawOnTrack(b, labelText_.get(), PPoint(x, y));
    if (label != PString(kDottedPair)) return static_cast<float>(labelText_->Width());
    // At a length of 200 the second note stands 21 pixels further in: to the right for the minimum
    // label, to the left for the maximum one.
    const float inwards = std::floor(length * 0.106f);
    SetText(labelText_.get(), PString(kDotted), colour);
    DrawOnTrack(b, labelText_.get(), PPoint(atMin ? x + inwards : x - inwards, y));
    return static_cast<float>(labelText_->Width());
}

// The end labels are drawn first because their widths decide how much room the value text and the
// right-hand text must leave at each end.
void UISliderControl2::DrawValueTexts(PBufferWindow* b, PRect t, float length) {
    const bool black = BlackTexts(style);
    const uint32_t textColour = black ? kBlack : ResolveWidgetColor(kTextToken, kTextDefault);
    uint32_t labelColour = black ? kBlack : ResolveWidgetColor(0xe70000, kLabelDefault);
    if (!IsEnabled()) labelColour = FaintAlpha(labelColour);
    const PRect f = Frame();
    const float L = t.left, T = t.top;

    float g = 0, a = 0;
    if (!minLabel_.IsEmpty()) {
        const float width =
            DrawEndLabel(b, minLabel_, L + 4, T + labelY_, length, true, labelColour);
        // A label 10 wide still reserves 24 pixels, one 30 wide reserves 38. Without a label
        // nothing is reserved.
        g = std::max(width + 8, 24.0f);
    }
    if (!maxLabel_.IsEmpty()) {
        // The maximum label is aligned to the right, so its width is needed before it can be
        // placed. For the dotted pair the single note is measured, as that is the box DrawEndLabel
        // works with.
        SetText(labelText_.get(), maxLabel_ == PString(kDottedPair) ? PString(kDotted) : maxLabel_,
                labelColour);
        const auto measured = static_cast<float>(labelText_->Width());
        const float width = DrawEndLabel(b, maxLabel_, L + t.Width() - 4 - measured, T + labelY_,
                                         length, false, labelColour);
        a = std::max(width + 8, 24.0f);
    }

    const float value = GetValue();
    // A disabled slider shows just its name when the label format has a colon, otherwise the
    // value. The text stands at the left after the minimum label, in vertical sliders too, and the
    // right-hand text is left out.
    if (!IsEnabled()) {
        PString text;
        if (labelFormat_.Contains(':'))
            text = NameOfLabel(labelFormat_);
        else
            text = ValueTextFor(value);
        SetText(valueText_.get(), text, FaintAlpha(textColour));
        DrawOnTrack(b, valueText_.get(), PPoint(L + 4 + g, T + textY_));
        return;
    }
    const PString text = ValueTextFor(value);
    if (IsVertical()) {
        // The largest font at which "100" fits the frame, the text centred in it.
        SetText(valueText_.get(), PString("100"), textColour);
        // Fitting a constant text keeps the font the same size while the value goes from 9 to 100.
        // The returned font is released at once, as only the layout goes on using it.
        if (PFont* fitted = PFontEngine::Instance()->FitTextToBox(valueText_.get(),
                                                                  static_cast<int32_t>(f.Width()),
                                                                  static_cast<int32_t>(f.Height())))
            fitted->Release();
        SetText(valueText_.get(), text, textColour);
        const auto width = static_cast<float>(valueText_->Width());
        const auto height = static_cast<float>(valueText_->Height());
        valueText_->Draw(b, PPoint(f.left + std::floor((f.Width() - width) / 2),
                                   f.top + std::floor((f.Height() - height) / 2)));
        return;
    }
    if ((sliderFlags_ & kNoValueText) == 0) {
        SetText(valueText_.get(), text, textColour);
        const auto width = static_cast<float>(valueText_->Width());
        // Without a right format the text is centred but never starts less than 4 pixels in: on a
        // length of 200 a width of 60 starts at 70, a width of 196 at 4 rather than 2. With a
        // right format it starts after the minimum label, leaving the right side to the other
        // text.
        const float o = rightFormat_.IsEmpty() ? std::max((length - width) / 2, 4.0f) : g;
        const float y = (sliderFlags_ & kSmallValueText) != 0 ? T - 1 : T + textY_;
        DrawOnTrack(b, valueText_.get(), PPoint(L + 1 + o, y));
    }
    // Ends 4 pixels before the right edge, or before the room reserved for the maximum label. In
    // the range mode it shows the second value.
    DrawRightText(b, value, rangeMode_, L + t.Width() - 4 - a, T + textY_, textColour);
}
