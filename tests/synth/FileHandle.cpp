/*
 * Checks file handles, whole-file reads and writes, path probes and small integer reads against
 * real files in the running test's own folder. A test puts known bytes on disk, through a handle
 * or with WriteBytes, and compares what comes back with literal values. The steps inside a test
 * build on each other: the first leaves "abcdef" behind for its later read-only and update opens,
 * and the second reuses one path for the size limit and the rewrite.
 */
#include "synth/audiofiles/FileHandle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/synth/AudioTestFiles.h"

using namespace audiotest;

TEST(FileHandle, OpensReadsWritesAndSeeks) {
    std::string path = TempPath("handle.bin");
    platform::FileHandle h = OpenHandle(path.c_str(), kOpenFlagsCreate);
    ASSERT_NE(h, platform::kInvalidFile);
    EXPECT_EQ(WriteHandle(h, "abcdef", 6), 6);
    // The last argument picks the origin: 0 the start, 1 the current position, 2 the end. After
    // six written bytes the calls land on 2, then 2 + 1 = 3, then 6 - 1 = 5, so the next read
    // gives the last byte.
    EXPECT_EQ(SeekHandle(h, 2, 0), 2);
    EXPECT_EQ(SeekHandle(h, 1, 1), 3);
    EXPECT_EQ(SeekHandle(h, -1, 2), 5);
    char c = 0;
    EXPECT_EQ(ReadHandle(h, &c, 1), 1);
    EXPECT_EQ(c, 'f');
    // A read at the end of the file answers 0, while the seek to before the start answers -1.
    EXPECT_EQ(ReadHandle(h, &c, 1), 0);
    EXPECT_EQ(SeekHandle(h, -100, 0), -1);
    EXPECT_EQ(CloseFileHandle(h), 0);

    // Read only unless asked for read and write; an existing file is never created.
    h = OpenHandle(path.c_str(), kOpenFlagsRead);
    ASSERT_NE(h, platform::kInvalidFile);
    EXPECT_EQ(WriteHandle(h, "x", 1), -1);
    CloseFileHandle(h);
    h = OpenHandle(path.c_str(), kOpenFlagsUpdate);
    // An update open keeps the contents and starts at offset 0, so one byte turns "abcdef" into
    // "xbcdef".
    EXPECT_EQ(WriteHandle(h, "x", 1), 1);
    CloseFileHandle(h);
    EXPECT_EQ(ReadBytes(path), (Bytes{'x', 'b', 'c', 'd', 'e', 'f'}));
    EXPECT_EQ(OpenHandle(TempPath("none").c_str(), kOpenFlagsUpdate), platform::kInvalidFile);
    EXPECT_EQ(OpenHandle(nullptr, kOpenFlagsRead), platform::kInvalidFile);
    const std::string folder = TestFolder::OfCurrentTest().Path();
    EXPECT_EQ(OpenHandle(folder.c_str(), kOpenFlagsRead), platform::kInvalidFile);
}

TEST(FileHandle, WholeFilesUpToFourMegabytes) {
    std::string path = TempPath("whole.bin");
    Bytes exact(0x400000, 0xAB);
    // A last byte unlike the rest shows that the block is filled right to its end.
    exact.back() = 0x01;
    WriteBytes(path, exact);
    uint8_t* block = nullptr;
    ASSERT_EQ(ReadWholeFile(path.c_str(), &block), 0x400000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0xAB);
    EXPECT_EQ(block[0x3FFFFF], 0x01);
    // The block belongs to the caller, who releases it with free.
    std::free(block);

    // One byte over the limit is refused as a whole, and the pointer stays null, so there is
    // nothing to free.
    exact.push_back(0);
    WriteBytes(path, exact);
    block = nullptr;
    EXPECT_EQ(ReadWholeFile(path.c_str(), &block), -1);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(ReadWholeFile(TempPath("none").c_str(), &block), -1);

    EXPECT_EQ(WriteWholeFile(path.c_str(), "theme", 5), 5);
    EXPECT_EQ(ReadBytes(path), (Bytes{'t', 'h', 'e', 'm', 'e'}));
    char start[3];
    EXPECT_EQ(ReadFileStart(path.c_str(), start, 3), 3);
    EXPECT_EQ(std::string(start, 3), "the");
    EXPECT_EQ(ReadFileStart(path.c_str(), start, 0), 0);
    EXPECT_EQ(ReadFileStart(TempPath("none").c_str(), start, 3), -1);
    // On Linux /dev/full opens normally and fails on writing, which tests a failed write rather
    // than a failed open.
    EXPECT_EQ(WriteWholeFile("/dev/full", "theme", 5), -1);
    EXPECT_EQ(WriteWholeFile(TempPath("no/such/dir").c_str(), "x", 1), -1);
}

TEST(FileHandle, Probes) {
    std::string path = TempPath("probe.bin");
    WriteBytes(path, {1});
    EXPECT_TRUE(FileIsReadable(path.c_str()));
    EXPECT_TRUE(FileIsWritable(path.c_str()));
    EXPECT_TRUE(PathExists(path.c_str()));
    EXPECT_FALSE(FileIsReadable(TempPath("none").c_str()));
    EXPECT_FALSE(PathExists(TempPath("none").c_str()));
    EXPECT_FALSE(PathExists(nullptr));
    std::string dir = TempPath("dir");
    // A folder left by an earlier run would make the first create fail, just as the second one
    // below must.
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(CreateDirectoryUtf8(dir.c_str()));
    EXPECT_TRUE(PathExists(dir.c_str()));
    EXPECT_FALSE(FileIsReadable(dir.c_str()));
    EXPECT_FALSE(CreateDirectoryUtf8(dir.c_str()));

    // The name is edited in place, so it has to be a writable array. Colon, slash and backslash
    // are kept.
    char name[] = "a?b|c\"d*e<f>g:h/i\\j";
    EXPECT_EQ(SanitizeFileName(name), 0);
    EXPECT_STREQ(name, "a_b_c_d_e_f_g:h/i\\j");
}

TEST(FileHandle, SmallReadsAreLittleEndianAndZeroAtTheEnd) {
    std::string path = TempPath("ints.bin");
    // The bytes FE FF form 0xFFFE, which is -2 as a signed 16-bit value; 0x80 is left over for the
    // 8-bit read.
    WriteBytes(path, {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0x80});
    platform::FileHandle h = OpenHandle(path.c_str(), kOpenFlagsRead);
    EXPECT_EQ(FileReadInt32(h), 0x12345678);
    EXPECT_EQ(FileReadInt16(h), -2);
    EXPECT_EQ(FileReadUInt8(h), 0x80);
    EXPECT_EQ(FileReadInt16(h), 0);
    CloseFileHandle(h);

    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(FileReadInt32(stream), 0x12345678);
    EXPECT_EQ(FileReadInt16(stream), -2);
    // Only the byte 0x80 remains, so a four-byte read comes up short and gives 0 instead of a
    // partial value.
    EXPECT_EQ(FileReadInt32(stream), 0);
    std::fclose(stream);
    EXPECT_EQ(FileReadUInt8(static_cast<std::FILE*>(nullptr)), 0);
}
