/*
 * Pins down how PString turns values into text and reads them back: printf-style building, display
 * formats for one or two floats, number parsing, letter changes, date shapes, and quote or token
 * cutting. Larger topics are driven by tables, where a row holds an input with its expected result
 * and one shared body runs it, either as a gtest parameter or in a loop. Results usually pass
 * through Text, so contents are compared. The locale test changes process-wide state and must
 * restore it before it ends.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <regex>
#include <string>

#include "base/strings/PString.h"

namespace {

// Returns an owned copy, so the result stays valid after a temporary PString argument is
// destroyed.
std::string Text(const PString& s) {
    return s.String();
}

// ---- printf-style formatting ----

TEST(PStringFormat, FormatsAnyLength) {
    EXPECT_EQ(Text(PString::Format("%d-%s", 7, "ab")), "7-ab");
    PString shortResult = PString::Format("%s", "short");
    EXPECT_TRUE(shortResult.IsInline());
    // The zero-padded number takes 600 characters and the bar makes 601, far beyond the inline
    // case above. Cutting at 595 leaves the last five digits and the bar.
    PString longResult = PString::Format("%0600d|", 42);
    EXPECT_EQ(longResult.Length(), 601);
    EXPECT_EQ(Text(longResult).substr(595), "00042|");
    EXPECT_EQ(Text(PString::Format("%s", "")), "");
}

TEST(PStringFormat, CallerTextIsDataNotAFormat) {
    // The conversions sit in the argument, not in the format, so they must come out unread.
    // Scanning the result a second time would make %s and %n fetch arguments that were not passed.
    const char* name = "100% %s %n";
    EXPECT_EQ(Text(PString::Format("%s", name)), name);
}

TEST(PStringFormat, WideFormatIsConvertedFirst) {
    // The byte order mark U+FEFF at the front is dropped during conversion and does not reach the
    // output.
    EXPECT_EQ(Text(PString::FormatWide(u"\uFEFF%d items", 3)), "3 items");
    // U+00F6 becomes the UTF-8 bytes C3 B6 and U+00DF becomes C3 9F. The expected literal is split
    // because a hex escape would otherwise swallow the following 'e' as another digit.
    EXPECT_EQ(Text(PString::FormatWide(u"Gr\u00F6\u00DFe %s", "x")),
              "Gr\xC3\xB6\xC3\x9F"
              "e x");
    EXPECT_EQ(Text(PString::FormatWide(nullptr)), "");
}

// ---- value-control formats ----

struct ValueCase {
    const char* format;
    float a;
    float b;
    const char* expected;
};

class PStringFormatValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(PStringFormatValue, Formats) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(Text(PString(c.format).FormatValue(c.a, c.b)), c.expected) << c.format;
}

// With A as the precision, the magnitude picks the decimals: two below 100, one from 100, none
// from 1000. The sign plays no part, so -100 prints as -100.0. A digit in place of A fixes the
// count, which is why 2 prints as 2.000 with %.3Lf.
INSTANTIATE_TEST_SUITE_P(
    Decimals, PStringFormatValue,
    ::testing::Values(ValueCase{"%.Af", 99.99f, 0, "99.99"},
                      ValueCase{"%.Af", -99.99f, 0, "-99.99"}, ValueCase{"%.Af", 0, 0, "0.00"},
                      ValueCase{"%.Af", 100, 0, "100.0"}, ValueCase{"%.Af", -100, 0, "-100.0"},
                      ValueCase{"%.Af", 999.5f, 0, "999.5"}, ValueCase{"%.Af", 1000, 0, "1000"},
                      ValueCase{"%.Af", -1000, 0, "-1000"}, ValueCase{"%.ALf", 5, 0, "5.00"},
                      ValueCase{"%.AMf", 150, 0, "150.0"}, ValueCase{"%.ANf", 1500, 0, "1500"},
                      // The first value chooses the decimals for both.
                      ValueCase{"%.Af / %.Af", 5, 5000, "5.00 / 5000.00"},
                      ValueCase{"%.Af Hz", -6, 0, "-6.00 Hz"}, ValueCase{"%.3Lf", 2, 0, "2.000"},
                      ValueCase{"%.3Mf", 2, 0, "2.000"},
                      ValueCase{"%.3Nf ms", 0.25f, 0, "0.250 ms"}));

INSTANTIATE_TEST_SUITE_P(Percent, PStringFormatValue,
                         ::testing::Values(ValueCase{"%.1p", 0.256f, 0, "25.6"},
                                           ValueCase{"%.3p", 0.0012345f, 0, "0.123"},
                                           ValueCase{"%.2p", 0.5f, 0, "50.00"},
                                           ValueCase{"%.0p%%", 0.25f, 0, "25%"},
                                           ValueCase{"%.1p to %.1p", 0.1f, 0.2f, "10.0 to 20.0"},
                                           // The percent form scales every value of the format.
                                           ValueCase{"%.0p %d", 0.5f, 0.03f, "50 3"}));

// Integer conversions drop the fraction toward zero, so -3.7 gives -3. Values outside the int
// range are clamped for %d, because converting such a float directly is undefined in C++. For %u,
// -3 wraps to 4294967296 - 3 = 4294967293.
INSTANTIATE_TEST_SUITE_P(
    Integers, PStringFormatValue,
    ::testing::Values(ValueCase{"%d", -3.7f, 0, "-3"},
                      ValueCase{"%d to %d", 3.9f, -2.9f, "3 to -2"}, ValueCase{"%+d", 5, 0, "+5"},
                      ValueCase{"%u", -3, 0, "4294967293"}, ValueCase{"%lld", -3, 0, "-3"},
                      ValueCase{"%x", 255, 0, "ff"}, ValueCase{"%d", 1e20f, 0, "2147483647"},
                      ValueCase{"%d", -1e20f, 0, "-2147483648"}, ValueCase{"%02d", 5, 0, "05"},
                      ValueCase{"%5.1f", 3.14159f, 0, "  3.1"}));

// The format may come from stored data: conversions that take no number, or more
// conversions than values, are printed as written instead of reading a wrong argument.
INSTANTIATE_TEST_SUITE_P(
    Hostile, PStringFormatValue,
    ::testing::Values(ValueCase{"%s", 1, 0, "%s"}, ValueCase{"%n%d", 1, 0, "%n1"},
                      ValueCase{"%d %d %d", 1, 2, "1 2 %d"}, ValueCase{"%*d", 1, 0, "%*d"},
                      ValueCase{"%1$d", 1, 0, "%1$d"}, ValueCase{"%.4p", 1, 0, "%.4p"},
                      ValueCase{"%c", 65, 0, "%c"}, ValueCase{"%.600f", 1, 0, "%.600f"},
                      ValueCase{"50%", 1, 0, "50%"}, ValueCase{"%", 1, 0, "%"}));

struct ParseCase {
    const char* format;
    const char* text;
    float expected;
};

class PStringParseValue : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PStringParseValue, Reads) {
    const ParseCase& c = GetParam();
    EXPECT_FLOAT_EQ(PString(c.format).ParseValue(c.text), c.expected);
}

// Reading reverses the p scaling, so 25.6 becomes 0.256, while other formats take the number as it
// stands. Leading blanks and trailing text are ignored, and a null or non-numeric text reads as 0.
INSTANTIATE_TEST_SUITE_P(Cases, PStringParseValue,
                         ::testing::Values(ParseCase{"%.1p", "25.6", 0.256f},
                                           ParseCase{"%.0p %%", " 50", 0.5f},
                                           ParseCase{"%.3p", "-1.5", -0.015f},
                                           ParseCase{"%.Af dB", "12.5 dB", 12.5f},
                                           ParseCase{"%.Af", nullptr, 0}, ParseCase{"%d", "abc", 0},
                                           ParseCase{"%.2f", "1e2", 100}));

// What a percent form prints reads back as the value.
TEST(PStringFormatValue, PercentFormsRoundTrip) {
    struct Case {
        const char* format;
        float value;
    };
    // Each value needs no more decimals than its format prints, otherwise rounding would break the
    // round trip. For example, 0.12345 shows as 12.345 with three decimals and divides back to the
    // same float.
    for (const Case& c : {Case{"%.3p", 0.12345f}, Case{"%.2p", 0.1234f}, Case{"%.1p", 0.256f},
                          Case{"%.0p", 0.37f}, Case{"%.1p %%", -0.5f}}) {
        PString format(c.format);
        PString shown = format.FormatValue(c.value, 0);
        EXPECT_FLOAT_EQ(format.ParseValue(shown.String()), c.value) << c.format;
    }
}

// Number texts use '.' whatever the process locale says. Needs a comma locale.
TEST(PStringFormatValue, IndependentOfTheProcessLocale) {
    // A null locale name only queries the current setting. The answer is copied because a later
    // setlocale call may overwrite the returned buffer.
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    // Locale names differ between systems, so several spellings are tried. A failed setlocale
    // returns null and leaves the locale as it was, which means the skip below has nothing to
    // restore.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // The three results are computed under the comma locale and checked after it is restored, so
    // the expectations and later tests run with the saved setting. A locale-bound conversion would
    // print 1,50 here and stop reading 25.6 at the dot.
    std::string formatted = Text(PString("%.Af").FormatValue(1.5f, 0));
    float parsed = PString("%.1p").ParseValue("25.6");
    double read = PString("2.5").ToDouble();
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(formatted, "1.50");
    EXPECT_FLOAT_EQ(parsed, 0.256f);
    EXPECT_DOUBLE_EQ(read, 2.5);
}

// ---- numbers ----

TEST(PStringNumbers, ToIntDetectsTheBase) {
    // A 0x prefix selects hexadecimal and a leading 0 octal, so 017 is 8 + 7 = 15 and 08 stops
    // after the zero because 8 is no octal digit. Reading ends at the first unfit character, a
    // blank after the sign gives 0, and overflow clamps to the nearest limit.
    struct Case {
        const char* text;
        int expected;
    };
    for (const Case& c :
         {Case{"0x1F", 31}, Case{"0XfF", 255}, Case{"017", 15}, Case{"12abc", 12},
          Case{"  -42", -42}, Case{"+7", 7}, Case{"", 0}, Case{"abc", 0}, Case{"0x", 0},
          Case{"08", 0}, Case{"- 5", 0}, Case{"99999999999", INT_MAX},
          Case{"-99999999999", INT_MIN}, Case{"-2147483648", INT_MIN}}) {
        EXPECT_EQ(PString(c.text).ToInt(), c.expected) << c.text;
    }
    EXPECT_EQ(PString("9223372036854775807").ToInt64(), INT64_MAX);
    EXPECT_EQ(PString("-9223372036854775808").ToInt64(), INT64_MIN);
    EXPECT_EQ(PString("99999999999999999999").ToInt64(), INT64_MAX);
    EXPECT_EQ(PString("0x7fffffffff").ToInt64(), 0x7fffffffffLL);
}

TEST(PStringNumbers, ToDoubleReadsDecimalText) {
    struct Case {
        const char* text;
        double expected;
    };
    // Unlike ToInt, this reads decimal text alone: 0x10 stops at the x and gives 0. An exponent
    // too small for a double, as in 1e-400, also ends at 0.
    for (const Case& c :
         {Case{"1.5", 1.5}, Case{" -2.5e3x", -2500}, Case{".5", 0.5}, Case{"5.", 5}, Case{"abc", 0},
          Case{"+-1", 0}, Case{"0x10", 0}, Case{"1e-400", 0}, Case{"", 0}}) {
        EXPECT_DOUBLE_EQ(PString(c.text).ToDouble(), c.expected) << c.text;
    }
    // Overflow yields an infinite value with the sign of the text, not a clamped maximum.
    EXPECT_EQ(PString("1e400").ToDouble(), HUGE_VAL);
    EXPECT_EQ(PString("-1e400").ToDouble(), -HUGE_VAL);
    EXPECT_FLOAT_EQ(PString("0.1").ToFloat(), 0.1f);
}

TEST(PStringNumbers, TakeIntAndTakeDoubleLeaveTheRest) {
    struct Case {
        const char* text;
        int value;
        const char* rest;
    };
    // Hexadecimal input fills 32 bits and is then seen as an int, so 0xFFFFFFFF is -1. Longer
    // input saturates instead of keeping its low bits: 0x123456789 also gives -1, not 0x23456789,
    // and its digits are still consumed. When no number is found, the result is 0 and the text
    // stays whole.
    for (const Case& c : {Case{"0xFFFFFFFF rest", -1, " rest"}, Case{"0x1G", 1, "G"},
                          Case{"0x123456789", -1, ""}, Case{"42abc", 42, "abc"},
                          Case{"-5,6", -5, ",6"}, Case{"abc", 0, "abc"}, Case{"", 0, ""}}) {
        PString s(c.text);
        EXPECT_EQ(s.TakeInt(), c.value) << c.text;
        EXPECT_EQ(Text(s), c.rest) << c.text;
    }
    PString d("3.25 x");
    EXPECT_DOUBLE_EQ(d.TakeDouble(), 3.25);
    EXPECT_EQ(Text(d), " x");
    PString none("x1");
    EXPECT_DOUBLE_EQ(none.TakeDouble(), 0);
    EXPECT_EQ(Text(none), "x1");
}

// ---- letters ----

TEST(PStringLetters, CaseChangesTouchOnlyAsciiLetters) {
    PString s(
        "\xC3\x84"
        "bC1");
    // ToLower and ToUpper change the string itself as well as returning its text, so the second
    // call starts from the lowered form. The two bytes of the accented letter must pass through
    // untouched.
    EXPECT_STREQ(s.ToLower(),
                 "\xC3\x84"
                 "bc1");
    EXPECT_STREQ(s.ToUpper(),
                 "\xC3\x84"
                 "BC1");
    PString original("MiXed");
    EXPECT_EQ(Text(original.Lowercased()), "mixed");
    EXPECT_EQ(Text(original.Uppercased()), "MIXED");
    EXPECT_EQ(Text(original), "MiXed");

    // Changing a borrowed string must write to a copy of its own, since the characters belong to
    // the caller and are const here.
    static const char kText[] = "abc";
    PString borrowed = PString::Borrow(kText);
    borrowed.ToUpper();
    EXPECT_EQ(Text(borrowed), "ABC");
    EXPECT_STREQ(kText, "abc");
}

TEST(PStringLetters, CapitalizedWords) {
    // The first letter after a blank, a tab or a non-ASCII byte goes up and the letters after it
    // go down. A hyphen or digit does not begin a word, hence A-b and 1x.
    EXPECT_EQ(Text(PString("hELLO wORLD").CapitalizedWords()), "Hello World");
    EXPECT_EQ(Text(PString("a-b c\tD 1x").CapitalizedWords()), "A-b C\tD 1x");
    // Bytes from 0x80 up separate words too.
    EXPECT_EQ(Text(PString("\xC3\xA9"
                           "ab")
                       .CapitalizedWords()),
              "\xC3\xA9"
              "Ab");
}

TEST(PStringLetters, FoldedAccents) {
    // Each listed two-byte letter shrinks to one ASCII letter of the same case, so 13 bytes become
    // 9. Letters outside the table stay as they are, and so does a lone lead byte at the end,
    // which has no second byte to look up.
    EXPECT_EQ(Text(PString("\xC3\x81rv\xC3\xADzt\xC5\xB1r\xC5\x91").FoldedAccents()), "Arvizturo");
    EXPECT_EQ(Text(PString("\xC3\x87"
                           "a")
                       .FoldedAccents()),
              "\xC3\x87"
              "a");
    EXPECT_EQ(Text(PString("x\xC3").FoldedAccents()), "x\xC3");
}

TEST(PStringLetters, CharacterClasses) {
    EXPECT_TRUE(PString("").IsDecimalNumber());
    EXPECT_TRUE(PString("-1.5").IsDecimalNumber());
    EXPECT_FALSE(PString("1e5").IsDecimalNumber());
    EXPECT_TRUE(PString("+12").IsIntegerNumber());
    EXPECT_FALSE(PString("1.5").IsIntegerNumber());

    // The classes are bits that can be combined, and each byte of the text must belong to one of
    // those given. The space class accepts a blank but not a tab, and an empty text passes even
    // with no class set.
    struct Case {
        const char* text;
        uint32_t classes;
        bool expected;
    };
    for (const Case& c :
         {Case{"ab c", PString::kClassLower | PString::kClassSpace, true},
          Case{"ab1", PString::kClassLower, false}, Case{"AB", PString::kClassUpper, true},
          Case{"Ab", PString::kClassUpper, false}, Case{"123", PString::kClassDigit, true},
          Case{"a\tb", PString::kClassLower | PString::kClassSpace, false},
          Case{"\xC3\xA9", 15, false}, Case{"", 0, true}}) {
        EXPECT_EQ(PString(c.text).ContainsOnly(c.classes), c.expected) << c.text;
    }
}

// ---- date, time, quotes ----

TEST(PStringDateTime, Shapes) {
    // The clock's value is unknown to the test, so just the layout is checked. regex_match must
    // cover the whole text, which also rules out stray characters around it.
    std::regex date("\\d{4}-\\d{2}-\\d{2}");
    std::regex time("\\d{2}:\\d{2}:\\d{2}");
    std::regex both("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}");
    EXPECT_TRUE(std::regex_match(Text(PString::CurrentDate()), date));
    EXPECT_TRUE(std::regex_match(Text(PString::CurrentTime()), time));
    EXPECT_TRUE(std::regex_match(Text(PString::CurrentDateTime()), both));
}

TEST(PStringQuotes, Unquoted) {
    // A leading quote without a partner is kept when text follows it, yet a single quote alone
    // becomes empty. std::pair turns the literals into pointers, which lets rows of different
    // lengths share one type.
    for (auto [text, expected] :
         {std::pair{"\"x\"", "x"}, std::pair{"\"x", "\"x"}, std::pair{"\"", ""},
          std::pair{"\"\"", ""}, std::pair{"x", "x"}, std::pair{"", ""}}) {
        PString s(text);
        EXPECT_EQ(Text(s.Unquoted()), expected) << text;
        EXPECT_EQ(Text(s), text);
    }
}

struct TokenCase {
    const char* text;
    bool unescape;
    bool allowBare;
    const char* token;
    const char* rest;
};

class PStringTakeToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(PStringTakeToken, TakesTheFirstToken) {
    const TokenCase& c = GetParam();
    PString s(c.text);
    // The token is taken before the rest is compared because TakeToken removes it from s.
    EXPECT_EQ(Text(s.TakeToken(c.unescape, c.allowBare)), c.token);
    EXPECT_EQ(Text(s), c.rest);
}

// A bare token ends at a blank, a tab or a quote; the blank stays in the rest, but the quote is
// consumed. Inside quotes an escaped quote does not close the token, and unescape decides whether
// its backslash is dropped. An unclosed quote takes everything up to the end. If bare tokens are
// not allowed, unquoted text is left in place and the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, PStringTakeToken,
    ::testing::Values(TokenCase{"abc def", false, true, "abc", " def"},
                      TokenCase{"abc", false, true, "abc", ""},
                      TokenCase{"ab\tcd", false, true, "ab", "\tcd"},
                      TokenCase{"ab\"cd", false, true, "ab", "cd"},
                      TokenCase{"\"a \\\" b\" rest", false, false, "a \\\" b", " rest"},
                      TokenCase{"\"a \\\" b\" rest", true, false, "a \" b", " rest"},
                      TokenCase{"abc", false, false, "", "abc"},
                      TokenCase{"\"unclosed", false, false, "unclosed", ""},
                      TokenCase{"", false, true, "", ""},
                      // Blanks end only a bare token, not a quoted one.
                      TokenCase{"\"a b\" c", false, true, "a b", " c"}));

}  // namespace
