// The text helpers of the property-list format: escapes, transliteration, scrambling.

#include <cstring>

#include "base/chunks/PropertyList.h"

// Returns the length without the terminator. A null source gives an empty string, while a null
// destination or a capacity below 1 writes nothing.
int32_t EscapeText(const char* source, char* destination, int32_t capacity) {
    if (destination == nullptr || capacity <= 0) return 0;
    int32_t length = 0;
    for (const char* p = source ? source : ""; *p != 0; ++p) {
        char escaped = 0;
        if (*p == '\r')
            escaped = 'n';
        else if (*p == '\n')
            escaped = 'r';
        else if (*p == '"')
            escaped = '"';
        int32_t need = escaped ? 2 : 1;
        // One byte is kept back for the terminator, and a pair is written whole or not at all.
        // With capacity 4, ab followed by a quote would take 4 bytes where 3 are free, so the
        // result is ab.
        if (length + need > capacity - 1) break;
        if (escaped) {
            destination[length++] = '\\';
            destination[length++] = escaped;
        } else {
            destination[length++] = *p;
        }
    }
    destination[length] = 0;
    return length;
}

// Works in place: a pair shrinks to one character, so out never passes p. A backslash before any
// other character is copied as it stands.
void UnescapeText(char* text) {
    if (text == nullptr) return;
    char* out = text;
    for (char* p = text; *p != 0; ++p) {
        if (*p == '\\') {
            // Each control character comes back as itself (the writer swaps their letters).
            if (p[1] == 'n') {
                *out++ = '\r';
                ++p;
                continue;
            }
            if (p[1] == 'r') {
                *out++ = '\n';
                ++p;
                continue;
            }
            if (p[1] == '"') {
                *out++ = '"';
                ++p;
                continue;
            }
        }
        *out++ = *p;
    }
    *out = 0;
}

namespace {

char AsciiFor(unsigned char c) {
    if (c == 0xB5 || (c >= 0xF9 && c <= 0xFC)) return 'u';
    if (c >= 0xE0 && c <= 0xE6) return 'a';
    if (c >= 0xE8 && c <= 0xEB) return 'e';
    if (c >= 0xEC && c <= 0xEF) return 'i';
    if (c >= 0xF2 && c <= 0xF6) return 'o';
    if (c >= 0xC0 && c <= 0xC6) return 'A';
    if (c >= 0xC8 && c <= 0xCB) return 'E';
    if (c >= 0xCC && c <= 0xCF) return 'I';
    if (c >= 0xD2 && c <= 0xD6) return 'O';
    if (c >= 0xD9 && c <= 0xDC) return 'U';
    return '?';
}

}  // namespace

// One byte in gives one byte out, so the length stays the same: 0xE9 becomes e, while 0xE7 is in
// no range of AsciiFor and becomes a question mark.
void TransliterateToAscii(char* text) {
    if (text == nullptr) return;
    for (char* p = text; *p != 0; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c == '"')
            *p = '\'';
        else if (c >= 0x80)
            *p = AsciiFor(c);
    }
}

// XOR with a fixed mask, so a second call over the same bytes restores them.
void ScrambleBytes(void* buffer, int32_t count) {
    if (buffer == nullptr) return;
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < count; ++i) bytes[i] ^= kPropertyListScrambleMask;
}

// A miss answers the terminator, not null; null comes back only for null text.
const char* FindOutsideQuotes(const char* text, char c) {
    if (text == nullptr) return nullptr;
    const char* p = text;
    while (*p != 0 && *p != c) {
        if (*p == '"') {
            ++p;
            while (*p != 0 && *p != '"') {
                // Steps over the escaped character so that an escaped quote does not end the
                // quoted part; the p[1] test keeps p from passing the terminator.
                if (*p == '\\' && p[1] != 0) ++p;
                ++p;
            }
            if (*p == 0) break;
        }
        ++p;
    }
    return p;
}
