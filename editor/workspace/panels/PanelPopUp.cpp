// A panel's pop-up over its module.

#include "editor/workspace/panels/PanelPopUp.h"

#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"

// Tracks one modal layer by its id and a watcher on its window. Open closes the previous layer
// first, then keeps the window and the id only if a new layer was made; otherwise it deletes the
// content itself. Close and IsOpen treat an id of 0 or a missing window as nothing open.
void PanelPopUp::Open(UIButton* button, UIElement* content, const char* title) {
    Close();
    UIWindowBase* window = button != nullptr ? button->Window() : nullptr;
    const layer_id layer =
        window != nullptr
            ? window->OpenStandardModalLayer(button->Frame(), 0, content, title, 0, 0, nullptr,
                                             true, false, false, false, -1, -1, nullptr, nullptr)
            : 0;
    if (layer == 0) {
        delete content;
        return;
    }
    window_.Reset(window);
    layer_ = layer;
}

void PanelPopUp::Close() {
    const layer_id layer = layer_;
    // Both members are cleared before the layer closes, so a Close reached again from there
    // returns early.
    layer_ = 0;
    UIWindowBase* window = window_.Get();
    window_.Reset();
    if (layer == 0 || window == nullptr) return;
    // Layer ids are never reused: one the user closed is simply not found.
    UIWindowScopedLock lock(window);
    if (lock.Held()) window->CloseLayer(layer, true, true);
}

bool PanelPopUp::IsOpen() {
    UIWindowBase* window = window_.Get();
    if (layer_ == 0 || window == nullptr) return false;
    UIWindowScopedLock lock(window);
    return lock.Held() && window->HasLayer(layer_);
}
