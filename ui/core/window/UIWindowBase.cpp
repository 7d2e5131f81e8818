/*
 * Holds the window's shared state and carries out root replacement on it. Two protections are at
 * work: the focus and quit handlers sit behind their own small mutex, while the element tree
 * changes under the window lock. Hover, press and listener bookkeeping is passed to the mouse
 * router, so removing an element means telling the router, the layers and the help controller in
 * turn.
 */
#include "ui/core/window/UIWindowBase.h"

#include <algorithm>
#include <cassert>

#include "base/chunks/PBufferWindow.h"
#include "base/messaging/PMessage.h"
#include "base/threads/PThread.h"
#include "base/threads/SystemTime.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIHelpController.h"
#include "ui/core/window/UITextEditSession.h"

UIWindowBase::UIWindowBase(PRect frame, const char* name, const char*, int look, uint32_t flags)
    : PLooper(name),
      look_(look),
      flags_(flags),
      requestedFrame_(frame),
      help_(std::make_unique<UIHelpController>(*this)),
      textEdit_(MakeTextEditSession()) {
    // An empty or reversed side is moved, not swapped: left 50 with right 20 becomes 50 to 51.
    if (requestedFrame_.left >= requestedFrame_.right)
        requestedFrame_.right = requestedFrame_.left + 1;
    if (requestedFrame_.top >= requestedFrame_.bottom)
        requestedFrame_.bottom = requestedFrame_.top + 1;
}

void UIWindowBase::SetPlatform(UIPlatformWindow* platform) {
    // Null becomes the detached platform, so Platform() can dereference without a check; the
    // release store pairs with its acquire load.
    platform_.store(platform ? platform : &UIPlatformWindow::Detached(), std::memory_order_release);
}

void UIWindowBase::FocusChanged(bool focused) {
    // Losing focus ends a running edit as accepted, before the handler hears of the change.
    if (!focused) EndTextEditing(true);
    std::function<void(UIWindowBase*, bool)> handler;
    {
        // Copied under the mutex and called outside it: a handler that calls SetFocusHandler would
        // otherwise deadlock, as this mutex is not recursive.
        std::lock_guard<std::mutex> guard(handlerLock_);
        handler = focusHandler_;
    }
    if (handler) handler(this, focused);
}

void UIWindowBase::SetFocusHandler(std::function<void(UIWindowBase*, bool)> handler) {
    std::lock_guard<std::mutex> guard(handlerLock_);
    focusHandler_ = std::move(handler);
}

void UIWindowBase::SetQuitHandler(std::function<void(UIWindowBase*)> handler) {
    std::lock_guard<std::mutex> guard(handlerLock_);
    quitHandler_ = std::move(handler);
}

void UIWindowBase::StoreSizeLimits(float minWidth, float maxWidth, float minHeight,
                                   float maxHeight) {
    // StoredSizeLimits reads the same order: minimum then maximum width, minimum then maximum
    // height.
    sizeLimits_[0] = minWidth;
    sizeLimits_[1] = maxWidth;
    sizeLimits_[2] = minHeight;
    sizeLimits_[3] = maxHeight;
}

void UIWindowBase::StoredSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                                    float* maxHeight) const {
    // A null pointer skips that limit.
    float* out[4] = {minWidth, maxWidth, minHeight, maxHeight};
    for (int i = 0; i < 4; ++i)
        if (out[i]) *out[i] = sizeLimits_[i];
}

void UIWindowBase::AssertLockedByCaller() const {
    assert((IsLockedByCaller() || HasQuit()) &&
           "the window's element tree changed without its lock");
}

void UIWindowBase::SetRoot(UIElement* root) {
    // When the lock is refused the old root stays and the new one remains the caller's.
    if (!LockWindow()) return;
    AssertLockedByCaller();
    if (root_) {
        ClearTrackedBelow(root_);
        root_->DetachFromWindow();
        delete root_;
    }
    // Null is allowed and leaves the window without a tree.
    root_ = root;
    if (root_) {
        // The root follows the window; a root layout keeps its size.
        PRect bounds = Bounds();
        root_->ResizeTo(bounds.Width(), bounds.Height(), false);
        root_->AttachToWindow(this);
        root_->RequestLayout(0, PPoint());
    }
    UnlockWindow();
}

void UIWindowBase::SetDefaultMargins(float left, float top, float right, float bottom) {
    defaultMargins_[0] = left;
    defaultMargins_[1] = top;
    defaultMargins_[2] = right;
    defaultMargins_[3] = bottom;
}

void UIWindowBase::GetDefaultMargins(float* margins) const {
    // The caller supplies room for four floats: left, top, right, bottom.
    for (int i = 0; i < 4; ++i) margins[i] = defaultMargins_[i];
}

void UIWindowBase::SetHoverElement(UIElement* e) {
    mouse_.SetHover(e);
}

void UIWindowBase::SetPressedElement(UIElement* e) {
    mouse_.SetPressed(e);
}

void UIWindowBase::ClearTrackedBelow(UIElement* ancestor) {
    mouse_.ForgetTrackedStrictlyBelow(ancestor);
}

void UIWindowBase::ForgetElement(UIElement* element) {
    // First, while the tree is whole: their entries may still ask it about itself.
    CloseLayersOpenedWithin(element);
    // Each call clears a different kind of reference; a new kind kept by the window needs its own
    // call here.
    mouse_.ForgetListenersBelow(element);
    mouse_.ForgetTracked(element, false);
    help_->ForgetElement(element);
}
