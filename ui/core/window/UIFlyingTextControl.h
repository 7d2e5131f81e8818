#pragma once
// UIFlyingTextControl: the entry field that a window lays over an element while the user
// types into it. The toolkit draws it itself over the element's rectangle; the window
// feeds it the platform's keys, typed and composed text and presses, and owns at most one
// at a time (UIWindowTextEditing.cpp). The field itself never calls out: it tells the
// window what a key means, and the window ends the edit and runs the handlers.
//
// Used under the window's text-edit lock only.

#include <cstdint>
#include <string>

#include "base/geometry/PRect.h"
#include "base/strings/PString.h"
#include "ui/core/text/UIEditText.h"

class PBufferWindow;
class PFont;
class UITextServices;

// Style bits of a field.
enum UITextFieldStyle : uint32_t {
    UI_TEXT_SINGLE_LINE = 0x1,
    UI_TEXT_ENTER_SELECTS_ALL = 0x10,
    UI_TEXT_SELECT_ALL_ON_SHOW = 0x200,
    UI_TEXT_CENTERED = 0x1000,  // single-line fields only
    UI_TEXT_ENTER_BREAKS_LINE = 0x8000,
};

// What a key did to the field.
enum class UITextKeyAction {
    kEdited,         // taken by the field (the text may or may not have changed)
    kCommit,         // the edit ends with its text accepted
    kCommitAndPass,  // the same, and the key belongs to the window's own handling
    kCancel,         // the edit ends without accepting
};

class UIFlyingTextControl {
public:
    // The longest text the window's fields take, in UTF-16 code units.
    static constexpr int32_t kMaximumLength = 4095;

    // The field covers the rectangle (window pixels) with its bottom raised by one pixel;
    // it is placed at the whole-pixel corner with a width and height one pixel less than
    // the rectangle's whole-pixel size. maximum: UTF-16 code units, at least the initial
    // text's.
    UIFlyingTextControl(PRect rect, const char* text, int32_t maximum, uint32_t style);
    ~UIFlyingTextControl();
    UIFlyingTextControl(const UIFlyingTextControl&) = delete;
    UIFlyingTextControl& operator=(const UIFlyingTextControl&) = delete;

    // The field keeps a reference to the font (null: the system font).
    void SetFont(PFont* font);
    // Kept for callers; the field draws at the font's own size.
    void SetFontSize(float size) { fontSize_ = size; }
    float FontSize() const { return fontSize_; }

    PRect Rect() const { return rect_; }
    // What the field covers on the window.
    PRect Frame() const { return frame_; }
    uint32_t Style() const { return style_; }
    PString Text() const { return PString(edit_.Text()); }
    const UIEditText& Edit() const { return edit_; }
    // The input method's unfinished text, drawn at the caret; empty when none.
    const std::string& Composition() const { return composition_; }

    // Framework key code and modifier mask (Shift 0x1, Ctrl 0x2). Clipboard keys go
    // through the services.
    UITextKeyAction KeyDown(int32_t key, uint32_t modifiers, UITextServices* services);
    // Finished text from the keyboard or an input method; false when some did not fit.
    bool Input(const char* utf8);
    // The input method's unfinished text with its cursor and selected length in
    // characters; an empty text ends the composition.
    void Compose(const char* utf8, int32_t cursor, int32_t length);
    // A press in the field: the caret goes to the point (Shift extends the selection),
    // a double click selects the word there. A drag extends from the press.
    void Press(PPoint where, int clicks, int modifiers);
    void Drag(PPoint where);
    bool Dragging() const { return dragging_; }
    void EndDrag() { dragging_ = false; }

    // Draws the field inside the target's clip.
    void Draw(PBufferWindow* target);

private:
    PFont* DrawingFont();
    int32_t TextWidth(const std::string& text, int32_t from, int32_t to);
    int32_t LineHeight();
    int32_t LineOf(int32_t offset) const;
    int32_t OffsetAt(PPoint where);
    int32_t LineLeft(int32_t lineWidth);
    void MoveVertically(int32_t lines, bool extend);
    void KeepCaretVisible();
    void DrawLine(PBufferWindow* target, const std::string& text, int32_t from, int32_t to,
                  int32_t y, int32_t selectionStart, int32_t selectionEnd, int32_t caret,
                  int32_t compositionStart, int32_t compositionEnd);

    PRect rect_;
    PRect frame_;
    uint32_t style_;
    UIEditText edit_;
    std::string composition_;
    int32_t compositionCursor_ = 0;
    PFont* font_ = nullptr;
    float fontSize_ = -1;
    float scrollX_ = 0;
    float scrollY_ = 0;
    int32_t pressOffset_ = 0;
    bool wordDrag_ = false;
    bool dragging_ = false;
};
