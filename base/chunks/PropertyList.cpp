// PropertyList: construction, navigation through records, saving and the scanners.

#include "base/chunks/PropertyList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/chunks/PBuffer.h"
#include "base/files/PFile.h"
#include "base/strings/TextDecoding.h"
#include "platform/DebugOutput.h"

namespace {

// Files larger than this are not taken as property lists.
constexpr int64_t kMaxFileSize = 0x10000000;
constexpr int32_t kCompressStart = 4096;

char* AllocateText(int64_t capacity) {
    auto* text = static_cast<char*>(std::malloc(static_cast<size_t>(capacity > 0 ? capacity : 1)));
    if (text == nullptr) std::abort();
    text[0] = 0;
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// The bytes that follow a UTF-8 lead byte, or -1 for a byte that leads no sequence.
int32_t Utf8Followers(unsigned char c) {
    if (c < 0x80) return 0;
    if (c >= 0xC2 && c <= 0xDF) return 1;
    if (c >= 0xE0 && c <= 0xEF) return 2;
    if (c >= 0xF0 && c <= 0xF4) return 3;
    return -1;
}

// How far the bytes are from text of ours, each read XORed with the mask (0: as they are):
// a byte that is no text (0 to 8) weighs most, another control character (besides the tab
// and the line breaks) less, a byte that begins no UTF-8 character (it reads as Latin-1)
// least: a Latin-1 letter (0xC0 on) less than a Latin-1 sign or control (0x80 to 0xBF),
// which texts hardly hold but the scrambled spaces, digits, signs and line breaks of ASCII
// are. Well-formed UTF-8 and ASCII weigh nothing.
int64_t TextFlaws(const char* text, int32_t length, unsigned char mask) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int64_t flaws = 0;
    int32_t i = 0;
    while (i < length) {
        const unsigned char c = bytes[i] ^ mask;
        if (c < 9) {
            flaws += 64;
        } else if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) {
            flaws += 8;
        }
        const int32_t followers = Utf8Followers(c);
        bool whole = followers >= 0 && i + followers < length;
        for (int32_t k = 1; whole && k <= followers; ++k) {
            whole = ((bytes[i + k] ^ mask) & 0xC0) == 0x80;
        }
        if (!whole) {
            flaws += c >= 0xC0 ? 1 : 4;
            ++i;
            continue;
        }
        i += 1 + followers;
    }
    return flaws;
}

// A scrambled text has the top bit set in its first byte, as UTF-8 and Latin-1 beyond
// ASCII have too: a text whose first byte has it (and that starts with no byte-order mark)
// is taken for scrambled only when, unscrambled, it is better text than as it stands. A
// first line of Latin-1 letters unscrambles to ASCII letters, but the lines after it, ASCII
// as they stand, to bytes that begin no UTF-8: it stays as it is.
bool UnscrambledReadsBetter(const char* text, int32_t length) {
    if (length <= 0 || (static_cast<unsigned char>(text[0]) & 0x80) == 0) return false;
    if (length >= 3 && std::memcmp(text, kByteOrderMark, 3) == 0) return false;
    return TextFlaws(text, length, kPropertyListScrambleMask) < TextFlaws(text, length, 0);
}

}  // namespace

PropertyList::Int32Info::Int32Info() {
    values.SetGrowStep(32);
    values.Reserve(8);
}

// ---- construction ----

PropertyList::PropertyList(const char* path, bool writing, bool compressed)
    : writing_(writing), compressed_(compressed), path_(path) {
    if (writing) {
        capacity_ = kWriterCapacity;
        text_ = AllocateText(capacity_);
        ownsText_ = true;
        cursor_ = text_;
        // Even an empty writer leaves its file behind.
        dirty_ = true;
        return;
    }
    ReadFile(path, Form::kAnyForm);
}

PropertyList::PropertyList(const char* path, Form form) : path_(path) {
    ReadFile(path, form);
}

PropertyList::PropertyList(PropertyList& other, bool copy) {
    SetTo(other, copy);
}

PropertyList::PropertyList() {
    capacity_ = kMemoryCapacity;
    text_ = AllocateText(capacity_);
    ownsText_ = true;
    cursor_ = text_;
}

PropertyList::PropertyList(char* first, char* last) {
    AssignRange(first, last, true);
    SkipLeadingLines();
}

PropertyList::~PropertyList() {
    if (writing_ && dirty_ && !path_.IsEmpty() && Save() != 0) {
        PString note = PString::Format("PropertyList: could not save \"%s\"\n", path_.String());
        platform::OutputDebugText(note.String());
    }
    Reset();
}

