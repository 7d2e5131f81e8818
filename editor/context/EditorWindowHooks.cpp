/*
 * Forwards preference changes and window messages to the editor, its window or the application;
 * window and application are looked up on each call, not kept.
 */
#include "editor/context/EditorWindowHooks.h"

#include "base/messaging/PApplication.h"
#include "editor/context/EditorContext.h"
#include "ui/core/window/UIWindowBase.h"

void HelpModeHandler::operator()(int value) const {
    if (editor == nullptr) return;
    if (UIWindowBase* window = editor->Window())
        window->SetHelpMode(value != 0 ? 2 : 0, 0, nullptr);
}

void HelpDelayHandler::operator()(int choice) const {
    UIWindowBase::SetHelpDelay(choice);
}

bool EditorMessageHandler(void* editor, PMessage* message) {
    return static_cast<EditorContext*>(editor)->FilterWindowMessage(message);
}

bool EditorQuitRequestHandler(void*, PMessage*) {
    // Without a current application nothing is posted; the answer is false either way.
    if (PApplication* app = PApplication::Current()) app->PostMessage(kWhatQuitProgram);
    return false;
}
