// The JACK library's own lines go to the installed sink, else to the debug output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/JackClient.h"

namespace {

// KeepLine receives no context argument, so the lines it gets are collected in a global.
std::vector<std::string> gLines;

void KeepLine(const char* line) {
    gLines.emplace_back(line);
}

// Asks a server that never runs, so that the library reports why it cannot reach it.
void ProbeMissingServer() {
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    // Copied before setenv, which may invalidate the pointer; afterwards previous only tells
    // whether the variable was set.
    const std::string kept = previous ? previous : "";
    setenv("JACK_DEFAULT_SERVER", "vorl_no_such_jack_server", 1);
    EXPECT_FALSE(platform::JackServerRuns());
    if (previous)
        setenv("JACK_DEFAULT_SERVER", kept.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

TEST(JackMessages, LinesGoToTheSinkElseToTheDebugOutput) {
    std::string debug;
    platform::DebugOutputSink previousOutput =
        platform::SetDebugOutputSink([&debug](const std::string& text) { debug += text; });

    ProbeMissingServer();
    // Without any report there is nothing to route. The skip leaves the test at once, so the
    // previous output is put back first.
    if (debug.empty()) {
        platform::SetDebugOutputSink(previousOutput);
        GTEST_SKIP() << "this JACK library reports nothing for a missing server";
    }
    EXPECT_EQ(debug.rfind("JACK ", 0), 0u) << debug;
    EXPECT_EQ(debug.back(), '\n');

    // Both stores start empty, so what they hold next comes from the coming probe alone.
    debug.clear();
    gLines.clear();
    EXPECT_EQ(platform::SetJackMessageSink(&KeepLine), nullptr);
    ProbeMissingServer();
    ASSERT_FALSE(gLines.empty());
    for (const std::string& line : gLines) {
        EXPECT_EQ(line.rfind("JACK ", 0), 0u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    EXPECT_EQ(debug, "");

    // Setting a sink returns the one it replaces: null at the first call, KeepLine here.
    EXPECT_EQ(platform::SetJackMessageSink(nullptr), &KeepLine);
    gLines.clear();
    ProbeMissingServer();
    EXPECT_TRUE(gLines.empty());
    EXPECT_NE(debug.find("JACK "), std::string::npos);
    // The installed lambda refers to the local debug string and must be gone before that string is
    // destroyed.
    platform::SetDebugOutputSink(previousOutput);
}

}  // namespace