void PropertyList::Reset() {
    if (ownsText_) std::free(text_);
    text_ = nullptr;
    cursor_ = nullptr;
    end_ = nullptr;
    ownsText_ = false;
    capacity_ = 0;
    length_ = 0;
    std::free(scratch_);
    scratch_ = nullptr;
    scratchSize_ = 0;
    intCache_.MakeEmpty();
}

void PropertyList::ReadFile(const char* path, Form form) {
    status_ = -1;
    problem_ = nullptr;
    if (path == nullptr || *path == 0) return;
    PFile file(path, PFile::kModeRead);
    if (file.InitCheck() != 0) {
        problem_ = "it cannot be opened";
        return;
    }
    if (!file.IsFile()) {
        problem_ = "it is no file";
        return;
    }
    int64_t size = file.GetSize();
    if (size < 0 || size > kMaxFileSize) {
        problem_ = "it is larger than 256 MB";
        return;
    }

    char* text = AllocateText(size + 1);
    if (size > 0 && file.Read(text, static_cast<int32_t>(size)) != size) {
        std::free(text);
        problem_ = "it cannot be read";
        return;
    }
    text[size] = 0;
    text_ = text;
    ownsText_ = true;
    capacity_ = static_cast<int32_t>(size + 1);
    length_ = static_cast<int32_t>(size);
    cursor_ = text_;

    if (length_ >= 4 && std::memcmp(text_, "QMCD", 4) == 0) {
        if (form == Form::kPlainText || Uncompress() != 0) {
            Reset();
            problem_ = form == Form::kPlainText ? "it is compressed, which this file never is"
                                                : "its compressed content is damaged";
            return;
        }
    }
    if (DecodeText(form != Form::kPlainText) != 0) {
        Reset();
        return;
    }
    status_ = 0;
    SkipLeadingLines();
}

int32_t PropertyList::DecodeText(bool unscramble) {
    size_t mark = 0;
    TextEncoding encoding = EncodingOfMark(text_, static_cast<size_t>(length_), &mark);
    if (encoding == TextEncoding::kUtf8OrLatin1 && UnscrambledReadsBetter(text_, length_)) {
        // Taken as it stands it would give no records, and nothing would say why.
        if (!unscramble) {
            problem_ = "it is scrambled, which this file never is";
            return -1;
        }
        ScrambleBytes(text_, length_);
        size_t unscrambledMark = 0;
        const TextEncoding unscrambled =
            EncodingOfMark(text_, static_cast<size_t>(length_), &unscrambledMark);
        // Unscrambled bytes that are no text are no better: the file is taken as it
        // stands, and a refusal names a byte it holds.
        if (CheckText(text_ + unscrambledMark, static_cast<size_t>(length_) - unscrambledMark,
                      unscrambled, unscrambledMark)
                .text) {
            encoding = unscrambled;
            mark = unscrambledMark;
        } else {
            ScrambleBytes(text_, length_);
        }
    }
    const char* bytes = text_ + mark;
    const size_t count = static_cast<size_t>(length_) - mark;
    const TextCheck check = CheckText(bytes, count, encoding, mark);
    if (!check.text) {
        problem_ = check.problem.c_str();
        return -1;
    }
    if (check.utf8Length > static_cast<size_t>(kMaxFileSize)) {
        problem_ = "it is larger than 256 MB as UTF-8 text";
        return -1;
    }
    if (!check.converted) {
        length_ = static_cast<int32_t>(count);
        if (mark > 0) std::memmove(text_, bytes, count + 1);
    } else {
        char* converted = AllocateText(static_cast<int64_t>(check.utf8Length) + 1);
        ConvertText(bytes, count, encoding, converted);
        converted[check.utf8Length] = 0;
        std::free(text_);
        text_ = converted;
        length_ = static_cast<int32_t>(check.utf8Length);
    }
    capacity_ = length_ + 1;
    cursor_ = text_;
    return 0;
}

void PropertyList::AssignRange(char* first, char* last, bool unscramble) {
    Reset();
    writing_ = false;
    path_ = nullptr;
    status_ = 0;
    if (first == nullptr) return;
    if (last == nullptr || last < first) last = first + std::strlen(first);
    if (unscramble && UnscrambledReadsBetter(first, static_cast<int32_t>(last - first)))
        ScrambleBytes(first, static_cast<int32_t>(last - first));
    if (last - first >= 3 && std::memcmp(first, kByteOrderMark, 3) == 0) first += 3;
    text_ = first;
    cursor_ = first;
    end_ = last;
}

void PropertyList::SkipLeadingLines() {
    while (cursor_ != nullptr && Inside(cursor_) &&
           (*cursor_ == '\n' || *cursor_ == '\r' || *cursor_ == '#')) {
        if (NextRecord() != 0) break;
    }
}

