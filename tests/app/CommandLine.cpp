/*
 * Checks how one UTF-16 command line is cut into a program path and argument words, and how words
 * already split by the system are taken over. Most checks go through SplitCommandLine and compare
 * its words, flag and texts with fixed results. One drives NextCommandLineToken directly, feeding
 * each token's next position into the following call until no token is left.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the words into standard strings so that a whole list can be compared, and printed on
// failure, in one expectation. The expected bytes are UTF-8.
std::vector<std::string> Words(const CommandLine& line) {
    std::vector<std::string> words;
    for (const PString& word : line.words) words.emplace_back(word.String());
    return words;
}

struct SplitCase {
    const char16_t* line;
    std::vector<std::string> words;  // the program path first
    // Not the same as having more than one word: trailing spaces after an unquoted path already
    // set it, so "Vorl   " gives one word and true.
    bool hasArguments;
};

TEST(CommandLineTest, SplitsWordsByTheQuotingRules) {
    // In the case ab"c d" e the quote in mid-word stays in the text but still opens quoting. The
    // space is therefore kept, and the closing quote is dropped and ends the word, giving ab"c d
    // and then e.
    const SplitCase cases[] = {
        {u"\"/opt/My Apps/Vorl\" \"my song.vorl\" -x",
         {"/opt/My Apps/Vorl", "my song.vorl", "-x"},
         true},
        {u"/usr/bin/Vorl", {"/usr/bin/Vorl"}, false},
        // The closing quote ended the path, so something counts as following it.
        {u"\"/opt/My Apps/Vorl\"", {"/opt/My Apps/Vorl"}, true},
        {u"Vorl 'two words' \"two more\"", {"Vorl", "two words", "two more"}, true},
        // Only a space ends a word; a tab inside it belongs to it.
        {u"Vorl a\tb", {"Vorl", "a\tb"}, true},
        {u"Vorl \"a\"\t\"b\"", {"Vorl", "a", "b"}, true},
        {u"Vorl a \tb", {"Vorl", "a", "b"}, true},
        // A closing quote always ends the word.
        {u"Vorl \"abc\"def", {"Vorl", "abc", "def"}, true},
        // An opening quote is dropped only at the start of a word.
        {u"Vorl ab\"c d\" e", {"Vorl", "ab\"c d", "e"}, true},
        {u"Vorl it's here", {"Vorl", "it's here"}, true},
        // Double quotes inside single quotes do not close them.
        {u"Vorl 'a\"b' c", {"Vorl", "a\"b' c"}, true},
        {u"Vorl \"unterminated word", {"Vorl", "unterminated word"}, true},
        {u" \t Vorl   x  ", {"Vorl", "x"}, true},
        {u"Vorl   ", {"Vorl"}, true},
        {u"Vorl \"\" x", {"Vorl", "", "x"}, true},
        {u"Vorl \"Gr\u00fc\u00dfe.vorl\"",
         {"Vorl",
          "Gr\xc3\xbc\xc3\x9f"
          "e.vorl"},
         true},
        {u"", {}, false},
        {u" \t ", {}, false},
    };
    for (const SplitCase& c : cases) {
        std::u16string text(c.line);
        CommandLine line = SplitCommandLine(text);
        // The loop variable is a reference into the array, so the subtraction gives the zero-based
        // index of the failing case.
        EXPECT_EQ(Words(line), c.words) << "case " << &c - cases;
        EXPECT_EQ(line.hasArguments, c.hasArguments) << "case " << &c - cases;
    }
}

TEST(CommandLineTest, KeepsPathFolderAndArgumentText) {
    // The argument text starts at the first non-blank after the path and keeps its quotes, unlike
    // the words.
    CommandLine line = SplitCommandLine(u"\"/opt/My Apps/Vorl\"   \"my song.vorl\" -x");
    EXPECT_STREQ(line.programPath.String(), "/opt/My Apps/Vorl");
    EXPECT_STREQ(line.programFolder.String(), "/opt/My Apps");
    EXPECT_STREQ(line.argumentText.String(), "\"my song.vorl\" -x");

    CommandLine bare = SplitCommandLine(u"Vorl");
    EXPECT_STREQ(bare.programFolder.String(), "");
    EXPECT_STREQ(bare.argumentText.String(), "");
}

TEST(CommandLineTest, StopsAtAZeroInsideTheText) {
    std::u16string text(u"Vorl a");
    // Appended separately because a zero within a literal would end the string built from it. The
    // b behind it must reach neither the words nor the argument text.
    text.push_back(0);
    text += u" b";
    CommandLine line = SplitCommandLine(text);
    EXPECT_EQ(Words(line), (std::vector<std::string>{"Vorl", "a"}));
    EXPECT_STREQ(line.argumentText.String(), "a");
}

TEST(CommandLineTest, TokenReportsWhereTheNextSearchStarts) {
    std::u16string text(u"  \"ab\"cd");
    CommandLineToken token;
    ASSERT_TRUE(NextCommandLineToken(text, 0, &token));
    // The opening quote is at index 2, so the text covers 3 up to but not including 5. The closing
    // quote at 5 is consumed, and the search resumes at 6, on the c.
    EXPECT_EQ(token.textStart, 3u);
    EXPECT_EQ(token.textEnd, 5u);
    EXPECT_EQ(token.ender, u'"');
    EXPECT_EQ(token.next, 6u);
    ASSERT_TRUE(NextCommandLineToken(text, token.next, &token));
    // Zero means the text ran out before a space or quote ended the word.
    EXPECT_EQ(token.ender, 0);
    EXPECT_FALSE(NextCommandLineToken(text, token.next, &token));
}

TEST(CommandLineTest, WordsSplitByTheSystemAreTakenAsTheyAre) {
    const char* argv[] = {"/usr/bin/Vorl", "it's", "a \"b\" c", "-x"};
    CommandLine line = CommandLineFromWords(4, argv);
    EXPECT_EQ(Words(line), (std::vector<std::string>{"/usr/bin/Vorl", "it's", "a \"b\" c", "-x"}));
    EXPECT_TRUE(line.hasArguments);
    EXPECT_STREQ(line.programFolder.String(), "/usr/bin");
    // The words are joined with single spaces and no added quotes, so splitting this text again
    // would not give the same words.
    EXPECT_STREQ(line.argumentText.String(), "it's a \"b\" c -x");

    const char* alone[] = {"Vorl"};
    CommandLine single = CommandLineFromWords(1, alone);
    EXPECT_FALSE(single.hasArguments);
    EXPECT_EQ(Words(single), (std::vector<std::string>{"Vorl"}));
    EXPECT_TRUE(CommandLineFromWords(0, nullptr).words.empty());
}

}  // namespace
