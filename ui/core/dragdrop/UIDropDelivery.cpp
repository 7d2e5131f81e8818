/*
 * Passes a drag on to a window and settles who gets the drop. BuildDropMessage and DropEffectFor
 * prepare content and effect, the two motion functions wrap the window's own mouse calls, and
 * DeliverDrop picks the receiver while holding the window lock.
 */
#include "ui/core/dragdrop/UIDropDelivery.h"

#include "base/messaging/PMessage.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/window/UIWindowBase.h"

PMessage BuildDropMessage(const std::vector<std::string>& files,
                          const std::vector<std::string>& texts) {
    PMessage message(files.empty() ? kDroppedUnknown : kDroppedFiles);
    for (const std::string& f : files)
        message.AddData("file", FourCC("CSTR"), f.c_str(), static_cast<uint32_t>(f.size() + 1));
    for (const std::string& t : texts)
        message.AddData("text", FourCC("CSTR"), t.c_str(), static_cast<uint32_t>(t.size() + 1));
    return message;
}

int32_t DropEffectFor(bool offersAllEffects, uint32_t modifiers) {
    if (!offersAllEffects) return kDropEffectCopy;
    const bool ctrl = modifiers & UI_MOD_CTRL;
    const bool shift = modifiers & UI_MOD_SHIFT;
    if (ctrl && shift) return kDropEffectLink;
    return ctrl ? kDropEffectCopy : kDropEffectMove;
}

void DragOverWindow(UIWindowBase* window, PPoint where, int buttons, PMessage* drag,
                    bool evenUnmoved) {
    if (!window) return;
    const int x = static_cast<int>(where.x), y = static_cast<int>(where.y);
    if (evenUnmoved)
        window->DragMovedAt(x, y, buttons, drag);
    else
        window->MouseMovedAt(x, y, buttons, drag);
}

void DragLeftWindow(UIWindowBase* window) {
    // The point (-1, -1) lies outside the content, and the null message says that no drag is there
    // any more.
    if (window) window->MouseMovedAt(-1, -1, 0, nullptr);
}

UIDropOutcome DeliverDrop(UIWindowBase* window, PMessage& message, PPoint where, int32_t effect) {
    if (!window || window->HasQuit()) return UIDropOutcome::Nobody;
    // Adding under an existing name appends, as the "file" entries show, so stamps from an earlier
    // delivery have to go first.
    message.RemoveName("drop_point");
    message.RemoveName("drop_effect");
    message.AddPoint("drop_point", where);
    message.AddInt32("drop_effect", effect);
    if (!window->LockWindow()) return UIDropOutcome::Nobody;
    bool inLayer = false;
    // Finding the element and handing it the message happen under the same lock. inLayer tells a
    // miss over a layer, which drops nothing, from a miss elsewhere, which goes to the queue.
    UIElement* target = window->DropTargetAt(where, message.what, &inLayer);
    UIDropOutcome outcome = UIDropOutcome::Nobody;
    if (target) {
        target->MessageDropped(where, &message);
        outcome = UIDropOutcome::Element;
    } else if (!inLayer) {
        window->PostMessage(&message);
        outcome = UIDropOutcome::Window;
    }
    window->UnlockWindow();
    return outcome;
}
