/*
 * Turns one SDL drop event into a call on the receiver: begin, file and text feed it, and
 * completion asks it for the outcome at the window's pointer position.
 */
#include "ui/core/platform/UISDLDrops.h"

#include "ui/core/window/UIWindowBase.h"

UIDropOutcome HandleSDLDropEvent(UIWindowBase* window, UIDropReceiver& receiver,
                                 const SDL_DropEvent& event) {
    UIDropOutcome outcome = UIDropOutcome::Nobody;
    switch (event.type) {
        case SDL_DROPBEGIN:
            receiver.Begin();
            break;
        case SDL_DROPFILE:
            receiver.AddFile(event.file);
            break;
        case SDL_DROPTEXT:
            receiver.AddText(event.file);
            break;
        case SDL_DROPCOMPLETE: {
            PPoint where;
            if (window) window->GetMouse(&where, nullptr);
            outcome = receiver.Complete(window, where);
            break;
        }
        default:
            break;
    }
    // Freed last, because the receiver is handed this same pointer above.
    if (event.file) SDL_free(event.file);
    return outcome;
}
