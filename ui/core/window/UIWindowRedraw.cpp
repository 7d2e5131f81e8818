// What a window must draw and lay out again, and the drawing of the root tree and the
// layers into the window bitmap.
#include <algorithm>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {
// Layer buffers get this much room on each side so that small size changes (animations)
// do not reallocate on every frame.
constexpr int32_t kLayerBufferSlack = 10;
}  // namespace

// Clips the request to the window, then either draws before returning or leaves the area for a
// later Render. Empty rectangles and ones wholly outside the window cost nothing.
void UIWindowBase::Invalidate(const PRect& rect, int mode, UIElement*) {
    if (!rect.HasArea() || HasQuit()) return;
    PRect area = rect & Bounds();
    if (!area.HasArea()) return;
    // Dropped while updates are held: the end of the hold redraws.
    if (redraw_.DropWhileHeld()) return;
    // The area is merged even though it is drawn at once: RenderRect returns without drawing when
    // it finds nothing pending.
    if (mode > 0 && CanUpdateImmediately(area)) {
        if (!LockWindow()) return;
        redraw_.Merge(area);
        RenderRect(area);
        ShowRect(area);
        UnlockWindow();
        return;
    }
    // The dirty rectangle has a lock of its own, so that any thread may add to it without
    // waiting for a render in progress.
    FlushRect(redraw_.Merge(area));
}

void UIWindowBase::RedrawAll() {
    if (HasQuit() || UpdatesHeld()) return;
    FlushRect(redraw_.Merge(Bounds()));
}

void UIWindowBase::SetUpdatesEnabled(bool enable, bool redraw) {
    if (redraw_.ChangeHold(enable, redraw)) RedrawAll();
}

void UIWindowBase::EnableUpdates() {
    if (redraw_.Release()) RedrawAll();
}

// Only records the request and wakes the loop; the layout itself runs in PerformPendingLayouts. An
// element held by a layer marks just that layer, and mode and size are then ignored. Any other
// element, or null, schedules the root.
int UIWindowBase::ScheduleLayout(UIElement* element, int mode, PPoint size) {
    if (layer_info* layer = element ? layers_.Holding(element) : nullptr) {
        layer->needsLayout = true;
        layer->requestingElement = element;
        redraw_.ScheduleLayers();
        WakePlatformLoop();
        return 0;
    }
    redraw_.ScheduleRoot(element, mode, size);
    WakePlatformLoop();
    return 0;
}

// In window units, not scaled ones. Zero or less leaves that side to the root's own minimum, and a
// change reaches the window with the next root layout.
void UIWindowBase::SetMinimumWindowSize(float width, float height) {
    minimumSize_[0] = width;
    minimumSize_[1] = height;
}

// Layers go first, then the root, whose request stays pending while there is no root. Root mode 1
// lets the root find its own size, mode 2 uses the size given to ScheduleLayout, and other modes
// keep the current size.
void UIWindowBase::PerformPendingLayouts() {
    if (redraw_.LayersPending()) PerformLayerLayouts();
    if (!redraw_.RootPending() || !root_) return;
    const PRect before = root_->Frame();
    const bool inPlace = redraw_.RootMode() != 1 && redraw_.RootMode() != 2;
    if (redraw_.RootMode() == 1) {
        root_->SetPreferredSize(-1, -1);
        root_->Relayout(0, 0);
    } else if (redraw_.RootMode() == 2) {
        PPoint size = redraw_.LayoutSize();
        root_->Relayout(size.x, size.y);
    } else {
        root_->Relayout(root_->Frame().Width(), root_->Frame().Height());
    }
    // Element sizes are scaled and window sizes are not, hence the divisions. At scale 2 a root
    // minimum of 600 becomes a window limit of 300, while a set minimum of 400 is passed on as
    // 400.
    float s = displayScale_;
    SetSizeLimits(minimumSize_[0] > 0 ? minimumSize_[0] : root_->MinW() / s, root_->MaxW() / s,
                  minimumSize_[1] > 0 ? minimumSize_[1] : root_->MinH() / s, root_->MaxH() / s);
    // Fitting only shrinks: a 1200 by 700 root on a 1000 by 800 display becomes 1000 by 700.
    if ((flags_ & UI_WINDOW_FIT_DISPLAY) && displayBounds_) {
        PRect display = displayBounds_(this);
        PRect f = root_->Frame();
        float w = std::min(display.Width(), f.Width()), h = std::min(display.Height(), f.Height());
        if (w != f.Width() || h != f.Height()) {
            root_->LayoutChildren(w, h);
            root_->ResizeTo(w, h, true);
        }
    }
    PRect f = root_->Frame();
    // A layout in place keeps the size the window gave the root, unless its limits changed
    // it. Asking the window for that size again would undo a newer one on its way there:
    // the root takes a new size only once the window's event about it arrives.
    if (!inPlace || f.Width() != before.Width() || f.Height() != before.Height())
        ResizeWindow(f.Width() / s, f.Height() / s);
    if (!HasQuit() && LockWindow()) {
        AllocateBitmap(static_cast<int>(f.Width() / s), static_cast<int>(f.Height() / s));
        UnlockWindow();
    }
    redraw_.RootDone();
}

