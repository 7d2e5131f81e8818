/*
 * Keeps the list of windows that take part in drags and leads one drag through them. RunDragLoop
 * polls the input and feeds a UIDragSession; its MoveTo finds the window with DragWindowAt and
 * sends it the motion, and Release or Cancel ends the session once. over_ is the window that still
 * has to be told when the drag leaves it.
 */
#include "ui/core/dragdrop/UIDragSession.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/messaging/PMessage.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

std::mutex registryLock;
// Never destroyed: a window's looper thread may still unregister its window while the
// program's exit runs the destructors of statics.
std::vector<UIWindowBase*>& Registry() {
    static auto* windows = new std::vector<UIWindowBase*>;
    return *windows;
}

// DragWindowAt calls this with registryLock held, so the window cannot be unregistered during
// these calls.
bool TakesDropAt(UIWindowBase* window, PPoint screen) {
    if (!window || window->HasQuit() || window->IsHidden() ||
        (window->Flags() & UI_WINDOW_NO_DROP_TARGET))
        return false;
    return window->Bounds().Contains(window->ConvertFromScreen(screen));
}

}  // namespace

// Null and repeated windows are ignored; registering again does not move a window up in the search
// order.
void RegisterDragWindow(UIWindowBase* window) {
    std::lock_guard<std::mutex> hold(registryLock);
    auto& windows = Registry();
    if (window && std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(window);
}

void UnregisterDragWindow(UIWindowBase* window) {
    std::lock_guard<std::mutex> hold(registryLock);
    auto& windows = Registry();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

// preferred is looked up by address before it is used, so null or a window that has left the
// registry is not called.
UIWindowBase* DragWindowAt(PPoint screen, UIWindowBase* preferred) {
    std::lock_guard<std::mutex> hold(registryLock);
    auto& windows = Registry();
    // Stacking order is not known: the preferred window wins, then newer windows, which
    // usually lie above older ones.
    if (std::find(windows.begin(), windows.end(), preferred) != windows.end() &&
        TakesDropAt(preferred, screen))
        return preferred;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (TakesDropAt(*it, screen)) return *it;
    return nullptr;
}

UIDragSession::UIDragSession(const PMessage& message, UIWindowBase* source, bool offersAllEffects)
    : message_(std::make_unique<PMessage>(message)),
      source_(source),
      offersAll_(offersAllEffects) {}

// A session that goes out of scope unfinished still sends the last window its leaving motion.
UIDragSession::~UIDragSession() {
    if (!ended_) Cancel();
}

void UIDragSession::MoveTo(PPoint screen, int buttons, uint32_t modifiers) {
    if (ended_) return;
    // Preferring the current window keeps the drag from jumping between two overlapping windows
    // while the pointer is inside both.
    UIWindowBase* now = DragWindowAt(screen, over_ ? over_ : source_);
    if (now != over_) {
        DragLeftWindow(over_);
        over_ = now;
    }
    effect_ = over_ ? DropEffectFor(offersAll_, modifiers) : kDropEffectNone;
    if (over_) DragOverWindow(over_, over_->ConvertFromScreen(screen), buttons, message_.get());
}

UIDropOutcome UIDragSession::Release(PPoint screen, uint32_t modifiers) {
    if (ended_) return UIDropOutcome::Nobody;
    MoveTo(screen, 0, modifiers);
    // Must follow MoveTo, which returns at once in an ended session, and precede the delivery, so
    // that a Cancel or Release reached from a drop handler does nothing.
    ended_ = true;
    UIWindowBase* target = over_;
    over_ = nullptr;
    if (!target) return UIDropOutcome::Nobody;
    UIDropOutcome outcome =
        DeliverDrop(target, *message_, target->ConvertFromScreen(screen), effect_);
    DragLeftWindow(target);
    return outcome;
}

void UIDragSession::Cancel() {
    if (ended_) return;
    ended_ = true;
    DragLeftWindow(over_);
    over_ = nullptr;
    effect_ = kDropEffectNone;
}

UIDropOutcome RunDragLoop(const PMessage& message, UIWindowBase* source, bool offersAllEffects,
                          const UIDragLoopInput& input) {
    if (!source || !input.pointer) return UIDropOutcome::Nobody;
    UIDragSession session(message, source, offersAllEffects);
    // No drop effect has the value -1, so the first pass reports its effect even if that is
    // kDropEffectNone.
    int32_t shown = -1;
    for (;;) {
        PPoint where;
        int buttons = 0;
        input.pointer(&where, &buttons);
        const uint32_t modifiers = input.modifiers ? input.modifiers() : 0;
        const PPoint screen = source->ConvertToScreen(where);
        // Checked before the buttons, so Escape wins when both happen in one pass.
        if (input.escape && input.escape()) {
            session.Cancel();
            return UIDropOutcome::Nobody;
        }
        // Either of the two lowest button bits keeps the drag going.
        if ((buttons & 3) == 0 || source->HasQuit()) return session.Release(screen, modifiers);
        session.MoveTo(screen, buttons, modifiers);
        if (input.feedback && session.Effect() != shown) input.feedback(shown = session.Effect());
        if (input.pause) input.pause();
    }
}
