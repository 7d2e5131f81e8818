#include "ui/core/window/UIWindowBase.h"

#include <algorithm>
#include <chrono>

#include "base/chunks/PBufferWindow.h"
#include "base/messaging/PMessage.h"
#include "base/threads/PThread.h"
#include "ui/core/element/UIElement.h"

UIWindowBase::UIWindowBase(PRect frame, const char* name, const char*, int look, uint32_t flags)
    : PLooper(name), look_(look), flags_(flags), requestedFrame_(frame) {
    if (requestedFrame_.left >= requestedFrame_.right)
        requestedFrame_.right = requestedFrame_.left + 1;
    if (requestedFrame_.top >= requestedFrame_.bottom)
        requestedFrame_.bottom = requestedFrame_.top + 1;
}

bool UIWindowBase::CanUpdateImmediately(PRect) {
    return true;
}

void UIWindowBase::TextEditingEnding(bool) {}

bool UIWindowBase::HasPlatformWindow() {
    return false;
}

void UIWindowBase::FocusChanged(bool focused) {
    if (!focused)
        EndTextEditing(true);
    if (focusHandler_)
        focusHandler_(this, focused);
}

void UIWindowBase::StoreSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) {
    sizeLimits_[0] = minWidth;
    sizeLimits_[1] = maxWidth;
    sizeLimits_[2] = minHeight;
    sizeLimits_[3] = maxHeight;
}

void UIWindowBase::StoredSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const {
    float* out[4] = {minWidth, maxWidth, minHeight, maxHeight};
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = sizeLimits_[i];
}

void UIWindowBase::StopAndJoinAnimationThread() {
    StopAnimationThread();
    if (animationThread_.joinable() && animationThread_.get_id() != std::this_thread::get_id())
        animationThread_.join();
}

bool UIWindowBase::LockWindow() {
    if (quit_.load())
        return false;
    std::thread::id owner = owner_.load();
    if (owner != std::thread::id() && owner != std::this_thread::get_id())
        return false;
    uint32_t ownerId = ownerId_.load();
    if (ownerId != 0 && ownerId != CurrentThreadId())
        return false;
    // Waiters look at the quit flag now and then, so that Quit, even from a thread that
    // holds the lock, releases them.
    while (!lock_.try_lock_for(std::chrono::milliseconds(5)))
        if (quit_.load())
            return false;
    if (quit_.load() && lockHolder_.load() != std::this_thread::get_id()) {
        lock_.unlock();
        return false;
    }
    lockHolder_.store(std::this_thread::get_id());
    ++lockDepth_;
    return true;
}

void UIWindowBase::UnlockWindow() {
    if (!IsLockedByCaller())
        return;
    if (--lockDepth_ == 0)
        lockHolder_.store(std::thread::id());
    lock_.unlock();
}

bool UIWindowBase::IsLockedByCaller() const {
    return lockHolder_.load() == std::this_thread::get_id() && lockDepth_ > 0;
}

void UIWindowBase::SetOwnerThread(std::thread::id owner) {
    ownerId_.store(0);
    owner_.store(owner);
}

void UIWindowBase::SetRoot(UIElement* root) {
    if (!LockWindow())
        return;
    if (root_) {
        ClearTrackedBelow(root_);
        root_->DetachFromWindow();
        delete root_;
    }
    root_ = root;
    if (root_) {
        root_->AttachToWindow(this);
        root_->RequestLayout(0, PPoint());
    }
    UnlockWindow();
}

void UIWindowBase::Invalidate(const PRect& rect, int, UIElement*) {
    if (!rect.HasArea() || quit_.load())
        return;
    PRect area = rect & Bounds();
    if (!area.HasArea())
        return;
    std::lock_guard<std::mutex> guard(dirtyLock_);
    if (updateCounter_ < 0) {
        if (holdingThread_ != std::thread::id() && holdingThread_ != std::this_thread::get_id())
            holdingThread_ = std::thread::id();
        return;
    }
    dirty_ = dirty_.IsValid() ? (dirty_ | area) : area;
    dirtyPending_ = true;
}

