// Changing layers in place: replacing their element, moving and resizing them, their
// flags and handlers, and finding the layer that holds an element.
#include <algorithm>

#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"

namespace {
// Moves leave a margin of redraw around the old and new places.
constexpr float kMoveRedrawMargin = 10;
}  // namespace

// Lookup and swap share one hold of the lock, so no other thread can close the layer in between.
// SwapLayerElement takes a further level of the same recursive lock.
void UIWindowBase::ReplaceLayerElement(layer_id id, UIElement* element) {
    if (!LockWindow()) return;
    if (layer_info* layer = FindLayer(id)) SwapLayerElement(layer, element);
    UnlockWindow();
}

// Deletes the old element and puts the new one at its top left corner, at its preferred size. A
// null element leaves the layer in the list, empty. Without an old element the new one goes to the
// window's origin.
void UIWindowBase::SwapLayerElement(layer_info* layer, UIElement* element) {
    if (!layer || !LockWindow()) return;
    AssertLockedByCaller();
    UIElement* old = layer->element;
    PRect before = old ? old->Frame() : PRect(0, 0, 0, 0);
    layer->element = element;
    if (old) {
        // Mouse tracking must drop its pointers into the old tree before that tree is deleted.
        ForgetTrackedBelow(old);
        old->DetachFromWindow();
        delete old;
    }
    if (!element) {
        UnlockWindow();
        return;
    }
    element->MoveTo(PPoint(0, 0), false);
    element->ComputeLimits();
    element->ResizeTo(element->PrefW(), element->PrefH(), false);
    element->LayoutChildren(element->PrefW(), element->PrefH());
    element->MoveTo(before.LeftTop(), false);
    element->AttachToWindow(this);
    PRect now = element->Frame();
    // Covers the larger of both sizes from the shared corner: 100 by 40 replaced by 80 by 60
    // redraws 100 by 60.
    Invalidate(PRect(before.left, before.top, before.left + std::max(before.Width(), now.Width()),
                     before.top + std::max(before.Height(), now.Height())),
               0, nullptr);
    UnlockWindow();
}

void UIWindowBase::MoveLayerTo(layer_id id, PPoint where) {
    MoveLayerRecord(FindLayer(id), where);
}

void UIWindowBase::MoveLayerRecord(layer_info* layer, PPoint where) {
    if (!IsLayerListed(layer) || !layer->element) return;
    PRect r = layer->element->Frame();
    PRect n = PRect(r).OffsetTo(where);
    // A move keeps the size, so comparing the corner is enough to skip a move to the same place.
    if (n.left == r.left && n.top == r.top) return;
    layer->element->MoveTo(where, false);
    Invalidate((r | n).InsetCopy(-kMoveRedrawMargin, -kMoveRedrawMargin), 1, nullptr);
}

void UIWindowBase::ResizeLayer(layer_id id, float width, float height) {
    ResizeLayerRecord(FindLayer(id), width, height);
}

// A negative width or height keeps that dimension: a 200 by 100 layer given -1 and 50 becomes 200
// by 50. The top left corner is the fixed point.
void UIWindowBase::ResizeLayerRecord(layer_info* layer, float width, float height) {
    if (!IsLayerListed(layer) || !layer->element) return;
    PRect old = layer->element->Frame();
    PRect n = old;
    if (width >= 0) n.right = n.left + width;
    if (height >= 0) n.bottom = n.top + height;
    if (HasQuit() || !LockWindow()) return;
    layer->element->Relayout(n.Width(), n.Height());
    Invalidate(n | old, 1, nullptr);
    UnlockWindow();
}

// The caller passes the frame from before its change, so that a layer that shrank or moved also
// clears the area it gave up.
void UIWindowBase::InvalidateLayerChange(layer_info* layer, PRect oldFrame) {
    if (!layer || !layer->element || !LockWindow()) return;
    Invalidate(oldFrame | layer->element->Frame(), 1, nullptr);
    UnlockWindow();
}

UIElement* UIWindowBase::GetLayer(layer_id id, PPoint* where, float* opacity,
                                  PBufferWindow** buffer, bool* modal) {
    return GetLayerInfo(FindLayer(id), where, opacity, buffer, modal);
}

UIElement* UIWindowBase::GetLayer(layer_id id, PPoint* where, float* opacity, bool* modal) {
    return GetLayer(id, where, opacity, nullptr, modal);
}

// Each output pointer may be null. An unlisted layer returns null with the outputs untouched,
// while a listed layer without an element also returns null but fills them. The buffer output
// points at the layer's own field and is valid only while the layer exists.
UIElement* UIWindowBase::GetLayerInfo(layer_info* layer, PPoint* where, float* opacity,
                                      PBufferWindow** buffer, bool* modal) {
    if (!IsLayerListed(layer)) return nullptr;
    if (where) *where = layer->element ? layer->element->Frame().LeftTop() : PPoint();
    if (opacity) *opacity = layer->opacity;
    if (buffer) *buffer = &layer->buffer;
    if (modal) *modal = (layer->flags & LAYER_MODAL) != 0;
    return layer->element;
}

layer_id UIWindowBase::LayerIdContaining(const UIElement* element) {
    layer_info* layer = layers_.Holding(element);
    return layer ? layer->id : 0;
}

// Replaces the whole set of flags rather than adding to it, and asks for no redraw.
void UIWindowBase::SetLayerRecordFlags(layer_info* layer, uint32_t flags) {
    if (layer) layer->flags = flags;
}
