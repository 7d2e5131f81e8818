/*
 * Checks how command lines and alert messages are turned into application state. Lines are split,
 * packed into an arguments message and, in the pending-file test, passed to
 * HandleApplicationMessage. Outcomes are read from the message fields, the pending file path, a
 * replaced message box sink and the handler's return value, which is true for messages it takes.
 */
#include "app/ApplicationHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/ProgramEntry.h"
#include "base/messaging/PMessage.h"
#include "platform/MessageBox.h"

namespace {

// Drops the result of MakeArgumentsMessage, so a line that yields no message shows up only in the
// caller's checks.
PMessage Arguments(const char16_t* line) {
    PMessage message;
    MakeArgumentsMessage(SplitCommandLine(line), &message);
    return message;
}

TEST(ApplicationHandlerTest, ArgumentsFollowTheCommandLine) {
    PMessage message = Arguments(u"\"/opt/My Apps/Vorl\" \"my song.vorl\" -x");
    EXPECT_EQ(message.what, kWhatArguments);
    int32_t argc = 0;
    ASSERT_EQ(message.FindInt32("argc", &argc), 0);
    EXPECT_EQ(argc, 3);
    ASSERT_EQ(message.CountFieldsNamed("argv"), 3);
    EXPECT_STREQ(message.GetString("argv", 0), "/opt/My Apps/Vorl");
    EXPECT_STREQ(message.GetString("argv", 1), "my song.vorl");
    EXPECT_STREQ(message.GetString("argv", 2), "-x");

    PMessage none;
    // A bare path without quotes yields no message, while the same path in quotes below yields one
    // with argc 1.
    EXPECT_FALSE(MakeArgumentsMessage(SplitCommandLine(u"/usr/bin/Vorl"), &none));
    PMessage quoted = Arguments(u"\"/usr/bin/Vorl\"");
    ASSERT_EQ(quoted.FindInt32("argc", &argc), 0);
    EXPECT_EQ(argc, 1);
}

TEST(ApplicationHandlerTest, OnlyTheFirstWordAfterThePathBecomesThePendingFile) {
    // The order matters: the pending path outlives each step, so a line that names no file must
    // leave the previous step's value standing.
    const std::pair<const char16_t*, const char*> steps[] = {
        {u"\"/usr/bin/Vorl\"", ""},     // nothing after the path
        {u"Vorl -safe song.vorl", ""},  // an option comes first
        {u"\"/opt/My Apps/Vorl\" \"my song.vorl\" -x", "my song.vorl"},
        {u"Vorl \"\"", "my song.vorl"},      // an empty word names no file
        {u"Vorl other.vorl", "other.vorl"},  // replaces the earlier one
        {u"Vorl -x", "other.vorl"},
    };
    for (const auto& [line, pending] : steps) {
        PMessage message = Arguments(line);
        EXPECT_TRUE(HandleApplicationMessage(nullptr, &message));
        EXPECT_STREQ(PendingFilePath().String(), pending);
    }
}

TEST(ApplicationHandlerTest, AlertsFallBackToDefaultTexts) {
    std::vector<std::pair<std::string, std::string>> shown;
    platform::MessageBoxSink previous =
        platform::SetMessageBoxSink([&shown](const std::string& title, const std::string& text) {
            shown.emplace_back(title, text);
        });
    PMessage onlyTitle(kWhatAlert);
    onlyTitle.AddString("title", "Export");
    PMessage onlyText(kWhatAlert);
    onlyText.AddString("msg", "Disk full");
    PMessage empty(kWhatAlert);
    EXPECT_TRUE(HandleApplicationMessage(nullptr, &onlyTitle));
    EXPECT_TRUE(HandleApplicationMessage(nullptr, &onlyText));
    EXPECT_TRUE(HandleApplicationMessage(nullptr, &empty));
    // Restored before the assertions, because a failing ASSERT_EQ returns at once and would leave
    // a sink that refers to the destroyed vector.
    platform::SetMessageBoxSink(previous);

    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0],
              std::make_pair(std::string("Export"), std::string("An unspecified error occured.")));
    EXPECT_EQ(shown[1], std::make_pair(std::string("Warning"), std::string("Disk full")));
    EXPECT_EQ(shown[2],
              std::make_pair(std::string("Warning"), std::string("An unspecified error occured.")));
}

// A false return marks a message whose code the handler does not know.
TEST(ApplicationHandlerTest, OtherMessagesAreLeftToTheFramework) {
    PMessage other(FourCC("abcd"));
    EXPECT_FALSE(HandleApplicationMessage(nullptr, &other));
}

}  // namespace
