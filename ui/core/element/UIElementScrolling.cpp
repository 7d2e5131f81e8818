// The data-position record of UIElement: scrolling over a data rectangle.
#include <cmath>

#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementHost.h"

namespace {
// Scales are pixels per data unit; a non-positive one would divide by zero or flip the view.
float UsableScale(float scale) {
    // The comparison also fails for NaN, so that becomes 1 as well.
    return scale > 0 ? scale : 1;
}

// Splits a position into a whole number and what rounding took off, so that the two always add up
// to the request. Halves round upwards: 10.7 is stored as 11 with remainder -0.3, and 2.5 as 3
// with remainder -0.5.
void StoreRounded(UIDataPosition& r, PPoint where) {
    r.position = PPoint(std::floor(where.x + 0.5f), std::floor(where.y + 0.5f));
    r.remainder = where - r.position;
}

// A bar that is null or not in a window is skipped, so callers needn't test for either.
void InvalidateBar(UIElement* bar) {
    if (bar && bar->Host()) bar->Host()->HostInvalidate(bar->Frame(), 0, nullptr);
}
}  // namespace

// Looks one level up only: it takes the parent's own record, even if the parent carries the flag
// too. Without a parent the flag has no effect. The result is null until something has been
// written, so readers must check it.
UIDataPosition* UIElement::Record() const {
    if ((flags_ & UI_USE_PARENTS_DATAPOSITION) && parent_) return parent_->dataPosition_.get();
    return dataPosition_.get();
}

// Must choose the same element as Record, or a value written here would not be read back.
UIDataPosition& UIElement::RecordForWriting() {
    if ((flags_ & UI_USE_PARENTS_DATAPOSITION) && parent_) return parent_->OwnRecordForWriting();
    return OwnRecordForWriting();
}

UIDataPosition& UIElement::OwnRecordForWriting() {
    if (!dataPosition_) dataPosition_ = std::make_unique<UIDataPosition>();
    return *dataPosition_;
}

// Without a record the rectangle is a default one and the scales are left untouched, so a caller
// should initialise them beforehand.
PRect* UIElement::DataRect(PRect* out, float* scaleX, float* scaleY) const {
    UIDataPosition* r = Record();
    if (!r) {
        *out = PRect();
        return out;
    }
    *out = r->dataRect;
    if (scaleX) *scaleX = r->scaleX;
    if (scaleY) *scaleY = r->scaleY;
    return out;
}

// Not a pure read: it pulls the stored position back into the data rectangle, and SetDataPosition
// and SetDataRect call it just for that. An invalid data rectangle is returned as it is, with the
// position left alone.
PRect* UIElement::VisibleDataRect(PRect* out) {
    UIDataPosition* r = Record();
    if (!r || !r->dataRect.IsValid()) {
        *out = r ? r->dataRect : PRect();
        return out;
    }
    // Insets are in frame pixels, so they come off before the division turns pixels into data
    // units.
    float visibleW = (frame_.Width() - r->insets.left - r->insets.right) / r->scaleX;
    float visibleH = (frame_.Height() - r->insets.top - r->insets.bottom) / r->scaleY;
    PPoint& p = r->position;
    float right = p.x + visibleW;
    // With data from 0 to 1000 and 100 units visible, position 950 would end at 1050; it moves
    // back to 900 and the right edge becomes 1000.
    if (right > r->dataRect.right) {
        p.x -= right - r->dataRect.right;
        right = r->dataRect.right;
    }
    float bottom = p.y + visibleH;
    if (bottom > r->dataRect.bottom) {
        p.y -= bottom - r->dataRect.bottom;
        bottom = r->dataRect.bottom;
    }
    // Has to follow the right and bottom corrections, which can push the position below the start
    // when the data is smaller than the view. With data 0 to 50 and 100 units visible, position 0
    // first becomes -50 and is put back to 0 here.
    if (r->dataRect.left > p.x) p.x = r->dataRect.left;
    if (r->dataRect.top > p.y) p.y = r->dataRect.top;
    *out = PRect(p.x, p.y, right, bottom);
    return out;
}

PRect* UIElement::ViewportRect(PRect* out) const {
    *out = frame_;
    if (UIDataPosition* r = Record()) {
        out->left += r->insets.left;
        out->top += r->insets.top;
        out->right -= r->insets.right;
        out->bottom -= r->insets.bottom;
    }
    return out;
}

PPoint UIElement::DataPosition() const {
    UIDataPosition* r = Record();
    return r ? r->position : PPoint();
}

