// Mouse input of the window: the mouse-event queue and its worker, the search for the
// element under the pointer through the layers and the root tree, hover transits, the
// pressed element, global listeners, click counting, layer dragging and the modal mouse
// loops that elements run from their MouseDown.
#include <algorithm>
#include <cmath>

#include "base/attributes/Context.h"
#include "base/messaging/EventLoop.h"
#include "base/messaging/PMessage.h"
#include "base/threads/JobQueue.h"
#include "base/threads/PLock.h"
#include "base/threads/SystemTime.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/input/InputState.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/core/window/UIWindowGuards.h"

// The queue and the mouse-down lock live apart from the window: when a press destroys its
// window, the job that runs the press still holds both, and they go once it has returned.
struct UIMouseEventQueue {
    explicit UIMouseEventQueue(UIWindowBase* w) : window(w), queue(nullptr, 2000000) {}
    std::atomic<UIWindowBase*> window;
    std::atomic<bool> orphaned{false};
    bool downLockHeld = false;
    PLock downLock;
    JobQueue<mouse_down_info> queue;  // destroyed first
};

namespace {

constexpr auto kMotionListeners = UIMouseRouter::kMotionListeners;
constexpr auto kPressListeners = UIMouseRouter::kPressListeners;
constexpr auto kReleaseListeners = UIMouseRouter::kReleaseListeners;
constexpr float kHoverMargin = 50;
constexpr float kResizeCorner = 16;
constexpr bigtime_t kLayerDragStep = 10000;
constexpr int kLongPressPolls = 150;
constexpr bigtime_t kLongPressPoll = 4000;
constexpr float kDragStartSlop = 5;
constexpr bigtime_t kTrackStep = 20000;
constexpr bigtime_t kRepeatStep = 10000;
constexpr bigtime_t kClickWaitStep = 50000;
constexpr uint32_t kLayerMovedWhat = FourCC("layM");
constexpr uint32_t kDragNotice = FourCC("Drag");

}  // namespace

UIMouseEventQueue* UIWindowBase::MouseQueue() {
    return mouse_.Queue([this] {
        auto* q = new UIMouseEventQueue(this);
        q->queue.SetHandler([q](const mouse_down_info& info) {
            UIWindowBase* w = q->window.load();
            if (w) w->HandleMouseButton(info);
            // A press that found its window ending returned at once, still holding the locks.
            if (q->downLockHeld) {
                q->downLockHeld = false;
                q->downLock.Unlock();
            }
            // A window that another thread ends waits in EndMouseInput for this job and
            // then quits, which takes the window lock: the levels the press kept go back,
            // or the quitting thread would wait for good on a lock nobody holds.
            if (w && !q->orphaned.load())
                while (w->IsLockedByCaller()) w->UnlockWindow();
            if (!q->orphaned.load()) return true;
            // The window went while this job ran, on this thread: its queue is ours to end.
            delete q;
            return false;
        });
        return q;
    });
}

void UIWindowBase::EndMouseInput() {
    // A press running into the window's destruction asks its watcher and returns at once.
    life_->End();
    UIMouseEventQueue* q = mouse_.TakeQueue();
    mouse_.ClearListeners();
    if (!q) return;
    q->window.store(nullptr);
    if (q->queue.RunsOnWorker())
        q->orphaned.store(true);
    else
        delete q;  // waits for a job that runs on the worker
}

int UIWindowBase::PostMouseDown(int x, int y, int modifiers, int clicks, int buttons) {
    if (HasQuit()) return -1;
    mouse_down_info info;
    info.x = x;
    info.y = y;
    info.modifiers = modifiers;
    info.clicks = clicks < 1 ? 1 : clicks;
    info.buttons = buttons > 2 ? 2 : buttons;
    MouseQueue()->queue.AddJob(info);
    return 0;
}

int UIWindowBase::PostMouseUp(int x, int y) {
    if (HasQuit()) return -1;
    mouse_down_info info;
    info.x = x;
    info.y = y;
    info.clicks = -1;
    MouseQueue()->queue.AddJob(info);
    return 0;
}

