#pragma once
// UIEditText: the text of an entry field with its caret and selection, edited by whole
// characters. Positions are byte offsets into the UTF-8 text and always lie on character
// boundaries. A byte that does not start a complete UTF-8 sequence counts as a character
// of its own, so text from outside can never make an edit split or read past a sequence.
// The length limit counts UTF-16 code units (a character beyond the basic plane counts
// two), and text that would pass it is cut before the first character that does not fit.

#include <cstdint>
#include <string>

class UIEditText {
public:
    // A limit below the initial text's length is raised to it: the text given is never cut.
    UIEditText(const char* text, int32_t limit, bool multiLine);

    const std::string& Text() const { return text_; }
    int32_t Caret() const { return caret_; }
    int32_t Anchor() const { return anchor_; }
    int32_t Limit() const { return limit_; }
    bool MultiLine() const { return multiLine_; }
    bool HasSelection() const { return caret_ != anchor_; }
    int32_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    int32_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    std::string SelectedText() const;
    // UTF-16 code units of the whole text.
    int32_t Units() const { return UnitsIn(0, static_cast<int32_t>(text_.size())); }

    // Replaces the selection with as much of the text as fits; false when some was left
    // out. A single-line text stops at the first line break; other control characters
    // are dropped; "\r\n" and a lone "\r" become "\n".
    bool Insert(const char* utf8);
    // Deletes the selection, else the character before (backward) or after the caret.
    bool DeleteBackward();
    bool DeleteForward();
    bool DeleteSelection();

    // Caret moves; extend keeps the anchor (a selection grows or shrinks), otherwise a
    // selection collapses to the side moved to.
    void MoveLeft(bool extend);
    void MoveRight(bool extend);
    void MoveToLineStart(bool extend);
    void MoveToLineEnd(bool extend);
    // Places the caret at the byte offset, moved back to a character boundary.
    void SetCaret(int32_t offset, bool extend);
    void SelectAll();
    // The run of letters and digits (or of other non-space characters, or of spaces)
    // around the offset.
    void SelectWordAt(int32_t offset);

    // Offsets of the characters next to the offset.
    int32_t NextBoundary(int32_t offset) const;
    int32_t PreviousBoundary(int32_t offset) const;
    // Bytes of the character that starts at the offset (0 at the end).
    int32_t CharLength(int32_t offset) const;
    int32_t LineStart(int32_t offset) const;
    int32_t LineEnd(int32_t offset) const;

private:
    int32_t UnitsIn(int32_t from, int32_t to) const;
    int32_t Boundary(int32_t offset) const;
    void Collapse(int32_t to, bool extend);

    std::string text_;
    int32_t caret_ = 0;
    int32_t anchor_ = 0;
    int32_t limit_ = 0;
    bool multiLine_ = false;
};

// Bytes of the character at the start of the text of the given length: the length of a
// complete UTF-8 sequence, else 1 (0 for no text).
int32_t Utf8CharLength(const char* text, int32_t available);
// UTF-16 code units of the character of that many bytes.
inline int32_t Utf16UnitsOf(int32_t bytes) {
    return bytes == 4 ? 2 : 1;
}
