/*
 * Checks where a message box goes: with a sink set, title and text reach it unchanged, percent
 * sign included; without one, stderr gets "title: text" closed by exactly one line feed, however
 * many the text ended in.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, SinkReceivesTitleAndText) {
    std::string got;
    auto previous = platform::SetMessageBoxSink(
        [&](const std::string& title, const std::string& text) { got = title + "|" + text; });
    platform::ShowMessageBox("Error", "100% wrong");
    // The sink writes to got by reference, so the earlier sink goes back before this scope ends.
    platform::SetMessageBoxSink(previous);
    EXPECT_EQ(got, "Error|100% wrong");
}

TEST(MessageBox, WithoutSinkEachBoxEndsInOneLineFeedOnStderr) {
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"plain", "Title: plain\n"},
        {"ends in a line feed\n", "Title: ends in a line feed\n"},
        {"two\nlines\n\n", "Title: two\nlines\n"},
        {"", "Title: \n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        platform::ShowMessageBox("Title", c.text);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed) << c.text;
    }
}
