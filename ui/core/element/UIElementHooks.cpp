// The hooks that let code give an element behaviour without subclassing it, and the base
// operations that consult them.
#include "ui/core/element/UIElement.h"

// Creates the hook set on the first use, so elements without hooks carry only a null pointer. That
// is why the operations below test hooks_ before they look at a hook.
UIHookSet& UIElement::HooksForWriting() {
    if (!hooks_) hooks_ = std::make_unique<UIHookSet>();
    return *hooks_;
}

void UIElement::SetMessageDroppedHook(std::function<void(UIElement*, PMessage*)> hook) {
    HooksForWriting().messageDropped = std::move(hook);
}

// Wheel, mouse-down and mouse-up hooks all raise the same event flag. Passing an empty function
// removes the hook but leaves the flag set.
void UIElement::SetMouseWheelHook(std::function<void(UIElement*, float, int)> hook) {
    HooksForWriting().mouseWheel = std::move(hook);
    flags_ |= UI_REQUIRES_MOUSE_DOWN_EVENTS;
}

void UIElement::SetMouseDownHook(std::function<void(UIElement*, PPoint, int, int, int)> hook) {
    HooksForWriting().mouseDown = std::move(hook);
    flags_ |= UI_REQUIRES_MOUSE_DOWN_EVENTS;
}

void UIElement::SetMouseUpHook(std::function<void(UIElement*, PPoint)> hook) {
    HooksForWriting().mouseUp = std::move(hook);
    flags_ |= UI_REQUIRES_MOUSE_DOWN_EVENTS;
}

// Raises the flag even when the element has no help text yet, since the hook may be what supplies
// it.
void UIElement::SetHelpTextHook(std::function<void(UIElement*, PPoint)> hook) {
    HooksForWriting().helpText = std::move(hook);
    flags_ |= UI_SHOW_HELP_TEXT;
}

void UIElement::SetAttachedHook(std::function<void(UIElement*)> hook) {
    HooksForWriting().attached = std::move(hook);
}

void UIElement::SetDetachedHook(std::function<void(UIElement*)> hook) {
    HooksForWriting().detached = std::move(hook);
}

void UIElement::SetScaleChangedHook(std::function<void(UIElement*)> hook) {
    HooksForWriting().scaleChanged = std::move(hook);
}

void UIElement::WindowAttached(UIWindowBase*) {
    if (hooks_ && hooks_->attached) hooks_->attached(this);
}

void UIElement::WindowDetached() {
    if (hooks_ && hooks_->detached) hooks_->detached(this);
}

// A leaf measures itself again before the hook runs, so the hook sees the new size and may replace
// it. Groups get their limits from ComputeLimits instead.
void UIElement::ScaleChanged() {
    if (groupType_ == UI_NOT_GROUP) ComputeOwnSize();
    if (hooks_ && hooks_->scaleChanged) hooks_->scaleChanged(this);
}

// The drop point is not passed on; the hook gets only the element and the message.
void UIElement::MessageDropped(PPoint, PMessage* message) {
    if (hooks_ && hooks_->messageDropped) hooks_->messageDropped(this, message);
}

void UIElement::UpdateHelpText(PPoint where) {
    if (hooks_ && hooks_->helpText) hooks_->helpText(this, where);
}
