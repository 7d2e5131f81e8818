// Window layers: element trees floating above the window body. The stack keeps the
// records; the window opens, closes, shows, hides and lays them out.
#include <algorithm>
#include <vector>

#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIAnchoredBubble.h"
#include "ui/core/window/UIWindowBase.h"

namespace {
constexpr uint32_t kNotifyHide = 0x48696465;  // 'Hide'

void NotifyHidden(UIElement* e) {
    e->Notify(kNotifyHide);
    for (UIElement* child : e->Children()) NotifyHidden(child);
}

void OffsetTree(UIElement* e, PPoint by) {
    e->MoveTo(e->Frame().LeftTop() + by, false);
}
}  // namespace

// Measures and lays out the element at the origin, then places, attaches and draws it. The layer
// is listed even without an element. Returns 0 when the lock is refused, in which case the element
// has not been taken over.
layer_id UIWindowBase::AddLayer(UIElement* element, PPoint where, float opacity, uint32_t flags,
                                uint32_t hint, bool layoutFirst, uint32_t groupMask,
                                layer_id linkedLayer) {
    if (!LockWindow()) return 0;
    AssertLockedByCaller();
    auto* layer = new layer_info;
    layer->element = element;
    layer->opacity = opacity;
    layer->flags = flags;
    layer->groupMask = groupMask;
    layer->linkedLayer = linkedLayer;
    // Menus and pop-ups (modal layers) belong to the element whose press opened them.
    if ((flags & LAYER_MODAL) != 0) {
        if (UIElement* opener = UILayerOpener::Current()) {
            layer->opener.Reset(opener);
            layer->hasOpener = true;
        }
    }
    layers_.Insert(layer);
    if (element) {
        element->MoveTo(PPoint(0, 0), false);
        // Without layoutFirst the element keeps the size it came with; its children are laid out
        // either way.
        if (layoutFirst) {
            element->ComputeLimits();
            element->ResizeTo(element->PrefW(), element->PrefH(), false);
        }
        PRect f = element->Frame();
        element->LayoutChildren(f.Width(), f.Height());
        float w = f.Width(), h = f.Height();
        where = UILayerStack::Place(where, w, h, hint, root_ ? root_->Frame() : Bounds());
        // The element still stands at the origin, so offsetting it by the chosen place puts it
        // exactly there.
        OffsetTree(element, where);
        element->AttachToWindow(this);
        Invalidate(PRect(where.x, where.y, where.x + w, where.y + h), 0, nullptr);
    }
    UnlockWindow();
    return layer->id;
}

// The handler can also receive another layer's id: a closing layer that is linked to this one with
// LAYER_NOTIFY_LINKED_ON_CLOSE passes its own.
void UIWindowBase::SetLayerCloseHandler(layer_id id, std::function<void(layer_id)> handler) {
    if (layer_info* l = FindLayer(id)) l->closeHandler = std::move(handler);
}

void UIWindowBase::ForgetTrackedBelow(UIElement* element) {
    if (!element) return;
    mouse_.ForgetListenersBelow(element);
    mouse_.ForgetTracked(element, true);
}

// Collects ids before closing anything, because closing changes the list being walked. If closing
// the first layer also takes the second, the second id no longer finds a layer and
// CloseLayerRecord ignores the null.
void UIWindowBase::CloseLayersOpenedWithin(const UIElement* tree) {
    if (tree == nullptr) return;
    std::vector<layer_id> closing;
    for (layer_info* l : layers_) {
        // A tree inside the layer itself goes with the layer's own closing.
        if (UILayerOpener::OpenedWithin(*l, tree) && !UILayerStack::TreeContains(tree, l->element))
            closing.push_back(l->id);
    }
    // Each closing may close others (linked layers, pop-ups opened from inside it).
    for (layer_id id : closing) CloseLayerRecord(FindLayer(id), true, true);
}

// Last stage of a closing, for a layer already taken off the list. Pop-ups opened from its tree
// close while that tree still exists. With deleteElement false, the element is only detached and
// stays with the caller, and those pop-ups stay open.
void UIWindowBase::DisposeLayer(layer_info* layer, bool deleteElement) {
    AssertLockedByCaller();
    ForgetTrackedBelow(layer->element);
    if (deleteElement) CloseLayersOpenedWithin(layer->element);
    if (layer->element) {
        layer->element->DetachFromWindow();
        if (deleteElement) delete layer->element;
    }
    delete layer;
}

void UIWindowBase::CloseLayer(layer_id id, bool deleteElement, bool notify) {
    CloseLayerRecord(FindLayer(id), deleteElement, notify);
}

