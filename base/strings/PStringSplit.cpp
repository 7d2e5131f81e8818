// PString splitting, joining and edited copies.
//
// The splitters only read the source: each piece is copied out by its length, so a
// borrowed or read-only text and other readers of the string are safe meanwhile.

#include <algorithm>
#include <cstring>
#include <string>

#include "base/containers/PList.h"
#include "base/containers/TArray.h"
#include "base/strings/PString.h"

namespace {

// Index after the closing quote of the quoted field that starts at text[i] == '"', or the
// end of the text when it is not closed. \" inside the field is an escaped quote.
int SkipQuoted(const char* text, int i) {
    // For "a\"b",c including its quotes, the scan passes the escaped quote at 3, finds the closing
    // one at 5 and returns 6, the position of the comma.
    for (++i; text[i]; ++i) {
        if (text[i] == '\\' && text[i + 1] == '"') {
            // Moves onto the escaped quote, and the loop's own increment then passes it.
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return i;
}

// Splits at single characters that isSeparator accepts. A field that starts with a double
// quote is searched for its separator only after its closing quote.
template <typename IsSeparator, typename Emit>
void SplitAtChars(const char* text, IsSeparator isSeparator, bool runsAsOne, Emit emit) {
    // Empty text gives no pieces at all, not one empty piece.
    if (!*text) return;
    int pos = 0;
    for (;;) {
        // Only the search skips the quoted part. The piece still starts at pos, so its quotes and
        // escapes are handed on unchanged.
        int i = text[pos] == '"' ? SkipQuoted(text, pos) : pos;
        while (text[i] && !isSeparator(text[i])) ++i;
        if (!text[i]) {
            if (i > pos) emit(text + pos, i - pos);
            return;
        }
        // Emitted even when empty: a leading separator gives an empty first piece, and "a,,b"
        // gives an empty middle one when runs are kept apart.
        emit(text + pos, i - pos);
        ++i;
        if (runsAsOne) {
            while (text[i] && isSeparator(text[i])) ++i;
        }
        // A separator at the very end adds no empty piece, so "a," gives just "a".
        if (!text[i]) return;
        pos = i;
    }
}

// Without quotes: runs of the separator always count as one.
template <typename Emit>
void SplitPlainAt(const char* text, char separator, Emit emit) {
    if (!*text) return;
    int pos = 0;
    for (;;) {
        int i = pos;
        while (text[i] && text[i] != separator) ++i;
        if (!text[i]) {
            if (i > pos) emit(text + pos, i - pos);
            return;
        }
        // A leading run of separators gives one empty piece: ";;a" splits into "" and "a".
        emit(text + pos, i - pos);
        while (text[i] == separator) ++i;
        if (!text[i]) return;
        pos = i;
    }
}

// withAngles decides whether '<' has a closer of its own. Without it, '<' is closed by ']' like
// the openers that have no case here.
char Closer(char opener, bool withAngles) {
    switch (opener) {
        case '(':
            return ')';
        case '{':
            return '}';
        case '<':
            return withAngles ? '>' : ']';
        default:
            return ']';
    }
}

template <typename Emit>
void ExtractAll(const char* text, char opener, char closer, Emit emit) {
    // strchr would find a zero opener at the terminator, and the text after it must not be read.
    if (!opener) return;
    for (const char* p = std::strchr(text, opener); p; p = std::strchr(p, opener)) {
        const char* start = p + 1;
        // Takes the first closer and does not count nesting: "(a(b)c)" gives the single piece
        // "a(b".
        const char* end = closer ? std::strchr(start, closer) : nullptr;
        // An opener that is not closed yields the rest of the text as the last piece: "x(ab" gives
        // "ab".
        if (!end) {
            emit(start, static_cast<int>(std::strlen(start)));
            return;
        }
        emit(start, static_cast<int>(end - start));
        p = end;  // the search goes on from the closer
    }
}

PString Piece(const char* start, int length) {
    return PString(start, length);
}

PString FromStd(const std::string& text) {
    return PString(text.c_str(), static_cast<int>(text.size()));
}

// Every occurrence of from replaced by to, left to right; the scan goes on after the
// inserted text, so replacements never overlap or feed each other.
std::string ReplacedAll(const char* text, const char* from, const char* to) {
    std::string out = text;
    // An empty search text would be found again at every step and the loop below would not end, so
    // the text is returned unchanged.
    if (!from || !*from) return out;
    if (!to) to = "";
    size_t fromLength = std::strlen(from);
    size_t toLength = std::strlen(to);
    // Going on behind the inserted text ends the loop even when to contains from. With "aa"
    // replaced by "b", "aaa" becomes "ba".
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + toLength)) {
        out.replace(at, fromLength, to, toLength);
    }
    return out;
}

}  // namespace

