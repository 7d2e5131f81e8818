/*
 * Checks DebugLog, whose arguments select the destination, the log file and the time stamp,
 * followed by a printf format. Mode 0 writes to the debugger, 1 to the file and 2 to both.
 * OutputCapture takes the place of the debugger, and ReadFile reads the log file back. The fixture
 * points VORL_DOCUMENTS_DIR at the test's own folder before each test, so bare log names resolve
 * there, and puts the old setting back afterwards.
 */
#include "base/files/DebugLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/threads/SystemTime.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "tests/support/TestFolder.h"

namespace {

// Captures the debugger output for one test.
class OutputCapture {
public:
    OutputCapture() {
        previous_ = platform::SetDebugOutputSink([this](const std::string& text) {
            std::lock_guard<std::mutex> hold(lock_);
            text_ += text;
        });
    }
    // Runs before the members are destroyed, so the sink that captured this is gone while lock_
    // and text_ still exist. Captures must end in the reverse order of their creation, as each
    // puts back the sink it found.
    ~OutputCapture() { platform::SetDebugOutputSink(previous_); }
    std::string Take() {
        std::lock_guard<std::mutex> hold(lock_);
        std::string text = std::move(text_);
        // A moved-from string has an unspecified value, so it is cleared to make the next Take
        // start empty.
        text_.clear();
        return text;
    }

private:
    std::mutex lock_;
    std::string text_;
    platform::DebugOutputSink previous_;
};

// A missing file reads as an empty string, so a comparison with expected text also proves that the
// file exists. Binary mode keeps the line ends as written.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log files of these tests live in the test's own temporary folder.
std::string TempLog(const char* name) {
    return TestFolder::OfCurrentTest().File(name);
}

class DebugLogTest : public testing::Test {
protected:
    // Never the real documents folder, nor one other test programs share.
    void SetUp() override {
        previousDocuments_ = platform::GetEnvironment("VORL_DOCUMENTS_DIR");
        std::string documents = TestFolder::OfCurrentTest().File("Documents");
        setenv("VORL_DOCUMENTS_DIR", documents.c_str(), 1);
    }
    void TearDown() override {
        // An empty saved value is taken as unset, so the variable is removed rather than set to
        // nothing.
        if (previousDocuments_.empty()) {
            unsetenv("VORL_DOCUMENTS_DIR");
        } else {
            setenv("VORL_DOCUMENTS_DIR", previousDocuments_.c_str(), 1);
        }
    }

    std::string previousDocuments_;
};

}  // namespace

// Runs first: the time origin is taken by the process's first stamped line.
TEST_F(DebugLogTest, StampsCountFromTheFirstStampedLine) {
    OutputCapture output;
    DebugLog(0, nullptr, 1, "first");
    EXPECT_EQ(output.Take(), "0.0000 first\n");

    // 3000 microseconds are 0.0030 seconds, so the same pause gives the lower bound for both
    // stamps: 3000 for kind 2 and 0.003 for kind 1.
    SleepMicroseconds(3000);
    DebugLog(0, nullptr, 2, "micro %d", 5);
    std::string line = output.Take();
    unsigned long long micro = std::strtoull(line.c_str(), nullptr, 10);
    EXPECT_GE(micro, 3000u);
    EXPECT_NE(line.find(" micro 5\n"), std::string::npos);

    DebugLog(0, nullptr, 1, "seconds");
    line = output.Take();
    double seconds = std::strtod(line.c_str(), nullptr);
    EXPECT_GE(seconds, 0.003);
    // Four decimals, then the message.
    EXPECT_EQ(line.find('.'), line.find(' ') - 5);

    DebugLog(0, nullptr, 0, "plain");
    EXPECT_EQ(output.Take(), "plain\n");
}