void PropertyList::Clear() {
    if (!ownsText_) {
        Reset();
        capacity_ = kMemoryCapacity;
        text_ = AllocateText(capacity_);
        ownsText_ = true;
    }
    intCache_.MakeEmpty();
    text_[0] = 0;
    length_ = 0;
    cursor_ = text_;
    end_ = nullptr;
    path_ = nullptr;
    writing_ = false;
    status_ = 0;
    dirty_ = false;
}

void PropertyList::SetTo(PropertyList& other, bool copy) {
    if (&other == this) return;
    Reset();
    path_ = nullptr;
    writing_ = false;
    dirty_ = false;
    status_ = other.status_;
    if (!copy) {
        text_ = other.text_;
        cursor_ = other.cursor_;
        end_ = other.end_;
        return;
    }
    const char* from = other.cursor_;
    const char* to = other.cursor_ ? other.RecordEnd() : nullptr;
    int32_t length = from ? static_cast<int32_t>(to - from) : 0;
    capacity_ = length + kCopyRoom;
    text_ = AllocateText(capacity_);
    if (length > 0) std::memcpy(text_, from, static_cast<size_t>(length));
    text_[length] = 0;
    length_ = length;
    ownsText_ = true;
    cursor_ = text_;
}

void PropertyList::SetText(char* first, char* last) {
    AssignRange(first, last, true);
}

const char* PropertyList::TextEnd() const {
    if (text_ == nullptr) return nullptr;
    if (ownsText_) return text_ + length_;
    if (end_ != nullptr) return end_;
    return text_ + std::strlen(text_);
}

int32_t PropertyList::TextLength() const {
    return text_ ? static_cast<int32_t>(TextEnd() - text_) : 0;
}

// ---- records ----

const char* PropertyList::RecordEnd() const {
    const char* p = cursor_;
    if (p == nullptr) return nullptr;
    while (Inside(p) && *p != 0 && *p != '\r' && *p != '\n') ++p;
    return p;
}

int32_t PropertyList::NextRecord() {
    if (cursor_ == nullptr) return -1;
    for (;;) {
        char* p = const_cast<char*>(RecordEnd());
        if (!Inside(p) || *p == 0) {
            cursor_ = p;
            return -1;
        }
        // "\r\n", "\n\r", "\r" and "\n" are one line break each.
        char first = *p++;
        if (Inside(p) && ((first == '\r' && *p == '\n') || (first == '\n' && *p == '\r'))) ++p;
        cursor_ = p;
        if (!Inside(p) || *p != '#') return 0;
    }
}

// ---- scanners ----

const char* PropertyList::SkipQuoted(const char* p, const char* limit) {
    ++p;
    while (p < limit) {
        if (*p == '\\' && p + 1 < limit) {
            p += 2;
            continue;
        }
        if (*p == '"') return p + 1;
        ++p;
    }
    return limit;
}

const char* PropertyList::MatchingBrace(const char* p, const char* limit) {
    int depth = 0;
    while (p < limit) {
        if (*p == '"') {
            p = SkipQuoted(p, limit);
            continue;
        }
        if (*p == '{') {
            ++depth;
        } else if (*p == '}') {
            if (--depth == 0) return p;
        }
        ++p;
    }
    return nullptr;
}

const char* PropertyList::SkipItem(const char* p, const char* limit) {
    if (p < limit && *p == '"') return SkipQuoted(p, limit);
    if (p < limit && *p == '{') {
        const char* close = MatchingBrace(p, limit);
        return close ? close + 1 : limit;
    }
    while (p < limit && *p != ',' && *p != ';') {
        if (*p == '"') {
            p = SkipQuoted(p, limit);
            continue;
        }
        ++p;
    }
    return p;
}

const char* PropertyList::SkipValue(const char* p, const char* limit) {
    while (p < limit && *p != ';') {
        if (*p == '"') {
            p = SkipQuoted(p, limit);
        } else if (*p == '{') {
            const char* close = MatchingBrace(p, limit);
            p = close ? close + 1 : limit;
        } else {
            ++p;
        }
    }
    return p;
}

namespace {

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Past the name, blanks and "=" of a field.
const char* SkipFieldHead(const char* p, const char* limit) {
    while (p < limit && IsNameChar(*p)) ++p;
    while (p < limit && IsBlank(*p)) ++p;
    if (p < limit && *p == '=') ++p;
    while (p < limit && IsBlank(*p)) ++p;
    return p;
}

bool NameAt(const char* p, const char* limit, const char* name, size_t length) {
    return static_cast<size_t>(limit - p) > length && std::strncmp(p, name, length) == 0 &&
           p[length] == '=';
}

}  // namespace

