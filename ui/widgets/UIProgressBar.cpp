/*
 * Draws the same shaded box twice, first whole as the empty track and then clipped on the right as
 * the filled part, so both share one outline, with the corner radius that ComputeOwnSize derives
 * from the height.
 */
#include "ui/widgets/UIProgressBar.h"

#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/DrawShadedBox.h"
#include "ui/widgets/WidgetColors.h"

namespace {
constexpr uint32_t kButtonBackground = 0xb00000;
constexpr uint32_t kNoManagerBackground = 0xff303030;
}  // namespace

UIProgressBar::UIProgressBar(uint32_t colour)
    : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      colour_(colour) {}

void UIProgressBar::SetProgress(float fraction) {
    progress_ = fraction;
    Invalidate(false);
}

void UIProgressBar::ComputeOwnSize() {
    const float h = PFontEngine::ScaledSize(0.7f);
    // Half the height rounds the ends fully: a height of 11 gives a radius of 5.
    cornerRadius_ = static_cast<int32_t>(std::floor(h * 0.5f));
    SetCurrentLimits(16, UI_UNBOUNDED, h, h);
    SetPreferredSize(PFontEngine::ScaledSize(10), h);
    ApplyLayoutRules();
}

void UIProgressBar::Render(PBufferWindow* buffer) {
    const PRect f = Frame();
    DrawShadedBox(buffer, f, 1, 0xff000000, cornerRadius_,
                  ResolveWidgetColor(kButtonBackground, kNoManagerBackground), 3, false, false, 3);
    // NaN fills nothing rather than reaching the float-to-int conversion below.
    if (!std::isfinite(progress_) && !(progress_ > 0)) return;
    const PRect saved = buffer->ClipRect();
    // Rounds to a whole pixel: left 10, width 200 and fraction 0.25 give floor(50.5) = 50, so x is
    // 60. The clip is only ever narrowed, and the saved one is put back afterwards.
    const float x = f.left + std::floor(f.Width() * progress_ + 0.5f);
    PRect clip = saved;
    if (x < clip.right) clip.right = x;
    buffer->SetClipRect(clip);
    DrawShadedBox(buffer, f, 1, 0xff000000, cornerRadius_, ResolveWidgetColor(colour_, colour_), 3,
                  false, false, 3);
    buffer->SetClipRect(saved);
}
