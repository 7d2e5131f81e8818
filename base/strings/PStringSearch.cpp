/*
 * Compares, searches and cuts zero-terminated text byte by byte. Case folding covers only the
 * ASCII letters, and the accent-folded comparison goes through a separate two-byte lookup. The
 * PString methods mostly fetch their text once through Text(), find a position with the C string
 * functions or the helpers here, and then return an index, a truth value or a new PString.
 * Searches for a position report -1 when nothing is found, and the comparisons return -1, 0 or 1.
 * No method here changes the string it is called on, so calls need no particular order.
 */
#include <algorithm>
#include <cstring>

#include "base/containers/TArray.h"
#include "base/strings/PString.h"
#include "base/strings/PStringAccents.h"

namespace {

// Folds towards upper case, which also settles the order of the characters between the two
// alphabets: '_' sorts after every letter when case is ignored, but before 'a' in a plain byte
// comparison.
char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLetter(char c) {
    return IsLower(c) || IsUpper(c);
}
bool IsSign(char c) {
    return c == '+' || c == '-';
}
bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// Reduces a result such as that of strcmp, where only the sign is defined, to -1, 0 or 1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Value of the next position of an accent-folded comparison and the bytes it takes.
unsigned char FoldedAt(const char* p, int* step) {
    // Callers pass a position that is not the terminator, so p[1] is at worst the terminator and
    // may be read.
    char letter =
        AccentFoldedLetter(static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]));
    if (letter) {
        *step = 2;
        return static_cast<unsigned char>(letter);
    }
    *step = 1;
    return static_cast<unsigned char>(p[0]);
}

int CompareAccentFoldedImpl(const char* a, const char* b, bool noCase) {
    if (!a) a = "";
    if (!b) b = "";
    for (;;) {
        auto ua = static_cast<unsigned char>(*a);
        auto ub = static_cast<unsigned char>(*b);
        // The end is tested before any folding, so a text that is a prefix of the other sorts
        // first and FoldedAt is not called on a terminator.
        if (ua == 0) return ub == 0 ? 0 : -1;
        if (ub == 0) return 1;
        int stepA = 1;
        int stepB = 1;
        unsigned char va = ua;
        unsigned char vb = ub;
        // One high byte on either side sends both sides through the lookup, so that a folded pair
        // can be compared with a plain letter on the other side.
        if (ua >= 0x80 || ub >= 0x80) {
            va = FoldedAt(a, &stepA);
            vb = FoldedAt(b, &stepB);
        } else if (noCase) {
            va = static_cast<unsigned char>(FoldCase(static_cast<char>(ua)));
            vb = static_cast<unsigned char>(FoldCase(static_cast<char>(ub)));
        }
        // The values are unsigned here, so bytes from 0x80 up that do not fold sort after ASCII.
        // StringCompareNoCaseN orders them the other way round.
        if (va != vb) return va < vb ? -1 : 1;
        // Each side advances by its own step: a folded pair takes two bytes while its plain
        // counterpart takes one, so texts of different byte lengths can compare equal.
        a += stepA;
        b += stepB;
    }
}

bool InSet(const TArray<char>& set, char c) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

char CloserOf(char opener) {
    switch (opener) {
        case '[':
            return ']';
        case '(':
            return ')';
        case '{':
            return '}';
        case '<':
            return '>';
        // An opener without a case of its own is closed by ']'.
        default:
            return ']';
    }
}

// Matches one pattern character at text[pos]; advances pos. The pattern index moves past
// an escaped character.
bool MatchOne(const char* pattern, size_t* index, const char* text, size_t* pos) {
    // On failure pos keeps its value, but an escape may already have moved the index. The caller
    // gives up this start position after a failure and begins again with a fresh index.
    char p = pattern[*index];
    const char* t = text + *pos;
    size_t taken = 0;
    switch (p) {
        case '#':
            if (!IsDigit(t[0])) return false;
            taken = 1;
            break;
        case 'a':
            if (!IsLower(t[0])) return false;
            taken = 1;
            break;
        case 'A':
            if (!IsUpper(t[0])) return false;
            taken = 1;
            break;
        case '$':
            if (!IsLetter(t[0])) return false;
            taken = 1;
            break;
        // Takes one byte, so a character of two bytes in UTF-8 needs two question marks.
        case '?':
            if (t[0] == 0) return false;
            taken = 1;
            break;
        // Blanks are optional: with none present this still succeeds and takes nothing.
        case 'W':
            while (t[taken] == ' ' || t[taken] == '\t') ++taken;
            break;
        case 'N':
        // Takes the whole run of digits and gives none back, so a pattern such as "n#" cannot
        // match. 'N' also accepts one sign in front: from "-12" it takes three characters, while
        // 'n' fails at the sign.
        case 'n':
            if (p == 'N' && IsSign(t[0])) taken = 1;
            // A sign without a digit after it is no number, so "-" alone fails.
            if (!IsDigit(t[taken])) return false;
            while (IsDigit(t[taken])) ++taken;
            break;
        case '+':
            if (!IsSign(t[0])) return false;
            taken = 1;
            break;
        case '\\':
            // A trailing backslash stands for itself.
            if (pattern[*index + 1] != 0) ++*index;
            if (t[0] == 0 || t[0] != pattern[*index]) return false;
            taken = 1;
            break;
        // Pattern characters without a special meaning, including the remaining letters, have to
        // match exactly.
        default:
            if (t[0] == 0 || t[0] != p) return false;
            taken = 1;
            break;
    }
    *pos += taken;
    return true;
}

}  // namespace

