#pragma once
// PropertyList: a line-oriented text format of named values. Each line is a record of fields
// "name=value; "; a value is a list of comma-separated items (integers, "%.3f" numbers,
// quoted strings with backslash escapes, upper-case hex byte strings, brace groups, plain
// text). Lines beginning with "#" are comments.
//
// A reader holds the whole text in memory and walks it record by record; sub-readers made
// with SetTo (no copy) or GetSubList share its text and must not outlive it. A writer builds
// the text in a growing buffer and saves it when destroyed (or at Save), plainly or in the
// compressed container. Files may also arrive scrambled (every byte XORed with a fixed mask);
// a reader of every form undoes that when the text unscrambled is better text than as it
// stands (fewer bytes that are no UTF-8, fewer control bytes).
//
// Lookups answer 0, or -1 when the field or item is missing (outputs then stay untouched,
// except that a PString output is emptied). Nothing throws.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

// The container tag of compressed files, chosen so that such a file begins with the bytes
// "QMCD" (tags are stored little-endian).
constexpr uint32_t kPropertyListCompressedTag = FourCC("DCMQ");
// Stored scrambled files depend on this value: never change it.
constexpr uint8_t kPropertyListScrambleMask = 0xA5;

// Quoted-string escapes: a carriage return is written as backslash-n, a line feed as
// backslash-r, a double quote as backslash-quote. Writes at most capacity bytes including
// the terminator and never splits an escape; the length written.
int32_t EscapeText(const char* source, char* destination, int32_t capacity);
// Undoes EscapeText in place: backslash-n gives a carriage return, backslash-r a line feed,
// backslash-quote a quote; any other backslash stays.
void UnescapeText(char* text);
// Double quotes become apostrophes; Latin-1 letters lose their accents; other bytes from
// 0x80 on become "?".
void TransliterateToAscii(char* text);
void ScrambleBytes(void* buffer, int32_t count);
// The first c outside double-quoted strings, or the terminator.
const char* FindOutsideQuotes(const char* text, char c);

class PropertyList {
public:
    struct Int32Info {
        Int32Info();
        PString name;
        TArray<int32_t> values;
    };

    static constexpr int32_t kWriterCapacity = 200000;
    static constexpr int32_t kMemoryCapacity = 20000;
    static constexpr int32_t kGrowRoom = 65536;
    static constexpr int32_t kCopyRoom = 128;

    // What a reader of a file takes: every form, or only plain text, for files that are
    // only ever written plain: a container there is refused unpacked, so that a small file
    // cannot unpack to millions of records, and the text is never unscrambled, so that a
    // first line of Latin-1 letters is never taken for a scrambled one (a text that reads
    // better unscrambled is refused, saying so).
    enum class Form : uint8_t { kAnyForm, kPlainText };

    // Reading (writing false): the file, plain, compressed or scrambled; status -1, and
    // Problem saying why, when it cannot be read or is no text. Writing: an empty text
    // saved to path on destruction. A file's text is read by one rule, whatever its bytes
    // and wherever they stand (see TextDecoding): UTF-16 with its byte-order mark, else
    // UTF-8 with bytes that are no UTF-8 taken as Latin-1; the control bytes 0 to 8 make
    // the file no text, the problem naming the line and the byte.
    PropertyList(const char* path, bool writing, bool compressed);
    // A reader of the file in the forms given.
    PropertyList(const char* path, Form form);
    PropertyList(PropertyList& other, bool copy);
    // An in-memory writer, never saved.
    PropertyList();
    // A reader over the caller's text [first, last), not owned, taken as it is (no
    // conversion); unscrambled in place when its first byte has the top bit set and,
    // unscrambled, it is better text than as it stands; a byte-order mark is skipped.
    PropertyList(char* first, char* last);
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;
    // A writer saves here unless Save already wrote the current text.
    ~PropertyList();

    int32_t Status() const { return status_; }
    // Why a file could not be read ("it cannot be opened", "line 3 holds the byte 0x00 ..."),
    // or empty.
    const PString& Problem() const { return problem_; }
    // Empties the text; the path is dropped, so nothing is saved any more.
    void Clear();
    // Without copy: shares the other's text, cursor and end. With copy: a private copy of
    // the other's current record.
    void SetTo(PropertyList& other, bool copy);
    void SetText(char* first, char* last);

