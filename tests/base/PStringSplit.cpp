/*
 * Checks how PString cuts text into pieces, joins pieces again and replaces parts of a text.
 * Splitting delivers either a PList of separately allocated strings, which the receiver must
 * delete, or a TArray that holds the strings itself. Two helpers turn both into plain vectors, so
 * that one expected list serves either form. Tables drive the cases with many inputs, and single
 * tests cover limits, borrowed text and null or empty arguments. Several tests read the source
 * string again afterwards, because the forms that return a result must leave it as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/containers/PList.h"
#include "base/containers/TArray.h"
#include "base/strings/PString.h"

namespace {

using Pieces = std::vector<std::string>;

std::string Text(const PString& s) {
    return s.String();
}

// Takes the pieces out of a list of new strings and deletes them.
Pieces Drain(PList& list) {
    Pieces pieces;
    for (void* item : list) {
        // The list stores untyped pointers, so this cast holds only for lists that were filled
        // with PString objects by one of the split calls.
        auto* s = static_cast<PString*>(item);
        pieces.emplace_back(s->String());
        delete s;
    }
    // The list still holds the addresses of the deleted strings here. Emptying it lets a test pass
    // the same list to the next split without meeting them again.
    list.MakeEmpty();
    return pieces;
}

// The array keeps its strings and the result holds copies, so this may be called on the temporary
// array that a returning Split gives back.
Pieces ToPieces(const TArray<PString>& array) {
    Pieces pieces;
    for (const PString& s : array) pieces.emplace_back(s.String());
    return pieces;
}

// ---- single-character separators, quotes at field starts ----

struct SplitCase {
    char separator;
    const char* text;
    Pieces expected;
};

class PStringSplitChar : public ::testing::TestWithParam<SplitCase> {};

// Runs each case through the list form and the returning array form, which must cut at the same
// places.
TEST_P(PStringSplitChar, ListAndArrayFormsAgree) {
    const SplitCase& c = GetParam();
    PString text(c.text);

    PList list;
    text.Split(list, c.separator);
    EXPECT_EQ(Drain(list), c.expected);
    EXPECT_EQ(ToPieces(text.Split(c.separator)), c.expected);
    // Neither call may have changed the text it was splitting.
    EXPECT_EQ(Text(text), c.text);
}

// A separator at the end opens no further piece, while one at the start yields an empty first
// piece: "a,b," gives a and b, but ",a" gives an empty text and a. In the case with a backslash,
// the quote behind it does not close the field, so the comma before y" stays inside. A quote that
// is never closed takes the rest of the text, separators included.
INSTANTIATE_TEST_SUITE_P(Cases, PStringSplitChar,
                         ::testing::Values(
                             // A comma keeps empty fields; other separators count a run as one.
                             SplitCase{',', "a,,b", {"a", "", "b"}},
                             SplitCase{',', "a,b,", {"a", "b"}}, SplitCase{',', ",a", {"", "a"}},
                             SplitCase{';', "a;;b", {"a", "b"}}, SplitCase{';', ";;a", {"", "a"}},
                             SplitCase{';', "a;;", {"a"}}, SplitCase{',', "", {}},
                             SplitCase{',', "abc", {"abc"}},
                             // Quoted fields keep their quotes and may hold the separator.
                             SplitCase{',', "\"x,y\",z", {"\"x,y\"", "z"}},
                             SplitCase{',', "\"x\\\",y\",z", {"\"x\\\",y\"", "z"}},
                             SplitCase{',', "a,\"b,c\"", {"a", "\"b,c\""}},
                             SplitCase{',', "\"x,y", {"\"x,y"}},
                             // A quote inside a field is an ordinary character.
                             SplitCase{',', "a\"b,c\"", {"a\"b", "c\""}}));

// Here even a comma counts a run as one, unlike in Split. In ",a,,," the leading comma still gives
// an empty first piece, and the run at the end gives nothing.
TEST(PStringSplit, PlainSplitIgnoresQuotesAndMergesRuns) {
    PList list;
    PString("a,,b").SplitPlain(list, ',');
    EXPECT_EQ(Drain(list), (Pieces{"a", "b"}));
    PString(",a,,,").SplitPlain(list, ',');
    EXPECT_EQ(Drain(list), (Pieces{"", "a"}));
    PString("\"x,y\"").SplitPlain(list, ',');
    EXPECT_EQ(Drain(list), (Pieces{"\"x", "y\""}));
}

TEST(PStringSplit, TwoSeparatorsTakeTheEarlierAndMergeMixedRuns) {
    PList list;
    // The piece b ends at the comma, and the semicolon right behind it belongs to the same run, so
    // no empty piece appears between b and c. The quoted field at the end keeps its semicolon.
    PString("a;b,;c,\"d;e\"").Split(list, ';', ',');
    EXPECT_EQ(Drain(list), (Pieces{"a", "b", "c", "\"d;e\""}));
}

TEST(PStringSplit, ArrayFormAppendsToWhatIsThere) {
    TArray<PString> pieces;
    pieces.AddItem(PString("old"));
    // The form that fills a caller's array does not clear it first, so "old" stays in front of the
    // new pieces.
    PString("a,b").Split(pieces, ',');
    EXPECT_EQ(ToPieces(pieces), (Pieces{"old", "a", "b"}));
}

// The source is only read, so a borrowed text in read-only memory can be split.
TEST(PStringSplit, BorrowedReadOnlyTextIsNeverWritten) {
    static const char kText[] = "a,b;c,\"d,e\"";
    PString borrowed = PString::Borrow(kText);
    PList list;
    borrowed.Split(list, ',');
    EXPECT_EQ(Drain(list), (Pieces{"a", "b;c", "\"d,e\""}));
    borrowed.SplitPlain(list, ';');
    EXPECT_EQ(Drain(list), (Pieces{"a,b", "c,\"d,e\""}));
    EXPECT_EQ(ToPieces(borrowed.Split(";")), (Pieces{"a,b", "c,\"d,e\""}));
    // The second quote does not close the piece. It runs on to the end of the text and so still
    // contains that quote.
    EXPECT_EQ(ToPieces(borrowed.ExtractBracketed('"')), (Pieces{"d,e\""}));
    EXPECT_TRUE(borrowed.IsBorrowed());
    // Both sides are character pointers, so this compares addresses and shows that no private copy
    // was made. The next line compares the contents.
    EXPECT_EQ(borrowed.String(), kText);  // still the caller's text, unchanged
    EXPECT_STREQ(kText, "a,b;c,\"d,e\"");
}

// ---- separator texts, quotes anywhere ----

struct TextSplitCase {
    const char* separator;
    const char* text;
    Pieces expected;
};

class PStringSplitText : public ::testing::TestWithParam<TextSplitCase> {};

TEST_P(PStringSplitText, Pieces) {
    const TextSplitCase& c = GetParam();
    // The separator is a character pointer, which selects the text form of Split. With a null or
    // empty separator the whole text comes back as one piece.
    EXPECT_EQ(ToPieces(PString(c.text).Split(c.separator)), c.expected);
}

// The case with the doubled quote goes like this: the quote after a closes the section, and the
// next quote is only compared with the separator, so it opens nothing. The b is therefore outside
// quotes and the semicolon after it splits. The quote after c then opens a new section that is
// never closed and hides the last semicolon.
INSTANTIATE_TEST_SUITE_P(Cases, PStringSplitText,
                         ::testing::Values(
                             // Two equal characters swallow further ones; other separators do not.
                             TextSplitCase{"  ", "a     b", {"a", "b"}},
                             TextSplitCase{",,", "a,,,,b", {"a", "b"}},
                             TextSplitCase{",", "a,,b", {"a", "", "b"}},
                             TextSplitCase{", ", "a, b, c, ", {"a", "b", "c"}},
                             TextSplitCase{"::", ":a::b", {":a", "b"}}, TextSplitCase{";", "", {}},
                             // Quoted sections anywhere in a piece hide the separator.
                             TextSplitCase{"; ", "\"x; y\"; z", {"\"x; y\"", "z"}},
                             TextSplitCase{"; ", "a\"; \"b; c", {"a\"; \"b", "c"}},
                             TextSplitCase{";", "a;\"b\\\";c", {"a", "\"b\\\";c"}},
                             // The character after a closing quote is only tried as a separator.
                             TextSplitCase{";", "\"a\"\"b;c\";d", {"\"a\"\"b", "c\";d"}},
                             TextSplitCase{"", "a b", {"a b"}},
                             TextSplitCase{nullptr, "a b", {"a b"}}));

TEST(PStringSplit, AnyOfASetMergesRunsAndKeepsQuotedFields) {
    EXPECT_EQ(ToPieces(PString("a,;b;c").SplitAnyOf(TArray<char>{',', ';'})),
              (Pieces{"a", "b", "c"}));
    EXPECT_EQ(ToPieces(PString("\"a;b\",c").SplitAnyOf(TArray<char>{',', ';'})),
              (Pieces{"\"a;b\"", "c"}));
    // Without separators the whole text is one piece, but an empty text still gives no piece at
    // all.
    EXPECT_EQ(ToPieces(PString("a,b").SplitAnyOf(TArray<char>())), (Pieces{"a,b"}));
    EXPECT_EQ(ToPieces(PString("").SplitAnyOf(TArray<char>())), (Pieces{}));
}

// ---- brackets ----

TEST(PStringSplit, ExtractBracketedUpToCloserOrEnd) {
    TArray<PString> pieces;
    // The second bracket is never closed, so its piece takes the rest of the text.
    PString("x[a]y[b").ExtractBracketed(pieces, '[');
    EXPECT_EQ(ToPieces(pieces), (Pieces{"a", "b"}));

    TArray<PString> more;
    // Brackets are not counted by depth. The piece starts after the first opening bracket and ends
    // at the first closing one, which gives "a(b".
    PString("f(a(b)c) g{} <p>").ExtractBracketed(more, '(');
    // An empty pair still yields a piece, an empty one, and it is appended behind what the array
    // already holds.
    PString("f(a(b)c) g{} <p>").ExtractBracketed(more, '{');
    PString("<p>").ExtractBracketed(more, '<');
    EXPECT_EQ(ToPieces(more), (Pieces{"a(b", "", "p"}));

    // The returning form has no angle pair: '<' closes with ']'.
    EXPECT_EQ(ToPieces(PString("<p>").ExtractBracketed('<')), (Pieces{"p>"}));
    EXPECT_EQ(ToPieces(PString("<p]").ExtractBracketed('<')), (Pieces{"p"}));
    EXPECT_EQ(ToPieces(PString("{a}{b}").ExtractBracketed('{')), (Pieces{"a", "b"}));
    EXPECT_EQ(ToPieces(PString("none").ExtractBracketed('[')), (Pieces{}));
}

// ---- joining ----

TEST(PStringSplit, JoinPutsTheSeparatorAfterEveryItem) {
    TArray<PString> items{PString("a"), PString("b")};
    PString s("old text");
    // The old text is replaced, not extended.
    s.Join(items, PString(";"));
    EXPECT_EQ(Text(s), "a;b;");
    s.Join(items, PString());
    EXPECT_EQ(Text(s), "ab");
    // Joining no items leaves an empty text, not the previous one.
    s.Join(TArray<PString>(), PString(";"));
    EXPECT_EQ(Text(s), "");
}

// ---- replacing ----

struct ReplaceCase {
    const char* from;
    const char* to;
    const char* text;
    const char* expected;
};

class PStringReplaceAll : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(PStringReplaceAll, CopyAndInPlaceAgree) {
    const ReplaceCase& c = GetParam();
    PString text(c.text);
    EXPECT_EQ(Text(text.ReplaceAll(c.from, c.to)), c.expected);
    EXPECT_EQ(Text(text), c.text);
    // The in-place form comes last because it overwrites the text that the checks above still
    // need.
    text.ReplaceAllInPlace(c.from, c.to);
    EXPECT_EQ(Text(text), c.expected);
}

// Matches are taken from left to right without overlap, and inserted text is not searched again.
// So "aaaa" holds two matches of "aa", each becomes three characters, and the result has six.
// Searching the inserted text again would never finish for "&" and "&&".
INSTANTIATE_TEST_SUITE_P(
    Cases, PStringReplaceAll,
    ::testing::Values(ReplaceCase{"&", "&&", "a&b&c", "a&&b&&c"},
                      ReplaceCase{"aa", "aaa", "aaaa", "aaaaaa"},
                      ReplaceCase{"abc", "x", "abcabc", "xx"},
                      ReplaceCase{"a", "", "banana", "bnn"}, ReplaceCase{"b", "bb", "", ""},
                      ReplaceCase{"", "x", "abc", "abc"}));  // an empty from changes nothing

TEST(PStringReplace, ReplaceAllGrowsPastTheBuiltInBuffer) {
    std::string many(300, 'x');
    std::string expected;
    // Each one-byte x becomes three bytes, so 300 bytes grow to 900.
    for (int i = 0; i < 300; ++i) expected += "y\xC3\xBC";
    PString s(many.c_str());
    EXPECT_EQ(Text(s.ReplaceAll("x", "y\xC3\xBC")), expected);
    s.ReplaceAllInPlace("x", "y\xC3\xBC");
    EXPECT_EQ(Text(s), expected);
    s.ReplaceAllInPlace("y\xC3\xBC", "");
    EXPECT_EQ(Text(s), "");
}

TEST(PStringReplace, ReplaceAllInPlaceOnABorrowedTextMakesItPrivate) {
    static const char kText[] = "1.5";
    PString s = PString::Borrow(kText);
    // The replacement has the same length and would fit, yet the borrowed characters must not be
    // written, so the string takes its own copy first.
    s.ReplaceAllInPlace(".", ",");
    EXPECT_EQ(Text(s), "1,5");
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_STREQ(kText, "1.5");
}

TEST(PStringReplace, CharacterEdits) {
    PString s("banana");
    EXPECT_EQ(Text(s.RemoveChar('a')), "bnn");
    EXPECT_EQ(Text(s.RemoveFirstOf('a')), "bnana");
    EXPECT_EQ(Text(s.RemoveFirstOf('x')), "banana");
    EXPECT_EQ(Text(s.ReplaceChar('a', 'o')), "bonono");
    EXPECT_EQ(Text(s.ReplaceChar('a', 'a')), "banana");
    // Both matches in "banana" go, which leaves the first b and the last a.
    EXPECT_EQ(Text(s.RemoveAll("an")), "ba");
    EXPECT_EQ(Text(PString("aaa").RemoveAll("aa")), "a");
    EXPECT_EQ(Text(s.RemoveAll("")), "banana");
    EXPECT_EQ(Text(s), "banana");
}

TEST(PStringReplace, ReplaceCharWithText) {
    EXPECT_EQ(Text(PString("a\rb").ReplaceCharWith('\r', "%0D")), "a%0Db");
    EXPECT_EQ(Text(PString("a\rb\r").ReplaceCharWith('\r', "")), "ab");
    EXPECT_EQ(Text(PString("a-b").ReplaceCharWith('-', "+")), "a+b");
    // The scan goes on after the inserted text, which may hold the character itself.
    EXPECT_EQ(Text(PString("aba").ReplaceCharWith('a', "aa")), "aabaa");
}

TEST(PStringReplace, ReplaceBrackets) {
    EXPECT_EQ(Text(PString("x[a]y[b]").ReplaceBrackets('[', "<b>", "</b>")), "x<b>a</b>y<b>b</b>");
    EXPECT_EQ(Text(PString("x[a]y[b]").ReplaceBrackets('[', nullptr, nullptr)), "xayb");
    // An opening bracket is replaced only together with its closer, so the unclosed one stays as
    // it is.
    EXPECT_EQ(Text(PString("x[a]y[b").ReplaceBrackets('[', "(", ")")), "x(a)y[b");
    EXPECT_EQ(Text(PString("<a><b>").ReplaceBrackets('<', "[", "]")), "[a][b]");
    // Replacement texts that hold the brackets again are not searched.
    EXPECT_EQ(Text(PString("[a][b]").ReplaceBrackets('[', "[[", "]]")), "[[a]][[b]]");
    EXPECT_EQ(Text(PString("(a)").ReplaceBrackets('(', "{", nullptr)), "{a");
}

// A count that reaches past the end is cut to what is left. A start below 0 or at the length, or a
// count of 0, returns the text unchanged.
TEST(PStringReplace, RemoveRange) {
    PString s("abc");
    EXPECT_EQ(Text(s.RemoveRange(1, 100)), "a");
    EXPECT_EQ(Text(s.RemoveRange(1, 1)), "ac");
    EXPECT_EQ(Text(s.RemoveRange(0, 3)), "");
    EXPECT_EQ(Text(s.RemoveRange(-1, 1)), "abc");
    EXPECT_EQ(Text(s.RemoveRange(3, 1)), "abc");
    EXPECT_EQ(Text(s.RemoveRange(0, 0)), "abc");
}

TEST(PStringReplace, InsertClampsAndBuildsAnExactHeapText) {
    PString s("abc");
    EXPECT_EQ(Text(s.Insert("", 1)), "abc");
    EXPECT_EQ(Text(s.Insert(nullptr, 1)), "abc");
    // A position below 0 counts as 0, and one past the end, as in the last check, counts as the
    // length.
    EXPECT_EQ(Text(s.Insert("xy", -3)), "xyabc");
    PString inserted = s.Insert("xy", 1);
    EXPECT_EQ(Text(inserted), "axybc");
    EXPECT_TRUE(inserted.IsHeap());
    // Three characters plus two inserted ones plus the terminating zero make 6.
    EXPECT_EQ(inserted.Capacity(), 6u);
    EXPECT_EQ(Text(s.Insert("xy", 10)), "abcxy");
}

TEST(PStringReplace, EnsureSuffixIgnoresCase) {
    PString s("name.txt");
    s.EnsureSuffix(".TXT");
    EXPECT_EQ(Text(s), "name.txt");
    PString t("name");
    t.EnsureSuffix(".TXT");
    EXPECT_EQ(Text(t), "name.TXT");
    t.EnsureSuffix(nullptr);
    t.EnsureSuffix("");
    EXPECT_EQ(Text(t), "name.TXT");
    // The text is shorter than the suffix here. It then cannot end with it, and the whole suffix
    // is added although the last letters match.
    PString shorter("t");
    shorter.EnsureSuffix(".txt");
    EXPECT_EQ(Text(shorter), "t.txt");
}

}  // namespace