bool UIWindowBase::MouseEventsIdle() {
    return mouse_.WithQueue([](UIMouseEventQueue* q) { return !q || q->queue.IsIdle(); });
}

void UIWindowBase::MouseSleep(bigtime_t us) {
    // The loop's element holds the window while it acts, but not while it sleeps.
    UIWindowUnlockedWait unlocked;
    mouse_.Sleep(us);
}

bool UIWindowBase::CallGlobalListeners(UIMouseRouter::ListenerList list,
                                       const std::function<void(UIElement*)>& call) {
    if (HasQuit()) return true;
    const std::vector<UIElement*> snapshot = mouse_.Listeners(list);
    const UIWindowWatcher window(this);
    for (UIElement* e : snapshot) {
        // A listener may unregister others (or itself) while the list is walked.
        if (mouse_.IsListening(list, e) && e->IsEnabled()) call(e);
        if (!window.Alive()) return false;
    }
    return true;
}

void UIWindowBase::HandleMouseButton(mouse_down_info info) {
    PPoint p(static_cast<float>(info.x), static_cast<float>(info.y));
    // The element code below changes what rendering reads: it runs under the window lock,
    // which its waits (the modal loops' sleeps, menus, message boxes) let go for their
    // length. A closed window takes no more presses.
    if (!LockWindow()) return;
    // Handlers may delete the window: after each, the watcher says whether it is still there.
    const UIWindowWatcher window(this);
    if (info.clicks < 1) {
        if (!CallGlobalListeners(kReleaseListeners, [&](UIElement* e) {
                e->GlobalMouseUp(p, info.buttons, info.clicks, info.modifiers);
            }))
            return;
        // The pressed element gets the release only while it is still in the window (its
        // watcher forgets it when it was deleted).
        UIElement* e = mouse_.Pressed();
        if (e && e->Window() != this) e = nullptr;
        mouse_.SetPressed(nullptr);
        if (e) {
            const UILayerOpener opening(e);
            e->DispatchMouseUp(p);
        }
        if (window.Alive()) UnlockWindow();
        return;
    }

    info.modifiers |= static_cast<int32_t>(GetModifierKeys() & UI_MOD_ALT);
    info.clicks = mouse_.CountPress(p, info.clicks);
    mouse_.SetInModalLoop(false);
    HideHelpBubble(false);
    RestartHelpTimer();
    if (!CallGlobalListeners(kPressListeners, [&](UIElement* e) {
            e->GlobalMouseDown(p, info.buttons, info.clicks, info.modifiers);
        }))
        return;
    // A press in the running text field is the field's; anywhere else it ends the edit,
    // whose handler may end the window.
    const bool inTextField = TextEditingPress(p, info.clicks, info.modifiers);
    if (!window.Alive()) return;
    if (inTextField) {
        UnlockWindow();
        return;
    }

    UIMouseEventQueue* q = MouseQueue();
    bool downLocked = q->downLock.Lock();
    q->downLockHeld = downLocked;
    // Closing layers on the way may run handlers that end the window.
    UIElement* e = FindElementAt(p, false, true);
    if (!window.Alive()) return;  // its queue unlocks and goes after this job
    if (e && e->IsEnabled()) {
        mouse_.SetPressed(e);
        {
            const UILayerOpener opening(e);
            e->DispatchMouseDown(p, info.buttons, info.clicks, info.modifiers);
        }
        if (!window.Alive())
            return;  // the press ended the window; its queue unlocks and goes after this job
        // A pressed element that was deleted is forgotten by its watcher; one taken out
        // of the window is forgotten here.
        if (UIElement* still = mouse_.Pressed(); still == e && still->Window() != this)
            mouse_.SetPressed(nullptr);
    }
    q->downLockHeld = false;
    if (downLocked) q->downLock.Unlock();
    UnlockWindow();
}