    const char* CurrentRecord() const { return cursor_; }
    // Where the current record ends: its first line break, the end limit or the text's end.
    const char* RecordEnd() const;
    // Past the next line break and any comment lines: 0, or -1 at the text's end.
    int32_t NextRecord();

    // The field's position in the current record (at its name or its leading "_").
    const char* FindField(const char* name, int32_t startOffset = 0) const;
    int32_t GetInt32(const char* name, int32_t* value, int32_t index = 0);
    int32_t GetFloat(const char* name, float* value, int32_t index = 0) const;
    // Copies at most capacity - 1 bytes and a terminator. A quoted item comes without its
    // quotes, not unescaped.
    int32_t GetString(const char* name, char* buffer, int32_t capacity, int32_t index = 0) const;
    int32_t GetPString(const char* name, PString& out, int32_t index = 0) const;
    int32_t GetStringUnescaped(const char* name, char* buffer, int32_t capacity,
                               int32_t index = 0) const;
    // The bytes stay in a scratch buffer of this list until the next call.
    int32_t GetBytes(const char* name, const uint8_t** data, int32_t* count, int32_t index = 0);
    // The index-th brace group of the field becomes the target's text (shared).
    int32_t GetSubList(const char* name, PropertyList& target, int32_t index = 0) const;

    // Each adds a field to the current record, or an item to the field already there.
    void AddInt32(const char* name, int32_t value);
    void AddFloat(const char* name, float value);
    void AddString(const char* name, const char* text);
    void AddStringEscaped(const char* name, const char* text);
    void AddBytes(const char* name, const void* bytes, int32_t count);
    void AddSubList(const char* name, const PropertyList& other);
    // 0 date, 1 date and minutes, 2 date and seconds, 3 hours and minutes, 4 with seconds.
    void AddDateTime(const char* name, int32_t kind);
    void AppendText(const char* text);
    void EndRecord();
    // The current record must be empty.
    void AddComment(const char* text);
    void RemoveField(const char* name);
    void Reserve(int32_t bytes);

    // Writes the text to the path now: 0, or -1 when there is no path or the file could not
    // be written completely.
    int32_t Save();
    void Scramble();
    // Replaces a text that holds a compressed container by its content: 0 or -1.
    int32_t Uncompress();

    const char* Text() const { return text_; }
    int32_t TextLength() const;
    const PString& Path() const { return path_; }

private:
    static const char* SkipQuoted(const char* p, const char* limit);
    static const char* MatchingBrace(const char* p, const char* limit);
    static const char* SkipItem(const char* p, const char* limit);
    static const char* SkipValue(const char* p, const char* limit);
    static const char* EndOfField(const char* p, const char* limit);
    static const char* EndOfFirstValue(const char* p, const char* limit);
    static const char* ValueStart(const char* field, const char* name);
    // Items of one occurrence; the index-th item's range when it exists.
    static int32_t FindItem(const char* value, const char* limit, int32_t index, const char** start,
                            const char** end);
    // The index-th string item, counting on through later occurrences of the name.
    bool FindStringItem(const char* name, int32_t index, const char** start,
                        const char** end) const;

    void Reset();
    void ReadFile(const char* path, Form form);
    // The owned text made UTF-8, unscrambled first when it reads better so: 0, or -1 with
    // the problem (a reader that may not unscramble refuses such a text).
    int32_t DecodeText(bool unscramble);
    void AssignRange(char* first, char* last, bool unscramble);
    void SkipLeadingLines();
    const char* TextEnd() const;
    // Before the end limit, when there is one.
    bool Inside(const char* p) const { return end_ == nullptr || p < end_; }

    // Writing.
    bool EnsureRoom(int64_t additional);
    bool Regrow(int64_t capacity);
    void InsertAt(int32_t offset, const char* bytes, int32_t count);
    void EraseRange(int32_t offset, int32_t count);
    void AddValue(const char* name, const char* fieldValue, const char* addedItem);
    void AddQuoted(const char* name, const char* text);

    bool writing_ = false;
    bool compressed_ = false;
    char* text_ = nullptr;
    int32_t capacity_ = 0;
    bool ownsText_ = false;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
    PString path_;
    int32_t status_ = 0;
    PString problem_;
    uint8_t* scratch_ = nullptr;
    int32_t scratchSize_ = 0;
    TObjectList<Int32Info*> intCache_;
    // Bytes of an owned text before its terminator.
    int32_t length_ = 0;
    // The text changed since it was last saved.
    bool dirty_ = false;
};
