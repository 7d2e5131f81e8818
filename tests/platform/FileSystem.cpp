/*
 * Checks the file and path functions against real files and links in a folder made for the test.
 * The fixture creates root_ before each test body, and the tests build their paths below it, using
 * Write and Read to set up and inspect contents without the functions under test. Many checks
 * concern what a refused or failed call leaves behind: the old target, no new file, an invalid
 * handle.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/File.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/TestFolder.h"

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works below a root that is
    // not there.
    void SetUp() override {
        root_ = folder_.File("root");
        platform::MakeDirectory(root_);
        ASSERT_TRUE(platform::IsDirectory(root_));
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next call. Folders within the name must already exist.
    void Write(const char* name, const char* text) { std::ofstream(root_ + "/" + name) << text; }
    // A file that cannot be opened reads as empty, so absence is checked with PathExists instead.
    std::string Read(const char* name) {
        std::ifstream in(root_ + "/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TestFolder folder_;
    std::string root_;
};

}  // namespace

TEST(FileSystem, AbsolutePathNormalises) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/", "/"},         {"/a/b/", "/a/b"}, {"//a//b", "/a/b"}, {"/a/./b/../c", "/a/c"},
        {"/../../x", "/x"}, {"/a/..", "/"},
    };
    // In "/a/./b/../c" the dot drops out and ".." takes b away, leaving "/a/c". At the root ".."
    // has nothing to take away, so "/../../x" gives "/x".
    for (const Case& c : cases) EXPECT_EQ(platform::AbsolutePath(c.in), c.out) << c.in;
    std::string cwd = platform::CurrentDirectory();
    ASSERT_FALSE(cwd.empty());
    EXPECT_EQ(platform::AbsolutePath("x/y"), platform::AbsolutePath(cwd + "/x/y"));
}

TEST_F(FileSystemTest, MovesNeverReplaceAndCopiesCanBeRefused) {
    Write("a", "first");
    Write("b", "second");
    EXPECT_FALSE(platform::MovePath(root_ + "/a", root_ + "/b"));
    EXPECT_EQ(Read("b"), "second");
    EXPECT_TRUE(platform::MovePath(root_ + "/a", root_ + "/c"));
    EXPECT_EQ(Read("c"), "first");
    EXPECT_FALSE(platform::PathExists(root_ + "/a"));

    // With true as the last argument an existing target refuses the copy; with false it is
    // replaced.
    EXPECT_FALSE(platform::CopyFile(root_ + "/c", root_ + "/b", true));
    EXPECT_EQ(Read("b"), "second");
    EXPECT_TRUE(platform::CopyFile(root_ + "/c", root_ + "/b", false));
    EXPECT_EQ(Read("b"), "first");
    // The move above took "a" away, so finding it afterwards could only mean that the failed copy
    // had created it.
    EXPECT_FALSE(platform::CopyFile(root_ + "/missing", root_ + "/a", false));
    EXPECT_FALSE(platform::PathExists(root_ + "/a"));  // no partial file left
}

TEST_F(FileSystemTest, OpenTellsDirectoriesFromFiles) {
    ASSERT_TRUE(platform::MakeDirectory(root_ + "/d"));
    platform::FileHandle handle;
    using platform::FileAccess;
    using platform::FileCreation;
    using platform::OpenResult;
    EXPECT_EQ(
        platform::OpenPath(root_ + "/d", FileAccess::kRead, FileCreation::kOpenExisting, handle),
        OpenResult::kDirectory);
    // A directory yields its own result but no handle, so there is nothing to close.
    EXPECT_EQ(handle, platform::kInvalidFile);
    EXPECT_EQ(platform::OpenPath(root_ + "/d", FileAccess::kReadWrite, FileCreation::kCreateAlways,
                                 handle),
              OpenResult::kDirectory);
    // Nothing has created "a" yet, so opening an existing file fails; kCreateAlways then makes it.
    EXPECT_EQ(
        platform::OpenPath(root_ + "/a", FileAccess::kRead, FileCreation::kOpenExisting, handle),
        OpenResult::kFailed);
    ASSERT_EQ(platform::OpenPath(root_ + "/a", FileAccess::kReadWrite, FileCreation::kCreateAlways,
                                 handle),
              OpenResult::kFile);
    EXPECT_EQ(platform::WriteFile(handle, "12345", 5), 5);
    EXPECT_EQ(platform::FileSize(handle), 5);
    EXPECT_TRUE(platform::SetFileLength(handle, 2));
    // Seeking to the end returns the new position, which shows that 2 of the 5 bytes remain.
    EXPECT_EQ(platform::SeekFile(handle, 0, platform::SeekFrom::kEnd), 2);
    platform::CloseFile(handle);

    platform::PathInfo info;
    ASSERT_TRUE(platform::GetPathInfo(root_ + "/a", info));
    EXPECT_FALSE(info.isDirectory);
    EXPECT_EQ(info.size, 2);
}

// A folder reached through a link is the same folder: what walks folder trees tells a
// loop by this.
TEST_F(FileSystemTest, AFolderKeepsItsIdentityThroughALink) {
    ASSERT_TRUE(platform::MakeDirectory(root_ + "/folder"));
    ASSERT_TRUE(platform::MakeDirectory(root_ + "/other"));
    ASSERT_EQ(symlink((root_ + "/folder").c_str(), (root_ + "/other/back").c_str()), 0);
    platform::PathInfo folder, other, link;
    ASSERT_TRUE(platform::GetPathInfo(root_ + "/folder", folder));
    ASSERT_TRUE(platform::GetPathInfo(root_ + "/other", other));
    // The trailing slash makes the path resolve through the link to the folder itself.
    ASSERT_TRUE(platform::GetPathInfo(root_ + "/other/back/", link));
    EXPECT_TRUE(link.isDirectory);
    // An inode number is unique only within its device, so identity needs both values.
    EXPECT_EQ(link.device, folder.device);
    EXPECT_EQ(link.inode, folder.inode);
    EXPECT_NE(other.inode, folder.inode);
}

// Only a path that certainly names nothing is absent: behind a folder that may not be
// searched, something may well be there.
TEST_F(FileSystemTest, OnlyWhatIsCertainlyMissingIsAbsent) {
    Write("file", "x");
    ASSERT_TRUE(platform::MakeDirectory(root_ + "/locked"));
    std::ofstream(root_ + "/locked/inside") << "x";
    const struct {
        const char* path;
        bool absent;
    } cases[] = {
        {"", true},
        {"/missing", true},
        {"/file/below", true},  // through a file
        {"/file", false},
        {"/locked/inside", false},
        {"/locked/missing", false},  // cannot be told from one that is there
    };
    // Mode 0 removes the search permission, so a lookup below the folder is denied whether or not
    // the name exists. The file inside has to be written before this.
    chmod((root_ + "/locked").c_str(), 0);
    {
        FilePermissionsBind bind;
        ASSERT_TRUE(bind.Binding());
        for (const auto& c : cases) {
            // The empty case stands for an empty path, not for root_ itself, which exists.
            const std::string path = *c.path != 0 ? root_ + c.path : std::string();
            EXPECT_EQ(platform::PathIsAbsent(path), c.absent) << c.path;
        }
    }
    // An ordinary user can delete the folder's content only once its permissions are back.
    chmod((root_ + "/locked").c_str(), 0700);
}

TEST_F(FileSystemTest, RemoveTreeTakesFoldersWholeAndLinksNotTheirTargets) {
    ASSERT_TRUE(platform::MakeDirectory(root_ + "/tree"));
    ASSERT_TRUE(platform::MakeDirectory(root_ + "/tree/sub"));
    Write("tree/sub/a", "a");
    Write("target", "kept");
    ASSERT_EQ(symlink((root_ + "/target").c_str(), (root_ + "/link").c_str()), 0);
    // The link comes before its target so that the target can still be read after the link is
    // gone. A missing path counts as removed.
    for (const char* name : {"/tree", "/link", "/target", "/missing"}) {
        EXPECT_TRUE(platform::RemoveTree(root_ + name)) << name;
        EXPECT_FALSE(platform::PathExists(root_ + name)) << name;
        if (std::string(name) == "/link") {
            EXPECT_EQ(Read("target"), "kept");
        }
    }
    // Unlike a missing path, an empty one is refused.
    EXPECT_FALSE(platform::RemoveTree(""));
}
