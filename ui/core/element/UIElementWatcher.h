#pragma once
// Weak references to elements and windows. Code that calls into a handler (a press, a
// click, a close handler) asks its watcher afterwards whether the handler deleted the
// element or the window it ran for: one check instead of a search through the tree. The
// watched object ends its life record first thing in its destructor; watchers read the
// record atomically, so a watcher may live on another thread than the object. Elements are
// deleted under their window's lock, so a thread that holds that lock sees a live object
// whole or not at all.

#include <atomic>
#include <memory>

// What an object shares with its watchers: the object until its destructor begins.
template <typename T>
class UILifeRecord {
public:
    explicit UILifeRecord(T* object) : object_(object) {}
    T* Get() const { return object_.load(std::memory_order_acquire); }
    void End() { object_.store(nullptr, std::memory_order_release); }

private:
    std::atomic<T*> object_;
};

// T offers std::shared_ptr<UILifeRecord<T>> LifeRecord() const.
template <typename T>
class UIWatcher {
public:
    UIWatcher() = default;
    explicit UIWatcher(const T* object) : life_(object ? object->LifeRecord() : nullptr) {}

    // The object, or null once its destructor has begun (or when nothing is watched).
    T* Get() const { return life_ ? life_->Get() : nullptr; }
    bool Alive() const { return Get() != nullptr; }
    // Watches another object (null: none).
    void Reset(const T* object = nullptr) { life_ = object ? object->LifeRecord() : nullptr; }

private:
    std::shared_ptr<UILifeRecord<T>> life_;
};

class UIElement;
using UIElementWatcher = UIWatcher<UIElement>;
