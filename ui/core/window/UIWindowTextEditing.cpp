// The window's text entry members: they hand over to the window's text-edit session, which
// tells the window when a field appears, changes or goes.
#include "base/chunks/PBufferWindow.h"
#include "ui/core/input/UITextServices.h"
#include "ui/core/window/UITextEditSession.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"

// What the session asks of its window: the field is drawn, pop-up help waits while the user
// types, the input method learns where the field is, and a text cursor over it goes with it.
class UIWindowBase::TextEditHost : public UITextEditHost {
public:
    explicit TextEditHost(UIWindowBase& window) : window_(window) {}
    bool AcceptsEdits() override { return !window_.HasQuit(); }
    void EditEnding(bool accept) override { window_.TextEditingEnding(accept); }
    void FieldShown(const PRect& frame) override {
        window_.SetInModalLoop(true);
        window_.Invalidate(frame, 0, nullptr);
        const float s = window_.DisplayScale();
        window_.RunOnMainThread([frame, s] {
            UITextServices::Current()->SetInputArea(
                PRect(frame.left / s, frame.top / s, frame.right / s, frame.bottom / s));
        });
    }
    void FieldChanged(const PRect& frame) override { window_.Invalidate(frame, 0, nullptr); }
    void FieldGone(const PRect& frame) override {
        window_.Invalidate(frame, 0, nullptr);
        window_.ForgetTextCursor();
    }

private:
    UIWindowBase& window_;
};

std::unique_ptr<UITextEditSession> UIWindowBase::MakeTextEditSession() {
    return std::make_unique<UITextEditSession>(std::make_unique<TextEditHost>(*this));
}

void UIWindowBase::BeginTextEditing(PRect rect, const char* text, TextEditDoneHandler done,
                                    TextEditChangedHandler changed, bool, PFont* font, bool centred,
                                    int flags) {
    textEdit_->Begin(rect, text, std::move(done), std::move(changed), font, centred, flags);
}
void UIWindowBase::EndTextEditing(bool accept) {
    textEdit_->End(accept);
}
void UIWindowBase::AbortTextEditing() {
    textEdit_->Abort();
}
void UIWindowBase::CurrentEditText(PString& out) {
    out = textEdit_->Text();
}
bool UIWindowBase::IsTextEditing() const {
    return textEdit_->Running();
}
PRect UIWindowBase::TextEditingRect() {
    return textEdit_->Rect();
}
bool UIWindowBase::TextEditingKeyDown(int32_t key, uint32_t modifiers) {
    return textEdit_->KeyDown(key, modifiers);
}
bool UIWindowBase::TextEditingInput(const char* utf8) {
    return textEdit_->Input(utf8);
}
bool UIWindowBase::TextEditingComposition(const char* utf8, int32_t cursor, int32_t length) {
    return textEdit_->Compose(utf8, cursor, length);
}
bool UIWindowBase::TextEditingPress(PPoint where, int clicks, int modifiers) {
    return textEdit_->Press(where, clicks, modifiers);
}
void UIWindowBase::RenderTextEditing(PBufferWindow& bitmap, const PRect& area) {
    textEdit_->Render(bitmap, area);
}

bool UIWindowBase::TextEditingPointer(PPoint where, int buttons) {
    const UITextEditSession::PointerResult pointer = textEdit_->Pointer(where, buttons);
    if (!pointer.running) return false;
    if (pointer.over || pointer.dragged)
        SetCursorKind(UI_CURSOR_TEXT, false);
    else if (CursorKind() == UI_CURSOR_TEXT)
        SetCursorKind(UI_CURSOR_ARROW, false);
    return pointer.dragged;
}

void UIWindowBase::ForgetTextCursor() {
    // A closing window's cursor goes with its platform window.
    if (!closed_ && CursorKind() == UI_CURSOR_TEXT) SetCursorKind(UI_CURSOR_ARROW, false);
}

void UIWindowBase::SetCursorKind(int kind, bool force) {
    if (force || kind != CursorKind()) SetMouseCursor(kind, this);
}
