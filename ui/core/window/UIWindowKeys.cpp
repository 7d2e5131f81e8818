/*
 * Forwards key messages and hover refreshes to one window through captured raw pointers, so the
 * window must outlive the handlers.
 */
#include "ui/core/window/UIWindowKeys.h"

#include "ui/core/window/UIWindowBase.h"

UIKeyInput::Handlers WindowKeyHandlers(UIWindowBase* window) {
    UIKeyInput::Handlers handlers;
    handlers.post = [window](const PMessage& message) { window->PostMessage(&message); };
    handlers.refreshHover = [window] { window->RefreshHover(); };
    return handlers;
}
