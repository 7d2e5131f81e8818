/*
 * Edits a UTF-8 text through a caret and an anchor, whose span is the selection. Moves find a
 * character or line boundary and hand it to Collapse, which sets the caret and, unless extending,
 * the anchor. Deleting a character first selects it and then shares DeleteSelection with the other
 * edits. Insert filters its input, removes the selection and then adds what the limit in UTF-16
 * units allows. All stepping rests on Utf8CharLength, which yields at least 1 while text remains,
 * so the loops advance even over malformed bytes.
 */
#include "ui/core/text/UIEditText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool IsContinuation(uint8_t c) {
    return (c & 0xC0) == 0x80;
}

// Letters, digits and every character beyond ASCII (taken as letters) form words.
int32_t WordClass(const std::string& text, int32_t offset) {
    const auto c = static_cast<uint8_t>(text[static_cast<size_t>(offset)]);
    if (c == ' ' || c == '\t') return 0;
    // Testing for 0x80 first keeps the locale out of the decision for bytes beyond ASCII.
    if (c >= 0x80 || std::isalnum(c) || c == '_') return 1;
    return 2;
}

}  // namespace

int32_t Utf8CharLength(const char* text, int32_t available) {
    if (text == nullptr || available <= 0) return 0;
    const auto lead = static_cast<uint8_t>(text[0]);
    int32_t need = 1;
    // Bytes outside these ranges (stray continuations, C0, C1, F5 and above) keep need at 1.
    if (lead >= 0xF0 && lead <= 0xF4)
        need = 4;
    else if (lead >= 0xE0 && lead <= 0xEF)
        need = 3;
    else if (lead >= 0xC2 && lead <= 0xDF)
        need = 2;
    // A cut sequence falls back to one byte: E2 82 AC gives 3 with three bytes available, but 1
    // with two.
    if (need > available) return 1;
    for (int32_t i = 1; i < need; ++i)
        if (!IsContinuation(static_cast<uint8_t>(text[i]))) return 1;
    return need;
}

UIEditText::UIEditText(const char* text, int32_t limit, bool multiLine) : multiLine_(multiLine) {
    text_ = text ? text : "";
    // Units reads text_, so the text must be set first.
    limit_ = std::max(limit, Units());
    caret_ = anchor_ = static_cast<int32_t>(text_.size());
}

int32_t UIEditText::CharLength(int32_t offset) const {
    if (offset < 0 || offset >= static_cast<int32_t>(text_.size())) return 0;
    return Utf8CharLength(text_.data() + offset, static_cast<int32_t>(text_.size()) - offset);
}

// Needs 0 <= from and to <= the text's size: past the end CharLength gives 0 and the loop would
// not advance.
int32_t UIEditText::UnitsIn(int32_t from, int32_t to) const {
    int32_t units = 0;
    while (from < to) {
        int32_t n = CharLength(from);
        units += Utf16UnitsOf(n);
        from += n;
    }
    return units;
}

int32_t UIEditText::Boundary(int32_t offset) const {
    offset = std::clamp(offset, 0, static_cast<int32_t>(text_.size()));
    // A lead byte always starts a character (no sequence holds one inside), so only the
    // three bytes before can start a character that covers the offset.
    for (int32_t s = offset - 1; s >= 0 && s >= offset - 3; --s) {
        if (IsContinuation(static_cast<uint8_t>(text_[static_cast<size_t>(s)]))) continue;
        // The nearest byte that isn't a continuation decides. In 61 E2 82 AC, offset 3 finds E2 at
        // 1, whose length 3 exceeds 2, so the result is 1; offset 4 doesn't lie inside it and
        // stays.
        return CharLength(s) > offset - s ? s : offset;
    }
    return offset;
}

int32_t UIEditText::NextBoundary(int32_t offset) const {
    offset = Boundary(offset);
    // At the end CharLength is 0, so the offset stays there.
    return offset + CharLength(offset);
}

int32_t UIEditText::PreviousBoundary(int32_t offset) const {
    offset = Boundary(offset);
    // One byte back may land inside a character; Boundary then moves to its start.
    return offset == 0 ? 0 : Boundary(offset - 1);
}

