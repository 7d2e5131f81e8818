// The scroll bar's zoom: the thumb's end squares as handles that resize the thumb and report
// the visible extent it stands for, and the toggle between a zoomed view and the whole.
#include <algorithm>
#include <cmath>

#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/widgets/UIScrollbar.h"
#include "ui/widgets/WidgetWindow.h"

void UIScrollbar::SetZoomCallback(UIScrollZoomCallback callback, void* userData) {
    zoomCallback_ = callback;
    zoomUserData_ = userData;
}

// Handles are squares of side thickness_ at the thumb's ends. With thickness 14 and a thumb from
// 100 to 200, 186 onward is the end handle and below 114 the start handle. The end is tested
// first, so it wins where a short thumb makes the squares overlap.
int32_t UIScrollbar::ZoomHandleAt(PPoint point) const {
    if (!thumbRect_.Contains(point)) return -1;
    const float start = AlongStart(thumbRect_), end = start + AlongExtent(thumbRect_);
    const float at = Along(point);
    if (at >= std::max(end - thickness_, start)) return 0;
    if (at < std::min(start + thickness_, end)) return 1;
    return -1;
}

void UIScrollbar::ShowZoomHandleCursor(PPoint point, bool inside) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    // Skipped during a drag, when DragZoomHandle writes thumbRect_ itself.
    if (!zoomDragActive_) ThumbRect();
    const bool overHandle = inside && ZoomHandleAt(point) >= 0;
    const int32_t along = IsVertical() ? UI_CURSOR_RESIZE_VERTICAL : UI_CURSOR_RESIZE_HORIZONTAL;
    SetMouseCursor(overHandle ? along : UI_CURSOR_ARROW, window);
}

// Loops here until the buttons are released. Each move is measured from the press and applied to
// the thumb edges as they were then, so clamped travel does not accumulate.
void UIScrollbar::DragZoomHandle(PPoint press, int32_t buttons, int32_t handle) {
    UIWindowBase* window = Window();
    zoomDragActive_ = true;
    const float trackStart = AlongStart(Frame()) + AlongExtent(arrow1Rect_);
    const float track = TrackLength();
    const float trackEnd = trackStart + track;
    const float start0 = AlongStart(thumbRect_), end0 = start0 + AlongExtent(thumbRect_);
    PPoint pointer = press, last = press;
    int32_t held = buttons;
    while (held != 0) {
        if (pointer != last && track > 0) {
            last = pointer;
            // While bit 2 is held the edge moves a tenth as far: 50 units of travel shift it by 5.
            const float d = (Along(pointer) - Along(press)) * ((held & 2) != 0 ? 0.1f : 1.0f);
            float start = start0, end = end0;
            // The inner min and max keep the clamp bounds in order when minZoomThumb_ does not fit
            // in the track; std::clamp is undefined if the low bound exceeds the high one.
            if (handle == 0)
                end = std::clamp(end0 + d, std::min(start + minZoomThumb_, trackEnd), trackEnd);
            else
                start =
                    std::clamp(start0 + d, trackStart, std::max(end - minZoomThumb_, trackStart));
            if (IsVertical())
                thumbRect_.top = start, thumbRect_.bottom = end;
            else
                thumbRect_.left = start, thumbRect_.right = end;
            if (zoomCallback_ != nullptr && end > start) {
                PRect visible = target_->Frame();
                if (!offsetMode_) target_->VisibleDataRect(&visible);
                // Rounded to a whole number: 100 visible on a track of 200 with a thumb of 50
                // gives 100 * 200 / 50 = 400.
                zoomCallback_(std::floor(AlongExtent(visible) * track / (end - start) + 0.5f),
                              (start - trackStart) / track, zoomUserData_, handle);
            }
            InvalidateMoved();
        }
        WidgetLoopPause(window, dragPoll_);
        WidgetMouse(window, &pointer, &held);
    }
    zoomDragActive_ = false;
    Invalidate(false);
}

void UIScrollbar::SaveZoomState() {
    if (target_ == nullptr) return;
    target_->DataRect(&savedDataRect_);
    savedPosition_ = target_->DataPosition();
}

// Does nothing until a valid rectangle is saved. The saved values are kept, so ToggleZoom can read
// them afterwards.
void UIScrollbar::RestoreZoomState() {
    if (target_ == nullptr || !savedDataRect_.IsValid()) return;
    if (offsetMode_) {
        target_->SetOwnDataRect(savedDataRect_, 1, 1);
        target_->StoreDataPosition(savedPosition_, true);
    } else {
        target_->SetDataRect(savedDataRect_, 1, 1, true);
        target_->SetDataPosition(savedPosition_, true);
    }
}

// Zooms out to the whole extent (remembering the view) or back to the remembered view.
void UIScrollbar::ToggleZoom() {
    float fraction = 0, proportion = 1;
    ScrollFraction(&fraction, &proportion);
    // Fraction 0 with proportion 1 means the whole is in view. Any other view, or having none
    // saved, takes the zoom-out path.
    if (fraction != 0 || proportion != 1 || !savedDataRect_.IsValid()) {
        SaveZoomState();
        PRect viewport;
        target_->ViewportRect(&viewport);
        zoomCallback_(AlongExtent(offsetMode_ ? target_->Frame() : viewport), 0, zoomUserData_, 2);
        return;
    }
    RestoreZoomState();
    // A saved position of 30 in an extent of 120 reports 0.25.
    const float extent = AlongExtent(savedDataRect_);
    zoomCallback_(extent, extent > 0 ? Along(savedPosition_) / extent : 0, zoomUserData_, 2);
}
