/*
 * Splits the work by thread: the kind is recorded on the calling thread, while the display call
 * may be queued.
 */
#include "ui/core/window/UIWindowCursor.h"

#include "base/messaging/PApplication.h"
#include "ui/core/window/UIWindowBase.h"

void SetMouseCursor(int32_t kind, UIWindowBase* window) {
    if (window != nullptr) window->RecordCursorKind(kind);
    if (OnCursorThread()) {
        DisplayCursorKind(kind);
    } else if (window != nullptr) {
        // Captured by value, the kind outlives this call's stack frame.
        window->RunOnMainThread([kind] { DisplayCursorKind(kind); });
    } else if (PApplication* app = PApplication::Current()) {
        app->RunOnMainThread([kind] { DisplayCursorKind(kind); });
    }
}