UIElement* UIWindowBase::FindElementAt(PPoint where, bool hover, bool press) {
    if (HasQuit() || !LockWindow()) return nullptr;
    int hit = -1;
    int modal = -1;
    UIElement* e = LayerElementAt(where, hover, press, &hit, &modal);
    layer_info* h = LayerAt(hit);
    layer_info* m = LayerAt(modal);
    bool closedModal = false;
    bool pressOnLayer = false;
    auto stillListed = [this](layer_info* l) {
        return l && std::find(layers_.begin(), layers_.end(), l) != layers_.end();
    };
    auto consumed = [this]() -> UIElement* {
        UnlockWindow();
        return nullptr;
    };

    if (m && m != h) {
        uint32_t mFlags = m->flags;
        if (press && (mFlags & LAYER_CLOSE_ON_PRESS_OUTSIDE) &&
            !(mFlags & LAYER_CLOSE_ALL_ON_PRESS_OUTSIDE)) {
            CloseLayerRecord(m, true, true);
            closedModal = true;
            if (!((mFlags & LAYER_PRESS_OUTSIDE_PASSES) && modal == 0)) return consumed();
        } else if (h && (h->flags & LAYER_MODAL)) {
            pressOnLayer = press;
        } else if (press) {
            if (mFlags & LAYER_CLOSE_ON_PRESS_OUTSIDE) {
                bool mClosed = false;
                for (int i = CountLayers() - 1; i >= 0; --i) {
                    layer_info* l = LayerAt(i);
                    if (!l) continue;  // a close took linked layers with it
                    if (l->flags & LAYER_MODAL) {
                        if (l->flags & LAYER_CLOSE_ON_PRESS_OUTSIDE) {
                            mClosed = mClosed || l == m;
                            CloseLayerRecord(l, true, true);
                        }
                    } else if (mClosed) {
                        break;
                    }
                }
            }
            if (!(mFlags & LAYER_PRESS_OUTSIDE_PASSES)) return consumed();
        }
        // Closing may have closed linked layers: the hit layer must still be there.
        if (!stillListed(h)) {
            h = nullptr;
            e = nullptr;
        }
    }

    if (h && !pressOnLayer) {
        if (closedModal && (h->flags & LAYER_MODAL) && press &&
            (h->flags & LAYER_CLOSE_ON_PRESS_INSIDE)) {
            CloseLayerRecord(h, true, true);
            return consumed();
        }
        pressOnLayer = press;
    }

    if (pressOnLayer && h) {
        if ((h->flags & LAYER_RAISE_ON_PRESS) && layers_.Top() != h) {
            AssertLockedByCaller();
            layers_.Raise(h);
            if (h->element) Invalidate(h->element->Frame(), 1, h->element);
        }
        if (h->flags & LAYER_CLOSE_ON_PRESS_INSIDE) {
            CloseLayerRecord(h, true, true);
            return consumed();
        }
        if (!e && (h->flags & (LAYER_MOVABLE | LAYER_RESIZABLE))) {
            DragLayer(h);
            if (IsLockedByCaller()) UnlockWindow();
            return nullptr;
        }
    }

    UIElement* result = e;
    if (!result && !h) result = ElementAt(where, root_, 0, nullptr, hover, press, 0);
    UnlockWindow();
    return result;
}

UIElement* UIWindowBase::ElementAtInLayer(int index, PPoint where, bool hover, bool press,
                                          bool* inside) {
    layer_info* l = LayerAt(index);
    if (inside) *inside = false;
    if (!l || !l->element) return nullptr;
    if (inside) *inside = l->element->Frame().Contains(where);
    return ElementAt(where, l->element, 0, nullptr, hover, press, 0);
}

UIElement* UIWindowBase::LayerElementAt(PPoint where, bool hover, bool press, int* hitLayer,
                                        int* modalLayer) {
    *hitLayer = -1;
    *modalLayer = -1;
    UIElement* e = nullptr;
    for (int i = CountLayers() - 1; i >= 0; --i) {
        layer_info* l = LayerAt(i);
        bool eligible = l->element && l->opacity >= 0.2f && l->opacityChange >= 0 &&
                        !(l->flags & LAYER_IGNORES_MOUSE) &&
                        (l->groupMask == 0 || (l->groupMask & LayerGroups()));
        if (!eligible) continue;
        bool inside = false;
        e = ElementAtInLayer(i, where, hover, press, &inside);
        if (e || inside) {
            *hitLayer = i;
            break;
        }
    }
    for (int i = CountLayers() - 1; i >= 0; --i) {
        if (LayerAt(i)->flags & LAYER_MODAL) {
            *modalLayer = i;
            break;
        }
    }
    return e;
}