TEST_F(DebugLogTest, LineFeedOnlyWhenTheFormatLacksOne) {
    OutputCapture output;
    struct Case {
        const char* format;
        const char* line;
    };
    // A closing carriage return also counts as a line end, so nothing is added after it; an empty
    // format gives a bare line feed.
    const Case cases[] = {
        {"done\n", "done\n"},
        {"done", "done\n"},
        {"done\r", "done\r"},
        {"", "\n"},
        // The format decides, not the output.
        {"%s", "text\n\n"},
    };
    for (const Case& c : cases) {
        // Only the %s case needs an argument. Its line ends twice because the text brings one line
        // feed and the format, which has none, gets another.
        if (std::string(c.format) == "%s")
            DebugLog(0, nullptr, 0, c.format, "text\n");
        else
            DebugLog(0, nullptr, 0, c.format);
        EXPECT_EQ(output.Take(), c.line) << c.format;
    }
}

TEST_F(DebugLogTest, ModesChooseFileAndDebuggerOutput) {
    OutputCapture output;
    std::string path = TempLog("modes.txt");

    DebugLog(0, path.c_str(), 0, "to the debugger");
    EXPECT_FALSE(platform::PathExists(path));
    EXPECT_EQ(output.Take(), "to the debugger\n");

    DebugLog(1, path.c_str(), 0, "to the file %d", 1);
    EXPECT_EQ(output.Take(), "");
    DebugLog(2, path.c_str(), 0, "to both");
    EXPECT_EQ(output.Take(), "to both\n");
    EXPECT_EQ(ReadFile(path), "to the file 1\nto both\n");

    DeleteDebugLog(path.c_str());
    EXPECT_FALSE(platform::PathExists(path));
    // Deleting a missing log is no error.
    DeleteDebugLog(path.c_str());

    // No path: no file, and mode 2 still reaches the debugger.
    DebugLog(2, "", 0, "nowhere");
    DebugLog(1, nullptr, 0, "nowhere");
    EXPECT_EQ(output.Take(), "nowhere\n");
}

TEST_F(DebugLogTest, BareNameGoesIntoTheDataFolder) {
    std::string folder = platform::DocumentsFolder() + "/Vorl";
    EXPECT_EQ(DebugLogFolder(), folder.c_str());
    std::string expected = folder + "/LogFile.txt";
    EXPECT_EQ(ResolveDebugLogPath("LogFile.txt"), expected.c_str());
    EXPECT_EQ(ResolveDebugLogPath("/tmp/x/LogFile.txt"), "/tmp/x/LogFile.txt");

    DeleteDebugLog("LogFile.txt");
    EXPECT_FALSE(platform::PathExists(expected));
    DebugLog(1, "LogFile.txt", 0, "one");
    EXPECT_EQ(ReadFile(expected), "one\n");
    DebugLog(1, "LogFile.txt", 0, "two");
    EXPECT_EQ(ReadFile(expected), "one\ntwo\n");
    DeleteDebugLog("LogFile.txt");
    EXPECT_FALSE(platform::PathExists(expected));
}

TEST_F(DebugLogTest, LinesOfManyThreadsStayWhole) {
    std::string path = TempLog("threads.txt");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &path] {
            for (int i = 0; i < 200; ++i)
                DebugLog(1, path.c_str(), 0, "thread %d line %03d %s", t, i, "xxxxxxxxxxxxxxxx");
        });
    }
    for (auto& thread : threads) thread.join();
    std::istringstream lines(ReadFile(path));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        int t = -1, i = -1;
        char tail[32] = "";
        // %31s leaves room for the ending zero in tail. A line mixed with another would yield
        // fewer than three fields, a wrong tail or a count other than 4 * 200 = 800.
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d %31s", &t, &i, tail), 3) << line;
        EXPECT_STREQ(tail, "xxxxxxxxxxxxxxxx");
    }
    EXPECT_EQ(count, 800);
    DeleteDebugLog(path.c_str());
}

TEST_F(DebugLogTest, OverlongLineIsCut) {
    OutputCapture output;
    std::string huge(200000, 'a');
    DebugLog(0, nullptr, 0, "%s", huge.c_str());
    std::string line = output.Take();
    // The 200000 letters are cut to a line between 0x27000 (159744) and 0x28000 (163840) bytes,
    // and the cut leaves room for the line feed.
    EXPECT_LT(line.size(), 0x28000u);
    EXPECT_GT(line.size(), 0x27000u);
    EXPECT_EQ(line.back(), '\n');
}
