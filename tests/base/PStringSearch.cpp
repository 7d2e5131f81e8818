/*
 * Covers PString's queries that leave the text alone: affix and containment tests, comparisons,
 * index and bracket searches, pattern matching, and cuts that return a part. Tables hold the
 * inputs and results, and a trace or message identifies the failing row. How a miss is reported
 * depends on the call: index searches give -1, Match gives empty text, and the cuts around a
 * character give the whole text unless told otherwise. The last test checks that results own their
 * characters and that a borrowed source stays borrowed.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/containers/TArray.h"
#include "base/strings/PString.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so that swapped arguments can be checked for the
// opposite sign.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// ---- prefix, suffix, containment ----

struct AffixCase {
    const char* text;
    const char* other;
    bool cs;
    bool starts;
    bool ends;
    bool contains;
};

TEST(PStringSearch, StartsEndsContains) {
    // An empty search text is contained in everything here, yet it is neither a prefix nor a
    // suffix, not even of an empty text. Ignoring case affects ASCII letters alone, so the last
    // row finds no match between the two cases of an accented letter.
    const AffixCase cases[] = {
        {"hello", "", true, false, false, true},
        {"", "", true, false, false, true},
        {"", "a", true, false, false, false},
        {"hello", "he", true, true, false, true},
        {"hello", "lo", true, false, true, true},
        {"hello", "hello", true, true, true, true},
        {"hello", "hello!", true, false, false, false},
        {"hello", "HE", true, false, false, false},
        {"hello", "HE", false, true, false, true},
        {"FILE.TXT", ".txt", false, false, true, true},
        {"FILE.TXT", ".txt", true, false, false, false},
        {"abcabc", "CA", false, false, false, true},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", true, true, true, true},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89", false, false, false, false},
    };
    for (const AffixCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.other + (c.cs ? " cs" : " nocase"));
        PString text(c.text);
        PString other(c.other);
        EXPECT_EQ(text.StartsWith(other, c.cs), c.starts);
        EXPECT_EQ(text.EndsWith(other, c.cs), c.ends);
        EXPECT_EQ(text.Contains(other, c.cs), c.contains);
        // Case-sensitive matching is the default, so these rows also run the calls without the
        // flag, once with a PString and once with a plain pointer.
        if (c.cs) {
            EXPECT_EQ(text.StartsWith(other), c.starts);
            EXPECT_EQ(text.StartsWith(c.other), c.starts);
            EXPECT_EQ(text.EndsWith(other), c.ends);
            EXPECT_EQ(text.EndsWith(c.other), c.ends);
            EXPECT_EQ(text.Contains(other), c.contains);
            EXPECT_EQ(text.Contains(c.other), c.contains);
        }
    }
}

TEST(PStringSearch, NullTextsAreFalse) {
    PString s("abc");
    // Null differs from empty: an empty text is contained in any string of the table above, while
    // null is not contained even in an empty PString.
    const char* null = nullptr;
    EXPECT_FALSE(s.StartsWith(null));
    EXPECT_FALSE(s.EndsWith(null));
    EXPECT_FALSE(s.Contains(null));
    EXPECT_FALSE(PString().Contains(null));
}

TEST(PStringSearch, ContainsChar) {
    PString s("Hello");
    EXPECT_TRUE(s.Contains('e'));
    EXPECT_FALSE(s.Contains('h'));
    EXPECT_TRUE(s.Contains('h', false));
    EXPECT_TRUE(s.Contains('L', false));
    EXPECT_FALSE(s.Contains('x', false));
    EXPECT_TRUE(s.Contains('\0'));  // the terminator counts
    EXPECT_TRUE(PString().Contains('\0'));
    EXPECT_FALSE(PString().Contains('a', false));
    // Ignoring case leaves the terminator out of the search, unlike the case-sensitive call.
    EXPECT_FALSE(PString().Contains('\0', false));
}

// ---- comparisons ----

struct CompareCase {
    const char* a;
    const char* b;
    int cs;      // sign of the case-sensitive comparison
    int noCase;  // StringCompareNoCase
    int folded;  // CompareAccentFolded
    int foldedNoCase;
};

TEST(PStringSearch, CompareTable) {
    const CompareCase cases[] = {
        {"", "", 0, 0, 0, 0},
        {"", "a", -1, -1, -1, -1},
        {"a", "", 1, 1, 1, 1},
        {"abc", "abd", -1, -1, -1, -1},
        {"abc", "ABC", 1, 0, 1, 0},
        {"ab", "ABC", 1, -1, 1, -1},
        {"a_", "AB", 1, 1, 1, 1},  // '_' sorts after 'B' once a-z fold up
        // Bytes from 0x80 up: before ASCII as signed, after it as unsigned.
        {"\xC3\x80", "A", 1, -1, 0, 0},
        {"\xC3\x89va", "Eva", 1, -1, 0, 0},
        {"\xC3\x89va", "Ezra", 1, -1, -1, -1},
        {"\xC3\xA9va", "EVA", 1, -1, 1, 1},  // a folded accent keeps its case
        {"\xC3\x87", "C", 1, -1, 1, 1},      // not in the table: taken byte by byte
        {"\xC5\x90", "O", 1, -1, 0, 0},
        {"\xC5\xB1z", "u", 1, -1, 1, 1},
        {"x\xC3", "x", 1, 1, 1, 1},          // a lone lead byte at the end
        {"\xC3", "\xC3\xA0", -1, -1, 1, 1},  // 0xC3 vs folded 'a' (0x61)
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " <> " + c.b);
        PString a(c.a);
        PString b(c.b);
        // The raw result is compared, not its sign, so Compare has to return exactly -1, 0 or 1.
        EXPECT_EQ(a.Compare(b, true), c.cs);
        EXPECT_EQ(a.Compare(b), c.cs);
        EXPECT_EQ(a.Compare(b, false), c.noCase);
        EXPECT_EQ(a.CompareNoCase(b), c.noCase);
        EXPECT_EQ(StringCompareNoCase(c.a, c.b), c.noCase);
        EXPECT_EQ(a.EqualsNoCase(b), c.noCase == 0);
        EXPECT_EQ(a.LessNoCase(b), c.noCase < 0);
        EXPECT_EQ(PString::CompareAccentFolded(c.a, c.b), c.folded);
        EXPECT_EQ(PString::CompareAccentFoldedNoCase(c.a, c.b), c.foldedNoCase);
        // Swapping the arguments must flip the sign; sorting with an order that breaks this rule
        // would be unreliable.
        EXPECT_EQ(Sign(PString::CompareAccentFolded(c.b, c.a)), -c.folded);
    }
}

TEST(PStringSearch, CompareNoCaseN) {
    // The limit stops the comparison before X meets y; one character more and X sorts first. With
    // a limit of 3, "ab" reaches its end against 'c' and is smaller.
    EXPECT_EQ(StringCompareNoCaseN("abcX", "ABCy", 3), 0);
    EXPECT_EQ(StringCompareNoCaseN("abcX", "ABCy", 4), -1);
    EXPECT_EQ(StringCompareNoCaseN("ab", "abc", 2), 0);
    EXPECT_EQ(StringCompareNoCaseN("ab", "abc", 3), -1);
    EXPECT_EQ(StringCompareNoCaseN("x", "y", 0), 0);
    // A limit of zero or below compares nothing and reports equality.
    EXPECT_EQ(StringCompareNoCaseN("x", "y", -5), 0);
    // A null text compares like an empty one here, in contrast to the containment tests.
    EXPECT_EQ(StringCompareNoCase(nullptr, ""), 0);
    EXPECT_EQ(StringCompareNoCase(nullptr, "a"), -1);
    EXPECT_EQ(PString::CompareAccentFolded(nullptr, nullptr), 0);
}

TEST(PStringSearch, CommonPrefixLength) {
    struct Case {
        const char* a;
        const char* b;
        bool cs;
        int length;
    } cases[] = {
        {"", "", true, 0},        {"abc", "", true, 0},    {"abc", "abd", true, 2},
        {"ABC", "abd", false, 2}, {"ABC", "abd", true, 0}, {"same", "same", true, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PString(c.a).CommonPrefixLength(PString(c.b), c.cs), c.length) << c.a << c.b;
    }
}

// ---- index searches ----

TEST(PStringSearch, Indexes) {
    PString s("a/b/c");
    EXPECT_EQ(s.IndexOf(PString("/b")), 1);
    // The end index lies just past the match: "/b" starts at 1 and is two long, giving 3. An empty
    // search text is found at 0, and the terminator at the length, 5.
    EXPECT_EQ(s.EndIndexOf(PString("/b")), 3);
    EXPECT_EQ(s.IndexOf(PString("x")), -1);
    EXPECT_EQ(s.EndIndexOf(PString("x")), -1);
    EXPECT_EQ(s.IndexOf(PString()), 0);
    EXPECT_EQ(s.IndexOfChar('/'), 1);
    EXPECT_EQ(s.LastIndexOfChar('/'), 3);
    EXPECT_EQ(s.IndexOfChar('x'), -1);
    EXPECT_EQ(s.LastIndexOfChar('x'), -1);
    EXPECT_EQ(s.IndexOfChar('\0'), 5);
    EXPECT_EQ(s.CountChar('/'), 2);
    EXPECT_EQ(s.CountChar('x'), 0);
    EXPECT_EQ(s.LastChar(), 'c');
    EXPECT_EQ(PString().LastChar(), '\0');
}

struct BracketCase {
    const char* text;
    char opener;
    bool nested;
    bool found;
    int start;
    int end;
};

TEST(PStringSearch, FindBracketPair) {
    // With nesting, openers and closers are counted until they balance. In the first text the
    // openers are at 1 and 3 and the closers at 5 and 7, so the pair is 1 and 7; without nesting
    // the first closer, 5, ends it. A closer ahead of the opener is ignored.
    const BracketCase cases[] = {
        {"f(a(b)c)d", '(', true, true, 1, 7},
        {"f(a(b)c)d", '(', false, true, 1, 5},
        {"x[1][2]", '[', true, true, 1, 3},
        {"{a{b{c}}}", '{', true, true, 0, 8},
        {"<a<b>>", '<', true, true, 0, 5},
        {"|a]", '|', false, true, 0, 2},     // any other opener closes with ']'
        {"(a(b)", '(', true, false, 0, -1},  // start stored, closer missing
        {"a(b", '(', false, false, 1, -1},
        {"abc", '(', true, false, -1, -1},
        {"", '(', true, false, -1, -1},
        {"a)b(", '(', true, false, 3, -1},
    };
    for (const BracketCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Presetting both to -1 lets a row expect -1 whether the call leaves an output alone or
        // writes that value itself.
        int start = -1;
        int end = -1;
        EXPECT_EQ(PString(c.text).FindBracketPair(c.opener, &start, &end, c.nested), c.found);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        // Either output may be null when just the answer is wanted, and the answer must not
        // change.
        EXPECT_EQ(PString(c.text).FindBracketPair(c.opener, nullptr, nullptr, c.nested), c.found);
    }
}

// ---- pattern matching ----

TEST(PStringSearch, Match) {
    // Match returns the first stretch of text that fits the pattern. In the first row # takes 1, n
    // takes 2, the hyphen stands for itself, W takes both blanks and $ the letter x. N reads a
    // number with an optional sign but needs a digit, so x-y gives nothing. A backslash makes the
    // next pattern character literal.
    struct Case {
        const char* text;
        const char* pattern;
        const char* result;
    } cases[] = {
        {"order 12-  x", "#n-W$", "12-  x"},
        {"ab", "A?", ""},
        {"Ab", "A?", "Ab"},
        {"x-42y", "N", "-42"},
        {"x+7", "N", "+7"},
        {"x-y", "N", ""},
        {"v12345", "an", "v12345"},
        {"ab", "abc", ""},
        {"abc", "", ""},
        {"a\tb", "aWb", "a\tb"},
        {"ab", "aWb", ""},  // longer pattern than text, even though W may match nothing
        {"1+2", "#+#", "1+2"},
        {"1*2", "#+#", ""},
        {"a#b1", "a\\#b", "a#b"},
        {"xa\\", "a\\", "a\\"},  // a trailing backslash stands for itself
        {"end", "d?", ""},       // no pattern character takes the terminator
        {"AbC", "$$$", "AbC"},
        {"abc", "c", "c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PString(c.text).Match(PString(c.pattern)), c.result)
            << c.text << " ~ " << c.pattern;
    }
}

// ---- parts of the text ----

TEST(PStringSearch, BeforeAndAfterChar) {
    PString path("a/b/c");
    // For the character cuts, the second argument keeps the searched character and the third turns
    // a miss into empty text. The PString cuts read their second argument differently: true
    // returns the whole text on a miss and false returns nothing. Mixing up the two forms reverses
    // the result when nothing is found.
    struct Case {
        PString result;
        const char* expected;
    } cases[] = {
        {path.BeforeLast('/'), "a/b"},
        {path.BeforeLast('/', true), "a/b/"},
        {path.BeforeFirst('/'), "a"},
        {path.BeforeFirst('/', true), "a/"},
        {path.AfterFirst('/'), "b/c"},
        {path.AfterFirst('/', true), "/b/c"},
        {path.AfterLast('/'), "c"},
        {path.AfterLast('/', true), "/c"},
        {path.BeforeLast('x'), "a/b/c"},
        {path.BeforeLast('x', false, true), ""},
        {path.AfterFirst('x'), "a/b/c"},
        {path.AfterFirst('x', true, true), ""},
        {path.AfterFirst('\0'), ""},
        {path.AfterLast('\0', true), ""},
        {path.BeforeFirst('\0'), "a/b/c"},
        {path.BeforeFirst(PString("/b"), false), "a"},
        {path.AfterFirst(PString("/b"), false), "/c"},
        {path.BeforeFirst(PString("zz"), false), ""},
        {path.BeforeFirst(PString("zz"), true), "a/b/c"},
        {path.AfterFirst(PString("zz"), false), ""},
        {path.AfterFirst(PString("zz"), true), "a/b/c"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
    }
}

TEST(PStringSearch, LeftRightMid) {
    PString hello("Hello world");
    PString twoLines("first\r\nsecond");
    // Left's flags stop at the first line break and add dots. The dots come on top of the count
    // and appear only if something was cut, so 11 characters of an 11-character text get none. A
    // count of zero or less returns the whole text. Right puts its dots in front, and Mid gives
    // empty text from the end onward.
    struct Case {
        PString result;
        const char* expected;
    } cases[] = {
        {hello.Left(5, false, true), "Hello..."},
        {hello.Left(5), "Hello"},
        {hello.Left(0, false, true), "Hello world"},
        {hello.Left(-3), "Hello world"},
        {hello.Left(11, false, true), "Hello world"},
        {twoLines.Left(20, true, false), "first"},
        {twoLines.Left(3, true, false), "fir"},
        {twoLines.Left(20, true, true), "first..."},
        {twoLines.Left(20), "first\r\nsecond"},
        {PString("\nx").Left(5, true, false), ""},
        {PString("abcdef").Right(3, true), "...def"},
        {PString("abcdef").Right(3), "def"},
        {PString("abcdef").Right(6, true), "abcdef"},
        {PString("abcdef").Right(0, true), "abcdef"},
        {PString("abcdef").Mid(2), "cdef"},
        {PString("abcdef").Mid(6), ""},
        {PString("abcdef").Mid(7), ""},
        {PString("abcdef").Mid(-2), "abcdef"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
    }
}

TEST(PStringSearch, TrimsAndLines) {
    // Left trimming also drops control characters unless the flag is false, in which case it stops
    // at the carriage return. Bytes from 0x80 up must survive right trimming; compared as signed
    // characters they would look smaller than a blank. CR LF and LF CR count as one line break,
    // but two LFs are two. An accented letter and an underscore do not count as alphanumeric.
    struct Case {
        PString result;
        const char* expected;
    } cases[] = {
        {PString(" \t\r\x01x y ").TrimmedLeft(), "x y "},
        {PString(" \t\r\x01x y ").TrimmedLeft(true), "x y "},
        {PString(" \t\rx").TrimmedLeft(false), "\rx"},
        {PString(" x \t\n\x01").TrimmedRight(), " x"},
        {PString("\xC3\xA9 ").TrimmedRight(), "\xC3\xA9"},
        {PString("   ").TrimmedRight(), ""},
        {PString("one line").AfterFirstLine(), ""},
        {PString("a\r\nb").AfterFirstLine(), "b"},
        {PString("a\n\rb").AfterFirstLine(), "b"},
        {PString("a\n\nb").AfterFirstLine(), "\nb"},
        {PString("a\rb\nc").AfterFirstLine(), "b\nc"},
        {PString("a\n").AfterFirstLine(), ""},
        {PString("--\xC3\xA9_7abc").FromFirstAlphanumeric(), "7abc"},
        {PString("-- ..").FromFirstAlphanumeric(), ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
    }
}

TEST(PStringSearch, CharacterSets) {
    PString s("  ,name=value");
    int length = -1;
    // The earliest hit in the text decides, not the order of the set: the comma at 2 comes before
    // the equals sign. Without a hit the length is that of the whole text, 2 + 1 + 4 + 1 + 5 = 13.
    EXPECT_EQ(s.BeforeAnyOf(TArray<char>{'=', ','}, &length), "  ");
    EXPECT_EQ(length, 2);
    EXPECT_EQ(s.BeforeAnyOf(TArray<char>{'#'}, &length), "  ,name=value");
    EXPECT_EQ(length, 13);
    EXPECT_EQ(s.BeforeAnyOf(TArray<char>{}), "  ,name=value");
    EXPECT_EQ(s.SkipLeadingAnyOf(TArray<char>{' ', ','}), "name=value");
    EXPECT_EQ(s.SkipLeadingAnyOf(TArray<char>{'x'}), "  ,name=value");
    EXPECT_EQ(PString("   ").SkipLeadingAnyOf(TArray<char>{' '}), "");
}

TEST(PStringSearch, ResultsAreNewStringsAndSourceUnchanged) {
    const char text[] = "keep/this/text";
    // The borrowed string refers to the caller's array, so the array is declared first and
    // outlives it.
    PString borrowed = PString::Borrow(text);
    PString parts[] = {
        borrowed.BeforeLast('/'), borrowed.AfterFirst('/'), borrowed.Left(4, false, true),
        borrowed.Right(4, true),  borrowed.Mid(5),          borrowed.Match(PString("t?xt"))};
    for (const PString& p : parts) {
        EXPECT_FALSE(p.IsBorrowed());
        // Compares addresses, not contents: even a part that matches the tail of the source needs
        // storage of its own.
        EXPECT_NE(p.String(), text);
    }
    // Taking parts must not make the source switch to a private copy.
    EXPECT_TRUE(borrowed.IsBorrowed());
    EXPECT_STREQ(text, "keep/this/text");
}

}  // namespace