const char* PropertyList::EndOfField(const char* p, const char* limit) {
    return SkipValue(SkipFieldHead(p, limit), limit);
}

const char* PropertyList::EndOfFirstValue(const char* p, const char* limit) {
    p = SkipFieldHead(p, limit);
    if (p < limit && (*p == '"' || *p == '{')) return SkipItem(p, limit);
    return SkipValue(p, limit);
}

const char* PropertyList::ValueStart(const char* field, const char* name) {
    size_t length = std::strlen(name);
    if (std::strncmp(field, name, length) == 0 && field[length] == '=') return field + length + 1;
    return field + 1 + length + 1;
}

const char* PropertyList::FindField(const char* name, int32_t startOffset) const {
    if (cursor_ == nullptr || name == nullptr || *name == 0 || startOffset < 0) return nullptr;
    const char* limit = RecordEnd();
    if (startOffset > limit - cursor_) return nullptr;
    size_t length = std::strlen(name);
    const char* p = cursor_ + startOffset;
    while (p < limit) {
        while (p < limit && IsBlank(*p)) ++p;
        if (p >= limit) break;
        bool named =
            NameAt(p, limit, name, length) || (*p == '_' && NameAt(p + 1, limit, name, length));
        if (named &&
            (p == text_ || p[-1] == ';' || p[-1] == '_' || static_cast<unsigned char>(p[-1]) < '!'))
            return p;
        // Over this field: its name, then "=" and its items, or nothing before ";".
        const char* q = p;
        while (q < limit && IsNameChar(*q)) ++q;
        while (q < limit && IsBlank(*q)) ++q;
        if (q < limit && *q == '=') {
            q = SkipValue(q + 1, limit);
        } else if (q < limit && *q != ';') {
            return nullptr;
        }
        if (q < limit && *q == ';') ++q;
        p = q;
    }
    return nullptr;
}

int32_t PropertyList::FindItem(const char* value, const char* limit, int32_t index,
                               const char** start, const char** end) {
    int32_t count = 0;
    const char* p = value;
    for (;;) {
        const char* itemEnd = SkipItem(p, limit);
        if (count == index) {
            *start = p;
            *end = itemEnd;
        }
        ++count;
        p = itemEnd;
        if (p < limit && *p == ',') {
            ++p;
            continue;
        }
        return count;
    }
}

bool PropertyList::FindStringItem(const char* name, int32_t index, const char** start,
                                  const char** end) const {
    if (index < 0) index = 0;
    const char* limit = RecordEnd();
    int32_t offset = 0;
    while (const char* field = FindField(name, offset)) {
        const char* value = ValueStart(field, name);
        int32_t count = FindItem(value, limit, index, start, end);
        if (index < count) return true;
        index -= count;
        const char* after = SkipValue(value, limit);
        if (after < limit) ++after;
        offset = static_cast<int32_t>(after - cursor_);
    }
    return false;
}

// ---- saving ----

int32_t PropertyList::Save() {
    if (path_.IsEmpty() || text_ == nullptr) return -1;
    int32_t length = TextLength();
    if (compressed_) {
        PBuffer raw;
        if (!raw.Reserve(length + 1 > kCompressStart ? length + 1 : kCompressStart, 0)) return -1;
        raw.WriteBytes(text_, length);
        raw.WriteUInt8(0);
        PBuffer packed;
        if (raw.Compress(packed, kPropertyListCompressedTag) != 0) return -1;
        if (packed.SaveToFile(path_) != 0) return -1;
    } else {
        PFile file(path_, PFile::kModeCreate);
        if (file.InitCheck() != 0 || !file.IsFile()) return -1;
        if (length > 0 && file.Write(text_, length) != length) return -1;
    }
    dirty_ = false;
    return 0;
}

void PropertyList::Scramble() {
    if (text_ != nullptr) ScrambleBytes(text_, TextLength());
    dirty_ = true;
}

int32_t PropertyList::Uncompress() {
    if (text_ == nullptr) return -1;
    PBuffer source;
    source.Borrow(text_, TextLength());
    PBuffer content;
    if (content.Uncompress(source) != 0) return -1;
    int32_t raw = content.size > 0 ? content.size : 0;
    // The content ends in its terminator, which is no part of the text; one is added in
    // case it does not. A zero byte before it stays in the text, for the reader to refuse.
    if (raw > 0 && content.data[raw - 1] == 0) --raw;
    char* text = AllocateText(int64_t{raw} + 1);
    if (raw > 0) std::memcpy(text, content.data, static_cast<size_t>(raw));
    text[raw] = 0;
    Reset();
    text_ = text;
    ownsText_ = true;
    capacity_ = raw + 1;
    length_ = raw;
    cursor_ = text_;
    dirty_ = true;
    return 0;
}
