#pragma once
// The calling thread's queue of window-system messages as a loop that follows a held mouse
// button sees it: a test posts messages (plain functions) for the thread that will run the
// drag, and the toolkit's pump (PumpPendingMessages) runs them when that thread pumps. Each
// message records whether the mouse button was still held when it ran. Installed for the
// object's life; the built-in hooks come back afterwards.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "base/messaging/EventLoop.h"
#include "tests/support/ui/HeadlessWindow.h"

class ThreadMessages {
public:
    explicit ThreadMessages(HeadlessWindow& window) : window_(window) {
        Current() = this;
        ToolkitHooks hooks;
        hooks.pumpPendingMessages = &Pump;
        InstallToolkitHooks(hooks);
    }
    ~ThreadMessages() {
        InstallToolkitHooks(ToolkitHooks{});
        Current() = nullptr;
    }
    ThreadMessages(const ThreadMessages&) = delete;
    ThreadMessages& operator=(const ThreadMessages&) = delete;

    // A message for the calling thread's queue.
    void Post(std::function<void()> message) {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back({std::this_thread::get_id(), std::move(message)});
    }
    int32_t Pending() {
        std::lock_guard<std::mutex> hold(lock_);
        return static_cast<int32_t>(queue_.size());
    }
    // How many ran while a button was held, and how many after all were let go.
    int32_t RanDuringDrag() const { return duringDrag_; }
    int32_t RanAfterRelease() const { return afterRelease_; }

private:
    struct Message {
        std::thread::id thread;
        std::function<void()> run;
    };
    static ThreadMessages*& Current() {
        static ThreadMessages* current = nullptr;
        return current;
    }
    // Only the calling thread's messages, as a window system's queue would hand them out.
    static void Pump(void*) {
        ThreadMessages* self = Current();
        if (self == nullptr) return;
        for (;;) {
            Message message;
            {
                std::lock_guard<std::mutex> hold(self->lock_);
                auto it = self->queue_.begin();
                while (it != self->queue_.end() && it->thread != std::this_thread::get_id()) ++it;
                if (it == self->queue_.end()) return;
                message = std::move(*it);
                self->queue_.erase(it);
            }
            PPoint where;
            int buttons = 0;
            self->window_.GetMouse(&where, &buttons);
            ++(buttons != 0 ? self->duringDrag_ : self->afterRelease_);
            message.run();
        }
    }

    HeadlessWindow& window_;
    std::mutex lock_;
    std::deque<Message> queue_;
    int32_t duringDrag_ = 0;
    int32_t afterRelease_ = 0;
};
