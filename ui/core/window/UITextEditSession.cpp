// The window's one text entry field: starting, ending and feeding it, and drawing it over
// the window. Edits start on any of the window's threads; keys and text arrive on the UI
// thread. The handlers always run without the session's lock, so that they may start the
// next edit or lock the window.
#include "ui/core/window/UITextEditSession.h"

#include <algorithm>
#include <chrono>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/input/UITextServices.h"
#include "ui/core/text/Utf8Decode.h"
#include "ui/core/window/UIFlyingTextControl.h"

namespace {
// How long a new edit waits for one that another thread is finishing.
constexpr auto kFinishingWait = std::chrono::seconds(2);
}  // namespace

UITextEditSession::UITextEditSession(std::unique_ptr<UITextEditHost> host)
    : host_(std::move(host)) {}

UITextEditSession::~UITextEditSession() = default;

// Call with lock_ held. A thread that is itself in finishers_ gets false, since waiting for its
// own finish would only run into the timeout.
bool UITextEditSession::FinishingElsewhere() const {
    return !finishers_.empty() && std::find(finishers_.begin(), finishers_.end(),
                                            std::this_thread::get_id()) == finishers_.end();
}

uint64_t UITextEditSession::Begin(PRect rect, const char* text, DoneHandler done,
                                  ChangedHandler changed, PFont* font, bool centred, int flags) {
    if (!host_->AcceptsEdits()) return 0;
    // Runs without lock_, so the previous edit's done handler is called on this thread before the
    // new field is built.
    End(true);
    uint32_t style = static_cast<uint32_t>(flags);
    if (style & UI_TEXT_SINGLE_LINE) style |= UI_TEXT_SELECT_ALL_ON_SHOW;
    if (centred) style |= UI_TEXT_CENTERED;
    auto field = std::make_shared<UIFlyingTextControl>(rect, text,
                                                       UIFlyingTextControl::kMaximumLength, style);
    if (font) field->SetFont(font);
    // Read now because the field is moved into current_ below, and the host is told only after the
    // lock is released.
    const PRect frame = field->Frame();
    uint64_t number = 0;
    for (;;) {
        std::unique_lock<std::mutex> lock(lock_);
        // The wait gives up lock_ meanwhile. Its result is not used: after a timeout the new edit
        // goes ahead even if another thread is still finishing.
        idle_.wait_for(lock, kFinishingWait, [this] { return !FinishingElsewhere(); });
        // Checked again on each turn, because another thread can call Begin while lock_ is free.
        // The field and handlers are moved only on the turn that leaves the loop, so a retry still
        // has them.
        if (current_.number != 0) {
            // Another thread started an edit meanwhile: it ends first, as one running here would.
            const uint64_t other = current_.number;
            // Finish takes lock_ itself, and the mutex is not recursive, so holding it here would
            // deadlock.
            lock.unlock();
            Finish(other, true);
            continue;
        }
        // The first edit gets 1, which leaves 0 free to mean that no edit runs.
        number = ++lastNumber_;
        current_ = Edit{number, std::move(field), std::move(done), std::move(changed)};
        running_.store(number);
        break;
    }
    host_->FieldShown(frame);
    return number;
}

void UITextEditSession::End(bool accept) {
    Finish(0, accept);
}

// Takes the edit out of current_ under the lock and does the rest on the local copy. A second
// Finish for the same edit finds nothing and returns, which is why the done handler runs only
// once.
void UITextEditSession::Finish(uint64_t number, bool accept) {
    Edit ending;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // If a key was handled by edit 4 and another thread has since started edit 5, Finish(4)
        // returns here and edit 5 goes on.
        if (current_.number == 0 || (number != 0 && current_.number != number)) return;
        ending = std::move(current_);
        current_ = Edit{};
        running_.store(0);
        // Entered in the same locked section that empties current_, so a Begin on another thread
        // sees either the running edit or its finisher, with no gap between.
        finishers_.push_back(std::this_thread::get_id());
    }
    host_->EditEnding(accept);
    // The edit is out of the session: nothing else reaches its field now.
    const PString text = ending.field ? ending.field->Text() : PString();
    const PRect frame = ending.field ? ending.field->Frame() : PRect();
    // The field is destroyed while this thread is still listed, so a Begin that waits out the
    // finish starts after the old field is gone.
    ending.field.reset();
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Removes one entry only: a thread that ends another edit from within this finish is
        // listed once for each.
        finishers_.erase(
            std::find(finishers_.begin(), finishers_.end(), std::this_thread::get_id()));
    }
    idle_.notify_all();
    host_->FieldGone(frame);
    // Called last, after waiting threads are released, so a slow handler does not hold up their
    // Begin and the handler can itself start the next edit.
    if (ending.done) ending.done(text, accept);
}

// Neither EditEnding nor the done handler is called, and the thread is not listed in finishers_,
// so a new Begin has nothing to wait for.
void UITextEditSession::Abort() {
    PRect frame;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (current_.number == 0) return;
        if (current_.field) frame = current_.field->Frame();
        current_ = Edit{};
        running_.store(0);
    }
    host_->FieldGone(frame);
}