void UIWindowBase::SetSize(float width, float height) {
    width_ = width;
    height_ = height;
    if (root_) {
        root_->ResizeTo(width, height, false);
        ScheduleLayout(root_, 0, PPoint());
    }
}

// Takes the size in window units: at scale 2, a width of 400 lays the root out at 800. Without
// relayout only the bitmap changes.
void UIWindowBase::WindowResized(int width, int height, bool relayout) {
    if (!HasQuit() && LockWindow()) {
        AllocateBitmap(width, height);
        UnlockWindow();
    }
    if (!relayout) return;
    float s = displayScale_;
    float w = static_cast<float>(width) * s, h = static_cast<float>(height) * s;
    for (layer_info* layer : layers_) {
        if (!(layer->flags & LAYER_FOLLOWS_WINDOW_SIZE) || !layer->element) continue;
        layer->needsLayout = true;
        layer->requestingElement = nullptr;
        redraw_.ScheduleLayers();
        ResizeLayerRecord(layer, w, h);
    }
    if (root_ && !HasQuit() && LockWindow()) {
        root_->Relayout(w, h);
        // Relayout may stop at the root's limits, so the frame is then set to the window's exact
        // size.
        PRect f = root_->Frame();
        f.right = f.left + w;
        f.bottom = f.top + h;
        root_->SetFrame(f);
        FlushRect(redraw_.Merge(f, true));
        UnlockWindow();
    }
}

// Layouts run before the dirty rectangle is taken, so areas they invalidate are drawn in this same
// pass. False means the lock was not obtained; true does not mean that something was drawn.
bool UIWindowBase::Render(PBufferWindow& bitmap) {
    if (!LockWindow()) return false;
    PerformPendingLayouts();
    bool pending;
    PRect dirty = redraw_.Take(&pending);
    if (pending) DrawArea(dirty, bitmap);
    UnlockWindow();
    return true;
}

// Expects the window lock to be held, as Invalidate does.
void UIWindowBase::RenderRect(PRect area) {
    rendered_ = 0;
    if (!root_) return;
    bool pending;
    PRect dirty = redraw_.Take(&pending);
    if (!pending) return;
    PBufferWindow* bitmap = Bitmap();
    if (!bitmap) return;
    // The taken rectangle may include areas merged by other calls, so the union is drawn;
    // otherwise those areas would be lost.
    if (dirty.IsValid()) area = area.IsValid() ? (area | dirty) : dirty;
    DrawArea(area, *bitmap);
}

// Paints back to front: the root tree, the layers from index 0 up, then the running text edit. The
// caller's clip is put back at the end.
void UIWindowBase::DrawArea(PRect area, PBufferWindow& bitmap) {
    rendered_ = 0;
    PRect whole(bitmap.origin.x, bitmap.origin.y,
                bitmap.origin.x + static_cast<float>(bitmap.width),
                bitmap.origin.y + static_cast<float>(bitmap.height));
    area = area & whole;
    if (!area.HasArea() || !bitmap.pixels) return;
    PRect saved = bitmap.clip;
    if (root_) RenderElement(root_, area, bitmap);
    for (int i = 0; i < layers_.Count(); ++i) {
        layer_info* layer = layers_.At(i);
        if (!layers_.Shown(*layer)) continue;
        // A dimming layer needs no element or buffer. It is a black fill whose alpha comes from
        // the opacity: 0.5 gives 127, so the colour is 0x7F000000.
        if (layer->flags & LAYER_DIMMING) {
            bitmap.clip = area;
            uint32_t alpha = static_cast<uint32_t>(std::clamp(layer->opacity, 0.0f, 1.0f) * 255.0f);
            bitmap.FillRect(whole, 1, alpha << 24);
            continue;
        }
        if (!RenderLayerToBuffer(i, area)) continue;
        PRect r = area & layer->element->Frame();
        r.left = std::max(r.left, 0.0f);
        r.top = std::max(r.top, 0.0f);
        if (!r.IsValid()) continue;
        bitmap.clip = r;
        // Opacity is applied once to the finished layer picture, so overlapping elements inside it
        // do not show through one another.
        int32_t opacity = static_cast<int32_t>(std::clamp(layer->opacity, 0.0f, 1.0f) * 255.0f);
        bitmap.DrawBitmapAlpha(&layer->buffer, layer->buffer.Frame(), 1, opacity);
    }
    RenderTextEditing(bitmap, area);
    bitmap.clip = saved;
}

