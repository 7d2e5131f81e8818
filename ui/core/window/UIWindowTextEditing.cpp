// The window's one text entry field: starting, ending and feeding it, and drawing it over
// the window. Edits start on any of the window's threads; keys and text arrive on the UI
// thread. The handlers always run without the text-edit lock, so that they may start the
// next edit or lock the window.
#include <chrono>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/core/input/UITextServices.h"
#include "ui/core/text/Utf8Decode.h"
#include "ui/core/window/UIFlyingTextControl.h"
#include "ui/core/window/UIWindowBase.h"

namespace {
// How long a new edit waits for one that another thread is finishing.
constexpr auto kFinishingWait = std::chrono::seconds(2);
}  // namespace

void UIWindowBase::BeginTextEditing(PRect rect, const char* text, TextEditDoneHandler done,
                                    TextEditChangedHandler changed, bool, PFont* font, bool centred,
                                    int flags) {
    if (quit_.load()) return;
    if (textEditState_.load() == 1) EndTextEditing(true);
    uint32_t style = static_cast<uint32_t>(flags);
    if (style & UI_TEXT_SINGLE_LINE) style |= UI_TEXT_SELECT_ALL_ON_SHOW;
    if (centred) style |= UI_TEXT_CENTERED;
    auto field = std::make_shared<UIFlyingTextControl>(rect, text,
                                                       UIFlyingTextControl::kMaximumLength, style);
    if (font) field->SetFont(font);
    const PRect frame = field->Frame();
    {
        std::unique_lock<std::mutex> lock(textEditLock_);
        textEditIdle_.wait_for(lock, kFinishingWait, [this] { return textEditState_.load() != 2; });
        textEditDone_ = std::move(done);
        textEditChanged_ = std::move(changed);
        textEdit_ = std::move(field);
        textEditState_.store(1);
    }
    // Pop-up help waits while the user types.
    SetInModalLoop(true);
    Invalidate(frame, 0, nullptr);
    const float s = DisplayScale();
    RunOnMainThread([frame, s] {
        UITextServices::Current()->SetInputArea(
            PRect(frame.left / s, frame.top / s, frame.right / s, frame.bottom / s));
    });
}

void UIWindowBase::EndTextEditing(bool accept) {
    int32_t expected = 1;
    if (!textEditState_.compare_exchange_strong(expected, 2)) {
        // A field left over from an edit that ended without one goes quietly.
        if (expected == 0) {
            std::lock_guard<std::mutex> guard(textEditLock_);
            if (textEditState_.load() == 0) textEdit_.reset();
        }
        return;
    }
    TextEditingEnding(accept);
    PString text;
    PRect frame;
    TextEditDoneHandler done;
    {
        std::lock_guard<std::mutex> guard(textEditLock_);
        if (textEdit_) {
            text = textEdit_->Text();
            frame = textEdit_->Frame();
        }
        textEdit_.reset();
        done = std::move(textEditDone_);
        textEditDone_ = nullptr;
        textEditChanged_ = nullptr;
        textEditState_.store(0);
    }
    textEditIdle_.notify_all();
    Invalidate(frame, 0, nullptr);
    ForgetTextCursor();
    if (done) done(text, accept);
}

void UIWindowBase::AbortTextEditing() {
    PRect frame;
    {
        std::lock_guard<std::mutex> guard(textEditLock_);
        if (textEditState_.load() == 2) return;
        if (textEdit_) frame = textEdit_->Frame();
        textEdit_.reset();
        textEditDone_ = nullptr;
        textEditChanged_ = nullptr;
        textEditState_.store(0);
    }
    textEditIdle_.notify_all();
    Invalidate(frame, 0, nullptr);
    ForgetTextCursor();
}

void UIWindowBase::ForgetTextCursor() {
    // A closing window's cursor goes with its platform window.
    if (!closed_ && CursorKind() == UI_CURSOR_TEXT) SetCursorKind(UI_CURSOR_ARROW, false);
}

void UIWindowBase::CurrentEditText(PString& out) {
    std::lock_guard<std::mutex> guard(textEditLock_);
    if (textEditState_.load() == 1 && textEdit_)
        out = textEdit_->Text();
    else
        out = "";
}

