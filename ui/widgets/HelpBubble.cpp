/*
 * Builds a rounded panel around a text or an element, puts it in a window layer and animates that
 * layer's opacity. The constructor does it all in one pass: colours, content, measuring, clamping
 * to the window, then the layer and its fade-in. Close works from the layer id and position kept
 * by that pass, then lets go of the panel.
 */
#include "ui/widgets/HelpBubble.h"

#include "base/pixels/ColorBlend.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIRoundedBackground.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/WidgetColors.h"

namespace {
constexpr uint32_t kBackgroundToken = 0xfd0000, kTextToken = 0xfe0000;
constexpr uint32_t kNoManagerBackground = 0xff91ccea, kNoManagerText = 0xff000000;
}  // namespace

HelpBubble::HelpBubble(UIWindowBase* window, PPoint point, const char* text, UIElement* element)
    : window_(window) {
    const uint32_t bg = ResolveWidgetColor(kBackgroundToken, kNoManagerBackground);
    const uint32_t textColour = ResolveWidgetColor(kTextToken, kNoManagerText);
    // The background's alpha becomes the layer's opacity, while the panel is painted with alpha
    // forced to 255; otherwise the transparency would count twice. An alpha of 0x80 gives 128 /
    // 255, about 0.5.
    finalOpacity_ = static_cast<float>(bg >> 24) / 255.0f;
    auto* panel = UIRoundedBackground::UIRoundedBackgroundWithGradient(
        BlendColor(bg | 0xff000000u, 0x20ffffff), bg | 0xff000000u, true);
    panel->cornerRadius = 6;
    panel->edgeColour = 0x80ffffff;
    panel->edgeStyle = 2;
    panel->SetGroupType(UI_VERTICAL);
    if (text != nullptr) {
        PFont* font = PFontEngine::Instance()->SystemFont();
        panel->AddChild(new UIString(text, font, textColour, true));
        if (font != nullptr) font->Release();
        const float margin = PFontEngine::ScaledSize(0.8f);
        panel->SetMargins(margin, margin, margin, margin);
        // The text wins over the element, which was taken over and so has to be deleted here.
        // Deleting null does nothing.
        delete element;
    } else if (element != nullptr) {
        panel->AddChild(element);
    }
    panel->ComputeLimits();
    const float w = panel->PrefW(), h = panel->PrefH();
    panel->ResizeTo(w, h, true);
    panel->LayoutChildren(w, h);
    element_ = panel;

    PPoint p(point.x < 0 ? 0 : point.x, point.y < 0 ? 0 : point.y);
    const PRect bounds = window_ != nullptr ? window_->Bounds() : PRect(0, 0, w, h);
    // In a window 800 wide, a panel 120 wide asked for at x = 750 moves to 680. Without a window
    // the bounds equal the panel's size, so the position becomes (0, 0).
    if (p.x + w > bounds.Width()) p.x = bounds.Width() - w;
    if (p.y + h > bounds.Height()) p.y = bounds.Height() - h;
    position_ = p;
    if (window_ == nullptr) return;
    // Added at opacity 0, so that the panel does not flash up before the fade-in below starts.
    layerId_ =
        window_->AddLayer(panel, position_, 0, kLayerFlags, 0, false, window_->LayerGroups(), 0);
    if (layerId_ == 0) {
        // The window refused the layer; the panel is still ours.
        delete panel;
        element_ = nullptr;
        return;
    }
    const PRect r = BubbleRect();
    window_->AnimateLayerAt(layerId_, window_->Now(), kFadeTime, true, 0, finalOpacity_, false,
                            false, r, r, false, false, true);
}

PRect HelpBubble::BubbleRect() const {
    const PRect f = element_ != nullptr ? element_->Frame() : PRect(0, 0, 0, 0);
    return PRect(position_.x, position_.y, position_.x + f.Width(), position_.y + f.Height());
}

void HelpBubble::Close(bool immediately) {
    if (window_ == nullptr || layerId_ == 0 || !window_->HasLayer(layerId_)) {
        layerId_ = 0;
        return;
    }
    if (immediately) {
        window_->CloseLayer(layerId_, true, true);
    } else {
        float opacity = 0;
        // Starting from the present opacity lets a bubble closed during its fade-in go down from
        // there without a jump.
        window_->GetLayer(layerId_, nullptr, &opacity, nullptr);
        // Has to come before element_ is cleared, since BubbleRect takes the size from it.
        const PRect r = BubbleRect();
        window_->AnimateLayer(layerId_, kFadeTime, true, opacity, 0, false, false, r, r, true, true,
                              true);
    }
    layerId_ = 0;
    element_ = nullptr;
}
