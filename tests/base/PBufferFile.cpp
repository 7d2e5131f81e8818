// Saving a buffer durably: the order of the system calls that make a save survive a power
// cut, seen by standing in for fsync and rename in this test program (calls from any
// layer linked into it reach these first), which pass on to the kernel.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "tests/support/TestFolder.h"

namespace {

std::mutex gCallsLock;
std::vector<std::string> gCalls;  // "flush <path>", "rename <from> <to>"
bool gFailFlushes = false;

void Record(const std::string& call) {
    std::lock_guard<std::mutex> hold(gCallsLock);
    gCalls.push_back(call);
}

std::string PathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

}  // namespace

extern "C" int fsync(int fd) {
    Record("flush " + PathOf(fd));
    if (gFailFlushes) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) {
    Record(std::string("rename ") + from + " " + to);
    return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace {

namespace fs = std::filesystem;

class PBufferFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As the kernel names it, so that it compares with the flushed handles' paths.
        folder_ = fs::canonical(scratch_.Path()).string();
        path_ = folder_ + "/state";
        std::ofstream(path_, std::ios::binary) << "old state";
        std::lock_guard<std::mutex> hold(gCallsLock);
        gCalls.clear();
        gFailFlushes = false;
    }
    void TearDown() override { gFailFlushes = false; }

    // The calls made on the test's folder, in order.
    static std::vector<std::string> Calls(const std::string& folder) {
        std::lock_guard<std::mutex> hold(gCallsLock);
        std::vector<std::string> ours;
        for (const std::string& call : gCalls)
            if (call.find(folder) != std::string::npos) ours.push_back(call);
        return ours;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TestFolder scratch_;
    std::string folder_;
    std::string path_;
};

TEST_F(PBufferFileTest, TheNewBytesReachTheDeviceBeforeTheRenameAndTheFolderAfterIt) {
    PBuffer buffer;
    buffer.WriteBytes("new state", 9);
    ASSERT_EQ(buffer.SaveToFile(path_.c_str()), 0);
    const std::string temporary = path_ + ".saving";
    const std::vector<std::string> expected = {
        "flush " + temporary,
        "rename " + temporary + " " + path_,
        "flush " + folder_,
    };
    EXPECT_EQ(Calls(folder_), expected);
    EXPECT_EQ(Read(path_), "new state");
}

// A device that reports an error on the flush may have lost the new bytes: the old file
// stays in place and the temporary one goes.
TEST_F(PBufferFileTest, AFailedFlushLeavesTheOldFile) {
    PBuffer buffer;
    buffer.WriteBytes("new state", 9);
    gFailFlushes = true;
    EXPECT_EQ(buffer.SaveToFile(path_.c_str()), -1);
    gFailFlushes = false;
    const std::vector<std::string> expected = {"flush " + path_ + ".saving"};
    EXPECT_EQ(Calls(folder_), expected);
    EXPECT_EQ(Read(path_), "old state");
    EXPECT_FALSE(fs::exists(path_ + ".saving"));
}

}  // namespace
