// How the MIDI parameter slider draws the base and the current value.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "base/chunks/PBufferWindow.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIParameter.h"
#include "ui/controls/sliders/SliderDrawParts.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/WidgetColors.h"

namespace {

// Paints the slider from back to front: background, value bar, text and last the outline. Render
// first refreshes a stale current value, then chooses what to show from three facts: whether
// controllers are assigned, whether one replaces the value, and whether the base value is being
// shown for now. Bar lengths come from the slider's own scale, and text too wide for the frame is
// shortened one decimal at a time.
constexpr uint32_t kBackgroundToken = 0xF00000;  // "Window background"
constexpr uint32_t kBackgroundDefault = 0xff202020;

}  // namespace

bool DropLastDecimal(PString& text) {
    std::string s = text.String();
    const size_t point = s.find('.');
    if (point == std::string::npos) return false;
    size_t end = point + 1;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    // The point goes with the last decimal; a point without decimals is not a number's.
    if (end == point + 1) return false;
    // With several decimals only the last digit goes: in "20.00 %" end is 5, so index 4 is erased.
    // With one decimal the point goes too: in "20.0 %" two characters from index 2 are erased,
    // leaving "20 %".
    s.erase(end - 1 == point + 1 ? point : end - 1, end - 1 == point + 1 ? 2 : 1);
    text = PString(s);
    return true;
}

void UIMIDISlider::Render(PBufferWindow* buffer) {
    using namespace slider_draw;
    // Must come before the drawing below, which uses current_ and label_.
    if (!currentValid_.load()) RefreshCurrent();
    if (!text_) {
        text_ = std::make_unique<PTextLayout>("", nullptr,
                                              ResolveWidgetColor(kTextToken, kTextDefault));
    }
    // Disabled, as the toolkit's sliders show it: every colour but the background at half
    // its opacity.
    const bool enabled = IsEnabled();
    auto dim = [enabled](uint32_t colour) { return enabled ? colour : HalfAlpha(colour); };
    const uint32_t baseColour = dim(kBaseColour);
    const uint32_t currentColour = dim(kCurrentColour);
    const uint32_t textColour = dim(ResolveWidgetColor(kTextToken, kTextDefault));
    const PRect f = Frame();
    const float w = f.Width();
    const auto r = static_cast<int32_t>(ResolveWidgetColor(kCornerToken, kCornerDefault));
    const uint32_t background = ResolveWidgetColor(kBackgroundToken, kBackgroundDefault);
    // The height of the base value's strips in whole pixels: a preferred height of 20 gives 3.
    const float strip = std::floor(0.16f * PrefH());
    auto length = [&](float value) {
        return std::max(0.0f, std::floor(w * ValueToPosition(value)));
    };
    // Rounded at the left end, cut straight at its length.
    auto bar = [&](float px, uint32_t colour) {
        // The box reaches r pixels past the bar's end and the clip cuts them off, so its
        // right-hand rounding stays out of sight. Near full length the box stops at the frame's
        // edge and follows the frame's own corners.
        ClippedAcross(buffer, f.left, f.left + px, [&] {
            FilledBox(buffer, PRect(f.left, f.top, std::min(f.left + px + r, f.right), f.bottom), r,
                      colour);
        });
    };
    auto drawText = [&](const PString& text) {
        SetText(text_.get(), text, textColour);
        // A value wider than the slider keeps its whole number and drops decimals.
        PString shown = text;
        // Ends when the text fits with 4 pixels to spare or no decimal is left. Text that is still
        // too wide then starts at the left edge, because the offset below never goes negative.
        while (text_->Width() > w - 4 && DropLastDecimal(shown))
            SetText(text_.get(), shown, textColour);
        const float x = f.left + std::max(0.0f, std::floor((w - text_->Width()) * 0.5f));
        text_->Draw(buffer, PPoint(x, f.top + textOffset_));
    };

    FilledBox(buffer, f, r, background);
    const bool assigned = parameter_->HasControllers();
    const bool replaced = Replaced();
    const float base = parameter_->GetValue();
    if (!replaced && (!assigned || showingBase_)) {
        bar(length(base), baseColour);
        drawText(TextOf(base));
    } else if (replaced && !showingBase_) {
        bar(length(current_), currentColour);
        drawText(label_);
    } else if (!replaced) {
        // Assigned but not replaced: the current value fills the middle band, and the base strips
        // are drawn last, above and below it. Each strip is the same full-height bar seen through
        // a narrow clip, so its corners match the slider's rounding.
        const float px = length(current_);
        buffer->FillRect(PRect(f.left, f.top + strip, f.left + px, f.bottom - strip), 0,
                         currentColour);
        buffer->FillRect(PRect(f.left + px, f.top + strip, f.right, f.bottom - strip), 0,
                         background);
        drawText(label_);
        const float basePx = length(base);
        ClippedDown(buffer, f.top, f.top + strip, [&] { bar(basePx, baseColour); });
        ClippedDown(buffer, f.bottom - strip, f.bottom, [&] { bar(basePx, baseColour); });
    }
    // Drawn last, so that the bars cannot cover the edge.
    Outline(buffer, f, r, dim(ResolveWidgetColor(kEdgeToken, kEdgeDefault)));
}
