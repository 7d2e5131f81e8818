#pragma once
// UIKeyInput: turns a window's key and text-input events into '_KYD' messages. The text a
// key produces arrives in a separate event that may or may not follow the press, so a
// press waits as the pending key: the text input that follows sends it with that text, or,
// when none comes, it is sent 10 ms after the press with an empty text (later while a text
// waits in SDL's queue: the main thread was held up before it took it). Each press has its
// own expiry, so a later press is never sent early by an earlier press's expiry.
//
// Events come in on the UI thread; the expiry runs on the delay thread (or whatever the
// scheduler given runs it on); the post function may be called from either.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"

constexpr uint32_t kKeyDownWhat = FourCC("_KYD");
constexpr int64_t kKeyTextWait = 10000;  // microseconds

class UIKeyInput {
public:
    struct Handlers {
        // Receives each '_KYD' message; posts it to the window's looper.
        std::function<void(const PMessage&)> post;
        // Runs one mouse-moved pass at the last pointer position, so that hover feedback
        // follows the modifier keys.
        std::function<void()> refreshHover;
        // True while a native text edit runs in the window: keys are its own then.
        std::function<bool()> textEditRunning;
        // Reads the modifier mask; GetModifierKeys when empty.
        std::function<uint32_t()> modifiers;
        // The running text edit's input: a key (framework code, modifier mask), typed text
        // and the input method's unfinished text; each answers whether the edit took it.
        // A key it leaves (a shortcut that ended the edit) goes on as an ordinary press.
        std::function<bool(int32_t key, uint32_t modifiers)> textEditKey;
        std::function<bool(const char* utf8)> textEditText;
        std::function<bool(const char* utf8, int32_t cursor, int32_t length)> textEditComposition;
    };
    // Runs the function after the delay in microseconds; the built-in one uses a thread.
    using Scheduler = std::function<void(int64_t delay, std::function<void()> fn)>;

    explicit UIKeyInput(Handlers handlers);
    ~UIKeyInput();
    UIKeyInput(const UIKeyInput&) = delete;
    UIKeyInput& operator=(const UIKeyInput&) = delete;

    // Replaces the delay thread (tests run expiries themselves). Set before the first key.
    void SetScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }

    void KeyDown(int32_t sdlKey);
    void KeyUp(int32_t sdlKey);
    void TextInput(const char* utf8);
    // The input method's unfinished text (SDL's text-editing event): only a text edit
    // takes it.
    void TextEditing(const char* utf8, int32_t cursor, int32_t length);

    static PMessage KeyMessage(int32_t key, int32_t character, const char* text,
                               uint32_t modifiers);

private:
    struct Pending {
        uint64_t press = 0;  // 0: nothing pending
        int32_t key = 0;
        int32_t character = 0;
        uint32_t modifiers = 0;
    };
    // Takes the pending key when it belongs to the press (any press for 0).
    bool TakePending(uint64_t press, Pending* out);
    void Expire(uint64_t press);
    void ScheduleOnThread(int64_t delay, std::function<void()> fn);
    void DelayThreadMain();

    Handlers handlers_;
    Scheduler scheduler_;
    std::mutex pendingLock_;
    Pending pending_;
    uint64_t pressCounter_ = 0;

    struct Delayed {
        std::chrono::steady_clock::time_point due;
        std::function<void()> fn;
    };
    std::mutex delayLock_;
    std::condition_variable delayWake_;
    std::vector<Delayed> delayed_;
    bool stopping_ = false;
    std::thread delayThread_;
};