UIElement* UIWindowBase::ElementAt(PPoint where, UIElement* element, int depth, int* depthOut,
                                   bool hover, bool press, uint32_t typeCode) {
    if (!element) return nullptr;
    UIElement* result = nullptr;
    int resultDepth = -1;
    uint32_t f = element->Flags();
    if (element->ClippedFrame().Contains(where) && !IsHidden()) {
        bool accept = true;
        if (press && (f & UI_REQUIRES_MOUSE_DOWN_EVENTS) && (f & UI_ASK_ACCEPTS_MOUSE_DOWN))
            accept = element->AcceptsMouseDownAt(where);
        bool qualifies;
        if (typeCode != 0)
            qualifies = element->AcceptsDragCode(typeCode);
        else if (hover)
            qualifies = (f & UI_REQUIRES_MOUSE_MOVED_EVENTS) != 0;
        else if (press)
            qualifies = accept && (f & UI_REQUIRES_MOUSE_DOWN_EVENTS) && !element->IsHidden() &&
                        element->IsEnabled();
        else
            qualifies = true;
        if (qualifies) {
            if (typeCode == 0 && (f & UI_REQUIRES_MOUSE_DOWN_EVENTS) &&
                ((f & UI_STOP_MOUSE_DOWN_SEARCH) ||
                 element->HasFlagInAncestors(UI_STOP_MOUSE_DOWN_SEARCH))) {
                if (depthOut) *depthOut = 10000;
                return element;
            }
            result = element;
            resultDepth = depth;
        }
    }
    // Children, then secondary children (cut by their clip): a deeper or equally deep hit
    // of a later one wins; a child that holds the point but yields nothing ends the search.
    bool ended = false;
    auto searchAmong = [&](const std::vector<UIElement*>& list, bool clipped) {
        for (UIElement* child : list) {
            PRect frame = clipped ? child->ClippedFrame() : child->Frame();
            if (!frame.Contains(where) || child->IsHidden()) continue;
            int childDepth = 0;
            UIElement* found =
                ElementAt(where, child, depth + 1, &childDepth, hover, press, typeCode);
            if (found) {
                if (!result || childDepth >= resultDepth) {
                    result = found;
                    resultDepth = childDepth;
                }
                if (child->Flags() & UI_STOP_MOUSE_DOWN_SEARCH_HORIZONTALLY) return;
            } else if (!(child->Flags() & UI_SCROLLGROUP_BORDER_SPECIAL_HANDLING)) {
                ended = true;
                return;
            }
        }
    };
    searchAmong(element->Children(), false);
    if (!ended) searchAmong(element->SecondaryChildren(), true);
    if (depthOut) *depthOut = resultDepth;
    return result;
}

UIElement* UIWindowBase::DropTargetAtInLayer(int index, PPoint where, uint32_t typeCode,
                                             bool* covers) {
    layer_info* l = LayerAt(index);
    *covers = false;
    if (!l || !l->element) return nullptr;
    if (UIElement* e = ElementAt(where, l->element, 0, nullptr, false, false, typeCode)) return e;
    *covers = !(l->flags & LAYER_IGNORES_MOUSE) && l->element->Frame().Contains(where);
    return nullptr;
}

UIElement* UIWindowBase::LayerDropTargetAt(PPoint where, uint32_t typeCode, bool* inLayer) {
    *inLayer = false;
    for (int i = CountLayers() - 1; i >= 0; --i) {
        layer_info* l = LayerAt(i);
        bool eligible = l->element && l->opacity >= 0.2f && l->opacityChange >= 0 &&
                        !(l->flags & LAYER_IGNORES_MOUSE) && l->groupMask == LayerGroups();
        if (!eligible) continue;
        bool covers = false;
        if (UIElement* e = DropTargetAtInLayer(i, where, typeCode, &covers)) {
            *inLayer = true;
            return e;
        }
        if (covers) {
            *inLayer = true;
            return nullptr;
        }
    }
    return nullptr;
}

