/*
 * Converts between UTF-8 and UTF-16 one code point at a time, with a decoder and an encoder kept
 * local to the two public conversions. Malformed input never stops a conversion: the bad part
 * becomes U+FFFD and the loop goes on after it. Explicit lengths count bytes on the UTF-8 side and
 * 16-bit units on the other, and zeros inside them are converted like other characters.
 */
#include "platform/Utf.h"

#include <cstring>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point starting at text[i]; advances i past what was consumed.
char32_t DecodeUtf8(const unsigned char* text, size_t length, size_t& i) {
    // The caller must ensure i < length, as the lead byte is read unchecked. Taking it at once
    // means every call advances, so the caller's loop ends on any input.
    unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it is decoded afresh: E2 41 gives U+FFFD and then
        // "A".
        if (i >= length || (text[i] & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (text[i++] & 0x3F);
    }
    // A value that would fit a shorter form is refused: C1 81 decodes to 0x41, below the two-byte
    // minimum 0x80.
    bool overlong = cp < minimum;
    bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (overlong || surrogate || cp > 0x10FFFF) return kReplacement;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

int Utf16Length(const char16_t* text) {
    if (!text) return 0;
    int n = 0;
    while (text[n]) ++n;
    return n;
}

std::u16string Utf8ToUtf16(const char* text, int length) {
    std::u16string out;
    if (!text) return out;
    size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        char32_t cp = DecodeUtf8(bytes, n, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the pair
            // D83D DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* text, int length) {
    std::string out;
    if (!text) return out;
    size_t n = length < 0 ? static_cast<size_t>(Utf16Length(text)) : static_cast<size_t>(length);
    // Three bytes per unit is the worst case, since a pair makes four bytes from two units.
    out.reserve(n * 3);
    for (size_t i = 0; i < n; ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // The bound comes first, so a high surrogate ending the range is replaced without
            // reading past it.
            if (i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                unit = kReplacement;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            unit = kReplacement;
        }
        AppendUtf8(out, unit);
    }
    return out;
}

size_t Utf8CutLength(const char* text, size_t maxBytes) {
    if (text == nullptr) return 0;
    size_t n = 0;
    while (n < maxBytes && text[n] != 0) ++n;
    // The whole text fitted, so there is no character to back out of. Otherwise text[n] is the
    // first byte dropped: "ab€" cut at 4 stops on AC and steps back to E2, keeping 2.
    if (text[n] == 0) return n;
    // Back to the start of the character the cut would split (continuation bytes are
    // 10xxxxxx).
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
    return n;
}

}  // namespace platform
