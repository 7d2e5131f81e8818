#include "platform/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, SinkReceivesTitleAndText) {
    std::string got;
    auto previous = platform::SetMessageBoxSink(
        [&](const std::string& title, const std::string& text) { got = title + "|" + text; });
    platform::ShowMessageBox("Error", "100% wrong");
    platform::SetMessageBoxSink(previous);
    EXPECT_EQ(got, "Error|100% wrong");
}