// Adds back what rounding took off, so that small scroll steps can build up instead of being lost.
PPoint UIElement::PreciseDataPosition() const {
    UIDataPosition* r = Record();
    return r ? r->position + r->remainder : PPoint();
}

void UIElement::SetDataPosition(PPoint where, bool clamp) {
    UIDataPosition& r = RecordForWriting();
    PPoint old = r.position;
    StoreRounded(r, where);
    if (clamp) {
        PRect ignored;
        VisibleDataRect(&ignored);
    }
    // Compared after clamping, so a request past the end that lands on the old position repaints
    // no bar. The element itself is not invalidated here.
    if (r.position != old) {
        InvalidateBar(r.horizontalBar);
        InvalidateBar(r.verticalBar);
    }
}

void UIElement::SetDataRect(PRect rect, float scaleX, float scaleY, bool invalidate) {
    UIDataPosition& r = RecordForWriting();
    // Copied before the record is overwritten, since the comparisons below need the former edges.
    PRect old = r.dataRect;
    r.dataRect = rect;
    r.scaleX = UsableScale(scaleX);
    r.scaleY = UsableScale(scaleY);
    PRect ignored;
    VisibleDataRect(&ignored);
    bool changed = old.left != rect.left || old.top != rect.top || old.right != rect.right ||
                   old.bottom != rect.bottom;
    if (invalidate && changed && attached_) Invalidate(false);
    // Each bar depends only on the edges along its own axis, and is repainted even when the caller
    // passed false for invalidate.
    if (r.horizontalBar && (old.left != rect.left || old.right != rect.right))
        InvalidateBar(r.horizontalBar);
    if (r.verticalBar && (old.top != rect.top || old.bottom != rect.bottom))
        InvalidateBar(r.verticalBar);
}

// Works on this element's own record even when the flag points at the parent's, and unlike
// SetDataRect it invalidates the element every time.
void UIElement::SetOwnDataRect(PRect rect, float scaleX, float scaleY) {
    UIDataPosition& r = OwnRecordForWriting();
    PRect old = r.dataRect;
    r.dataRect = rect;
    r.scaleX = UsableScale(scaleX);
    r.scaleY = UsableScale(scaleY);
    ClampOwnDataPosition();
    Invalidate(false);
    if (r.horizontalBar && (old.left != rect.left || old.right != rect.right))
        InvalidateBar(r.horizontalBar);
    if (r.verticalBar && (old.top != rect.top || old.bottom != rect.bottom))
        InvalidateBar(r.verticalBar);
}

// Leaves the repainting of linked bars to the caller, unlike SetDataPosition.
void UIElement::StoreDataPosition(PPoint where, bool clamp) {
    StoreRounded(OwnRecordForWriting(), where);
    if (clamp) ClampOwnDataPosition();
}

void UIElement::ClampOwnDataPosition() {
    UIDataPosition* r = dataPosition_.get();
    if (!r || !r->dataRect.IsValid()) return;
    float maxX = frame_.Width() - r->dataRect.Width();
    if (r->position.x > maxX) r->position.x = maxX < 0 ? 0 : maxX;
    float maxY = frame_.Height() - r->dataRect.Height();
    if (r->position.y > maxY) r->position.y = maxY < 0 ? 0 : maxY;
}

void UIElement::SetDataInsets(PRect insets) {
    RecordForWriting().insets = insets;
}

// Scales and position stay as they were; the position is not fitted to the new rectangle until a
// later call clamps it.
void UIElement::SetDataRectOnly(PRect rect) {
    RecordForWriting().dataRect = rect;
}

// Bars belong to this element's own record, whatever the flag says, which is also where
// LinkedScrollbar and ForwardToLinkedBars look. Null unlinks that axis.
UIElement* UIElement::LinkScrollbars(UIElement* horizontal, UIElement* vertical) {
    UIDataPosition& r = OwnRecordForWriting();
    r.horizontalBar = horizontal;
    r.verticalBar = vertical;
    return this;
}

UIElement* UIElement::LinkedScrollbar(bool vertical) const {
    if (!dataPosition_) return nullptr;
    return vertical ? dataPosition_->verticalBar : dataPosition_->horizontalBar;
}

void UIElement::DataPositionAfterResize() {
    if (!dataPosition_ || !dataPosition_->dataRect.IsValid()) return;
    if (flags_ & UI_KEEP_DATA_POSITION_ON_RESIZE) {
        StoreRounded(*dataPosition_, PreciseDataPosition());
        ClampOwnDataPosition();
    } else {
        // Storing the current position again makes the clamp run against the new frame size, and
        // repaints the bars if it moved.
        SetDataPosition(DataPosition(), true);
    }
}
