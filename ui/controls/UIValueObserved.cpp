#include "ui/controls/UIValueObserved.h"

#include <utility>

#include "base/attributes/DataItem.h"
#include "ui/core/window/UIWindowBase.h"

UIObservedValue::UIObservedValue(DataItem* item)
    : item_(item), limits_(ValueLimitsOfItem(item->Type())), published_(ReadItemValue(*item)) {}

std::shared_ptr<UIObservedValue> UIObservedValue::Observe(DataItem* item) {
    std::shared_ptr<UIObservedValue> observed(new UIObservedValue(item));
    item->Subscribe(&ItemChanged, observed.get());
    return observed;
}

void UIObservedValue::Stop() {
    {
        std::lock_guard<std::mutex> hold(routeLock_);
        window_ = nullptr;
        listener_ = nullptr;
    }
    item_->Unsubscribe(&ItemChanged, this);
}

void UIObservedValue::Write(double value) {
    writer_.store(std::this_thread::get_id());
    WriteItemValue(*item_, value);
    writer_.store(std::thread::id());
    published_.store(value);
}

// Runs on the thread that changed the item, which may read it. The value is published
// before the flag is raised, so whoever takes the flag sees this value or a later one.
void UIObservedValue::ItemChanged(DataItem* item, void* userData) {
    auto* observed = static_cast<UIObservedValue*>(userData);
    if (observed->writer_.load() == std::this_thread::get_id()) return;
    observed->published_.store(ReadItemValue(*item));
    if (observed->pending_.exchange(true)) return;
    std::lock_guard<std::mutex> hold(observed->routeLock_);
    observed->PostDelivery();
}

void UIObservedValue::Listen(UIWindowBase* window, std::function<void()> listener) {
    std::lock_guard<std::mutex> hold(routeLock_);
    window_ = listener ? window : nullptr;
    listener_ = window_ != nullptr ? std::move(listener) : nullptr;
    if (pending_.load()) PostDelivery();
}

void UIObservedValue::PostDelivery() {
    if (window_ == nullptr) return;
    UIWindowBase* window = window_;
    window->PostLambda([self = shared_from_this(), window] { self->Deliver(window); });
}

// A refused lock (the window is quitting) leaves the flag raised for whoever comes next.
void UIObservedValue::Deliver(UIWindowBase* window) {
    if (!window->LockWindow()) return;
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> hold(routeLock_);
        if (window_ == window && pending_.exchange(false)) listener = listener_;
    }
    if (listener) listener();
    window->UnlockWindow();
}