int32_t UIEditText::LineStart(int32_t offset) const {
    if (!multiLine_) return 0;
    // The search starts before the offset, because a break at the offset ends this line. In
    // "ab\ncd", offset 4 finds the break at 2 and gives 3. Offset 0 needs its own test below, as
    // the search would still see a break at index 0.
    size_t at = text_.rfind('\n', static_cast<size_t>(std::max(offset, 1) - 1));
    return offset == 0 || at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

int32_t UIEditText::LineEnd(int32_t offset) const {
    if (!multiLine_) return static_cast<int32_t>(text_.size());
    // A break exactly at the offset is the line's end, so the offset itself comes back.
    size_t at = text_.find('\n', static_cast<size_t>(offset));
    return at == std::string::npos ? static_cast<int32_t>(text_.size()) : static_cast<int32_t>(at);
}

std::string UIEditText::SelectedText() const {
    return text_.substr(static_cast<size_t>(SelectionStart()),
                        static_cast<size_t>(SelectionEnd() - SelectionStart()));
}

bool UIEditText::DeleteSelection() {
    if (!HasSelection()) return false;
    int32_t start = SelectionStart();
    text_.erase(static_cast<size_t>(start), static_cast<size_t>(SelectionEnd() - start));
    // Both positions must move to the start, or one would point behind the removed text.
    caret_ = anchor_ = start;
    return true;
}

bool UIEditText::Insert(const char* utf8) {
    // Null leaves the selection alone, while an empty string still deletes it.
    if (utf8 == nullptr) return true;
    std::string clean;
    bool complete = true;
    const int32_t length = static_cast<int32_t>(std::strlen(utf8));
    for (int32_t i = 0; i < length;) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            if (!multiLine_) {
                complete = false;
                break;
            }
            clean += '\n';
            i += (c == '\r' && i + 1 < length && utf8[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        const int32_t n = Utf8CharLength(utf8 + i, length - i);
        // Tabs are dropped here too, and dropping a control character doesn't make the result
        // false.
        if (n == 1 && (static_cast<uint8_t>(c) < 0x20 || c == 0x7f)) {
            ++i;
            continue;
        }
        clean.append(utf8 + i, static_cast<size_t>(n));
        i += n;
    }
    // The selection goes first so its units count as free. With limit 5, "abcde" and "cd"
    // selected, inserting "xyz" has room for 2 and gives "abxye" and false.
    DeleteSelection();
    int32_t room = limit_ - Units();
    size_t take = 0;
    while (take < clean.size()) {
        int32_t n = Utf8CharLength(clean.data() + take, static_cast<int32_t>(clean.size() - take));
        // Stops at the first character that doesn't fit, even if a later, smaller one would: a
        // four-byte character needs 2 units.
        if (Utf16UnitsOf(n) > room) {
            complete = false;
            break;
        }
        room -= Utf16UnitsOf(n);
        take += static_cast<size_t>(n);
    }
    text_.insert(static_cast<size_t>(caret_), clean, 0, take);
    caret_ += static_cast<int32_t>(take);
    anchor_ = caret_;
    return complete;
}

bool UIEditText::DeleteBackward() {
    if (DeleteSelection()) return true;
    if (caret_ == 0) return false;
    anchor_ = PreviousBoundary(caret_);
    return DeleteSelection();
}

bool UIEditText::DeleteForward() {
    if (DeleteSelection()) return true;
    if (caret_ >= static_cast<int32_t>(text_.size())) return false;
    anchor_ = NextBoundary(caret_);
    return DeleteSelection();
}

// Stores the offset unchecked, so callers must pass a character boundary within the text.
void UIEditText::Collapse(int32_t to, bool extend) {
    caret_ = to;
    if (!extend) anchor_ = caret_;
}

void UIEditText::MoveLeft(bool extend) {
    // A plain move with a selection only drops it, without stepping a character further.
    if (!extend && HasSelection())
        Collapse(SelectionStart(), false);
    else
        Collapse(PreviousBoundary(caret_), extend);
}

void UIEditText::MoveRight(bool extend) {
    if (!extend && HasSelection())
        Collapse(SelectionEnd(), false);
    else
        Collapse(NextBoundary(caret_), extend);
}

void UIEditText::MoveToLineStart(bool extend) {
    Collapse(LineStart(caret_), extend);
}

void UIEditText::MoveToLineEnd(bool extend) {
    Collapse(LineEnd(caret_), extend);
}

void UIEditText::SetCaret(int32_t offset, bool extend) {
    Collapse(Boundary(offset), extend);
}

void UIEditText::SelectAll() {
    anchor_ = 0;
    caret_ = static_cast<int32_t>(text_.size());
}

void UIEditText::SelectWordAt(int32_t offset) {
    const int32_t size = static_cast<int32_t>(text_.size());
    offset = Boundary(offset);
    // At the text's end the last character is taken, so in "foo, bar" offset 8 selects "bar".
    if (offset == size && offset > 0) offset = PreviousBoundary(offset);
    // The size test must come first, as an empty text has no byte to read.
    if (size == 0 || text_[static_cast<size_t>(offset)] == '\n') {
        SetCaret(offset, false);
        return;
    }
    const int32_t kind = WordClass(text_, offset);
    int32_t start = offset;
    while (start > 0) {
        int32_t before = PreviousBoundary(start);
        // WordClass puts a line break in the same class as punctuation, so without this test a
        // selection could run across lines.
        if (text_[static_cast<size_t>(before)] == '\n' || WordClass(text_, before) != kind) break;
        start = before;
    }
    int32_t end = NextBoundary(offset);
    while (end < size && text_[static_cast<size_t>(end)] != '\n' && WordClass(text_, end) == kind)
        end = NextBoundary(end);
    // With the caret at the word's end, an extending move carries on from there.
    anchor_ = start;
    caret_ = end;
}
