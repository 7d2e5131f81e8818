#pragma once
// UIObservedValue: a value binding's watch on a DataItem that others may change on any
// thread. The item's notice runs on the changing thread and never reaches the control from
// there: it publishes the new value in an atomic, raises a pending flag and, when a
// listener is set, posts one delivery to the listener's window. The delivery runs on the
// window's looper thread, takes the window lock and calls the listener once for all the
// changes that came before it. A change written through the binding itself is recognised
// by its thread and not reported.
//
// Shared between the binding and the deliveries in the window's queue, so a delivery that
// runs after the binding is gone finds it stopped and does nothing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "ui/controls/UIValueStorage.h"

class DataItem;
class UIWindowBase;

class UIObservedValue : public std::enable_shared_from_this<UIObservedValue> {
public:
    // Subscribes to the item and reads its value, both on the calling thread.
    static std::shared_ptr<UIObservedValue> Observe(DataItem* item);
    UIObservedValue(const UIObservedValue&) = delete;
    UIObservedValue& operator=(const UIObservedValue&) = delete;

    // Unsubscribes and drops the listener; deliveries still queued do nothing.
    void Stop();

    double Value() const { return published_.load(); }
    const UIValueLimits& Limits() const { return limits_; }
    // Writes a fitted value into the item on the calling thread; the item's notice of it is
    // not taken for an outside change.
    void Write(double value);
    // True once per outside change (or burst of changes) not yet taken.
    bool TakeChange() { return pending_.exchange(false); }
    // A null window stops the listener. A change already pending is delivered at once.
    void Listen(UIWindowBase* window, std::function<void()> listener);

private:
    explicit UIObservedValue(DataItem* item);
    static void ItemChanged(DataItem* item, void* userData);
    // With routeLock_ held.
    void PostDelivery();
    void Deliver(UIWindowBase* window);

    DataItem* item_;
    UIValueLimits limits_;
    std::atomic<double> published_{0};
    std::atomic<bool> pending_{false};
    // The thread writing through the binding, while it writes.
    std::atomic<std::thread::id> writer_{};
    // Guards the window and the listener against the changing threads.
    std::mutex routeLock_;
    UIWindowBase* window_ = nullptr;
    std::function<void()> listener_;
};
