/*
 * Pairs each key press with the text that follows it. KeyDown stores the press under a new number
 * and schedules Expire for that number; TextInput and Expire then compete for it through
 * TakePending, and whichever clears it first posts the message, so a press is never posted twice.
 * pendingLock_ guards the pending press, and delayLock_ guards the delay thread's queue.
 */
#include "ui/core/platform/UIKeyInput.h"

#include <SDL.h>

#include <algorithm>

#include "ui/core/input/InputState.h"
#include "ui/core/platform/KeyTables.h"

UIKeyInput::UIKeyInput(Handlers handlers) : handlers_(std::move(handlers)) {
    scheduler_ = [this](int64_t delay, std::function<void()> fn) {
        ScheduleOnThread(delay, std::move(fn));
    };
}

UIKeyInput::~UIKeyInput() {
    {
        // Set under the lock so that the delay thread cannot miss it between testing the flag and
        // starting to wait.
        std::lock_guard<std::mutex> guard(delayLock_);
        stopping_ = true;
    }
    delayWake_.notify_all();
    // A function already running finishes first, while the members it uses still exist; those
    // still queued are dropped. The destructor must not run on the delay thread, which cannot join
    // itself.
    if (delayThread_.joinable()) delayThread_.join();
}

PMessage UIKeyInput::KeyMessage(int32_t key, int32_t character, const char* text,
                                uint32_t modifiers) {
    PMessage message(kKeyDownWhat);
    message.AddInt32("key", key);
    message.AddInt32("char", character);
    message.AddString("mappedchar", text);
    message.AddInt32("modifiers", static_cast<int32_t>(modifiers));
    return message;
}

void UIKeyInput::KeyDown(int32_t sdlKey) {
    // A running text edit is offered the key before anything else. A key without a framework code
    // is not offered.
    if (handlers_.textEditKey) {
        const int32_t key = KeyCodeForSDLKey(sdlKey);
        const uint32_t modifiers = handlers_.modifiers ? handlers_.modifiers() : GetModifierKeys();
        if (key != 0 && handlers_.textEditKey(key, modifiers)) return;
    }
    // Asked after textEditKey because that call may have ended the edit; if it still runs, the key
    // goes no further.
    if (handlers_.textEditRunning && handlers_.textEditRunning()) return;
    if (IsHoverModifierSDLKey(sdlKey)) {
        if (handlers_.refreshHover) handlers_.refreshHover();
        return;
    }
    int32_t key = KeyCodeForSDLKey(sdlKey);
    if (key == 0) return;
    uint64_t press;
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        // Counts up before use, so the first press is 1 and 0 stays free to mean nothing pending.
        press = ++pressCounter_;
        pending_.press = press;
        pending_.key = key;
        pending_.character = PlainCharForSDLKey(sdlKey);
        // Read at the press, so letting go of a modifier before the text arrives does not change
        // the message.
        pending_.modifiers = handlers_.modifiers ? handlers_.modifiers() : GetModifierKeys();
    }
    // Called after pendingLock_ is released: Expire takes that lock, so a scheduler that ran the
    // function at once would otherwise deadlock.
    scheduler_(kKeyTextWait, [this, press] { Expire(press); });
}

void UIKeyInput::KeyUp(int32_t sdlKey) {
    if (IsHoverModifierSDLKey(sdlKey) && handlers_.refreshHover) handlers_.refreshHover();
}

void UIKeyInput::TextEditing(const char* utf8, int32_t cursor, int32_t length) {
    if (handlers_.textEditComposition) handlers_.textEditComposition(utf8, cursor, length);
}

void UIKeyInput::TextInput(const char* utf8) {
    if (handlers_.textEditText && handlers_.textEditText(utf8)) return;
    Pending taken;
    // 0 accepts whichever press is pending. Text that finds none, such as a second text after one
    // press, posts nothing.
    if (!TakePending(0, &taken)) return;
    if (handlers_.post)
        handlers_.post(KeyMessage(taken.key, taken.character, utf8, taken.modifiers));
}

bool UIKeyInput::TakePending(uint64_t press, Pending* out) {
    std::lock_guard<std::mutex> guard(pendingLock_);
    // If press 6 has replaced press 5, the expiry of 5 gets false here and leaves 6 waiting.
    if (pending_.press == 0 || (press != 0 && pending_.press != press)) return false;
    *out = pending_;
    pending_.press = 0;
    return true;
}

void UIKeyInput::Expire(uint64_t press) {
    // SDL queues a press's text right behind it, so a text still waiting in the queue is
    // most likely this press's: the main thread was only held up before it took it (a
    // loaded machine), and the press waits on for it rather than go without.
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_HasEvent(SDL_TEXTINPUT) == SDL_TRUE) {
        bool waiting = false;
        {
            std::lock_guard<std::mutex> guard(pendingLock_);
            waiting = pending_.press == press;
        }
        if (waiting) {
            // Keeps the same press number, so the retry still ends quietly if the text or a newer
            // press gets there first.
            scheduler_(kKeyTextWait, [this, press] { Expire(press); });
            return;
        }
    }
    Pending taken;
    if (!TakePending(press, &taken)) return;
    if (handlers_.post) handlers_.post(KeyMessage(taken.key, taken.character, "", taken.modifiers));
}

void UIKeyInput::ScheduleOnThread(int64_t delay, std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> guard(delayLock_);
        if (stopping_) return;
        delayed_.push_back(
            {std::chrono::steady_clock::now() + std::chrono::microseconds(delay), std::move(fn)});
        // The thread starts with the first delayed call; testing under the lock keeps two callers
        // from starting two.
        if (!delayThread_.joinable())
            delayThread_ = std::thread(&UIKeyInput::DelayThreadMain, this);
    }
    delayWake_.notify_all();
}

void UIKeyInput::DelayThreadMain() {
    std::unique_lock<std::mutex> lock(delayLock_);
    while (!stopping_) {
        if (delayed_.empty()) {
            delayWake_.wait(lock);
            continue;
        }
        auto first =
            std::min_element(delayed_.begin(), delayed_.end(),
                             [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
        // After any wake-up the loop picks the earliest entry afresh, since a nearer one may have
        // been added or the wake-up may have been spurious.
        if (std::chrono::steady_clock::now() < first->due) {
            delayWake_.wait_until(lock, first->due);
            continue;
        }
        // Taken out of the queue before unlocking, because an entry added meanwhile could
        // reallocate the vector and invalidate the iterator.
        std::function<void()> fn = std::move(first->fn);
        delayed_.erase(first);
        // Runs unlocked because Expire may schedule itself again, which takes delayLock_.
        lock.unlock();
        fn();
        lock.lock();
    }
}
