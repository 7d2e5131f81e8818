#pragma once
// Shows pop-up menus without a display: the test thread plays the main thread. Work posted
// by a waiting caller runs when the test asks for it; the test then drives the shown
// menu's tracker with scripted input and hands the result back.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "ui/core/input/UIMenuShower.h"
#include "ui/widgets/UIMenuTracker.h"

class HeadlessMenuShower : public UIMenuShower {
public:
    explicit HeadlessMenuShower(UIWindowBase* window, PRect area = PRect(0, 0, 800, 600))
        : window_(window), area_(area), thread_(std::this_thread::get_id()) {
        SetMenuShower(window_, this);
    }
    ~HeadlessMenuShower() override {
        SetMenuShower(window_, nullptr);
        if (tracker_ != nullptr) {
            tracker_->Dismiss();
            Complete();
        }
        for (auto& posted : work_) posted.second();
    }

    bool IsShowingThread() const override { return std::this_thread::get_id() == thread_; }
    void Post(std::function<void()> work, std::function<void()> dropped) override {
        std::lock_guard<std::mutex> hold(lock_);
        work_.push_back({std::move(work), std::move(dropped)});
        wake_.notify_all();
    }
    PRect Area() override { return area_; }
    void Show(std::shared_ptr<UIShownMenu> tracker, std::function<void()> finished) override {
        tracker_ = std::move(tracker);
        finished_ = std::move(finished);
    }

    // Runs posted work until a menu is shown; the tracker, or null after five seconds.
    UIMenuTracker* WaitForMenu() {
        while (tracker_ == nullptr) {
            std::pair<std::function<void()>, std::function<void()>> work;
            {
                std::unique_lock<std::mutex> hold(lock_);
                if (!wake_.wait_for(hold, std::chrono::seconds(5),
                                    [this] { return !work_.empty(); }))
                    return nullptr;
                work = std::move(work_.front());
                work_.pop_front();
            }
            work.first();
        }
        // Menus of the widget layer are shown through their trackers.
        return static_cast<UIMenuTracker*>(tracker_.get());
    }
    // Waits until a caller has asked for a menu, without showing it (five seconds at most).
    bool WaitForRequest() {
        std::unique_lock<std::mutex> hold(lock_);
        return wake_.wait_for(hold, std::chrono::seconds(5), [this] { return !work_.empty(); });
    }
    // Hands the result to the waiting caller once the tracker is done; false before.
    bool Complete() {
        if (tracker_ == nullptr || !tracker_->IsDone()) return false;
        auto finished = std::move(finished_);
        tracker_.reset();
        finished();
        return true;
    }

private:
    UIWindowBase* window_;
    PRect area_;
    std::thread::id thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> work_;
    std::shared_ptr<UIShownMenu> tracker_;
    std::function<void()> finished_;
};
