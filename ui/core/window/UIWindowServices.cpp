// The window's root element, start-up values and the small services its parts share.
#include "base/messaging/PMessage.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"

// Swaps the window's root element under the window lock and holds small helpers for frames,
// colours, floats and messages. The old root leaves in a fixed order: tracking dropped, children
// handed over if asked, detached, then deleted if asked. The new root is sized before it is
// attached. Then the window takes the root's size, or the root takes the window's. Frames of
// elements are in scaled pixels, while the window's ResizeTo takes unscaled sizes, so
// displayScale_ is applied where the two meet.
void UIWindowBase::SetRootElement(UIElement* element, bool takeOverChildren, bool deleteOld,
                                  bool sizeWindowToElement) {
    if (!element || HasQuit() || !LockWindow()) return;
    AssertLockedByCaller();
    if (root_ && root_ != element) {
        ClearTrackedBelow(root_);
        if (takeOverChildren) element->TakeOverChildren(root_);
        root_->DetachFromWindow();
        if (deleteOld) delete root_;
    }
    root_ = element;
    element->MoveTo(PPoint(0, 0), true);
    PRect bounds = Bounds();
    if (sizeWindowToElement) {
        PRect f = element->Frame();
        // At a displayScale_ of 2, an element 800 by 600 asks for a window of 400 by 300.
        ResizeTo(f.Width() / displayScale_, f.Height() / displayScale_);
    } else {
        element->ResizeTo(bounds.Width(), bounds.Height(), true);
    }
    element->Invalidate(false);
    element->AttachToWindow(this);
    if (sizeWindowToElement) {
        element->SetPreferredSize(element->Frame().Width(), element->Frame().Height());
    } else {
        element->ComputeLimits();
        // Set after ComputeLimits, so the preferred size ends as the window's bounds whatever the
        // limits pass left there.
        element->SetPreferredSize(bounds.Width(), bounds.Height());
    }
    UnlockWindow();
}

// Both trees must be locked, and from must be another element, since the loop appends to this list
// while walking that one. The children keep their order and follow those already here. Clearing
// the old list leaves each child with one parent.
void UIElement::TakeOverChildren(UIElement* from) {
    AssertTreeLocked();
    from->AssertTreeLocked();
    for (UIElement* child : from->children_) {
        child->parent_ = this;
        children_.push_back(child);
    }
    from->children_.clear();
}

UIElement* UIWindowBase::RootChildAt(int index) const {
    return root_ ? root_->ChildAt(index) : nullptr;
}

int UIWindowBase::RootChildCount() const {
    return root_ ? root_->CountChildren() : 0;
}

// False also means that the window is quitting or could not be locked, so it does not prove that
// the element is gone.
bool UIWindowBase::ContainsElement(const UIElement* element) {
    if (!element || HasQuit() || !LockWindow()) return false;
    bool found = TreeContains(element, root_) || layers_.Holding(element) != nullptr;
    UnlockWindow();
    return found;
}

void UIWindowBase::SetInitialFrame(PRect frame) {
    initialPosition_ = frame.LeftTop();
    SetInitialSize(frame.Width(), frame.Height());
}

// The scale is applied at the time of the call. At scale 2, a frame at (100, 50) of 400 by 300 is
// kept as 800 by 600, and InitialFrame gives (100, 50, 900, 650).
void UIWindowBase::SetInitialSize(float width, float height) {
    initialSize_[0] = width * displayScale_;
    initialSize_[1] = height * displayScale_;
}

PRect UIWindowBase::InitialFrame() const {
    return PRect(initialPosition_.x, initialPosition_.y, initialPosition_.x + initialSize_[0],
                 initialPosition_.y + initialSize_[1]);
}

void UIWindowBase::ApplyTheme(const char* themeName, bool onlyExisting) {
    UIColorManager::Instance()->ApplyBuiltInTheme(themeName, onlyExisting);
    RedrawAll();
}

uint32_t UIWindowBase::DisabledColor(uint32_t argb) const {
    return BlendColorSetAlpha(argb, disabledTint_, disabledAlpha_);
}

// Only the left top corner is converted; width and height keep their values.
PRect UIWindowBase::RectToScreen(PRect rect) {
    return PRect(rect).OffsetTo(ConvertToScreen(rect.LeftTop()));
}

PRect UIWindowBase::RectFromScreen(PRect rect) {
    return PRect(rect).OffsetTo(ConvertFromScreen(rect.LeftTop()));
}

bool UIWindowBase::ResizeWindow(float width, float height) {
    bool locked = LockWindow();
    // Raised before ResizeTo, so that code reacting to the resize already finds it set.
    programResize_ = true;
    bool resized = ResizeTo(width, height);
    if (locked) UnlockWindow();
    return resized;
}

// The tolerance is 0.02 % of b, so for b = 100 the value 100.01 passes and 100.03 does not. For a
// negative b the factors swap, because multiplying by 1.0002 moves it further down. Zero has no
// relative tolerance and gets a fixed one, so the order of arguments matters: (0.0001, 0) passes,
// (0, 0.0001) does not.
bool FloatNearlyEqual(float a, float b) {
    if (b == 0) return a > -0.0002f && a < 0.0002f;
    if (a >= b) return b > 0 ? a < b * 1.0002f : a < b * 0.9998f;
    return b > 0 ? a > b * 0.9998f : a > b * 1.0002f;
}

// Each call covers a fifth of the remaining way: from 0 towards 100 it gives 20, 36, 48.8. The
// pace follows the number of calls, not the time.
void SmoothTowards(float* value, float target) {
    *value += (target - *value) * 0.2f;
}

const char* MessageName(PMessage* message) {
    const char* name = nullptr;
    if (!message || message->FindString("name", &name) != 0) return nullptr;
    return name;
}