UIElement* UIWindowBase::DropTargetAt(PPoint where, uint32_t typeCode, bool* inLayer) {
    bool covered = false;
    if (inLayer) *inLayer = false;
    if (HasQuit() || !LockWindow()) return nullptr;
    UIElement* e = LayerDropTargetAt(where, typeCode, &covered);
    if (!e && !covered) e = ElementAt(where, root_, 0, nullptr, false, false, typeCode);
    if (inLayer) *inLayer = covered;
    UnlockWindow();
    return e;
}

void UIWindowBase::SetLayerResizeHandler(layer_id id, std::function<void(layer_id)> handler) {
    if (layer_info* l = FindLayer(id)) l->resizeHandler = std::move(handler);
}

void UIWindowBase::DragLayer(layer_info* layer) {
    PPoint start;
    int buttons = 0;
    GetMouse(&start, &buttons);
    UIElement* element = layer->element;
    layer_id id = layer->id;
    PRect frame = element->Frame();
    bool resizing = (layer->flags & LAYER_RESIZABLE) && start.x > frame.right - kResizeCorner &&
                    start.y > frame.bottom - kResizeCorner && start.x < frame.right &&
                    start.y < frame.bottom;
    float startW = frame.Width();
    float startH = frame.Height();
    mouse_.BeginTracking();
    bool moved = false;
    bool cursorChanged = false;
    // The pointer shows what the drag does: four arrows to resize, the hand to move.
    auto showDragCursor = [&] {
        if (cursorChanged) return;
        SetMouseCursor(resizing ? UI_CURSOR_MOVE : UI_CURSOR_HAND, this);
        cursorChanged = true;
    };
    if (resizing) showDragCursor();
    PPoint last = start;
    PPoint now = start;
    bool locked = true;
    while (buttons & 1) {
        if (now.x != last.x || now.y != last.y) {
            showDragCursor();
            if (!moved) element->NotifySubtree(kDragNotice);
            moved = true;
            if (resizing) {
                PRect old = element->Frame();
                float w = std::clamp(startW + now.x - start.x, element->MinW(), element->MaxW());
                float h = std::clamp(startH + now.y - start.y, element->MinH(), element->MaxH());
                element->Relayout(w, h);
                Invalidate(old | element->Frame(), 1, element);
            } else {
                PRect f = element->Frame();
                MoveLayerTo(id, PPoint(f.left + now.x - last.x, f.top + now.y - last.y));
            }
            last = now;
        }
        // The sleep lets the window go; after it the lock is held again unless the window quit.
        MouseSleep(kLayerDragStep);
        locked = IsLockedByCaller();
        if (HasQuit() || !locked || !FindLayer(id)) break;
        GetMouse(&now, &buttons);
    }
    if (cursorChanged) SetMouseCursor(UI_CURSOR_ARROW, this);
    // The record is looked up again: the layer may have closed while the lock was free.
    layer_info* current = locked ? FindLayer(id) : nullptr;
    if (current) {
        if (cursorChanged) {
            if (Context* target = element->FindContext()) {
                PMessage message(kLayerMovedWhat);
                message.AddPointer("layer", current);
                target->SendMessage(&message, false, 0);
            }
        }
        if (resizing && current->resizeHandler) current->resizeHandler(id);
    }
    mouse_.EndTracking();
}

void UIWindowBase::MouseMovedAt(int x, int y, int buttons, PMessage* drag) {
    // Over a running text field the text cursor shows; a drag that began there selects.
    if (TextEditingPointer(PPoint(static_cast<float>(x), static_cast<float>(y)), buttons)) return;
    MovedAt(x, y, drag, false);
}

void UIWindowBase::PointerLeftWindow() {
    StopHelpTimer();
    HideHelpBubble(false);
}

void UIWindowBase::DragMovedAt(int x, int y, int buttons, PMessage* drag) {
    if (TextEditingPointer(PPoint(static_cast<float>(x), static_cast<float>(y)), buttons)) return;
    MovedAt(x, y, drag, drag != nullptr);
}

