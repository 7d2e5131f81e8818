/*
 * Keeps the mouse state that a window consults while it dispatches events. Listeners are plain
 * pointers in three lists under one lock, so they must be removed before their elements go, while
 * the hovered and pressed elements sit in watchers that clear themselves. The event queue has a
 * separate lock and is created on demand, then handed out once at the end. Click counting and
 * pointer positions take no lock here.
 */
#include "ui/core/window/UIMouseRouter.h"

#include <algorithm>
#include <cmath>

#include "base/threads/SystemTime.h"
#include "ui/core/element/UIElement.h"

void UIMouseRouter::AddListener(UIElement* element, bool press, bool motion, bool release) {
    if (!element) return;
    std::lock_guard<std::recursive_mutex> guard(listenerLock_);
    if (motion) listeners_[kMotionListeners].push_back(element);
    if (press) listeners_[kPressListeners].push_back(element);
    if (release) listeners_[kReleaseListeners].push_back(element);
}

void UIMouseRouter::RemoveListener(UIElement* element) {
    std::lock_guard<std::recursive_mutex> guard(listenerLock_);
    for (auto& list : listeners_)
        list.erase(std::remove(list.begin(), list.end(), element), list.end());
}

void UIMouseRouter::ForgetListenersBelow(UIElement* element) {
    if (!element) return;
    std::lock_guard<std::recursive_mutex> guard(listenerLock_);
    for (auto& list : listeners_)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [element](UIElement* e) {
                                      // Asks the tree as it stands now, so the call has to come
                                      // before the elements below are detached or deleted.
                                      return e == element || element->HasDescendant(e);
                                  }),
                   list.end());
}

void UIMouseRouter::ClearListeners() {
    std::lock_guard<std::recursive_mutex> guard(listenerLock_);
    for (auto& list : listeners_) list.clear();
}

std::vector<UIElement*> UIMouseRouter::Listeners(ListenerList list) const {
    std::lock_guard<std::recursive_mutex> guard(listenerLock_);
    // The copy is made before the guard lets go. An entry may be removed while a caller walks it;
    // IsListening can tell, as it compares pointers without following them.
    return listeners_[list];
}

bool UIMouseRouter::IsListening(ListenerList list, UIElement* element) const {
    std::lock_guard<std::recursive_mutex> guard(listenerLock_);
    const auto& current = listeners_[list];
    return std::find(current.begin(), current.end(), element) != current.end();
}

void UIMouseRouter::SetHover(UIElement* element) {
    hover_.Reset(element);
}

void UIMouseRouter::SetPressed(UIElement* element) {
    pressed_.Reset(element);
}

void UIMouseRouter::ClearTracked() {
    hover_.Reset();
    pressed_.Reset();
}

void UIMouseRouter::ForgetTracked(UIElement* element, bool below) {
    if (!element) return;
    auto goes = [&](UIElement* e) {
        return e && (e == element || (below && element->HasDescendant(e)));
    };
    if (goes(hover_.Get())) hover_.Reset();
    if (goes(pressed_.Get())) pressed_.Reset();
}

void UIMouseRouter::ForgetTrackedStrictlyBelow(UIElement* ancestor) {
    if (hover_.Get() && ancestor->HasDescendant(hover_.Get())) hover_.Reset();
    if (pressed_.Get() && ancestor->HasDescendant(pressed_.Get())) pressed_.Reset();
}

int32_t UIMouseRouter::CountPress(PPoint where, int32_t clicks) {
    // After a press at (100, 100), one at (104, 103) keeps its count, and so does one exactly 5
    // away; one at (106, 100) counts as 1.
    if (std::fabs(where.x - lastPress_.x) > kClickSlop ||
        std::fabs(where.y - lastPress_.y) > kClickSlop)
        clicks = 1;
    // Stored for every press, so the distance is measured from the previous press and not from the
    // first of a series.
    lastPress_ = where;
    return clicks;
}

bool UIMouseRouter::MovePointer(int32_t x, int32_t y, bool force) {
    if (!force && x == lastPointerX_ && y == lastPointerY_) return false;
    lastPointerX_ = x;
    lastPointerY_ = y;
    return true;
}

void UIMouseRouter::Sleep(bigtime_t us) {
    if (sleep_)
        sleep_(us);
    else
        SleepMicroseconds(us);
}

UIMouseEventQueue* UIMouseRouter::Queue(const std::function<UIMouseEventQueue*()>& make) {
    std::lock_guard<std::mutex> guard(queueLock_);
    // make runs with the queue lock held, and that lock is not recursive, so make must not call
    // back into Queue, WithQueue or TakeQueue. The same holds for the function given to WithQueue.
    if (!queue_) queue_ = make();
    return queue_;
}

bool UIMouseRouter::WithQueue(const std::function<bool(UIMouseEventQueue*)>& function) {
    std::lock_guard<std::mutex> guard(queueLock_);
    return function(queue_);
}

UIMouseEventQueue* UIMouseRouter::TakeQueue() {
    std::lock_guard<std::mutex> guard(queueLock_);
    UIMouseEventQueue* q = nullptr;
    // Swapped under the lock, so only one caller receives a given queue; a later call to Queue
    // would make a new one.
    std::swap(q, queue_);
    return q;
}
