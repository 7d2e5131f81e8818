#include "program/ProgramModuleWindows.h"

#include "base/messaging/PApplication.h"
#include "base/strings/PString.h"
#include "base/threads/PSemaphore.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/platform/SDLWindowRules.h"
#include "ui/core/platform/UIMouseCursor.h"
#include "ui/core/platform/UIWindowSDL.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/core/window/UIWindowTypes.h"

namespace {

// As the workspace asks: a plain top-level look with a close button. Made hidden: the
// workspace places and sizes the window before it shows it, so that nothing the program
// asks of it later moves a window the user could already have moved.
constexpr int kModuleWindowLook = 63;
constexpr int kModuleWindowFlags = 1 | static_cast<int>(kWindowCreateHidden);

// Runs the call on the main thread and waits for it without any window lock held: the
// main thread takes window locks for pointer motion.
template <typename Call>
bool OnMainThread(Call call) {
    PApplication* app = PApplication::Current();
    if (app == nullptr) return false;
    PSemaphore done;
    app->RunOnMainThread(call, 0, &done);
    UIWindowUnlockedWait unlocked;
    done.Acquire();
    return true;
}

}  // namespace

UIWindowBase* MakeModuleWindow(PRect frame, const char* title) {
    UIWindowSDL* window = nullptr;
    const PString name(title != nullptr ? title : "");
    if (!OnMainThread([&window, frame, &name] {
            window = CreateUIWindow(frame, "editor", name.String(), kModuleWindowLook,
                                    kModuleWindowFlags, PApplication::Current());
            if (window != nullptr && !window->HasSDLWindow()) {
                delete window;
                window = nullptr;
            }
            if (window != nullptr) window->SetIcon(GetEmbeddedImage(IconCode("LOGO")));
        }))
        return nullptr;
    return window;
}

PRect ModuleDisplayBounds() {
    PRect bounds;
    OnMainThread([&bounds] { bounds = GetDisplayBounds(nullptr); });
    return bounds.IsValid() && bounds.Width() > 0 ? bounds : kUnknownDisplayBounds;
}
