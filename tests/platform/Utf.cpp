#include "platform/Utf.h"

#include <gtest/gtest.h>

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

TEST(Utf, RoundTripsEveryPlane) {
    const char* samples[] = {"", "plain",
                             "Gr\xC3\xBC\xC3\x9F"
                             "e",
                             "\xE2\x82\xAC 5", "\xF0\x9F\x8E\xB9 keys"};
    for (const char* s : samples) {
        std::u16string wide = Utf8ToUtf16(s);
        EXPECT_EQ(Utf16ToUtf8(wide.c_str()), s);
    }
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x8E\xB9"), (std::u16string{0xD83C, 0xDFB9}));
}

TEST(Utf, InvalidInputIsReplacedNotFatal) {
    struct Case {
        const char* bytes;
        std::u16string expected;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},                    // byte that never starts a sequence
        {"\xC3", u"\uFFFD"},              // truncated two-byte sequence
        {"\xE2\x82", u"\uFFFD"},          // truncated three-byte sequence
        {"\xC0\xAF", u"\uFFFD"},          // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.bytes;

    const char16_t lone_high[] = {u'x', 0xD800, u'y', 0};
    const char16_t lone_low[] = {0xDC00, 0};
    EXPECT_EQ(Utf16ToUtf8(lone_high), "x\xEF\xBF\xBDy");
    EXPECT_EQ(Utf16ToUtf8(lone_low), "\xEF\xBF\xBD");
}

TEST(Utf, LengthsAndNulls) {
    EXPECT_EQ(Utf8ToUtf16(nullptr), u"");
    EXPECT_EQ(Utf16ToUtf8(nullptr), "");
    EXPECT_EQ(Utf8ToUtf16("abcdef", 3), u"abc");
    EXPECT_EQ(Utf16ToUtf8(u"abcdef", 2), "ab");
    EXPECT_EQ(platform::Utf16Length(u"four"), 4);
}

TEST(Utf, CutsBetweenCharacters) {
    const struct {
        const char* text;
        size_t maxBytes;
        size_t kept;
    } cases[] = {
        {"abc", 5, 3},                  // shorter than the limit
        {"abcde", 5, 5},                // exactly the limit
        {"ab\xc3\xa9", 3, 2},           // é would end at byte 4
        {"ab\xe2\x82\xac", 4, 2},       // the cut would fall inside €
        {"ab\xe2\x82\xac", 5, 5},       // the character ends at the limit
        {"\xf0\x9f\x8e\xb9xyz", 3, 0},  // nothing whole fits
        {"abc", 0, 0},
        {nullptr, 4, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Utf8CutLength(c.text, c.maxBytes), c.kept) << c.maxBytes;
    }
}