PString UITextEditSession::Text() {
    std::lock_guard<std::mutex> guard(lock_);
    return current_.field ? current_.field->Text() : PString("");
}

PRect UITextEditSession::Rect() {
    std::lock_guard<std::mutex> guard(lock_);
    return current_.field ? current_.field->Rect() : PRect(0, 0, 0, 0);
}

void UITextEditSession::ReportChange(uint64_t number, const PString& text, char code) {
    ChangedHandler changed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The edit may have ended between EditField's unlock and this point; its report is then
        // dropped instead of reaching the next edit's handler.
        if (current_.number != number) return;
        // Copied so that it can be called after unlocking, even if the edit ends in the meantime.
        changed = current_.changed;
    }
    if (changed) changed(text, code);
}

// The callback runs with lock_ held, so it must not call back into the session. The text is read
// in the same locked section and therefore matches what the edit left behind.
uint64_t UITextEditSession::EditField(const std::function<bool(UIFlyingTextControl&)>& edit,
                                      PString* text) {
    PRect frame;
    bool redraw = false;
    uint64_t number = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (current_.number == 0 || !current_.field) return 0;
        number = current_.number;
        redraw = edit(*current_.field);
        if (redraw) frame = current_.field->Frame();
        if (text) *text = current_.field->Text();
    }
    if (redraw) host_->FieldChanged(frame);
    return number;
}

bool UITextEditSession::KeyDown(int32_t key, uint32_t modifiers) {
    UITextKeyAction action = UITextKeyAction::kEdited;
    PString text;
    auto press = [&](UIFlyingTextControl& field) {
        action = field.KeyDown(key, modifiers, UITextServices::Current());
        return true;
    };
    // The action is only recorded under the lock; it is carried out below, once Finish can take
    // the lock again.
    const uint64_t number = EditField(press, &text);
    if (number == 0) return false;
    switch (action) {
        case UITextKeyAction::kCommit:
            Finish(number, true);
            return true;
        case UITextKeyAction::kCommitAndPass:
            Finish(number, true);
            return false;
        case UITextKeyAction::kCancel:
            Finish(number, false);
            return true;
        case UITextKeyAction::kEdited:
            break;
    }
    // Only the low byte is passed on: key 0x141 is reported as 0x41.
    ReportChange(number, text, static_cast<char>(key & 0xff));
    return true;
}

bool UITextEditSession::Input(const char* utf8) {
    if (utf8 == nullptr || *utf8 == 0) return false;
    PString text;
    auto type = [utf8](UIFlyingTextControl& field) {
        field.Input(utf8);
        return true;
    };
    const uint64_t number = EditField(type, &text);
    if (number == 0) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(utf8);
    // One report covers the whole string and carries its first character: "ab" gives 'a', and
    // U+00E9 gives 0xE9.
    ReportChange(number, text, static_cast<char>(NextUtf8Char(&p) & 0xff));
    return true;
}

// Compositions redraw the field but send no change report.
bool UITextEditSession::Compose(const char* utf8, int32_t cursor, int32_t length) {
    auto compose = [&](UIFlyingTextControl& field) {
        field.Compose(utf8, cursor, length);
        return true;
    };
    return EditField(compose, nullptr) != 0;
}

bool UITextEditSession::Press(PPoint where, int clicks, int modifiers) {
    bool inside = false;
    auto press = [&](UIFlyingTextControl& field) {
        inside = field.Frame().Contains(where);
        if (inside) field.Press(where, clicks, modifiers);
        return inside;
    };
    const uint64_t number = EditField(press, nullptr);
    if (number == 0) return false;
    // The press is outside the frame, so the callback asked for no redraw. The commit waits until
    // EditField has released the lock.
    if (!inside) Finish(number, true);
    return inside;
}

UITextEditSession::PointerResult UITextEditSession::Pointer(PPoint where, int buttons) {
    PointerResult result;
    auto move = [&](UIFlyingTextControl& field) {
        // Set before the early returns, so it is valid for plain motion without a drag too.
        result.over = field.Frame().Contains(where);
        if (!field.Dragging()) return false;
        // Bit 0 must stay set for a drag to go on: buttons 3 continues it, buttons 2 ends it.
        if ((buttons & 1) == 0) {
            field.EndDrag();
            return false;
        }
        field.Drag(where);
        result.dragged = true;
        return true;
    };
    result.running = EditField(move, nullptr) != 0;
    return result;
}

void UITextEditSession::Render(PBufferWindow& bitmap, const PRect& area) {
    // Held through the drawing, so no other thread can take the field out of the session halfway.
    std::lock_guard<std::mutex> guard(lock_);
    if (!current_.field || !(area & current_.field->Frame()).HasArea()) return;
    bitmap.clip = area;
    current_.field->Draw(&bitmap);
}