// ---- splitting ----

void PString::SplitPlain(PList& list, char separator) const {
    SplitPlainAt(String(), separator,
                 [&](const char* s, int n) { list.AddItemAt(new PString(s, n), -1); });
}

void PString::Split(PList& list, char separator) const {
    // Runs of a separator count as one, except for the comma, where empty fields are kept: "a;;b"
    // gives two pieces, "a,,b" three. Each piece is allocated with new and from then on held only
    // by the list.
    SplitAtChars(
        String(), [separator](char c) { return c == separator; }, separator != ',',
        [&](const char* s, int n) { list.AddItemAt(new PString(s, n), -1); });
}

void PString::Split(PList& list, char a, char b) const {
    // A run may mix both characters, so "a, b" split at comma and blank gives "a" and "b".
    SplitAtChars(
        String(), [a, b](char c) { return c == a || c == b; }, true,
        [&](const char* s, int n) { list.AddItemAt(new PString(s, n), -1); });
}

void PString::Split(TArray<PString>& pieces, char separator) const {
    // Pieces are added behind what the array already holds; it is not cleared first.
    SplitAtChars(
        String(), [separator](char c) { return c == separator; }, separator != ',',
        [&](const char* s, int n) { pieces.AddItem(Piece(s, n)); });
}

TArray<PString> PString::Split(char separator) const {
    TArray<PString> pieces;
    Split(pieces, separator);
    return pieces;
}

TArray<PString> PString::Split(const char* separator) const {
    TArray<PString> pieces;
    const char* text = String();
    if (!*text) return pieces;
    size_t n = separator ? std::strlen(separator) : 0;
    // A null or empty separator cannot split anything, so the text comes back as one piece.
    if (n == 0) {
        pieces.AddItem(PString(text));
        return pieces;
    }
    // A separator made of one character twice also takes in further repeats: "a---b" split at "--"
    // gives "a" and "b", not "a" and "-b".
    bool swallowRepeats = n == 2 && separator[0] == separator[1];
    int pos = 0;
    int i = 0;
    while (text[i]) {
        // A quoted part is skipped wherever it begins, not only at the start of a field as in
        // SplitAtChars.
        if (text[i] == '"') {
            i = SkipQuoted(text, i);
            if (!text[i]) break;
        }
        if (std::strncmp(text + i, separator, n) != 0) {
            ++i;  // right after a closing quote this is not tested as a new quote
            continue;
        }
        // Adjacent separators give an empty piece: "a;;b" split at the string ";" gives three
        // pieces, where the overload taking the character ';' gives two.
        pieces.AddItem(Piece(text + pos, i - pos));
        i += static_cast<int>(n);
        if (swallowRepeats) {
            while (text[i] == separator[0]) ++i;
        }
        pos = i;
    }
    if (i > pos) pieces.AddItem(Piece(text + pos, i - pos));
    return pieces;
}

TArray<PString> PString::SplitAnyOf(TArray<char> set) const {
    TArray<PString> pieces;
    const char* text = String();
    // With nothing to split at, non-empty text is returned as a single piece.
    if (set.IsEmpty()) {
        if (*text) pieces.AddItem(PString(text));
        return pieces;
    }
    auto inSet = [&set](char c) { return std::find(set.begin(), set.end(), c) != set.end(); };
    SplitAtChars(text, inSet, true, [&](const char* s, int n) { pieces.AddItem(Piece(s, n)); });
    return pieces;
}

void PString::ExtractBracketed(TArray<PString>& pieces, char opener) const {
    // Here '<' pairs with '>'. The overload that returns an array pairs it with ']' instead.
    ExtractAll(String(), opener, Closer(opener, true),
               [&](const char* s, int n) { pieces.AddItem(Piece(s, n)); });
}

TArray<PString> PString::ExtractBracketed(char opener) const {
    TArray<PString> pieces;
    ExtractAll(String(), opener, Closer(opener, false),
               [&](const char* s, int n) { pieces.AddItem(Piece(s, n)); });
    return pieces;
}

void PString::Join(const TArray<PString>& items, PString separator) {
    std::string out;
    const char* sep = separator.String();
    for (const PString& item : items) {
        out += item.String();
        // The separator follows every item, the last one too: "a" and "b" joined with ";" give
        // "a;b;". No items give empty text.
        out += sep;
    }
    // The own text is replaced only after all items have been read, so this string may itself be
    // among them.
    SetTo(out.c_str(), static_cast<int>(out.size()));
}

