/*
 * Drives a raw file through writing, reading, updating, reopening and deleting, with real files at
 * temporary paths. Lengths and positions count in frames of a size set by the caller, and failures
 * come back as -1. The open mode is 0 to read, 1 to write and 2 to update, and it decides which
 * transfers are accepted.
 */
#include "synth/audiofiles/RawFile.h"

#include <gtest/gtest.h>

#include <string>

#include "synth/audiofiles/FileHandle.h"
#include "tests/synth/AudioTestFiles.h"

using namespace audiotest;

TEST(RawFile, WritesAndReadsFixedSizeFrames) {
    std::string path = TempPath("frames.raw");
    {
        RawFile file(path.c_str(), 1);
        ASSERT_EQ(file.Status(), 0);
        EXPECT_STREQ(file.Path(), path.c_str());
        EXPECT_EQ(file.SetFrameSize(4), 0);
        // The refused size must leave the earlier 4 in force, as the next check shows.
        EXPECT_EQ(file.SetFrameSize(0), -1);  // lengths divide by it
        EXPECT_EQ(file.FrameSize(), 4);
        const char data[] = "abcdefghijkl";
        EXPECT_EQ(file.WriteFrames(data, 3), 0);
        EXPECT_EQ(file.LengthBytes(), 12);
        EXPECT_EQ(file.LengthFrames(), 3);
        int32_t count = 1;
        char buffer[4];
        EXPECT_EQ(file.ReadFrames(buffer, &count), -1);  // written, not read
        EXPECT_EQ(file.WriteFrames(data, 0), -1);
    }
    // The writer's scope has ended by now, so the reader opens a file that no other object here
    // holds.
    RawFile file(path.c_str(), 0);
    ASSERT_EQ(file.Status(), 0);
    file.SetFrameSize(4);
    EXPECT_EQ(file.LengthBytes(), 12);
    // Position 3 is the end of the three frames and still valid; 4 lies beyond it.
    EXPECT_EQ(file.SetFramePosition(3), 0);
    EXPECT_EQ(file.SetFramePosition(4), -1);
    EXPECT_EQ(file.SetFramePosition(-1), -1);
    EXPECT_EQ(file.SetFramePosition(1), 0);
    char buffer[16] = {};
    // Ten frames are asked for but two remain after frame 0, so the call succeeds and count drops
    // to 2.
    int32_t count = 10;
    EXPECT_EQ(file.ReadFrames(buffer, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::string(buffer, 8), "efghijkl");
    // At the end of the file the read fails and sets count to 0; a negative count is refused and
    // left as it was.
    count = 1;
    EXPECT_EQ(file.ReadFrames(buffer, &count), -1);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(file.ReadFrames(buffer, &count), -1);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(file.WriteFrames(buffer, 1), -1);  // read only

    int32_t frameSize = 0;
    EXPECT_EQ(file.FramesToBytes(5, &frameSize), 20);
    EXPECT_EQ(frameSize, 4);
    EXPECT_EQ(file.FramesToBytes(-1, nullptr), -1);
}

TEST(RawFile, OpenFailuresReopenAndDelete) {
    RawFile missing(TempPath("missing.raw").c_str(), 0);
    EXPECT_EQ(missing.Status(), -1);
    EXPECT_EQ(missing.DeleteFile(), -1);
    RawFile none(nullptr, 0);
    EXPECT_EQ(none.Status(), 0);
    EXPECT_EQ(none.Path(), nullptr);

    std::string path = TempPath("update.raw");
    WriteBytes(path, {1, 2, 3, 4, 5});
    RawFile file(path.c_str(), 2);
    ASSERT_EQ(file.Status(), 0);
    EXPECT_EQ(file.LengthBytes(), 5);
    const uint8_t more[2] = {6, 7};
    // No frame size was set, so a frame is one byte here, and the two bytes go after the existing
    // five: 5 + 2 = 7.
    EXPECT_EQ(file.WriteFrames(more, 2), 0);
    EXPECT_EQ(file.Reopen(path.c_str(), 0), 0);
    EXPECT_EQ(file.LengthBytes(), 7);
    EXPECT_EQ(file.DeleteFile(), 0);
    EXPECT_EQ(file.Status(), -1);
    EXPECT_FALSE(PathExists(path.c_str()));

    // This device opens normally but refuses data as if the disk were full, so the error must show
    // in the write call itself, even for two bytes.
    RawFile full("/dev/full", 1);
    if (full.Status() != 0) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(full.WriteFrames(more, 2), -1);
}
