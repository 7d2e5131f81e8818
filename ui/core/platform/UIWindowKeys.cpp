/*
 * Builds the callbacks through which key input reaches a window, each forwarding to one window
 * method and passing back its answer where there is one.
 */
#include "ui/core/platform/UIWindowKeys.h"

#include "ui/core/window/UIWindowBase.h"

UIKeyInput::Handlers WindowKeyHandlers(UIWindowBase* window) {
    // The lambdas hold the bare window pointer, so the handlers must not be called after the
    // window is gone.
    UIKeyInput::Handlers handlers;
    handlers.post = [window](const PMessage& message) { window->PostMessage(&message); };
    handlers.refreshHover = [window] { window->RefreshHover(); };
    handlers.textEditRunning = [window] { return window->IsTextEditing(); };
    handlers.textEditKey = [window](int32_t key, uint32_t modifiers) {
        return window->TextEditingKeyDown(key, modifiers);
    };
    handlers.textEditText = [window](const char* utf8) { return window->TextEditingInput(utf8); };
    handlers.textEditComposition = [window](const char* utf8, int32_t cursor, int32_t length) {
        return window->TextEditingComposition(utf8, cursor, length);
    };
    return handlers;
}