// ---- edited copies ----

PString PString::RemoveChar(char c) const {
    std::string out = String();
    if (c) out.erase(std::remove(out.begin(), out.end(), c), out.end());
    return FromStd(out);
}

PString PString::RemoveFirstOf(char c) const {
    std::string out = String();
    size_t at = c ? out.find(c) : std::string::npos;
    if (at != std::string::npos) out.erase(at, 1);
    return FromStd(out);
}

PString PString::ReplaceChar(char from, char to) const {
    std::string out = String();
    if (from && from != to) {
        std::replace(out.begin(), out.end(), from, to);
        // Replacing ',' by the zero character turns "a,b" into "a"; without the cut, the size
        // would still count the hidden rest.
        out.resize(std::strlen(out.c_str()));  // a zero character ends the text
    }
    return FromStd(out);
}

PString PString::ReplaceCharWith(char c, const PString& text) const {
    std::string out = String();
    if (!c) return FromStd(out);
    const char* with = text.String();
    size_t withLength = std::strlen(with);
    // The search goes on behind the inserted text, so the replacement may itself contain c, as
    // when "," becomes ", ".
    for (size_t at = out.find(c); at != std::string::npos; at = out.find(c, at + withLength)) {
        out.replace(at, 1, with, withLength);
    }
    return FromStd(out);
}

PString PString::ReplaceAll(const PString& from, const PString& to) const {
    return FromStd(ReplacedAll(String(), from.String(), to.String()));
}

void PString::ReplaceAllInPlace(const char* from, const char* to) {
    // The result is built in a separate string first, so from and to may point into this string's
    // own text.
    std::string out = ReplacedAll(String(), from, to);
    SetTo(out.c_str(), static_cast<int>(out.size()));
}

PString PString::RemoveAll(const PString& text) const {
    return FromStd(ReplacedAll(String(), text.String(), ""));
}

PString PString::ReplaceBrackets(char opener, const char* openText, const char* closeText) const {
    std::string out = String();
    if (!opener) return FromStd(out);
    // Removal needs both texts to be null. If only one is, that bracket is replaced by nothing and
    // the other by its text.
    bool remove = !openText && !closeText;
    std::string openWith = openText ? openText : "";
    std::string closeWith = closeText ? closeText : "";
    char closer = Closer(opener, true);
    size_t from = 0;
    for (;;) {
        size_t open = out.find(opener, from);
        if (open == std::string::npos) break;
        // An opener is paired with the first closer after it, without counting levels: removing
        // the brackets from "((a))" leaves "(a)".
        size_t close = out.find(closer, open + 1);
        if (close == std::string::npos) break;
        if (remove) {
            // The closer is handled first because changing it does not move the opener, so open
            // stays a valid index.
            out.erase(close, 1);
            out.erase(open, 1);
            from = close - 1;
        } else {
            out.replace(close, 1, closeWith);
            out.replace(open, 1, openWith);
            // The position just behind the inserted closing text. For "(a)b" with "<<" and ">>"
            // the closer is at 2, the result is "<<a>>b", and the search goes on at 2 + 2 - 1 + 2
            // = 5, the 'b'.
            from = close + openWith.size() - 1 + closeWith.size();
        }
    }
    return FromStd(out);
}

PString PString::RemoveRange(int start, int count) const {
    std::string out = String();
    // A start outside the text or a count below 1 gives an unchanged copy. A count that reaches
    // past the end is cut off there by erase.
    if (start >= 0 && start < static_cast<int>(out.size()) && count > 0) {
        out.erase(static_cast<size_t>(start), static_cast<size_t>(count));
    }
    return FromStd(out);
}

PString PString::Insert(const char* text, int position) const {
    const char* own = String();
    if (!text || !*text) return PString(own);
    int length = static_cast<int>(std::strlen(own));
    // A negative position inserts at the front and one past the end appends.
    position = std::clamp(position, 0, length);
    // Concatenation keeps the result on the heap at its exact size.
    return (PString(own, position) + text) + (own + position);
}

void PString::EnsureSuffix(const char* text) {
    if (!text || !*text) return;
    const char* own = String();
    size_t length = std::strlen(own);
    size_t added = std::strlen(text);
    // Case is ignored, so "a.TXT" already has the suffix ".txt" and keeps its spelling. The length
    // test comes first so that the pointer does not fall before the text.
    if (added <= length && StringCompareNoCase(own + length - added, text) == 0) return;
    *this += text;
}
