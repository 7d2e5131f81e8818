// PropertyList: reading the fields of the current record.

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "base/chunks/PropertyList.h"

namespace {

// Decimal integer with optional blanks and sign; anything else ends it. Out-of-range values
// are clamped.
int32_t ParseInt32(const char* p, const char* limit) {
    while (p < limit && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p < limit && (*p == '-' || *p == '+')) negative = *p++ == '-';
    // The running value is capped at 2147483648, one above INT32_MAX, after each digit. It
    // therefore never overflows 64 bits however many digits follow, and "-2147483648" still comes
    // out exact. The same digits without the minus end at 2147483647 through the check after the
    // sign. With no digits at all the result is 0.
    int64_t value = 0;
    while (p < limit && *p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

float ParseFloat(const char* p, const char* limit) {
    while (p < limit && (*p == ' ' || *p == '\t' || *p == '"')) ++p;
    // from_chars takes no leading plus, so it is stepped over here. On text that is no number, or
    // one out of range for a float, from_chars leaves value alone and the answer is 0.
    if (p < limit && *p == '+') ++p;
    float value = 0.0f;
    std::from_chars(p, limit, value);
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Lower-case digits are refused as well, which ends the decoding in GetBytes.
    return -1;
}

// A quoted item's inside: up to its closing quote (and, when asked, a ";").
const char* QuotedEnd(const char* p, const char* end, bool stopAtSemicolon) {
    while (p < end) {
        // A backslash takes the next character with it, so an escaped quote does not close the
        // item: a\"b" ends at the last quote. Without a closing quote the item runs to end.
        if (*p == '\\' && p + 1 < end) {
            p += 2;
            continue;
        }
        if (*p == '"' || (stopAtSemicolon && *p == ';')) return p;
        ++p;
    }
    return end;
}

// Capacity must be at least 1, since capacity - 1 is turned into an unsigned size; GetString
// checks this first. Longer text is cut silently: "abcdef" with capacity 4 gives "abc".
void CopyBounded(const char* from, const char* to, char* buffer, int32_t capacity) {
    size_t length = static_cast<size_t>(to - from);
    if (length > static_cast<size_t>(capacity - 1)) length = static_cast<size_t>(capacity - 1);
    std::memcpy(buffer, from, length);
    buffer[length] = 0;
}

}  // namespace

int32_t PropertyList::GetInt32(const char* name, int32_t* value, int32_t index) {
    if (name == nullptr) return -1;
    Int32Info* info = nullptr;
    for (Int32Info* entry : intCache_) {
        if (entry->name == name) {
            info = entry;
            break;
        }
    }
    if (info == nullptr) {
        const char* field = FindField(name, 0);
        if (field == nullptr) return -1;
        const char* limit = RecordEnd();
        info = new Int32Info;
        info->name = name;
        const char* p = ValueStart(field, name);
        // Even an empty value yields one item: "n=;" gives a single 0, and "n=4,,6" gives 4, 0, 6.
        for (;;) {
            info->values.AddItem(ParseInt32(p, limit));
            while (p < limit && *p != ',' && *p != ';') ++p;
            if (p < limit && *p == ',') {
                ++p;
                continue;
            }
            break;
        }
        intCache_.AddItem(info);
    }
    if (index < 0) index = 0;
    if (index >= info->values.Count()) return -1;
    // A null value pointer is allowed, which makes the call a plain test that the item exists.
    if (value) *value = info->values[index];
    return 0;
}

int32_t PropertyList::GetFloat(const char* name, float* value, int32_t index) const {
    const char* field = FindField(name, 0);
    if (field == nullptr) return -1;
    if (index < 0) index = 0;
    const char* start = nullptr;
    const char* end = nullptr;
    // Only the first occurrence of the name counts here, whereas the string getters go on through
    // later ones. start and end are set only if the item exists, so the count is checked before
    // they are used.
    int32_t count = FindItem(ValueStart(field, name), RecordEnd(), index, &start, &end);
    if (index >= count) return -1;
    if (value) *value = ParseFloat(start, end);
    return 0;
}

int32_t PropertyList::GetString(const char* name, char* buffer, int32_t capacity,
                                int32_t index) const {
    const char* start = nullptr;
    const char* end = nullptr;
    if (!FindStringItem(name, index, &start, &end)) return -1;
    if (buffer == nullptr || capacity <= 0) return -1;
    if (start < end && *start == '"')
        CopyBounded(start + 1, QuotedEnd(start + 1, end, false), buffer, capacity);
    else
        CopyBounded(start, end, buffer, capacity);
    return 0;
}

int32_t PropertyList::GetPString(const char* name, PString& out, int32_t index) const {
    const char* start = nullptr;
    const char* end = nullptr;
    if (!FindStringItem(name, index, &start, &end)) {
        out = nullptr;
        return -1;
    }
    if (start < end && *start == '"') {
        ++start;
        // Unlike GetString, this also stops at a ";" inside the quotes: "x;y" gives x here and x;y
        // there.
        end = QuotedEnd(start, end, true);
    }
    out.SetTo(start, static_cast<int>(end - start));
    return 0;
}

int32_t PropertyList::GetStringUnescaped(const char* name, char* buffer, int32_t capacity,
                                         int32_t index) const {
    // The capacity applies to the text while still escaped, so a cut can fall inside an escape and
    // leave its backslash at the end.
    if (GetString(name, buffer, capacity, index) != 0) return -1;
    UnescapeText(buffer);
    return 0;
}

int32_t PropertyList::GetBytes(const char* name, const uint8_t** data, int32_t* count,
                               int32_t index) {
    const char* field = FindField(name, 0);
    if (field == nullptr) return -1;
    if (index < 0) index = 0;
    const char* start = nullptr;
    const char* end = nullptr;
    int32_t items = FindItem(ValueStart(field, name), RecordEnd(), index, &start, &end);
    if (index >= items) return -1;
    if (start < end && *start == '"') {
        ++start;
        end = QuotedEnd(start, end, true);
    }
    // The extra byte keeps the size above zero, so an empty item still gets a buffer.
    int32_t needed = static_cast<int32_t>((end - start) / 2) + 1;
    if (needed > scratchSize_) {
        // At least the whole text, so that later items fit without another allocation.
        int32_t size = TextLength() > needed ? TextLength() : needed;
        // The old buffer is freed only once the new one exists, so a failed allocation leaves
        // scratch_ and scratchSize_ matching. Nothing is copied over, as each call decodes from
        // the start.
        auto* scratch = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
        if (scratch == nullptr) return -1;
        std::free(scratch_);
        scratch_ = scratch;
        scratchSize_ = size;
    }
    int32_t n = 0;
    // Decoding stops at the first pair that is not upper-case hex, and an odd last digit is
    // dropped; the call still succeeds with the bytes so far. "0A1F7" gives two bytes, "0A1f" one.
    for (const char* p = start; p + 1 < end; p += 2) {
        int high = HexDigit(p[0]);
        int low = HexDigit(p[1]);
        if (high < 0 || low < 0) break;
        scratch_[n++] = static_cast<uint8_t>(high * 16 + low);
    }
    if (data) *data = scratch_;
    if (count) *count = n;
    return 0;
}

int32_t PropertyList::GetSubList(const char* name, PropertyList& target, int32_t index) const {
    // AssignRange resets the target first, which would free the very text being read if both were
    // the same list.
    if (&target == this) return -1;
    const char* field = FindField(name, 0);
    // The groups must follow the name directly.
    if (field == nullptr || *field == '_') return -1;
    if (index < 0) index = 0;
    const char* limit = RecordEnd();
    const char* p = ValueStart(field, name);
    // Groups are walked in order and must be joined by a bare comma; a blank between them ends the
    // search with -1. In "s={a=1;},{b=2;}" index 1 steps over the first group and its comma, and
    // the target gets "b=2;" without the braces.
    for (int32_t i = 0;; ++i) {
        if (p >= limit || *p != '{') return -1;
        const char* close = MatchingBrace(p, limit);
        if (close == nullptr) return -1;
        if (i == index) {
            // Shared text: it is never unscrambled, which would change the owner's text.
            target.AssignRange(const_cast<char*>(p + 1), const_cast<char*>(close), false);
            return 0;
        }
        p = close + 1;
        if (p >= limit || *p != ',') return -1;
        ++p;
    }
}
