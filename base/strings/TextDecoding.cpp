// TextDecoding: one walk over a text file's bytes serves both the check and the conversion,
// so that what is measured is what is written.

#include "base/strings/TextDecoding.h"

#include <cstring>

#include "base/strings/PString.h"

namespace {

// The Windows letters at 0x80-0x9F; the five bytes Windows leaves free keep their Latin-1
// (control) meaning.
constexpr char32_t kWindowsLetters[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
// The control characters below the tab are no text.
constexpr char32_t kFirstTextCharacter = 9;

// The length of the well-formed UTF-8 character at p (no overlong forms, no surrogates,
// nothing beyond U+10FFFF), or 0 when p begins none.
size_t Utf8CharLength(const unsigned char* p, size_t left) {
    // Reads p[0] at once, so left must be at least 1. The first byte fixes the length and the
    // range allowed for the second byte, the only one whose range ever narrows.
    const unsigned c = p[0];
    if (c < 0x80) return 1;
    size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of characters below
    // 0x80.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
        // would be a surrogate.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        // After 0xF0 a second byte below 0x90 would be an overlong form; after 0xF4 one above 0x8F
        // would pass U+10FFFF.
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so a character cut off by the end of the data is refused without
    // reading beyond it.
    if (left < length || p[1] < low || p[1] > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((p[k] & 0xC0) != 0x80) return 0;
    return length;
}

// Must agree with PutUtf8 for each character: CheckText measures with this and ConvertText writes
// with the other.
size_t Utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes without a bound or a terminating null and returns the place after the last byte. U+20AC
// becomes E2 82 AC: its top 4 bits, then 6, then 6.
char* PutUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Lines as the property lists count them: "\r\n", "\n\r", "\r" and "\n" are one break each.
class LineCounter {
public:
    void See(char32_t c) {
        if (c != '\r' && c != '\n') {
            previous_ = 0;
        } else if (previous_ != 0 && previous_ != c) {
            // This is the second half of a pair already counted. Forgetting it lets the next break
            // count anew, so "\r\n\r\n" adds two lines, and "\n\n" adds two as well because equal
            // characters never pair.
            previous_ = 0;
        } else {
            ++line_;
            previous_ = c;
        }
    }
    size_t Line() const { return line_; }

private:
    size_t line_ = 1;
    char32_t previous_ = 0;
};

// Lines and bytes are counted from 1 in messages, as an editor counts them.
unsigned long Count(size_t n) {
    return static_cast<unsigned long>(n);
}

// Calls keep(bytes, n) for each character that stays as it is and put(c) for each one
// converted; false, with the problem, at the first thing that is no text.
template <typename Keep, typename Put>
bool Walk(const unsigned char* b, size_t count, TextEncoding encoding, size_t firstByte,
          std::string* problem, Keep keep, Put put) {
    LineCounter lines;
    if (encoding == TextEncoding::kUtf8OrLatin1) {
        size_t i = 0;
        while (i < count) {
            const unsigned c = b[i];
            // Tested before the length, since these bytes are well-formed one-byte UTF-8 and would
            // otherwise be kept.
            if (c < kFirstTextCharacter) {
                *problem = PString::Format(
                               "line %lu holds the byte 0x%02X (byte %lu of the "
                               "file), which is no text",
                               Count(lines.Line()), c, Count(firstByte + i + 1))
                               .String();
                return false;
            }
            const size_t length = Utf8CharLength(b + i, count - i);
            if (length == 0) {
                // Bytes below 0x80 always have length 1, so c is at least 0x80 and the index stays
                // within the table's 32 entries. From 0xA0 up, the Latin-1 byte equals its Unicode
                // number.
                put(c >= 0xA0 ? char32_t{c} : kWindowsLetters[c - 0x80]);
                // Only this byte is used up, and UTF-8 is tried again at the next one. One file
                // may thus mix both: an 0xE9 followed by a space becomes U+00E9, while proper
                // UTF-8 around it is kept.
                ++i;
                continue;
            }
            // The first byte is enough, as a longer character never begins with a line break's
            // value.
            lines.See(c);
            keep(b + i, length);
            i += length;
        }
        return true;
    }
    const bool little = encoding == TextEncoding::kUtf16LittleEndian;
    // Builds the unit from single bytes, so neither the alignment of the data nor the machine's
    // byte order matters. It reads b[i + 1], so callers make sure that i + 1 < count.
    auto unit = [&](size_t i) {
        return little ? static_cast<char32_t>(b[i] | (b[i + 1] << 8))
                      : static_cast<char32_t>((b[i] << 8) | b[i + 1]);
    };
    size_t i = 0;
    while (i + 1 < count) {
        const size_t at = i;
        char32_t c = unit(i);
        i += 2;
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A second half coming first, or a first half at the end of the data, leaves next at
            // 0. That fails the range test below, so all broken pairs take the same way out.
            const char32_t next = c <= 0xDBFF && i + 1 < count ? unit(i) : 0;
            if (next < 0xDC00 || next > 0xDFFF) {
                *problem =
                    PString::Format(
                        "line %lu holds half a UTF-16 character, 0x%04X "
                        "(byte %lu of the file)",
                        Count(lines.Line()), static_cast<unsigned>(c), Count(firstByte + at + 1))
                        .String();
                return false;
            }
            // Each half carries 10 bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            i += 2;
        }
        if (c < kFirstTextCharacter) {
            *problem = PString::Format(
                           "line %lu holds the character U+%04X (byte %lu of the "
                           "file), which is no text",
                           Count(lines.Line()), static_cast<unsigned>(c), Count(firstByte + at + 1))
                           .String();
            return false;
        }
        lines.See(c);
        put(c);
    }
    // The loop takes whole units, so an odd byte count leaves exactly one byte here.
    if (i < count) {
        *problem = PString::Format(
                       "line %lu ends the file with half a UTF-16 character, "
                       "0x%02X (byte %lu of the file)",
                       Count(lines.Line()), static_cast<unsigned>(b[i]), Count(firstByte + i + 1))
                       .String();
        return false;
    }
    return true;
}

}  // namespace

// Only reports the mark; stepping over its markLength bytes is left to the caller, as Walk would
// treat a mark like any other character. A UTF-8 mark and no mark give the same encoding and
// differ in markLength alone.
TextEncoding EncodingOfMark(const char* bytes, size_t count, size_t* markLength) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    *markLength = 0;
    if (count >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        *markLength = 2;
        return TextEncoding::kUtf16LittleEndian;
    }
    if (count >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        *markLength = 2;
        return TextEncoding::kUtf16BigEndian;
    }
    if (count >= 3 && std::memcmp(b, kUtf8Mark, 3) == 0) *markLength = 3;
    return TextEncoding::kUtf8OrLatin1;
}