// The full closing: takes the layer off the list, stops its animations, notifies its elements,
// ends overlapping text editing, calls the handler, deals with the linked layer and disposes of
// the record.
void UIWindowBase::CloseLayerRecord(layer_info* layer, bool deleteElement, bool notify) {
    if (!layer) return;
    bool locked = LockWindow();
    // Leaving the list comes first, so a handler that closes the same layer again gets no further
    // than this check.
    if (!layers_.Remove(layer)) {
        if (locked) UnlockWindow();
        return;
    }
    AssertLockedByCaller();
    RemoveAnimationsFor(layer);
    if (layer->element) {
        Invalidate(layer->element->Frame(), 0, nullptr);
        NotifyHidden(layer->element);
    }
    // The handler runs without the lock held here, so that it may lock the window itself.
    if (locked) UnlockWindow();
    // A text field over the closing layer commits; one elsewhere (under a notification
    // that times out, say) keeps going.
    if (layer->element && (TextEditingRect() & layer->element->Frame()).HasArea())
        EndTextEditing(true);
    if (notify && layer->closeHandler) layer->closeHandler(layer->id);
    locked = LockWindow();
    // Looked up only after the handler has run, since the handler may have closed the linked
    // layer. If both link flags are set, notifying wins and the linked layer stays open.
    if (layer_info* linked = FindLayer(layer->linkedLayer)) {
        if (layer->flags & LAYER_NOTIFY_LINKED_ON_CLOSE) {
            if (linked->closeHandler) linked->closeHandler(layer->id);
        } else if (layer->flags & LAYER_CLOSE_LINKED_ON_CLOSE) {
            RemoveLayerRecord(linked, true);
        }
    }
    layer->linkedLayer = 0;
    DisposeLayer(layer, deleteElement);
    if (locked) UnlockWindow();
}

// The shorter closing, for finished animations and linked layers. It calls the handler with the
// lock held and does not follow the layer's own link: if A closes its linked B, a layer C linked
// from B is not closed through that link.
void UIWindowBase::RemoveLayerRecord(layer_info* layer, bool deleteElement) {
    if (!layers_.Remove(layer)) return;
    AssertLockedByCaller();
    if (layer->element) {
        Invalidate(layer->element->Frame(), 0, nullptr);
        NotifyHidden(layer->element);
    } else {
        // Without an element there is no frame to redraw, so the whole window is.
        Invalidate(Bounds(), 0, nullptr);
    }
    if (layer->closeHandler) layer->closeHandler(layer->id);
    DisposeLayer(layer, deleteElement);
}

void UIWindowBase::CloseTopLayer(bool deleteElement) {
    if (!LockWindow()) return;
    if (!layers_.Empty()) CloseLayerRecord(layers_.Top(), deleteElement, true);
    UnlockWindow();
}

// Closes from the top down until the list is empty, so a layer added by a close handler is closed
// too.
void UIWindowBase::CloseAllLayers() {
    if (!LockWindow()) return;
    while (!layers_.Empty()) CloseLayerRecord(layers_.Top(), true, true);
    UnlockWindow();
}

// True only when a modal layer is on top and stays open. One that closes on presses is closed here
// and gives false, as do an empty stack and a top layer that is not modal.
bool UIWindowBase::CloseTopModalLayer() {
    layer_id top = TopLayerID();
    layer_info* layer = FindLayer(top);
    if (!layer) return false;
    bool modal = (layer->flags & LAYER_MODAL) != 0;
    if (modal && (layer->flags & (LAYER_CLOSE_ON_PRESS_INSIDE | LAYER_CLOSE_ON_PRESS_OUTSIDE))) {
        CloseLayerRecord(layer, true, true);
        return false;
    }
    return modal;
}

// Keeps the layer and its element for a later ShowLayer, and does not call the close handler.
void UIWindowBase::HideLayer(layer_id id) {
    layer_info* l = FindLayer(id);
    if (!l) return;
    l->opacity = 0;
    // A fade still running would overwrite the zero opacity at its next step.
    RemoveAnimationsFor(l);
    if (l->element) {
        NotifyHidden(l->element);
        Invalidate(l->element->Frame(), 0, nullptr);
    }
}

// Shows at full opacity, whatever it was before: a layer added at 0.5, then hidden and shown,
// comes back at 1.
void UIWindowBase::ShowLayer(layer_id id) {
    layer_info* l = FindLayer(id);
    if (!l) return;
    RemoveAnimationsFor(l);
    l->opacity = 1;
    if (l->element) Invalidate(l->element->Frame(), 0, nullptr);
}