// ---- free comparisons ----

int StringCompareNoCaseN(const char* a, const char* b, int n) {
    if (n <= 0) return 0;
    if (!a) a = "";
    if (!b) b = "";
    for (int i = 0; i < n; ++i) {
        // The ends are handled before the signed comparison. Otherwise a terminator would sort
        // after bytes from 0x80 up, which are negative as signed values.
        if (a[i] == 0 || b[i] == 0) {
            if (a[i] == 0 && b[i] == 0) return 0;
            return a[i] == 0 ? -1 : 1;
        }
        // As signed values, bytes from 0x80 up sort before ASCII. Text kept sorted by this
        // comparison depends on that order.
        auto ca = static_cast<signed char>(FoldCase(a[i]));
        auto cb = static_cast<signed char>(FoldCase(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

int StringCompareNoCase(const char* a, const char* b) {
    // The limit is the largest int, so in practice the terminators end the comparison.
    return StringCompareNoCaseN(a, b, 0x7FFFFFFF);
}

int PString::CompareAccentFolded(const char* a, const char* b) {
    return CompareAccentFoldedImpl(a, b, false);
}

int PString::CompareAccentFoldedNoCase(const char* a, const char* b) {
    return CompareAccentFoldedImpl(a, b, true);
}

// ---- tests ----

bool PString::StartsWith(const PString& prefix) const {
    return StartsWith(prefix, true);
}

bool PString::StartsWith(const char* prefix) const {
    return prefix && StartsWith(PString::Borrow(prefix), true);
}

bool PString::StartsWith(const PString& prefix, bool cs) const {
    const char* text = Text();
    const char* p = prefix.Text();
    size_t n = std::strlen(p);
    // An empty prefix gives false, although Contains gives true for an empty text. The length test
    // also keeps memcmp inside the text.
    if (n == 0 || n > std::strlen(text)) return false;
    if (cs) return std::memcmp(text, p, n) == 0;
    return StringCompareNoCaseN(text, p, static_cast<int>(n)) == 0;
}

bool PString::EndsWith(const PString& suffix) const {
    return EndsWith(suffix, true);
}

bool PString::EndsWith(const char* suffix) const {
    return suffix && EndsWith(PString::Borrow(suffix), true);
}

bool PString::EndsWith(const PString& suffix, bool cs) const {
    const char* text = Text();
    const char* s = suffix.Text();
    size_t n = std::strlen(s);
    size_t length = std::strlen(text);
    if (n == 0 || n > length) return false;
    if (cs) return std::memcmp(text + length - n, s, n) == 0;
    // Exactly n characters remain from this position, so comparing up to the terminators compares
    // the whole suffix.
    return StringCompareNoCase(text + length - n, s) == 0;
}

bool PString::Contains(const PString& other) const {
    return std::strstr(Text(), other.Text()) != nullptr;
}

bool PString::Contains(const char* text) const {
    return text && std::strstr(Text(), text) != nullptr;
}

bool PString::Contains(char c) const {
    // strchr also finds the terminator, so the zero character counts as contained.
    return std::strchr(Text(), c) != nullptr;
}

bool PString::Contains(const PString& other, bool cs) const {
    if (cs) return Contains(other);
    const char* text = Text();
    const char* o = other.Text();
    int length = static_cast<int>(std::strlen(text));
    int n = static_cast<int>(std::strlen(o));
    // An empty search text matches at the first position, also in an empty string, which agrees
    // with what strstr does in the case-sensitive form.
    for (int i = 0; i + n <= length; ++i) {
        if (StringCompareNoCaseN(text + i, o, n) == 0) return true;
    }
    return false;
}

bool PString::Contains(char c, bool cs) const {
    if (cs) return Contains(c);
    char folded = FoldCase(c);
    for (const char* p = Text(); *p; ++p) {
        if (FoldCase(*p) == folded) return true;
    }
    return false;
}

bool PString::EqualsNoCase(const PString& other) const {
    return StringCompareNoCase(Text(), other.Text()) == 0;
}

bool PString::LessNoCase(const PString& other) const {
    return StringCompareNoCase(Text(), other.Text()) < 0;
}

// ---- comparisons ----

int PString::Compare(const PString& other, bool cs) const {
    // strcmp compares unsigned bytes, so bytes from 0x80 up sort after ASCII here but before it in
    // the branch that ignores case. Data sorted in one mode cannot be searched in the other.
    if (cs) return Sign(std::strcmp(Text(), other.Text()));
    return StringCompareNoCase(Text(), other.Text());
}

int PString::CompareNoCase(const PString& other) const {
    return StringCompareNoCase(Text(), other.Text());
}

// The result counts bytes and can therefore end in the middle of a multi-byte character.
int PString::CommonPrefixLength(const PString& other, bool cs) const {
    const char* a = Text();
    const char* b = other.Text();
    int n = 0;
    while (a[n] && b[n] && (cs ? a[n] == b[n] : FoldCase(a[n]) == FoldCase(b[n]))) ++n;
    return n;
}

// ---- searches ----

int PString::IndexOf(const PString& other) const {
    const char* text = Text();
    // An empty search text is found at index 0.
    const char* found = std::strstr(text, other.Text());
    return found ? static_cast<int>(found - text) : -1;
}

int PString::EndIndexOf(const PString& other) const {
    int index = IndexOf(other);
    // The index just after the match: "bc" in "abcd" gives 3.
    return index < 0 ? -1 : index + other.Length();
}

int PString::IndexOfChar(char c) const {
    const char* text = Text();
    // For the zero character this finds the terminator, so the result is the length of the text.
    const char* found = std::strchr(text, c);
    return found ? static_cast<int>(found - text) : -1;
}

int PString::LastIndexOfChar(char c) const {
    const char* text = Text();
    const char* found = std::strrchr(text, c);
    return found ? static_cast<int>(found - text) : -1;
}

int PString::CountChar(char c) const {
    int count = 0;
    for (const char* p = Text(); *p; ++p) count += (*p == c);
    return count;
}

bool PString::FindBracketPair(char opener, int* start, int* end, bool nested) const {
    const char* text = Text();
    if (text[0] == 0 || opener == 0) return false;
    const char* open = std::strchr(text, opener);
    if (!open) return false;
    // Set as soon as the opener is found, so start can be changed even when the method returns
    // false. end is written only on success.
    if (start) *start = static_cast<int>(open - text);
    char closer = CloserOf(opener);
    const char* p = open + 1;
    int depth = 1;
    for (;;) {
        const char* close = std::strchr(p, closer);
        if (!close) return false;
        const char* next = nested ? std::strchr(p, opener) : nullptr;
        // The nearer bracket decides: an opener before the next closer goes one level deeper. For
        // "(a(b)c)" the closer at 4 only brings the depth back from 2 to 1, and the one at 6 ends
        // the pair. Without nested, 4 is the answer.
        if (next && next < close) {
            ++depth;
            p = next + 1;
        } else if (depth == 1) {
            if (end) *end = static_cast<int>(close - text);
            return true;
        } else {
            --depth;
            p = close + 1;
        }
    }
}

PString PString::Match(const PString& pattern) const {
    const char* text = Text();
    const char* pat = pattern.Text();
    size_t length = std::strlen(text);
    size_t patternLength = std::strlen(pat);
    if (patternLength > length) return PString();
    // Start positions are tried from left to right, so the leftmost match is returned.
    for (size_t start = 0; start + patternLength <= length; ++start) {
        size_t pos = start;
        size_t i = 0;
        while (pat[i] && MatchOne(pat, &i, text, &pos)) ++i;
        // The whole pattern was used up. The match can be longer than the pattern, because one
        // pattern character may take a run: "n" on "ab123" returns "123".
        if (pat[i] == 0) return PString(text + start, static_cast<int>(pos - start));
    }
    return PString();
}

char PString::LastChar() const {
    const char* text = Text();
    size_t length = std::strlen(text);
    return length ? text[length - 1] : 0;
}

// ---- parts of the text ----

namespace {

// Common end of the four cuts at a character. For '=' in "a=b", the part before is "a", or "a="
// with include; the part after is "b", or "=b" with include.
PString Cut(const char* text, const char* found, bool include, bool emptyIfMissing, bool before) {
    if (!found) return emptyIfMissing ? PString() : PString(text);
    if (before) return PString(text, static_cast<int>(found - text) + (include ? 1 : 0));
    // The zero character is found at the terminator: nothing follows it.
    if (*found == 0) return PString();
    return PString(include ? found : found + 1);
}

}  // namespace

PString PString::BeforeFirst(char c, bool include, bool emptyIfMissing) const {
    const char* text = Text();
    return Cut(text, std::strchr(text, c), include, emptyIfMissing, true);
}

PString PString::BeforeLast(char c, bool include, bool emptyIfMissing) const {
    const char* text = Text();
    // Cuts at the last occurrence: for '.', "a.b.c" gives "a.b", where BeforeFirst gives "a".
    return Cut(text, std::strrchr(text, c), include, emptyIfMissing, true);
}

PString PString::AfterFirst(char c, bool include, bool emptyIfMissing) const {
    const char* text = Text();
    return Cut(text, std::strchr(text, c), include, emptyIfMissing, false);
}

PString PString::AfterLast(char c, bool include, bool emptyIfMissing) const {
    const char* text = Text();
    return Cut(text, std::strrchr(text, c), include, emptyIfMissing, false);
}

PString PString::BeforeFirst(const PString& t, bool wholeIfMissing) const {
    const char* text = Text();
    const char* found = std::strstr(text, t.Text());
    // The flag has the opposite sense of the one in the character overloads: true here returns the
    // whole text when nothing is found.
    if (!found) return wholeIfMissing ? PString(text) : PString();
    return PString(text, static_cast<int>(found - text));
}

PString PString::AfterFirst(const PString& t, bool wholeIfMissing) const {
    const char* text = Text();
    const char* found = std::strstr(text, t.Text());
    if (!found) return wholeIfMissing ? PString(text) : PString();
    // An empty search text is found at the start, so the whole text follows it, while BeforeFirst
    // has nothing before it.
    return PString(found + t.Length());
}

PString PString::Left(int n, bool cutAtLineBreak, bool ellipsis) const {
    const char* text = Text();
    // A count of zero or less means no limit, not an empty result.
    if (n <= 0) return PString(text);
    int length = static_cast<int>(std::strlen(text));
    // strcspn gives the full length when there is no line break, so n is lowered only by a real
    // one.
    if (cutAtLineBreak) n = std::min(n, static_cast<int>(std::strcspn(text, "\r\n")));
    if (n >= length) return PString(text);
    PString result(text, n);
    // The dots come on top of n: "abcdef" cut to 3 becomes "abc...", six characters long. Text
    // that was not cut gets none.
    if (ellipsis) result += "...";
    return result;
}

PString PString::Right(int n, bool ellipsis) const {
    const char* text = Text();
    int length = static_cast<int>(std::strlen(text));
    // As in Left, a count of zero or less returns the whole text.
    if (n <= 0 || n >= length) return PString(text);
    PString result;
    if (ellipsis) result = "...";
    result += text + length - n;
    return result;
}

PString PString::Mid(int start) const {
    const char* text = Text();
    int length = static_cast<int>(std::strlen(text));
    if (start > length) return PString();
    // A negative start counts as 0. A start equal to the length points at the terminator and gives
    // an empty string.
    return PString(text + std::max(start, 0));
}

PString PString::TrimmedLeft() const {
    return TrimmedLeft(true);
}

PString PString::TrimmedLeft(bool allControls) const {
    const char* p = Text();
    // The full form drops every byte from 1 to 32, line breaks included; the other stops at
    // anything but a blank or tab. The unsigned cast keeps bytes from 0x80 up from being trimmed.
    if (allControls) {
        while (*p && static_cast<unsigned char>(*p) <= 32) ++p;
    } else {
        while (*p == ' ' || *p == '\t') ++p;
    }
    return PString(p);
}

PString PString::TrimmedRight() const {
    const char* text = Text();
    int length = static_cast<int>(std::strlen(text));
    while (length > 0 && static_cast<unsigned char>(text[length - 1]) <= 32) --length;
    return PString(text, length);
}

PString PString::AfterFirstLine() const {
    const char* text = Text();
    const char* p = text + std::strcspn(text, "\r\n");
    if (*p == 0) return PString();
    // CR LF and LF CR are one break.
    if (IsLineBreak(p[1]) && p[1] != p[0]) ++p;
    // From "a\r\nb" this returns "b". From "a\n\nb" it returns "\nb", because two equal characters
    // are two breaks and only the first is passed.
    return PString(p + 1);
}

// Only ASCII letters and digits count, so leading accented letters are skipped as well.
PString PString::FromFirstAlphanumeric() const {
    const char* p = Text();
    while (*p && !IsLetter(*p) && !IsDigit(*p)) ++p;
    return PString(p);
}

PString PString::BeforeAnyOf(TArray<char> set, int* length) const {
    const char* text = Text();
    int n = 0;
    while (text[n] && !InSet(set, text[n])) ++n;
    // Without a hit this is the full length, so a caller can tell a hit by comparing it with the
    // length of the text.
    if (length) *length = n;
    return PString(text, n);
}

PString PString::SkipLeadingAnyOf(TArray<char> set) const {
    const char* p = Text();
    while (*p && InSet(set, *p)) ++p;
    return PString(p);
}
