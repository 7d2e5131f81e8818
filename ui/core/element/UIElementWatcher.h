#pragma once
// Weak references to elements and windows. Code that calls into a handler (a press, a
// click, a close handler) asks its watcher afterwards whether the handler deleted the
// element or the window it ran for: one check instead of a search through the tree. The
// watched object ends its life record first thing in its destructor; watchers read the
// record atomically, so a watcher may live on another thread than the object. Elements are
// deleted under their window's lock, so a thread that holds that lock sees a live object
// whole or not at all.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

// What keeps a watched object alive for a thread that visits it (UIWatcher::Visit): its
// destructor's End waits until no other thread is inside a visit. A visit on the thread that
// ends the object (a visit whose work deletes it) does not hold the end up.
class UILifeGate {
public:
    void Enter() const;
    void Leave() const;
    // Waits for the other threads' visits to leave.
    void WaitForVisitors() const;

private:
    mutable std::atomic<int32_t> visitors_{0};
};

// What an object shares with its watchers: the object until its destructor begins.
template <typename T>
class UILifeRecord {
public:
    explicit UILifeRecord(T* object) : object_(object) {}
    T* Get() const { return object_.load(std::memory_order_acquire); }
    void End() {
        object_.store(nullptr);
        gate_.WaitForVisitors();
    }
    // Calls work(object) unless the object's destructor has begun; meanwhile the destructor
    // waits. Whether it ran.
    template <typename Work>
    bool Visit(Work&& work) const {
        gate_.Enter();
        T* object = object_.load();
        if (object != nullptr) work(object);
        gate_.Leave();
        return object != nullptr;
    }

private:
    std::atomic<T*> object_;
    UILifeGate gate_;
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
    // Calls work(object) with the object kept from being destroyed meanwhile, for a thread
    // that is not the object's own: Get alone leaves it free to go between the check and
    // the use. Whether it ran.
    template <typename Work>
    bool Visit(Work&& work) const {
        return life_ && life_->Visit(std::forward<Work>(work));
    }
    // Watches another object (null: none).
    void Reset(const T* object = nullptr) { life_ = object ? object->LifeRecord() : nullptr; }

private:
    std::shared_ptr<UILifeRecord<T>> life_;
};

class UIElement;
using UIElementWatcher = UIWatcher<UIElement>;