// Draws the element, then its children, then its overlay. Children inherit the reduced rectangle,
// so each level can only narrow it, except under the override below.
void UIWindowBase::RenderElement(UIElement* element, const PRect& area, PBufferWindow& bitmap) {
    if (element->HideCount() > 0) return;
    PRect r = element->Frame() & area;
    // An invalid clip means no clip, while a valid one without area hides the element and its
    // whole subtree.
    PRect clip = element->ClipRect();
    if (clip.IsValid()) {
        if (!clip.HasArea()) return;
        r = r & clip;
    }
    uint32_t flags = element->Flags();
    if (flags & UI_WILL_DRAW) {
        if (!r.IsValid() || !bitmap.pixels) return;
        bitmap.clip = r;
        element->Render(&bitmap);
        ++rendered_;
    }
    bool restricts = (flags & UI_RESTRICT_CHILDREN_CLIPPING_RECT) != 0;
    for (UIElement* child : element->Children()) {
        PRect f = child->Frame();
        // Children outside the area are skipped without a call.
        if (!(f.left < area.right && area.left < f.right && f.top < area.bottom &&
              area.top < f.bottom))
            continue;
        if (child->HideCount() > 0) continue;
        PRect childArea = r;
        // The override replaces the inherited rectangle and is cut only by the area, so it can
        // reach past this element's frame.
        if (restricts && childClip_.IsValid() && (!childClipElement_ || childClipElement_ == child))
            childArea = childClip_ & area;
        RenderElement(child, childArea, bitmap);
    }
    // The override serves one pass and must be set again for the next.
    if (restricts) childClip_ = PRect();
    if ((flags & UI_RENDER_OVERLAY) && r.IsValid()) {
        // The children have changed the clip by now, so it is set again.
        bitmap.clip = r;
        element->RenderOverlay(&bitmap);
    }
}

// A null child applies the clip to all children of the restricting element; an invalid clip turns
// the override off.
void UIWindowBase::SetChildClipOverride(PRect clip, UIElement* child) {
    childClip_ = clip;
    childClipElement_ = child;
}

void UIWindowBase::NotifyScaleChanged() {
    UIWindowLockGuard guard(this, true);
    if (root_) root_->PropagateScaleChanged();
}

// Redraws the whole layer, even when the area touches only part of it. False tells DrawArea that
// there is nothing to blend.
bool UIWindowBase::RenderLayerToBuffer(int index, PRect area) {
    layer_info* layer = LayerAt(index);
    if (!layer || !layer->element || layer->opacity <= 0 || (layer->flags & LAYER_DIMMING))
        return false;
    PRect frame = layer->element->Frame().RoundOut();
    if (!(frame & area).IsValid() || !frame.HasArea()) return false;
    size_t w = static_cast<size_t>(frame.IntegerWidth()),
           h = static_cast<size_t>(frame.IntegerHeight());
    // A 100 by 50 layer needs 5000 pixels and gets 110 by 60, or 6600, so growing to 105 by 55
    // (5775) still fits. The storage never shrinks here.
    if (layer->pixels.size() < w * h)
        layer->pixels.resize((w + kLayerBufferSlack) * (h + kLayerBufferSlack));
    layer->buffer.SetTo(frame, frame, 4, layer->pixels.data());
    // The storage still holds the last picture, which would remain wherever no element paints.
    layer->buffer.FillRect(frame, 0, 0);
    RenderElementToBuffer(&layer->buffer, layer->element, frame.LeftTop());
    // Runs before DrawArea blends the buffer into the window.
    if (layer->afterRender) layer->afterRender(layer->id);
    return true;
}

void UIWindowBase::RenderElementToBuffer(PBufferWindow* buffer, UIElement* element, PPoint offset) {
    if (element->Flags() & UI_WILL_DRAW) element->Render(buffer);
    PRect saved = buffer->clip;
    // The frame limits the children, not the element itself, which has already drawn. Nested
    // limits intersect, and restoring the clip afterwards keeps them from cutting siblings.
    if (element->Flags() & UI_RESTRICT_CHILDREN_CLIPPING_RECT)
        buffer->clip = saved & element->Frame();
    for (UIElement* child : element->Children())
        if (child->HideCount() == 0) RenderElementToBuffer(buffer, child, offset);
    buffer->clip = saved;
}