void UIWindowBase::RedrawAll() {
    if (quit_.load())
        return;
    std::lock_guard<std::mutex> guard(dirtyLock_);
    if (updateCounter_ < 0)
        return;
    dirty_ = Bounds();
    dirtyPending_ = true;
}

std::vector<PRect> UIWindowBase::DirtyRects() const {
    std::lock_guard<std::mutex> guard(dirtyLock_);
    if (!dirtyPending_ || !dirty_.IsValid())
        return {};
    return {dirty_};
}

void UIWindowBase::ClearDirtyRects() {
    std::lock_guard<std::mutex> guard(dirtyLock_);
    dirty_ = PRect();
    dirtyPending_ = false;
}

void UIWindowBase::SetUpdatesEnabled(bool enable, bool redraw) {
    bool redrawNow;
    {
        std::lock_guard<std::mutex> guard(dirtyLock_);
        updateCounter_ += enable ? 1 : -1;
        redrawNow = updateCounter_ >= 0 && redraw;
    }
    if (redrawNow)
        RedrawAll();
}

void UIWindowBase::DisableUpdates() {
    std::lock_guard<std::mutex> guard(dirtyLock_);
    std::thread::id me = std::this_thread::get_id();
    if (holdingThread_ == std::thread::id())
        holdingThread_ = me;
    else if (holdingThread_ != me)
        holdingThread_ = std::thread::id();
    --updateCounter_;
}

void UIWindowBase::EnableUpdates() {
    bool redrawNow;
    {
        std::lock_guard<std::mutex> guard(dirtyLock_);
        ++updateCounter_;
        redrawNow = updateCounter_ >= 0 && holdingThread_ != std::this_thread::get_id();
        if (updateCounter_ >= 0)
            holdingThread_ = std::thread::id();
    }
    if (redrawNow)
        RedrawAll();
}

bool UIWindowBase::UpdatesHeld() const {
    std::lock_guard<std::mutex> guard(dirtyLock_);
    return updateCounter_ < 0;
}

int UIWindowBase::ScheduleLayout(UIElement* element, int mode, PPoint size) {
    if (element) {
        for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
            UIElement* tree = (*it)->element;
            if (tree && (tree == element || tree->HasDescendant(element))) {
                (*it)->needsLayout = true;
                (*it)->requestingElement = element;
                layerLayoutPending_ = true;
                return 0;
            }
        }
    }
    requestingElement_ = element;
    if (!rootLayoutPending_ || mode != 0 || (rootLayoutMode_ != 1 && rootLayoutMode_ != 2)) {
        rootLayoutMode_ = mode;
        layoutSize_ = size;
    }
    rootLayoutPending_ = true;
    return 0;
}

void UIWindowBase::PerformPendingLayouts() {
    if (layerLayoutPending_)
        PerformLayerLayouts();
    if (!rootLayoutPending_ || !root_)
        return;
    if (rootLayoutMode_ == 1) {
        root_->SetPreferredSize(-1, -1);
        root_->Relayout(0, 0);
    } else if (rootLayoutMode_ == 2) {
        root_->Relayout(layoutSize_.x, layoutSize_.y);
    } else {
        // The root follows the window: its current size is the window's.
        root_->Relayout(width_, height_);
    }
    rootLayoutPending_ = false;
}

void UIWindowBase::SetSize(float width, float height) {
    width_ = width;
    height_ = height;
    if (root_)
        ScheduleLayout(root_, 0, PPoint());
}

void UIWindowBase::SetDefaultMargins(float left, float top, float right, float bottom) {
    defaultMargins_[0] = left;
    defaultMargins_[1] = top;
    defaultMargins_[2] = right;
    defaultMargins_[3] = bottom;
}

