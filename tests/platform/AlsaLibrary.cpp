#include "platform/AlsaLibrary.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/PcmOutput.h"
#include "tests/support/AlsaTestConfig.h"

namespace {

std::mutex gLinesLock;
std::vector<std::string> gSinkLines;

void KeepLine(const char* line) {
    std::lock_guard<std::mutex> hold(gLinesLock);
    gSinkLines.push_back(line);
}

std::vector<std::string> TakeSinkLines() {
    std::lock_guard<std::mutex> hold(gLinesLock);
    return std::exchange(gSinkLines, {});
}

// Opening a device the configuration does not define makes the library report an error.
void OpenUnknownDevice() {
    platform::PcmOutput output;
    EXPECT_NE(output.Open("vorl_no_such_pcm", false), platform::kPcmOutputOk);
}

}  // namespace

TEST(AlsaLibrary, ErrorLinesGoToTheSinkElseToTheDebugOutput) {
    AlsaTestConfig::Install();
    std::string debug;
    platform::DebugOutputSink previousOutput =
        platform::SetDebugOutputSink([&debug](const std::string& text) { debug += text; });

    // No sink: whole lines on the debug output.
    OpenUnknownDevice();
    EXPECT_NE(debug.find("vorl_no_such_pcm"), std::string::npos) << debug;
    EXPECT_EQ(debug.rfind("ALSA ", 0), 0u) << debug;
    EXPECT_EQ(debug.back(), '\n');

    // A sink takes every line, without its line feed, and the debug output sees none.
    debug.clear();
    EXPECT_EQ(platform::SetAlsaErrorSink(&KeepLine), nullptr);
    OpenUnknownDevice();
    std::vector<std::string> lines = TakeSinkLines();
    ASSERT_FALSE(lines.empty());
    bool named = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("ALSA ", 0), 0u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        named = named || line.find("vorl_no_such_pcm") != std::string::npos;
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(debug, "");

    // Removing the sink brings the debug output back.
    EXPECT_EQ(platform::SetAlsaErrorSink(nullptr), &KeepLine);
    OpenUnknownDevice();
    EXPECT_TRUE(TakeSinkLines().empty());
    EXPECT_NE(debug.find("vorl_no_such_pcm"), std::string::npos) << debug;

    platform::SetDebugOutputSink(previousOutput);
}
