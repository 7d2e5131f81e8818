#pragma once
// UITextEditSession: a window's one text entry field, from the start of an edit to its
// end. At most one edit runs: a field the toolkit draws over a rectangle, fed by the
// platform's keys, text, compositions, presses and pointer motion. Every edit gets a
// number, and what was done to one edit (a key's change report, a commit) never reaches an
// edit that started after it, whatever ran in between.
//
// Edits start on any thread; input arrives on the UI thread. The field and the handlers are
// guarded by the session's lock; the handlers and the host are always called without it, so
// that they may start the next edit or lock the window. An edit that is being finished is
// taken out of the session first: a new one waits (at most a while) for the finishing to
// end, except on the finishing thread itself, which may start the next edit meanwhile.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/geometry/PRect.h"
#include "base/strings/PString.h"

class PBufferWindow;
class PFont;
class UIFlyingTextControl;

// What the session tells its window.
class UITextEditHost {
public:
    virtual ~UITextEditHost() = default;
    // False once the window has quit: no edit starts.
    virtual bool AcceptsEdits() = 0;
    // Before an edit ends (the platform's native text entry hears of it first).
    virtual void EditEnding(bool accept) = 0;
    // A field appeared, changed or went at this frame (window pixels).
    virtual void FieldShown(const PRect& frame) = 0;
    virtual void FieldChanged(const PRect& frame) = 0;
    virtual void FieldGone(const PRect& frame) = 0;
};

class UITextEditSession {
public:
    using DoneHandler = std::function<void(const PString& text, bool accepted)>;
    using ChangedHandler = std::function<void(const PString& text, char code)>;

    explicit UITextEditSession(std::unique_ptr<UITextEditHost> host);
    ~UITextEditSession();
    UITextEditSession(const UITextEditSession&) = delete;
    UITextEditSession& operator=(const UITextEditSession&) = delete;

    // Commits a running edit first. The style word is flags, plus "all text selected" for a
    // single-line field, plus "centred". The edit's number, 0 when the host refuses edits.
    // The done handler runs once when the edit ends (accepted for Enter, focus loss, a press
    // elsewhere and Ctrl shortcuts; not for Escape or an end forced by the window), the
    // changed handler for every key and text with the low byte of the key code or character.
    uint64_t Begin(PRect rect, const char* text, DoneHandler done, ChangedHandler changed,
                   PFont* font, bool centred, int flags);
    // Ends the running edit; the done handler runs once, with the field's text.
    void End(bool accept);
    // Ends the running edit without calling a handler.
    void Abort();
    bool Running() const { return running_.load() != 0; }
    // The running edit's number, 0 when none runs.
    uint64_t EditNumber() const { return running_.load(); }
    // The running edit's text and field rectangle; empty and (0, 0, 0, 0) when none runs.
    PString Text();
    PRect Rect();

    // Input for the running edit; false when none runs or the input is not the field's
    // (a Ctrl shortcut ends the edit and returns false; a press outside the field commits
    // the edit and returns false; a press inside places the caret).
    bool KeyDown(int32_t key, uint32_t modifiers);
    bool Input(const char* utf8);
    bool Compose(const char* utf8, int32_t cursor, int32_t length);
    bool Press(PPoint where, int clicks, int modifiers);
    struct PointerResult {
        bool running = false;
        bool over = false;     // the pointer is over the field
        bool dragged = false;  // a drag that began in the field selected there
    };
    PointerResult Pointer(PPoint where, int buttons);
    // Draws the running field where it meets the area.
    void Render(PBufferWindow& bitmap, const PRect& area);

private:
    struct Edit {
        uint64_t number = 0;
        std::shared_ptr<UIFlyingTextControl> field;
        DoneHandler done;
        ChangedHandler changed;
    };
    // Runs the edit on the running field under the lock and tells the host when it answers
    // that the field needs drawing again; the number of the edit it ran on, 0 when none runs.
    uint64_t EditField(const std::function<bool(UIFlyingTextControl&)>& edit, PString* text);
    // Ends that edit (0: whichever runs); nothing when another one runs by now.
    void Finish(uint64_t number, bool accept);
    void ReportChange(uint64_t number, const PString& text, char code);
    bool FinishingElsewhere() const;

    std::unique_ptr<UITextEditHost> host_;
    mutable std::mutex lock_;
    std::condition_variable idle_;
    Edit current_;
    uint64_t lastNumber_ = 0;
    // Threads that are finishing an edit taken out of the session.
    std::vector<std::thread::id> finishers_;
    // The running edit's number, readable without the lock.
    std::atomic<uint64_t> running_{0};
};
