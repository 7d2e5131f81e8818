/*
 * Shows one line of text in a rounded panel on its own window layer and keeps it positioned
 * against a moving point. The constructor builds the panel, measures it and only then places it,
 * because the placement needs the size. After that the window can drop the layer by itself, so the
 * methods ask IsOpen before they touch the panel or its text. SetText repeats the measuring,
 * MoveTo the placing.
 */
#include "ui/widgets/FloatingValueLabel.h"

#include <cmath>
#include <mutex>

#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIRoundedBackground.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint32_t kBlack = 0xff000000;
// Above the other layers, not taking the pointer: the drag under it goes on.
constexpr uint32_t kLabelLayerFlags =
    LAYER_IGNORES_MOUSE | LAYER_PRESS_OUTSIDE_PASSES | LAYER_CLASS_2;

}  // namespace

FloatingValueLabel::FloatingValueLabel(UIWindowBase* window, PPoint at, const char* text,
                                       uint32_t backgroundColour, PFont* font, uint32_t textColour,
                                       int32_t placement, int32_t cornerRadius, uint32_t edgeColour,
                                       int32_t edgeStyle, int32_t margin)
    : window_(window), placement_(placement) {
    if (window_ == nullptr) return;
    background_ = new UIRoundedBackground(backgroundColour, 0);
    background_->cornerRadius = cornerRadius;
    background_->edgeColour = edgeColour;
    background_->edgeStyle = edgeStyle;
    background_->SetGroupType(UI_VERTICAL);
    const float m = static_cast<float>(margin);
    background_->SetMargins(m, m, m + 2, m);
    // A null font is the system font to the text.
    text_ = new UIString(text ? text : "", font, textColour ? textColour : kBlack, true);
    background_->AddChild(text_);
    Measure();
    const PPoint where = Placed(at, background_->PrefW(), background_->PrefH());
    layer_ = window_->AddLayer(background_, where, 1.0f, kLabelLayerFlags, 0, false,
                               window_->LayerGroups(), 0);
    if (layer_ == 0) {
        // The window refused the layer: the panel stays ours.
        delete background_;
        background_ = nullptr;
        text_ = nullptr;
    }
}

void FloatingValueLabel::Measure() {
    text_->ComputeOwnSize();
    background_->ComputeLimits();
    background_->ResizeTo(background_->PrefW(), background_->PrefH(), false);
    background_->LayoutChildren(background_->PrefW(), background_->PrefH());
}

// For a 41 x 20 panel at (100, 50), kCentredAbove gives y = 50 - 20 = 30 and x = 100 - floor(20.5)
// = 80. Rounding down keeps the shift to whole pixels.
PPoint FloatingValueLabel::Placed(PPoint at, float width, float height) const {
    if (placement_ == kCentredAbove) at.y -= height;
    if (placement_ == kCentredBelow || placement_ == kCentredAbove)
        at.x -= std::floor(width * 0.5f);
    return at;
}

bool FloatingValueLabel::IsOpen() const {
    // A nonzero layer_ is not enough: it keeps its value when the window closes the layer itself,
    // so the window is asked as well.
    return window_ != nullptr && layer_ != 0 && window_->HasLayer(layer_);
}

void FloatingValueLabel::Close() {
    if (IsOpen()) window_->CloseLayer(layer_, true, true);
    // The panel went with its layer, so the pointers are dropped and not deleted. A second Close
    // finds layer_ 0 and changes nothing.
    layer_ = 0;
    background_ = nullptr;
    text_ = nullptr;
}

void FloatingValueLabel::SetText(const char* text, uint32_t backgroundColour, uint32_t textColour) {
    if (!IsOpen()) return;
    std::unique_lock<UIWindowMutex> lock(window_->WindowMutex(), std::try_to_lock);
    // If the mutex is held elsewhere, the new text is dropped, not queued. IsOpen is asked again
    // because the layer may have gone between the first test and the lock.
    if (!lock.owns_lock() || !IsOpen()) return;
    text_->SetText(text ? text : "", false);
    if (backgroundColour != 0 && backgroundColour != background_->colour) {
        background_->colour = backgroundColour;
        background_->Invalidate(false);
    }
    if (textColour != 0) text_->SetColor(textColour);
    Measure();
    // Only the size is passed on; a centred label gets the offset for its new width at the next
    // MoveTo.
    window_->ResizeLayer(layer_, background_->PrefW(), background_->PrefH());
}

void FloatingValueLabel::SetTextColor(uint32_t colour) {
    if (colour == 0 || !IsOpen()) return;
    std::unique_lock<UIWindowMutex> lock(window_->WindowMutex(), std::try_to_lock);
    if (lock.owns_lock() && IsOpen()) text_->SetColor(colour);
}

void FloatingValueLabel::MoveTo(PPoint at) {
    if (!IsOpen()) return;
    window_->MoveLayerTo(layer_, Placed(at, background_->PrefW(), background_->PrefH()));
}

PRect FloatingValueLabel::Frame() const {
    // A layer's tree stands in window coordinates.
    return IsOpen() ? background_->Frame() : PRect();
}
