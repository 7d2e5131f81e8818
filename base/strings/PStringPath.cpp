// Paths and file names. Paths are taken apart and built with the platform's one separator.

#include <cstring>
#include <string>

#include "base/strings/PString.h"
#include "platform/Folders.h"

namespace {

constexpr char kSeparator = platform::kPathSeparator;

// Forbidden characters in the order they are listed; the control characters 1..31 follow.
constexpr char kFileNameForbidden[] = "/\\:*?\"|<>`";
// Leaves out the slash, backslash and colon that the file name set has, because they may occur in
// a whole path.
constexpr char kPathForbidden[] = "*?\"|<>`";

// Bytes from 0x80 up fall outside this range whether char is signed or unsigned, so the parts of
// multi-byte characters are not taken for controls.
bool IsControl(char c) {
    return c >= 1 && c <= 31;
}

// Reversible look-alikes, in the order decoding tries them.
struct LookAlike {
    char character;
    const char* replacement;
};

// No replacement is the beginning of another, so at a given position at most one entry can match
// while decoding. A new entry has to keep that rule.
constexpr LookAlike kLookAlikes[] = {
    {'/', "\xE2\xA7\xB8"}, {'\\', "\xE2\xA7\xB9"}, {'*', "\xE2\x81\x8E"}, {':', "\xEA\x9E\x89"},
    {'"', "\xE2\x80\x9D"}, {'|', "\xC7\x80"},      {'?', "\xE2\x81\x87"}, {'<', "\xEF\xBC\x9C"},
    {'>', "\xEF\xBC\x9E"}, {'`', "\xEF\xBD\x80"},
};

const char* LookAlikeOf(char c) {
    for (const LookAlike& l : kLookAlikes) {
        if (l.character == c) return l.replacement;
    }
    return nullptr;
}

PString Encoded(const char* text, bool keepBackslash) {
    std::string out;
    // The longest replacement has three bytes, so three times the input length is enough and the
    // loop needs no further allocation.
    out.reserve(std::strlen(text) * 3 + 16);
    for (const char* p = text; *p; ++p) {
        const char* replacement = keepBackslash && *p == '\\' ? nullptr : LookAlikeOf(*p);
        if (replacement) {
            out += replacement;
        } else {
            // An underscore stands for every control character, so this step, unlike the
            // look-alikes, cannot be undone by DecodeFileName.
            out += IsControl(*p) ? '_' : *p;
        }
    }
    return PString(out.c_str(), static_cast<int>(out.size()));
}

// Each forbidden character is listed once, in the order of the set and not of the text: "a?b:c"
// checked as a file name gives "':', '?'". The result is true when something was listed.
bool ListForbidden(const char* source, const char* set, PString& out) {
    std::string text = source;  // out may be the string itself
    out = nullptr;
    std::string characters = set;
    for (char c = 1; c <= 31; ++c) characters += c;
    for (char c : characters) {
        if (text.find(c) == std::string::npos) continue;
        if (!out.IsEmpty()) out += ", ";
        out += PString::Format("'%c'", c);
    }
    return !out.IsEmpty();
}

}  // namespace

// ---- path cuts and tests ----

PString PString::ParentPath() const {
    const char* text = String();
    // A trailing separator counts as the last one: with '/' as separator, "/a/b" gives "/a" but
    // "/a/b/" gives "/a/b".
    const char* last = std::strrchr(text, kSeparator);
    if (!last) return PString();
    // The root is its own parent, and the parent of a top-level entry.
    if (last == text) return PString(text, 1);
    return PString(text, static_cast<int>(last - text));
}

PString PString::Leaf() const {
    const char* text = String();
    const char* last = std::strrchr(text, kSeparator);
    // Text that ends in a separator has an empty leaf; text without a separator is its own leaf.
    return PString(last ? last + 1 : text);
}

PString PString::PathRoot() const {
    const char* text = String();
    if (IsNetworkPath()) {
        // The search may start at the third character because IsNetworkPath has found separators
        // in the first two. With '/', "//host/share" gives "//host".
        const char* next = std::strchr(text + 2, kSeparator);
        return next ? PString(text, static_cast<int>(next - text)) : PString(text);
    }
    return PString(PathSeparator());
}

bool PString::IsAbsolutePath() const {
    return String()[0] == kSeparator;
}

bool PString::IsRootPath() const {
    const char* text = String();
    return text[0] == kSeparator && text[1] == 0;
}

bool PString::IsDriveRoot() const {
    return false;
}

bool PString::IsNetworkPath() const {
    const char* text = String();
    return text[0] == kSeparator && text[1] == kSeparator;
}

bool PString::IsLocalPath() const {
    return !IsNetworkPath();
}

const char* PString::PathSeparator() {
    // Static storage keeps the returned pointer valid after the call.
    static constexpr char kText[] = {kSeparator, 0};
    return kText;
}

// ---- file names ----

PString PString::SafeFileName() const {
    std::string out = String();
    for (char& c : out) {
        // Works byte for byte, so the length stays the same, but different names can end up equal:
        // "a?b" and "a*b" both become "a_b".
        if (IsControl(c) || std::strchr(kFileNameForbidden, c)) c = '_';
    }
    return PString(out.c_str(), static_cast<int>(out.size()));
}

PString PString::EncodeFileName() const {
    return Encoded(String(), false);
}

PString PString::EncodePath() const {
    return Encoded(String(), true);
}

PString PString::DecodeFileName() const {
    const char* text = String();
    std::string out;
    out.reserve(std::strlen(text));
    for (const char* p = text; *p;) {
        const LookAlike* found = nullptr;
        for (const LookAlike& l : kLookAlikes) {
            // strncmp stops at the terminator, so a sequence cut off at the end of the text does
            // not match and is copied byte by byte.
            if (std::strncmp(p, l.replacement, std::strlen(l.replacement)) == 0) {
                found = &l;
                break;
            }
        }
        if (found) {
            out += found->character;
            p += std::strlen(found->replacement);
        } else {
            out += *p++;
        }
    }
    return PString(out.c_str(), static_cast<int>(out.size()));
}

bool PString::ListInvalidFileNameChars(PString& out) const {
    return ListForbidden(String(), kFileNameForbidden, out);
}

bool PString::ListInvalidPathChars(PString& out) const {
    return ListForbidden(String(), kPathForbidden, out);
}