PRect UIWindowBase::TextEditingRect() {
    std::lock_guard<std::mutex> guard(textEditLock_);
    if (textEditState_.load() == 1 && textEdit_) return textEdit_->Rect();
    return PRect(0, 0, 0, 0);
}

void UIWindowBase::ReportTextChange(const PString& text, char code) {
    TextEditChangedHandler changed;
    {
        std::lock_guard<std::mutex> guard(textEditLock_);
        if (textEditState_.load() != 1) return;
        changed = textEditChanged_;
    }
    if (changed) changed(text, code);
}

bool UIWindowBase::EditTextField(const std::function<bool(UIFlyingTextControl&)>& edit,
                                 PString* text) {
    PRect frame;
    {
        std::lock_guard<std::mutex> guard(textEditLock_);
        if (textEditState_.load() != 1 || !textEdit_) return false;
        if (edit(*textEdit_)) frame = textEdit_->Frame();
        if (text) *text = textEdit_->Text();
    }
    Invalidate(frame, 0, nullptr);
    return true;
}

bool UIWindowBase::TextEditingKeyDown(int32_t key, uint32_t modifiers) {
    UITextKeyAction action = UITextKeyAction::kEdited;
    PString text;
    auto press = [&](UIFlyingTextControl& field) {
        action = field.KeyDown(key, modifiers, UITextServices::Current());
        return true;
    };
    if (!EditTextField(press, &text)) return false;
    switch (action) {
        case UITextKeyAction::kCommit:
            EndTextEditing(true);
            return true;
        case UITextKeyAction::kCommitAndPass:
            EndTextEditing(true);
            return false;
        case UITextKeyAction::kCancel:
            EndTextEditing(false);
            return true;
        case UITextKeyAction::kEdited:
            break;
    }
    ReportTextChange(text, static_cast<char>(key & 0xff));
    return true;
}

bool UIWindowBase::TextEditingInput(const char* utf8) {
    PString text;
    auto type = [utf8](UIFlyingTextControl& field) {
        field.Input(utf8);
        return true;
    };
    if (utf8 == nullptr || *utf8 == 0 || !EditTextField(type, &text)) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(utf8);
    ReportTextChange(text, static_cast<char>(NextUtf8Char(&p) & 0xff));
    return true;
}

bool UIWindowBase::TextEditingComposition(const char* utf8, int32_t cursor, int32_t length) {
    auto compose = [&](UIFlyingTextControl& field) {
        field.Compose(utf8, cursor, length);
        return true;
    };
    return EditTextField(compose, nullptr);
}

bool UIWindowBase::TextEditingPress(PPoint where, int clicks, int modifiers) {
    bool inside = false;
    auto press = [&](UIFlyingTextControl& field) {
        inside = field.Frame().Contains(where);
        if (inside) field.Press(where, clicks, modifiers);
        return inside;
    };
    if (!EditTextField(press, nullptr)) return false;
    if (!inside) EndTextEditing(true);
    return inside;
}

bool UIWindowBase::TextEditingPointer(PPoint where, int buttons) {
    bool over = false, dragged = false;
    auto move = [&](UIFlyingTextControl& field) {
        over = field.Frame().Contains(where);
        if (!field.Dragging()) return false;
        if ((buttons & 1) == 0) {
            field.EndDrag();
            return false;
        }
        field.Drag(where);
        dragged = true;
        return true;
    };
    if (!EditTextField(move, nullptr)) return false;
    if (over || dragged)
        SetCursorKind(UI_CURSOR_TEXT, false);
    else if (CursorKind() == UI_CURSOR_TEXT)
        SetCursorKind(UI_CURSOR_ARROW, false);
    return dragged;
}

void UIWindowBase::SetCursorKind(int kind, bool force) {
    if (force || kind != CursorKind()) SetMouseCursor(kind, this);
}

void UIWindowBase::RenderTextEditing(PBufferWindow& bitmap, const PRect& area) {
    std::lock_guard<std::mutex> guard(textEditLock_);
    if (textEditState_.load() != 1 || !textEdit_ || !(area & textEdit_->Frame()).HasArea()) return;
    bitmap.clip = area;
    textEdit_->Draw(&bitmap);
}
