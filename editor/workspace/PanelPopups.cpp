// The module panel's own pop-ups, and the editor settings they and the panel read.

#include "editor/context/EditorContext.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"

void UIPartialProcessor::OpenPopup(UIElement* anchor, int32_t side, UIElement* content,
                                   const char* title) {
    UIWindowBase* window = Window();
    if (window == nullptr || anchor == nullptr || content == nullptr) {
        delete content;
        return;
    }
    // One at a time from a button: what it opened before goes first.
    window->CloseLayersOpenedWithin(anchor);
    const int32_t layer = window->OpenStandardModalLayer(
        anchor->Frame(), side, content, title, UIWindowBase::kModalNoButtons, 0, nullptr, true,
        false, false, false, -1, -1, nullptr, nullptr);
    if (layer == 0) delete content;
}

int32_t UIPartialProcessor::OpenPopupAt(PRect at, int32_t side, UIElement* content,
                                        UIElement* opener) {
    UIWindowBase* window = Window();
    if (window == nullptr || content == nullptr) {
        delete content;
        return 0;
    }
    // Outside a press (a drop, a file panel's own thread) no opener is current.
    const UILayerOpener scope(opener != nullptr ? opener : this);
    const int32_t layer = window->OpenStandardModalLayer(
        at, side, content, nullptr, UIWindowBase::kModalNoButtons, 0, nullptr, true, false, false,
        false, -1, -1, nullptr, nullptr);
    if (layer == 0) delete content;
    return layer;
}

void UIPartialProcessor::ClosePopups() {
    if (UIWindowBase* window = Window()) window->CloseLayersOpenedWithin(this);
}

EditorSettings* UIPartialProcessor::Settings() const {
    EditorContext* context = workspace != nullptr ? workspace->Editor() : nullptr;
    return context != nullptr ? &context->Settings() : nullptr;
}