void UIWindowBase::GetDefaultMargins(float* margins) const {
    for (int i = 0; i < 4; ++i)
        margins[i] = defaultMargins_[i];
}

void UIWindowBase::ClearTrackedBelow(UIElement* ancestor) {
    if (hover_ && ancestor->HasDescendant(hover_))
        hover_ = nullptr;
    if (pressed_ && ancestor->HasDescendant(pressed_))
        pressed_ = nullptr;
}

void UIWindowBase::ForgetElement(UIElement* element) {
    ForgetListenersBelow(element);
    if (hover_ == element)
        hover_ = nullptr;
    if (pressed_ == element)
        pressed_ = nullptr;
    if (helpSource_ == element)
        helpSource_ = nullptr;
    if (lastHelpElement_ == element)
        lastHelpElement_ = nullptr;
}

bool UIWindowBase::Render(PBufferWindow& bitmap) {
    if (!LockWindow())
        return false;
    PerformPendingLayouts();
    rendered_ = 0;
    PRect whole(bitmap.origin.x, bitmap.origin.y, bitmap.origin.x + static_cast<float>(bitmap.width),
                bitmap.origin.y + static_cast<float>(bitmap.height));
    PRect saved = bitmap.clip;
    PRect dirty;
    {
        std::lock_guard<std::mutex> guard(dirtyLock_);
        if (dirtyPending_)
            dirty = dirty_;
        dirty_ = PRect();
        dirtyPending_ = false;
    }
    PRect area = dirty & whole;
    if (area.HasArea()) {
        if (root_)
            RenderElement(root_, area, bitmap);
        for (layer_info* layer : layers_) {
            if (!LayerShown(*layer))
                continue;
            if (layer->flags & LAYER_DIMMING) {
                bitmap.clip = area;
                uint32_t alpha = static_cast<uint32_t>(std::clamp(layer->opacity, 0.0f, 1.0f) * 255.0f + 0.5f);
                bitmap.FillRect(area, 1, alpha << 24);
            } else if (layer->element && RenderLayerToBuffer(*layer, area)) {
                PRect frame = layer->element->Frame();
                PRect r = area & frame;
                r.left = std::max(r.left, 0.0f);
                r.top = std::max(r.top, 0.0f);
                if (!r.IsValid())
                    continue;
                bitmap.clip = r;
                layer->buffer.clip = layer->buffer.Frame();
                int32_t opacity = static_cast<int32_t>(std::clamp(layer->opacity, 0.0f, 1.0f) * 255.0f);
                bitmap.DrawBitmapAlpha(&layer->buffer, layer->buffer.Frame(), 1, opacity);
            }
        }
        RenderTextEditing(bitmap, area);
    }
    bitmap.clip = saved;
    UnlockWindow();
    return true;
}

void UIWindowBase::RenderElement(UIElement* element, const PRect& dirty, PBufferWindow& bitmap) {
    if (element->HideCount() > 0)
        return;
    PRect area = element->Frame() & dirty;
    if (!area.HasArea())
        return;
    if (element->Flags() & UI_WILL_DRAW) {
        bitmap.clip = area;
        element->Render(&bitmap);
        ++rendered_;
    }
    for (UIElement* child : element->Children())
        RenderElement(child, dirty, bitmap);
}

bool UIWindowBase::RenderLayerToBuffer(layer_info& layer, const PRect& area) {
    PRect frame = layer.element->Frame().RoundOut();
    PRect part = area & frame;
    if (!part.HasArea() || !frame.HasArea())
        return false;
    size_t need = static_cast<size_t>(frame.IntegerWidth()) * static_cast<size_t>(frame.IntegerHeight());
    if (layer.pixels.size() < need)
        layer.pixels.resize(need);
    layer.buffer.SetTo(frame, part, 4, layer.pixels.data());
    layer.buffer.FillRect(part, 0, 0);
    RenderElement(layer.element, part, layer.buffer);
    return true;
}