layer_id UIWindowBase::TopLayerID() {
    if (!LockWindow()) return 0;
    layer_id id = layers_.Empty() ? 0 : layers_.Top()->id;
    UnlockWindow();
    return id;
}

// A missing layer and a layer without flags both give 0.
uint32_t UIWindowBase::GetLayerFlags(layer_id id) {
    layer_info* l = FindLayer(id);
    return l ? l->flags : 0;
}

void UIWindowBase::SetLayerGroups(uint32_t groups) {
    if (layers_.SetGroups(groups)) Invalidate(Bounds(), 0, nullptr);
}

// Only marks the layer; PerformLayerLayouts does the work. Repeated requests before that pass
// merge into one layout, and the last one decides the size mode and the requesting element.
void UIWindowBase::ScheduleLayerLayout(layer_id id, UIElement* element, bool atPreferredSize) {
    layer_info* l = FindLayer(id);
    if (!l) return;
    redraw_.ScheduleLayers();
    l->needsLayout = true;
    l->layoutAtPreferredSize = atPreferredSize;
    l->requestingElement = element;
    // A sleeping platform loop would otherwise not notice the request until something else woke
    // it.
    WakePlatformLoop();
}

void UIWindowBase::RelayoutLayers() {
    for (int i = 0; i < layers_.Count(); ++i) {
        layer_info* l = layers_.At(i);
        if (l->element != nullptr) ScheduleLayerLayout(l->id, nullptr, true);
    }
}

void UIWindowBase::PerformLayerLayouts() {
    for (layer_info* l : layers_) {
        if (!l->needsLayout || !l->element) continue;
        UIElement* e = l->element;
        PRect old = e->Frame();
        auto* bubble =
            (l->flags & LAYER_ANCHORED_BUBBLE) ? dynamic_cast<UIAnchoredBubble*>(e) : nullptr;
        // The tip must be read before the relayout, which can change where the arrow ends up.
        PPoint oldTip = bubble ? bubble->GetArrowPoint() : PPoint();
        if (l->layoutAtPreferredSize)
            e->Relayout(-1, -1);
        else
            e->Relayout(old.Width(), old.Height());
        // Fitting may move or shorten the bubble, so it comes before the redraw, which reads the
        // final frame.
        if (bubble) FitAnchoredBubble(l, bubble, old, oldTip);
        InvalidateLayerChange(l, old);
        l->needsLayout = false;
        l->layoutAtPreferredSize = false;
    }
    redraw_.LayersDone();
}

// Keeps a bubble above the window's bottom edge after a relayout. With a side arrow it slides up
// and the arrow shifts to keep its tip in place; with a top arrow it can only be shortened, and
// only if LAYER_SHORTEN_BUBBLE is set.
void UIWindowBase::FitAnchoredBubble(layer_info* layer, UIAnchoredBubble* bubble, PRect oldFrame,
                                     PPoint oldTip) {
    UIElement* element = layer->element;
    PRect now = element->Frame();
    // std::clamp needs its upper bound to be no less than its lower one, so the minimum wins:
    // limits of 200 and 150 clamp to 200.
    now.right = now.left + std::clamp(now.Width(), element->MinW(),
                                      std::max(element->MinW(), element->MaxW()));
    now.bottom = now.top + std::clamp(now.Height(), element->MinH(),
                                      std::max(element->MinH(), element->MaxH()));
    const float windowBottom = Bounds().bottom;
    const int32_t side = bubble->ArrowSideValue();
    if (side == UIAnchoredBubble::kLeft || side == UIAnchoredBubble::kRight) {
        if (element->Frame().bottom > windowBottom) {
            // With the window bottom at 600, a bubble 200 high at top 450 moves to top 400. If its
            // tip was 100 below the top, at 550, the arrow then moves down by 50.
            now.OffsetTo(now.left, windowBottom - now.Height());
            element->MoveTo(now.LeftTop(), false);
        }
        // Also when it did not move: a taller bubble puts the same arrow position lower.
        bubble->MoveArrowByY((oldFrame.top + oldTip.y) - (now.top + bubble->GetArrowPoint().y));
    } else if (side == UIAnchoredBubble::kTop && (layer->flags & LAYER_SHORTEN_BUBBLE)) {
        // A bubble 200 high that ends at 630 in a window ending at 600 overflows by 30 and is laid
        // out again at 170.
        const float overflow = element->Frame().bottom - windowBottom;
        if (overflow > 0)
            element->Relayout(element->Frame().Width(), element->Frame().Height() - overflow);
    }
}