void UIWindowBase::RefreshHover() {
    MovedAt(mouse_.PointerX(), mouse_.PointerY(), nullptr, true);
}

void UIWindowBase::MovedAt(int x, int y, PMessage* drag, bool force) {
    // The motion handlers change what rendering reads: they run under the window lock.
    if (HasQuit() || !LockWindow()) return;
    if (mouse_.TrackingDepth() > 0 || !mouse_.MovePointer(x, y, force)) {
        UnlockWindow();
        return;
    }
    PPoint p(static_cast<float>(x), static_cast<float>(y));
    if (!mouse_.InModalLoop()) RestartHelpTimer();
    HelpPointerMoved(p);
    // The hovered element is forgotten once deleted (its watcher) or out of the window.
    if (UIElement* hovered = mouse_.Hover(); hovered && hovered->Window() != this)
        mouse_.SetHover(nullptr);
    PRect bounds = Bounds();
    if (!bounds.Contains(p) && mouse_.Pressed()) {
        UIElement* e = mouse_.Pressed();
        mouse_.SetPressed(nullptr);
        if (e->Window() == this) e->DispatchMouseUp(p);
    }
    PRect near(bounds.left - kHoverMargin, bounds.top - kHoverMargin, bounds.right + kHoverMargin,
               bounds.bottom + kHoverMargin);
    if (near.Contains(p) || mouse_.Hover()) {
        CallGlobalListeners(kMotionListeners, [&](UIElement* e) { e->GlobalMouseMoved(p, drag); });
        UIElement* n = FindElementAt(p, true, false);
        if (n != mouse_.Hover()) HelpHoverChanged(n);
        if (!n) {
            if (UIElement* old = mouse_.Hover()) {
                mouse_.SetHover(nullptr);
                old->DispatchMouseMoved(p, UI_TRANSIT_EXITED, drag);
            }
        } else if (n == mouse_.Hover()) {
            if (n->IsEnabled()) n->DispatchMouseMoved(p, UI_TRANSIT_INSIDE, drag);
        } else {
            if (mouse_.Hover()) mouse_.Hover()->DispatchMouseMoved(p, UI_TRANSIT_EXITED, drag);
            const UIElementWatcher entered(n);
            if (n->IsEnabled()) n->DispatchMouseMoved(p, UI_TRANSIT_ENTERED, drag);
            // An element may make a child under the pointer as it is entered (a list row the
            // button of a toggle): the pointer is over the child from then on, as over one that
            // was there before, and a help bubble the child shows is not taken for another's.
            UIElement* made = FindElementAt(p, true, false);
            if (entered.Alive() && made != nullptr && made != n && n->HasDescendant(made)) {
                n->DispatchMouseMoved(p, UI_TRANSIT_EXITED, drag);
                if (made->IsEnabled()) made->DispatchMouseMoved(p, UI_TRANSIT_ENTERED, drag);
                n = made;
            }
            mouse_.SetHover(n);
        }
    }
    UnlockWindow();
}

UIElement* UIWindowBase::MouseWheelAt(int x, int y, int modifiers, float delta) {
    PPoint p(static_cast<float>(x), static_cast<float>(y));
    HideHelpBubble(false);
    // Found and told under one hold of the window lock, so that the element cannot go between.
    if (HasQuit() || !LockWindow()) return nullptr;
    UIElement* e = FindElementAt(p, false, false);
    if (e && e->IsEnabled())
        e->DispatchMouseWheel(p, delta,
                              modifiers | static_cast<int>(GetModifierKeys() & UI_MOD_ALT));
    else
        e = nullptr;
    UnlockWindow();
    return e;
}

UIElement* UIWindowBase::PreciseScrollAt(int x, int y, int modifiers, float dx, float dy) {
    PPoint p(static_cast<float>(x), static_cast<float>(y));
    HideHelpBubble(false);
    if (HasQuit() || !LockWindow()) return nullptr;
    UIElement* e = FindElementAt(p, false, false);
    if (e && e->IsEnabled())
        e->DispatchPreciseScroll(p, dx, dy,
                                 modifiers | static_cast<int>(GetModifierKeys() & UI_MOD_ALT));
    else
        e = nullptr;
    UnlockWindow();
    return e;
}

