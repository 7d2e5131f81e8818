#pragma once
// A drag of a message between the program's own windows. It follows the pointer in screen
// pixels: the window under it sees the message in its motion calls (and the window it
// left a last motion outside), and the release drops it there under the same rules as a
// drop from another program. Only windows registered here take part.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/geometry/PPoint.h"
#include "ui/core/dragdrop/UIDropDelivery.h"

class PMessage;
class UIWindowBase;

// The windows that take drags; a window leaves before it is destroyed.
void RegisterDragWindow(UIWindowBase* window);
void UnregisterDragWindow(UIWindowBase* window);
// The registered, shown window whose content holds the screen point (preferred first,
// then the most recently registered), or null. Windows that take no drops are skipped.
UIWindowBase* DragWindowAt(PPoint screen, UIWindowBase* preferred);

class UIDragSession {
public:
    // offersAllEffects: the drag may move, copy or link, chosen with the modifiers.
    UIDragSession(const PMessage& message, UIWindowBase* source, bool offersAllEffects);
    ~UIDragSession();
    UIDragSession(const UIDragSession&) = delete;
    UIDragSession& operator=(const UIDragSession&) = delete;

    void MoveTo(PPoint screen, int buttons, uint32_t modifiers);
    // Drops at the point; the session is over afterwards.
    UIDropOutcome Release(PPoint screen, uint32_t modifiers);
    // Ends the drag without a drop.
    void Cancel();

    UIWindowBase* Over() const { return over_; }
    int32_t Effect() const { return effect_; }
    bool Ended() const { return ended_; }

private:
    std::unique_ptr<PMessage> message_;
    UIWindowBase* source_;
    UIWindowBase* over_ = nullptr;
    bool offersAll_;
    int32_t effect_ = kDropEffectNone;
    bool ended_ = false;
};

// How the drag loop reads the pointer and waits between looks; tests replace them.
struct UIDragLoopInput {
    // Pointer in the source window's pixels and the held buttons.
    std::function<void(PPoint*, int*)> pointer;
    std::function<uint32_t()> modifiers;
    // True once Escape was pressed during the drag.
    std::function<bool()> escape;
    std::function<void()> pause;
    // Told the drop effect whenever it changes (none outside a window), to show its cursor.
    std::function<void(int32_t)> feedback;
};

// Follows the pointer from the source window until the buttons are released (drop) or
// Escape is pressed (cancel). Returns the outcome; a cancel is Nobody.
UIDropOutcome RunDragLoop(const PMessage& message, UIWindowBase* source, bool offersAllEffects,
                          const UIDragLoopInput& input);
