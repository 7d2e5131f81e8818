// PropertyList: writing fields and records.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/chunks/PropertyList.h"
#include "base/threads/SystemTime.h"

namespace {

std::string Escaped(const char* text) {
    // Every character may become a pair, so twice the length plus a terminator lets EscapeText
    // finish without cutting the text.
    size_t length = text ? std::strlen(text) : 0;
    std::string out(length * 2 + 1, '\0');
    int32_t n = EscapeText(text, out.data(), static_cast<int32_t>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Transliterated(std::string text) {
    TransliterateToAscii(text.data());
    return text;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

// ---- room ----

bool PropertyList::EnsureRoom(int64_t additional) {
    // The 32 spare bytes also cover the terminator, which the text length leaves out. A shared
    // text fails the ownership test whatever its size, so after a true result text_ may be
    // written.
    int64_t needed = int64_t{TextLength()} + additional + 32;
    if (ownsText_ && needed <= capacity_) return true;
    return Regrow(needed + kGrowRoom);
}

// Moves the text to a new block that this list owns. On false nothing has changed: the old text,
// its ownership and the cursor stay as they were.
bool PropertyList::Regrow(int64_t capacity) {
    int64_t length = TextLength();
    // The capacity must exceed the length, or the terminator written below would fall outside the
    // block.
    if (capacity > INT32_MAX || capacity <= length) return false;
    auto* text = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
    if (text == nullptr) return false;
    // A shared text is copied rather than written: it belongs to another list or the caller.
    if (text_ != nullptr && length > 0) std::memcpy(text, text_, static_cast<size_t>(length));
    text[length] = 0;
    // The cursor points into the old block, so it is turned into an offset before that block is
    // freed and rebuilt on the new one.
    int64_t cursorOffset = cursor_ ? cursor_ - text_ : 0;
    if (cursorOffset > length) cursorOffset = length;
    if (ownsText_) std::free(text_);
    text_ = text;
    ownsText_ = true;
    capacity_ = static_cast<int32_t>(capacity);
    length_ = static_cast<int32_t>(length);
    cursor_ = text_ + cursorOffset;
    // An owned text runs to its terminator.
    end_ = nullptr;
    return true;
}

void PropertyList::Reserve(int32_t bytes) {
    if (ownsText_ && capacity_ >= bytes) return;
    Regrow(int64_t{bytes} + kGrowRoom);
}

// Takes an offset rather than a pointer because EnsureRoom may move the text. For the same reason
// bytes must not point into this list's own text. An offset out of range appends.
void PropertyList::InsertAt(int32_t offset, const char* bytes, int32_t count) {
    if (count <= 0 || !EnsureRoom(count)) return;
    if (offset < 0 || offset > length_) offset = length_;
    // The extra byte carries the terminator along. Inserting XY at offset 2 of abcd moves three
    // bytes from 2 to 4 and gives abXYcd.
    std::memmove(text_ + offset + count, text_ + offset, static_cast<size_t>(length_ - offset) + 1);
    std::memcpy(text_ + offset, bytes, static_cast<size_t>(count));
    length_ += count;
    dirty_ = true;
}

// Writes to the text without making room or taking a copy, so the caller must first make sure the
// list owns it, as RemoveField does with EnsureRoom(0).
void PropertyList::EraseRange(int32_t offset, int32_t count) {
    if (count <= 0 || offset < 0 || offset + count > length_) return;
    std::memmove(text_ + offset, text_ + offset + count,
                 static_cast<size_t>(length_ - offset - count) + 1);
    length_ -= count;
    dirty_ = true;
}

// ---- fields ----

void PropertyList::AddValue(const char* name, const char* fieldValue, const char* addedItem) {
    // A name that is not there yet starts a field with fieldValue; a name already in use gets a
    // comma and addedItem at the end of its field. Neither string may be null, since both are
    // measured here.
    if (name == nullptr || *name == 0) return;
    // Positions are taken after making the text writable: that may move it.
    if (!EnsureRoom(static_cast<int64_t>(std::strlen(name)) + std::strlen(fieldValue) +
                    std::strlen(addedItem) + 4))
        return;
    const char* field = FindField(name, 0);
    if (field != nullptr) {
        const char* end = EndOfField(field, RecordEnd());
        std::string item = std::string(",") + addedItem;
        InsertAt(static_cast<int32_t>(end - text_), item.data(), static_cast<int32_t>(item.size()));
        return;
    }
    // The new field goes to the end of the whole text: AddInt32 with name a and value 5 appends
    // "a=5; ".
    std::string text = std::string(name) + "=" + fieldValue + "; ";
    InsertAt(length_, text.data(), static_cast<int32_t>(text.size()));
}

void PropertyList::AddInt32(const char* name, int32_t value) {
    char number[24];
    std::snprintf(number, sizeof(number), "%d", value);
    AddValue(name, number, number);
}

void PropertyList::AddFloat(const char* name, float value) {
    char number[64];
    // Three decimals are kept, so 0.12345 is written as 0.123. The largest float has 39 digits
    // before the point, which the 64-byte buffer holds with ease.
    std::snprintf(number, sizeof(number), "%.3f", static_cast<double>(value));
    AddValue(name, number, number);
}

void PropertyList::AddQuoted(const char* name, const char* text) {
    std::string plain = text ? text : "";
    // The text goes in as given when it starts a field, and transliterated when it joins an
    // existing one. The temporary strings live until AddValue returns, so the pointers stay valid
    // for the whole call.
    AddValue(name, Quoted(plain).c_str(), Quoted(Transliterated(plain)).c_str());
}

void PropertyList::AddString(const char* name, const char* text) {
    AddQuoted(name, text);
}

void PropertyList::AddStringEscaped(const char* name, const char* text) {
    // Escaping comes before the surrounding quotes are added, so those two stay plain.
    // FindOutsideQuotes steps over backslash pairs between them.
    AddQuoted(name, Escaped(text).c_str());
}

void PropertyList::AddBytes(const char* name, const void* bytes, int32_t count) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    if (bytes != nullptr && count > 0) {
        hex.reserve(static_cast<size_t>(count) * 2);
        const auto* data = static_cast<const uint8_t*>(bytes);
        for (int32_t i = 0; i < count; ++i) {
            // High half first, so the byte 0x3F becomes 3F. Null bytes or a count below 1 leave
            // the value empty, but the field is still added.
            hex += kHex[data[i] >> 4];
            hex += kHex[data[i] & 15];
        }
    }
    AddValue(name, hex.c_str(), hex.c_str());
}

void PropertyList::AddSubList(const char* name, const PropertyList& other) {
    std::string inner;
    if (other.cursor_ != nullptr) {
        const char* end = other.TextEnd();
        // Takes the other list's text from its cursor to its end; what lies before the cursor is
        // left out. A null cursor gives an empty pair of braces. The text is copied first, so
        // other may be this list.
        inner.assign(other.cursor_, static_cast<size_t>(end - other.cursor_));
    }
    std::string group = "{" + inner + "}";
    AddValue(name, group.c_str(), group.c_str());
}

void PropertyList::AddDateTime(const char* name, int32_t kind) {
    // The time is read once, so the date and clock parts belong to the same moment.
    std::tm t = LocalTimeNow();
    char text[64] = "";
    // std::tm counts years from 1900 and months from 0: tm_year 125 and tm_mon 2 mean March 2025.
    int year = t.tm_year + 1900;
    int month = t.tm_mon + 1;
    switch (kind) {
        case 0:
            std::snprintf(text, sizeof(text), "%04d-%02d-%02d", year, month, t.tm_mday);
            break;
        case 1:
            std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d", year, month, t.tm_mday,
                          t.tm_hour, t.tm_min);
            break;
        case 2:
            std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", year, month,
                          t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
            break;
        case 3:
            std::snprintf(text, sizeof(text), "%02d:%02d", t.tm_hour, t.tm_min);
            break;
        case 4:
            std::snprintf(text, sizeof(text), "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
            break;
        // An unknown kind leaves the text empty, and the field is then added as an empty quoted
        // string.
        default:
            break;
    }
    AddString(name, text);
}

// The text goes in raw, with no quoting, escaping or separator, and the cursor keeps its offset.
void PropertyList::AppendText(const char* text) {
    if (text == nullptr) return;
    InsertAt(TextLength(), text, static_cast<int32_t>(std::strlen(text)));
}

void PropertyList::EndRecord() {
    InsertAt(TextLength(), "\r\n", 2);
    // The next record starts after the line break. A successful insert always leaves the text
    // owned; if a shared text could not be copied, the cursor stays where it was.
    if (ownsText_) cursor_ = text_ + length_;
}

void PropertyList::AddComment(const char* text) {
    std::string line = std::string("#") + (text ? text : "") + "\r\n";
    if (!EnsureRoom(static_cast<int64_t>(line.size()))) return;
    // Read only after EnsureRoom, which may have moved the text and the cursor with it.
    int32_t offset = static_cast<int32_t>(cursor_ - text_);
    // Inserted at the cursor: a record already begun stays whole behind the comment.
    InsertAt(offset, line.data(), static_cast<int32_t>(line.size()));
    // The cursor steps over the comment to the same record as before: from offset 10, a 5-byte
    // comment line moves it to 15.
    cursor_ = text_ + offset + line.size();
}

void PropertyList::RemoveField(const char* name) {
    // The first search avoids copying a shared text when the field is missing. The second is
    // needed because EnsureRoom may move the text and leave the first pointer stale.
    if (FindField(name, 0) == nullptr || !EnsureRoom(0)) return;
    const char* field = FindField(name, 0);
    const char* end = EndOfField(field, RecordEnd());
    if (*end == ';') ++end;
    EraseRange(static_cast<int32_t>(field - text_), static_cast<int32_t>(end - field));
}
