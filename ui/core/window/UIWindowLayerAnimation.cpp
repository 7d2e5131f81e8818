// The ready-made layer animation: fades, moves or resizes a layer and may close it at the end.
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"

void UIWindowBase::AnimateLayer(layer_id id, bigtime_t duration, bool fade, float fromOpacity,
                                float toOpacity, bool move, bool relayout, PRect from, PRect to,
                                bool closeAtEnd, bool deleteElement, bool easeOut) {
    AnimateLayerAt(id, Now(), duration, fade, fromOpacity, toOpacity, move, relayout, from, to,
                   closeAtEnd, deleteElement, easeOut);
}

// Packs the settings into a heap record that LayerAnimationStep reads on each step. Does nothing
// when the layer is not found.
void UIWindowBase::AnimateLayerAt(layer_id id, bigtime_t start, bigtime_t duration, bool fade,
                                  float fromOpacity, float toOpacity, bool move, bool relayout,
                                  PRect from, PRect to, bool closeAtEnd, bool deleteElement,
                                  bool easeOut) {
    layer_info* layer = FindLayer(id);
    if (!layer) return;
    auto* record =
        new UILayerAnimation{layer,    this, duration, fade,       fromOpacity,   toOpacity, move,
                             relayout, from, to,       closeAtEnd, deleteElement, easeOut,   0};
    layer->animating = true;
    UIAnimation* added = AddAnimationCallbackAt(LayerAnimationStep, start, duration, record);
    // Merged into a running animation, refused, or added: only an added one keeps the record.
    if (!added || added->userData != record) delete record;
}

// Applies one step: works out progress from the elapsed time, sets opacity and frame, then redraws
// what changed. The step at full duration also frees the record and may close the layer.
bool UIWindowBase::LayerAnimationStep(void* data, bigtime_t elapsed) {
    auto* record = static_cast<UILayerAnimation*>(data);
    if (!record || !record->layer) return false;
    UIWindowBase* window = record->window;
    layer_info* layer = record->layer;
    // The layer may have been disposed of since the last step, so its pointer is only compared
    // with the list before anything is read through it.
    if (!window->layers_.Contains(layer)) return true;
    ++record->steps;
    UIElement* element = layer->element;
    PRect cur;
    // A dimming layer may have no element; it then covers the whole window and only its opacity
    // can animate.
    if (element)
        cur = element->Frame();
    else if (layer->flags & LAYER_DIMMING)
        cur = window->Bounds();
    else
        return false;
    double t = record->Progress(elapsed);
    bool changed = false;
    if (record->fade) {
        float previous = layer->opacity;
        layer->opacity = record->OpacityAt(t);
        layer->opacityChange = record->toOpacity - record->fromOpacity;
        changed = layer->opacity != previous;
    }
    PRect area = cur;
    if (record->move && element) {
        PRect n = record->FrameAt(t);
        // The redraw covers both places: a frame going from 0..100 to 20..120 redraws 0..120,
        // which also clears the strip it left.
        area = n | cur;
        changed = changed || n.left != cur.left || n.top != cur.top || n.right != cur.right ||
                  n.bottom != cur.bottom;
        if (window->LockWindow()) {
            element->MoveTo(n.LeftTop(), false);
            if (record->relayout)
                element->Relayout(n.Width(), n.Height());
            else
                element->ResizeTo(n.Width(), n.Height(), false);
            window->UnlockWindow();
        }
    }
    // Only an elapsed time exactly equal to the duration counts as the last step.
    if (elapsed == record->duration) {
        if (record->closeAtEnd) {
            if (window->LockWindow()) {
                // The flags are read first because RemoveLayerRecord disposes of the layer. Unlike
                // CloseLayerRecord, it does not remove the layer's animations; this step frees its
                // own record.
                if (layer->flags & LAYER_MODAL) area = window->Bounds();
                window->RemoveLayerRecord(layer, record->deleteElement);
                delete record;
                window->Invalidate(area, 1, nullptr);
                window->UnlockWindow();
            }
            return false;
        }
        delete record;
        layer->animating = false;
        window->Invalidate(area, 1, nullptr);
        return true;
    }
    // A step that altered neither opacity nor frame costs no redraw.
    if (changed) window->Invalidate(area, 1, nullptr);
    return true;
}
