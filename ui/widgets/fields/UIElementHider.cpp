/*
 * Draws a small square expander icon and, when pressed, shows or hides another element. MouseDown
 * flips the state through SetShown, which updates the bound variable, the element and the layout,
 * and Render picks the icon from the same shown_ flag.
 */
#include "ui/widgets/fields/UIElementHider.h"

#include <cmath>

#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

namespace {

// With a font, the side is ascent minus descent, which suits a descent given as negative: 12 and
// -3 make 15. Without one it is the engine's default text height, or 1 if there is no engine yet.
float SquareSide(PFont* font) {
    if (font != nullptr) {
        int32_t ascent = 0, descent = 0, leading = 0;
        font->GetHeight(&ascent, &descent, &leading);
        return static_cast<float>(ascent - descent);
    }
    if (!PFontEngine::HasInstance()) return 1;
    return std::floor(PFontEngine::Instance()->TextHeight(nullptr));
}

}  // namespace

UIElementHider::UIElementHider(UIElement* element, bool shown, int32_t* boundVariable, PFont* font)
    : UIElement(PRect(0, 0, 1, 1), nullptr, UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_WILL_DRAW, 1,
                UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      side_(SquareSide(font)) {
    SetFixedWidth(side_);
    SetFixedHeight(side_);
    UIList::MakeExpanderIcons(&expandedIcon_, &collapsedIcon_, static_cast<int32_t>(side_));
    SetElement(element, shown, boundVariable);
}

UIElementHider::~UIElementHider() = default;

// Only records the state: the element is neither shown nor hidden and the variable is not written,
// so shown must match how the element stands now.
void UIElementHider::SetElement(UIElement* element, bool shown, int32_t* boundVariable) {
    element_ = element;
    shown_ = shown;
    boundVariable_ = boundVariable;
    // A hidden element must give its room back to the layout.
    if (element_ != nullptr)
        element_->SetFlags(element_->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
}

void UIElementHider::SetShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    // The variable is only written, never read back, and must stay valid as long as it is bound.
    if (boundVariable_ != nullptr) *boundVariable_ = shown ? 1 : 0;
    UIWindowLockGuard guard(Window(), true);
    if (element_ != nullptr) {
        if (shown) {
            // While hidden the element was left out of the layout, so its limits are computed
            // afresh before it takes up room again.
            element_->ComputeLimits();
            element_->Show();
        } else {
            element_->Hide();
        }
    }
    Invalidate(false);
    if (element_ != nullptr) {
        element_->RequestLayout(0, PPoint());
        // The whole tree is redrawn, since other elements may move when this one gains or gives up
        // its room.
        if (UIElement* root = element_->RootElement()) root->Invalidate(false);
    }
}

void UIElementHider::Render(PBufferWindow* target) {
    const PRect frame = Frame();
    DrawBitmapBlended(target, shown_ ? expandedIcon_ : collapsedIcon_, frame);
}

// With a side of 15, about the middle 11 by 11 reacts.
void UIElementHider::MouseDown(PPoint where, int, int, int) {
    // The outer two pixels are not part of the target: a press that grazes it does nothing.
    if (Frame().InsetCopy(2, 2).Contains(where)) SetShown(!shown_);
}