// firstByte is the offset of bytes[0] in the file and only shifts the positions in messages: with
// 3, a problem in the first byte is reported at byte 4.
TextCheck CheckText(const char* bytes, size_t count, TextEncoding encoding, size_t firstByte) {
    TextCheck check;
    // UTF-16 counts as converted even when empty. Otherwise the flag is set by the first byte that
    // is not UTF-8, so while it stays false the input already is the output.
    check.converted = encoding != TextEncoding::kUtf8OrLatin1;
    // The walk stops at the first problem, so utf8Length then covers only what came before it. The
    // bytes "caf" and 0xE9 add 3 + 2 = 5 and set converted.
    check.text = Walk(
        reinterpret_cast<const unsigned char*>(bytes), count, encoding, firstByte, &check.problem,
        [&](const unsigned char*, size_t n) { check.utf8Length += n; },
        [&](char32_t c) {
            check.utf8Length += Utf8Length(c);
            check.converted = true;
        });
    return check;
}

// out needs room for the utf8Length that CheckText finds for the same bytes and encoding; no
// terminating null is added. The problem text is dropped and the output just ends there, so
// CheckText has to come first.
void ConvertText(const char* bytes, size_t count, TextEncoding encoding, char* out) {
    std::string problem;
    Walk(
        reinterpret_cast<const unsigned char*>(bytes), count, encoding, 0, &problem,
        [&](const unsigned char* p, size_t n) {
            // Both callbacks hold out by reference and move it on, which keeps kept and converted
            // characters in one unbroken sequence.
            for (size_t k = 0; k < n; ++k) *out++ = static_cast<char>(p[k]);
        },
        [&](char32_t c) { out = PutUtf8(c, out); });
}
