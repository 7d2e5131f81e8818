/*
 * Remembers the layers opened in one window, in opening order, so that those still open can be
 * closed newest first.
 */
#include "ui/core/window/UIPopupLayers.h"

#include <utility>

#include "ui/core/window/UIWindowBase.h"

void UIPopupLayers::Keep(UIWindowBase* window, int32_t layer) {
    if (window == nullptr || layer == 0) return;
    if (window_ != window) layers_.clear();
    window_ = window;
    std::erase_if(layers_, [window](int32_t id) { return !window->HasLayer(id); });
    layers_.push_back(layer);
}

void UIPopupLayers::CloseAll() {
    if (window_ == nullptr) return;
    // The list is emptied before the first close, so a Keep during CloseLayer cannot disturb this
    // loop.
    const std::vector<int32_t> layers = std::move(layers_);
    layers_.clear();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (window_->HasLayer(*it)) window_->CloseLayer(*it, true, false);
}
