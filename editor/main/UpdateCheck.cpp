#include "editor/main/UpdateCheck.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr const char* kVersionMarker = "atest version: ";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The run of digits (or of other bytes) that starts at text.
size_t RunLength(const char* text) {
    const bool digits = IsDigit(*text);
    size_t n = 0;
    while (text[n] != 0 && IsDigit(text[n]) == digits) ++n;
    return n;
}

// Two digit runs by value, however long: leading zeros dropped, then the longer is larger,
// then the first differing digit decides.
int32_t CompareNumbers(const char* a, size_t na, const char* b, size_t nb) {
    while (na > 1 && *a == '0') ++a, --na;
    while (nb > 1 && *b == '0') ++b, --nb;
    if (na != nb) return na < nb ? -1 : 1;
    const int c = std::memcmp(a, b, na);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int32_t CompareBytes(const char* a, size_t na, const char* b, size_t nb) {
    const int c = std::memcmp(a, b, na < nb ? na : nb);
    if (c != 0) return c < 0 ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

constexpr size_t kMaxVersionLength = 32;

// Dotted numbers, a beta's 'b' and number after the last one: "1.6.0", "1.5.5b2".
bool IsVersionText(const char* text, size_t length) {
    if (length == 0 || length > kMaxVersionLength) return false;
    size_t i = 0;
    const auto number = [&] {
        const size_t begin = i;
        while (i < length && IsDigit(text[i])) ++i;
        return i > begin;
    };
    if (!number()) return false;
    while (i < length && text[i] == '.') {
        ++i;
        if (!number()) return false;
    }
    if (i < length && text[i] == 'b') {
        ++i;
        if (!number()) return false;
    }
    return i == length;
}

}  // namespace

bool FindLatestVersion(const char* answer, PString* latest) {
    if (answer == nullptr) return false;
    const char* found = std::strstr(answer, kVersionMarker);
    if (found == nullptr) return false;
    const char* start = found + std::strlen(kVersionMarker);
    const size_t length = std::strcspn(start, " \r\n<");
    // Only a version is taken: an empty or odd text (a server's error page, say) would
    // otherwise read as "up to date" or be shown as a newer version.
    if (!IsVersionText(start, length)) return false;
    if (latest != nullptr) *latest = PString(std::string(start, length).c_str());
    return true;
}

PString ComparableVersion(const char* installed) {
    std::string copy = installed != nullptr ? installed : "";
    const size_t beta = copy.find('b');
    if (beta == std::string::npos || beta == 0) return PString(copy.c_str());
    // The number that ends before the 'b', lowered as a number (1.5.10b1 is 1.5.9b1), so
    // the part-by-part order holds; a 0 keeps the byte rule.
    size_t start = beta;
    while (start > 0 && IsDigit(copy[start - 1])) --start;
    const bool zero = copy.find_first_not_of('0', start) >= beta;
    if (zero) {
        --copy[beta - 1];
    } else {
        size_t i = beta - 1;
        for (; copy[i] == '0'; --i) copy[i] = '9';
        --copy[i];
        // 10 becomes 9, not 09.
        if (copy[start] == '0' && beta - start > 1) copy.erase(start, 1);
    }
    return PString(copy.c_str());
}

int32_t CompareVersions(const char* a, const char* b) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    while (*a != 0 && *b != 0) {
        const size_t na = RunLength(a), nb = RunLength(b);
        int32_t c = 0;
        if (IsDigit(*a) && IsDigit(*b))
            c = CompareNumbers(a, na, b, nb);
        else if (IsDigit(*a) != IsDigit(*b))
            c = static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
        else
            c = CompareBytes(a, na, b, nb);
        if (c != 0) return c;
        a += na;
        b += nb;
    }
    if (*a == 0 && *b == 0) return 0;
    return *a == 0 ? -1 : 1;
}

int32_t IsNewerVersion(const char* latest, const char* installed) {
    return CompareVersions(latest, ComparableVersion(installed).String()) > 0 ? 1 : 0;
}