void UIWindowBase::EndHover(UIElement* element) {
    if (element && element != mouse_.Hover() && !element->HasDescendant(mouse_.Hover())) return;
    if (element && (element->Flags() & UI_SHOW_HELP_TEXT)) HideHelpBubble(false);
    if (UIElement* hovered = mouse_.Hover())
        hovered->DispatchMouseMoved(PPoint(), UI_TRANSIT_EXITED, nullptr);
}

void UIWindowBase::ClearTrackedElements() {
    bool locked = LockWindow();
    mouse_.ClearTracked();
    if (locked) UnlockWindow();
}

void UIWindowBase::RegisterGlobalMouseListener(UIElement* element, bool press, bool motion,
                                               bool release) {
    mouse_.AddListener(element, press, motion, release);
}

void UIWindowBase::UnregisterGlobalMouseListener(UIElement* element) {
    mouse_.RemoveListener(element);
}

bool UIWindowBase::WaitForLongPress() {
    PPoint start;
    int buttons = 0;
    GetMouse(&start, &buttons);
    for (int i = 0; i < kLongPressPolls; ++i) {
        PPoint now;
        GetMouse(&now, &buttons);
        if (!buttons || HasQuit() || now.x != start.x || now.y != start.y) return false;
        MouseSleep(kLongPressPoll);
    }
    return true;
}

bool UIWindowBase::WaitForDragStart() {
    PPoint start;
    int buttons = 0;
    GetMouse(&start, &buttons);
    bigtime_t t0 = Now();
    while (buttons && !HasQuit()) {
        if (Now() > t0 + kDragStartTimeout) return true;
        PPoint p;
        GetMouse(&p, &buttons);
        if (p.x < start.x - kDragStartSlop || p.x > start.x + kDragStartSlop ||
            p.y < start.y - kDragStartSlop || p.y > start.y + kDragStartSlop)
            return true;
        MouseSleep(kLongPressPoll);
    }
    return false;
}

void UIWindowBase::TrackMouse(std::function<void(PPoint)> fn, bool onlyWhenMoved) {
    mouse_.BeginTracking();
    mouse_.SetInModalLoop(true);
    PPoint last;
    int buttons = 0;
    GetMouse(&last, &buttons);
    PPoint now = last;
    while (buttons && !HasQuit()) {
        if (!onlyWhenMoved || now.x != last.x || now.y != last.y) fn(now);
        last = now;
        // The thread's other messages keep running while the button is held.
        PumpPendingMessages(this);
        MouseSleep(kTrackStep);
        GetMouse(&now, &buttons);
    }
    mouse_.EndTracking();
    fn = nullptr;
}

void UIWindowBase::TrackMouseRepeat(std::function<int(PPoint)> fn) {
    mouse_.BeginTracking();
    mouse_.SetInModalLoop(true);
    PPoint p;
    int buttons = 0;
    GetMouse(&p, &buttons);
    while (buttons && !HasQuit()) {
        int delay = fn(p);
        PumpPendingMessages(this);
        for (int step = 0; step < delay / kRepeatStep && buttons && !HasQuit(); ++step) {
            MouseSleep(kRepeatStep);
            GetMouse(&p, &buttons);
        }
        GetMouse(&p, &buttons);
    }
    mouse_.EndTracking();
    fn = nullptr;
}

void UIWindowBase::WaitForClickUntracked(PPoint* where) {
    mouse_.SetInModalLoop(true);
    PPoint p;
    int buttons = 0;
    GetMouse(&p, &buttons);
    while (buttons && !HasQuit()) {
        PumpPendingMessages(this);
        MouseSleep(kClickWaitStep);
        GetMouse(&p, &buttons);
    }
    while (!buttons && !HasQuit()) {
        PumpPendingMessages(this);
        MouseSleep(kClickWaitStep);
        GetMouse(&p, &buttons);
    }
    if (where) *where = p;
}

void UIWindowBase::WaitForClick(PPoint* where) {
    mouse_.BeginTracking();
    WaitForClickUntracked(where);
    mouse_.EndTracking();
}
