/*
 * Checks the file and folder object, and the free functions around it, against real entries on
 * disk. The fixture makes a root folder in a scratch area, the tests build small trees in it with
 * the helpers, and teardown empties and removes the root through the class under test. Most checks
 * compare a returned status or count, then look at the disk or the object's path to see what
 * really changed. Wildcard matching and text conversion need no entries on disk, so they run
 * without the fixture. Steps within a test often build on each other: a file that one check
 * creates or renames is what the next one opens.
 */
#include "base/files/PFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/containers/PList.h"
#include "platform/FileSystem.h"
#include "tests/support/TestFolder.h"

namespace {

// Owns the scratch area and the root path inside it. root_ is only filled in by SetUp, so the
// helpers cannot be used before that has run.
class PFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = scratch_.File("files");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its root folder.
        ASSERT_EQ(CreateDirectoryPath(root_.c_str()), 0);
    }
    void TearDown() override {
        // The contents go first because Delete refuses a folder that still holds entries.
        PFile folder(root_.c_str(), PFile::kModeReadWrite);
        folder.DeleteContents();
        folder.Delete();
    }

    // Plain joining, so a name may itself contain steps, as in "sub/inner.wav".
    std::string Path(const std::string& name) const { return root_ + "/" + name; }

    // The assertions leave only this helper when they fail; the calling test is marked as failed
    // but carries on.
    void MakeFile(const std::string& name, const std::string& content = "") {
        PFile file(Path(name).c_str(), PFile::kModeCreate);
        ASSERT_EQ(file.InitCheck(), 0) << name;
        // An empty content skips the write, so the file stays at the zero bytes it was created
        // with.
        if (!content.empty()) {
            ASSERT_EQ(file.Write(content.data(), static_cast<int32_t>(content.size())),
                      static_cast<int32_t>(content.size()));
        }
    }

    void MakeFolder(const std::string& name) {
        ASSERT_EQ(CreateDirectoryPath(Path(name).c_str()), 0) << name;
    }

    // Returns a marker text when reading fails, so that a comparison in a test fails with a
    // readable message. ReadAllText also refuses some readable files by size, so this is meant for
    // small files with content.
    std::string Content(const std::string& name) {
        PFile file(Path(name).c_str(), PFile::kModeRead);
        char* block = nullptr;
        int32_t count = 0;
        if (file.ReadAllText(&block, &count) != 0) return "<unreadable>";
        // Built from the count rather than up to the first zero byte, so the comparison covers the
        // full content.
        std::string text(block, static_cast<size_t>(count));
        // The block belongs to the caller and is released with free, not delete.
        std::free(block);
        return text;
    }

    // Directory order is not fixed, so names are sorted before they are compared. The order is by
    // byte value: "B.WAV" comes before "a.wav". The list must hold PString pointers, because the
    // cast is unchecked.
    static std::vector<std::string> Sorted(PList& list) {
        std::vector<std::string> names;
        for (void* item : list) names.push_back(static_cast<PString*>(item)->String());
        std::sort(names.begin(), names.end());
        return names;
    }

    // For plain lists, which do not delete their items. An owning list must not be passed here,
    // since it would delete the same strings again. Emptying the list afterwards leaves no
    // dangling pointers in it.
    static void DeleteStrings(PList& list) {
        for (void* item : list) delete static_cast<PString*>(item);
        list.MakeEmpty();
    }

    TestFolder scratch_;
    std::string root_;
};

}  // namespace

TEST_F(PFileTest, OpeningSetsStatusKindAndAbsolutePath) {
    PFile file;
    EXPECT_EQ(file.InitCheck(), -1);
    EXPECT_EQ(file.SetTo(static_cast<const char*>(nullptr), 0), -1);
    EXPECT_EQ(file.InitCheck(), -1);
    EXPECT_EQ(file.SetTo("", 0), PFile::kStatusNotFound);  // never the current directory

    // Relative paths become absolute; "." and ".." steps go.
    std::string cwd = platform::CurrentDirectory();
    // The "./" step is dropped and "x/.." cancels out, so some/dir/./x/../name.txt ends as
    // some/dir/name.txt below the current directory.
    PFile relative("some/dir/./x/../name.txt", PFile::kModeRead);
    EXPECT_EQ(relative.Path(), (cwd + "/some/dir/name.txt").c_str());
    EXPECT_EQ(relative.Leaf(), "name.txt");

    // A folder opens with status 0 in each of these modes, kModeCreate included. A status of 0
    // therefore does not mean that there are bytes to read; Read and ReadAll answer with their own
    // status for folders.
    for (int mode : {PFile::kModeRead, PFile::kModeReadWrite, PFile::kModeCreate}) {
        PFile folder(root_.c_str(), mode);
        EXPECT_EQ(folder.InitCheck(), 0);
        EXPECT_TRUE(folder.IsDirectory());
        EXPECT_TRUE(folder.Exists());
        char byte;
        EXPECT_EQ(folder.Read(&byte, 1), PFile::kStatusIsDirectory);
        EXPECT_EQ(folder.ReadAll(nullptr, nullptr), PFile::kStatusIsDirectory);
    }

    // The failed opening is remembered: later calls return the same kStatusNotFound instead of a
    // plain -1.
    PFile missing(Path("missing.txt").c_str(), PFile::kModeRead);
    EXPECT_EQ(missing.InitCheck(), PFile::kStatusNotFound);
    EXPECT_FALSE(missing.Exists());
    char byte;
    EXPECT_EQ(missing.Read(&byte, 1), PFile::kStatusNotFound);
    EXPECT_EQ(missing.GetSize(), PFile::kStatusNotFound);

    // This mode never creates a file. The check has to come before the kModeCreate one below,
    // which brings missing.txt into being.
    PFile truncating(Path("missing.txt").c_str(), PFile::kModeTruncateExisting);
    EXPECT_EQ(truncating.InitCheck(), PFile::kStatusNotFound);

    PFile created(Path("missing.txt").c_str(), PFile::kModeCreate);
    EXPECT_EQ(created.InitCheck(), 0);
    EXPECT_TRUE(created.IsFile());
    EXPECT_EQ(created.GetSize(), 0);

    // Opens the file just created, this time from a folder and a name inside it. Unset then clears
    // the path, and reading reports kStatusNotFound as it does for a missing file.
    PFile inFolder(root_.c_str(), "missing.txt", PFile::kModeRead);
    EXPECT_EQ(inFolder.InitCheck(), 0);
    inFolder.Unset();
    EXPECT_EQ(inFolder.Path(), "");
    EXPECT_EQ(inFolder.Read(&byte, 1), PFile::kStatusNotFound);
}

TEST_F(PFileTest, ReadsWritesAndPositions) {
    PFile file(Path("data.bin").c_str(), PFile::kModeCreate);
    ASSERT_EQ(file.Write("abcdefgh", 8), 8);
    // The second argument selects the base: 0 is the start, 1 the current position, 2 the end.
    // From the end at 8, going back 3 gives 5.
    EXPECT_EQ(file.Seek(0, 2), 8);  // from the end: the size
    EXPECT_EQ(file.Seek(-3, 1), 5);

    char got[4] = {};
    EXPECT_EQ(file.ReadAt(1, got, 3), 3);
    EXPECT_EQ(std::string(got, 3), "bcd");
    EXPECT_EQ(file.Seek(0, 1), 5);  // ReadAt left the position alone
    // Overwrites the first byte, so the file now holds "Xbcdefgh", while the position stays at 5.
    EXPECT_EQ(file.WriteAt(0, "X", 1), 1);
    EXPECT_EQ(file.Seek(0, 1), 5);
    // Four bytes are asked for, but from position 5 of 8 only three remain. The short count is the
    // result, not an error.
    EXPECT_EQ(file.Read(got, 4), 3);  // only three bytes left
    EXPECT_EQ(std::string(got, 3), "fgh");

    EXPECT_EQ(file.Rewind(), 0);
    EXPECT_EQ(file.Read(got, 2), 2);
    EXPECT_EQ(std::string(got, 2), "Xb");
    // Cuts the file at the current position. The rewind and the two-byte read left that at 2, so
    // "Xb" is what remains.
    file.Truncate();
    EXPECT_EQ(file.GetSize(), 2);
    // A target before the start is refused.
    EXPECT_EQ(file.Seek(-1, 0), -1);

    // Positions beyond 4 GiB come back whole (a sparse file).
    const int64_t far = (int64_t{5} << 30) + 7;
    // The position is 5368709127. Squeezed into 32 bits it would come back as 1073741831, so
    // equality shows that the full width is kept. Seeking past the end is allowed, and the file
    // grows only with the write that follows.
    EXPECT_EQ(file.Seek(far, 0), far);
    ASSERT_EQ(file.Write("z", 1), 1);
    EXPECT_EQ(file.GetSize(), far + 1);
    EXPECT_EQ(file.Seek(0, 2), far + 1);
    char z = 0;
    EXPECT_EQ(file.ReadAt(far, &z, 1), 1);
    EXPECT_EQ(z, 'z');

    // Write-only and read-only handles refuse the other direction.
    PFile readOnly(Path("data.bin").c_str(), PFile::kModeRead);
    EXPECT_EQ(readOnly.Write("q", 1), -1);
    PFile writeOnly(Path("data.bin").c_str(), PFile::kModeWrite);
    EXPECT_EQ(writeOnly.Read(got, 1), -1);
}

// ReadAll hands out a block that the caller frees. It refuses empty files and files above a size
// limit, and on refusal it leaves the block pointer alone.
TEST_F(PFileTest, ReadAllChecksTheSize) {
    MakeFile("empty.txt");
    MakeFile("text.txt", "hello");
    {
        PFile file(Path("text.txt").c_str(), PFile::kModeReadWrite);
        EXPECT_EQ(file.ReadAll(nullptr, nullptr), 0);  // size check only
        uint8_t* block = nullptr;
        int32_t count = 0;
        ASSERT_EQ(file.ReadAll(&block, &count), 0);
        EXPECT_EQ(count, 5);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 5), "hello");
        std::free(block);

        file.Rewind();
        char* text = nullptr;
        ASSERT_EQ(file.ReadAllText(&text, &count), 0);
        EXPECT_STREQ(text, "hello");
        // The five letters fill indexes 0 to 4. Index 5 ends the string and index 6 is zero as
        // well, so the text is followed by at least two zero bytes.
        EXPECT_EQ(text[6], 0);
        std::free(text);
    }
    PFile empty(Path("empty.txt").c_str(), PFile::kModeRead);
    uint8_t* block = nullptr;
    // An empty file counts as a failure, so there is nothing to free. The count pointer may be
    // null even when a block is wanted.
    EXPECT_EQ(empty.ReadAll(&block, nullptr), -1);
    EXPECT_EQ(block, nullptr);

    {
        PFile big(Path("big.bin").c_str(), PFile::kModeCreate);
        // Writing one byte at offset kMaxReadAllSize makes the size kMaxReadAllSize + 1, the
        // smallest size that must be refused. The scope ends the writing object before the file is
        // opened for reading.
        ASSERT_EQ(big.WriteAt(PFile::kMaxReadAllSize, "x", 1), 1);  // one byte over, sparse
    }
    PFile big(Path("big.bin").c_str(), PFile::kModeRead);
    EXPECT_EQ(big.ReadAll(&block, nullptr), -1);
    EXPECT_EQ(block, nullptr);

    PFile missing(Path("none").c_str(), PFile::kModeRead);
    // The status from opening takes precedence over the general -1 for a bad size.
    EXPECT_EQ(missing.ReadAll(&block, nullptr), PFile::kStatusNotFound);
}

TEST(PFileMatching, WildcardsAndExtensions) {
    // Some rows fix rules that differ from common wildcards: "?" does not match a dot, and of two
    // stars at the end the second is not matched by nothing, so "a**" fails on "a" although "ab*"
    // accepts "ab". Case is ignored.
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*.txt", "notes.TXT", true},
        {"a?c", "a.c", false},
        {"a?c", "abc", true},
        {"ab*", "ab", true},
        {"a*c", "abcbc", true},
        {"a**", "a", false},
        {"a*c", "abcb", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"*.wav", "x.wav.bak", false},
        {"*b*d", "abcbd", true},
        {"T?ST", "test", true},
        {"*", ".hidden", true},
    };
    // Rows such as "a*c" on "abcbc" need backtracking. Stopping the star at the first c would
    // leave "bc" over; it has to take "bcb" so that the last c ends the text.
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
    EXPECT_FALSE(MatchWildcard(nullptr, "a"));

    // The pattern may be given with or without "*.". Only the ending is compared, without case,
    // and the dot is not required: "clipwav" matches "*.wav". "wav" is shorter than "wave" and
    // fails.
    struct Extension {
        const char* name;
        const char* pattern;
        bool match;
    } extensions[] = {
        {"clip.Wav", "*.wav", true}, {"wav", "*.wave", false},   {"clipwav", "*.wav", true},
        {"a.aiff", "aiff", true},    {"a.aif", "*.aiff", false}, {"x", "*", true},
    };
    for (const Extension& e : extensions)
        EXPECT_EQ(MatchesExtension(e.name, e.pattern), e.match) << e.name << " / " << e.pattern;
}

// Each entry stands for one rule: a capital extension, a hidden file, another type, a folder whose
// name looks like a file, a plain and a hidden folder, and a file one level down.
TEST_F(PFileTest, ListsFilesAndFolders) {
    MakeFile("a.wav");
    MakeFile("B.WAV");
    MakeFile(".hidden.wav");
    MakeFile("c.txt");
    MakeFolder("x.wav");
    MakeFolder("sub");
    MakeFolder(".dot");
    MakeFile("sub/inner.wav");

    PFile folder(root_.c_str(), PFile::kModeReadWrite);
    // The second argument chooses bare names (false) or full paths (true). Hidden files, folders
    // and files in subfolders are left out, which is why x.wav is missing from the result.
    TObjectList<PString*>* files = folder.GetFiles(PString("*.wav"), false);
    EXPECT_EQ(Sorted(*files), (std::vector<std::string>{"B.WAV", "a.wav"}));
    // The returned list owns its strings, so deleting the list releases them too.
    delete files;

    files = folder.GetFiles(PString("*"), true);
    EXPECT_EQ(Sorted(*files),
              (std::vector<std::string>{Path("B.WAV"), Path("a.wav"), Path("c.txt")}));
    delete files;

    // A pattern may name a subfolder.
    PList inner;
    // Collects into a list of the caller's. That list is a plain one, so the strings must be
    // deleted by hand afterwards.
    folder.CollectFiles(inner, PString("sub/*.WAV"), true);
    EXPECT_EQ(Sorted(inner), (std::vector<std::string>{Path("sub/inner.wav")}));
    DeleteStrings(inner);

    TObjectList<PString*>* folders = folder.GetSubdirectories(false);
    EXPECT_EQ(Sorted(*folders), (std::vector<std::string>{"sub", "x.wav"}));
    delete folders;
    PList full;
    folder.CollectSubdirectories(full, true, false);
    EXPECT_EQ(Sorted(full), (std::vector<std::string>{Path("sub"), Path("x.wav")}));
    DeleteStrings(full);

    EXPECT_TRUE(folder.HasSubdirectory());
    PFile sub(Path("sub").c_str(), PFile::kModeReadWrite);
    // sub holds only a file, so it has no folder to report.
    EXPECT_FALSE(sub.HasSubdirectory());

    // Entry by entry, hidden ones only when asked.
    for (bool hidden : {false, true}) {
        std::vector<std::string> names;
        PString name;
        bool isDirectory = false;
        // The first call starts the search and the later ones continue it; 0 means that an entry
        // was delivered. Unlike GetFiles, this search also reports folders, which are marked here
        // with a slash.
        for (int32_t r = folder.FindFirstEntry(name, "*.wav", &isDirectory, hidden); r == 0;
             r = folder.FindNextEntry(name, &isDirectory, hidden)) {
            names.push_back(std::string(name.String()) + (isDirectory ? "/" : ""));
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {"B.WAV", "a.wav", "x.wav/"};
        // A dot sorts before capital letters, so inserting at the front keeps the expected names
        // in sorted order.
        if (hidden) expected.insert(expected.begin(), ".hidden.wav");
        EXPECT_EQ(names, expected);
        EXPECT_EQ(folder.FindNextEntry(name, &isDirectory, hidden), -1);  // search closed
    }
    PString name;
    EXPECT_EQ(folder.FindFirstEntry(name, "*.none", nullptr, true), -1);

    // A file is no folder to list.
    PFile file(Path("c.txt").c_str(), PFile::kModeRead);
    EXPECT_EQ(file.FindFirstEntry(name, nullptr, nullptr, true), -1);
    // The result for a file is an empty list, not null, and it still has to be deleted.
    files = file.GetFiles(PString("*"), false);
    EXPECT_TRUE(files->IsEmpty());
    delete files;
}

TEST_F(PFileTest, DirectoryRecords) {
    MakeFile("one.txt", "12345");
    MakeFolder("two");
    PFile folder(root_.c_str(), PFile::kModeReadWrite);

    TArray<platform::FileFindRecord> records;
    ASSERT_EQ(folder.ReadDirectory(records), 0);
    // Two entries means that "." and ".." are not among the records.
    EXPECT_EQ(records.Count(), 2);
    EXPECT_GE(records.Capacity(), 128);
    EXPECT_EQ(records.GrowStep(), 256);
    // The records come in no fixed order, so the name decides which expectations apply.
    for (const platform::FileFindRecord& record : records) {
        if (std::string(record.name) == "one.txt") {
            EXPECT_EQ(record.size, 5u);
            EXPECT_EQ(record.attributes & platform::kFileAttributeDirectory, 0u);
        } else {
            EXPECT_STREQ(record.name, "two");
            EXPECT_NE(record.attributes & platform::kFileAttributeDirectory, 0u);
        }
    }

    platform::FileFindRecord record;
    // The name pattern ignores case, but the record carries the name as it is on disk.
    ASSERT_EQ(folder.FindFirstRecord("ONE.*", &record), 0);
    EXPECT_STREQ(record.name, "one.txt");
    EXPECT_EQ(folder.FindFirstRecord("three", &record), -1);

    PFile file(Path("one.txt").c_str(), PFile::kModeRead);
    // The failing call also clears the two records left from the earlier read, so old entries
    // cannot be taken for new ones.
    EXPECT_EQ(file.ReadDirectory(records), -1);
    EXPECT_EQ(records.Count(), 0);
}

TEST_F(PFileTest, MakeUniquePathFindsAFreeName) {
    MakeFile("take.wav");
    MakeFile("take(1).wav");
    PString path(Path("take.wav").c_str());
    EXPECT_EQ(MakeUniquePath(path), 0);
    EXPECT_EQ(path, Path("take(2).wav").c_str());

    PString free(Path("free.wav").c_str());
    // A name that is not in use comes back unchanged, also with 0.
    EXPECT_EQ(MakeUniquePath(free), 0);
    EXPECT_EQ(free, Path("free.wav").c_str());

    // The dot of a folder is no extension.
    MakeFolder("x.y");
    MakeFile("x.y/take");
    // The last dot in this path belongs to the folder x.y. Treating it as the start of an
    // extension would put the number into the folder name.
    PString noDot((root_ + "/x.y/take").c_str());
    EXPECT_EQ(MakeUniquePath(noDot), 0);
    EXPECT_EQ(noDot, (root_ + "/x.y/take(1)").c_str());

    // A dangling symbolic link exists too.
    std::filesystem::create_symlink(Path("nowhere"), Path("link.txt"));
    PString link(Path("link.txt").c_str());
    EXPECT_EQ(MakeUniquePath(link), 0);
    EXPECT_EQ(link, Path("link(1).txt").c_str());
}

TEST_F(PFileTest, MakeUniquePathNeverHandsBackATakenName) {
    MakeFolder("full");
    MakeFile("full/a.txt");
    // The plain name and the numbers 1 to 300 are all in use. The search has a limit and gives up
    // here instead of trying 301.
    for (int n = 1; n <= 300; ++n) MakeFile("full/a(" + std::to_string(n) + ").txt");
    PString path(Path("full/a.txt").c_str());
    EXPECT_EQ(MakeUniquePath(path), -1);
    // The path is emptied on failure, so a caller that ignores the status does not go on to
    // overwrite the original file.
    EXPECT_EQ(path, "");
}

TEST_F(PFileTest, CreateDirectoryPathMakesMissingParentsAndReportsFailure) {
    MakeFolder("a");
    // Only a exists so far; b and c are both made by this one call.
    EXPECT_EQ(CreateDirectoryPath((root_ + "/a/b/c").c_str()), 0);
    EXPECT_TRUE(IsDirectoryPath(Path("a/b/c").c_str()));
    // A backslash is an ordinary character in a Linux file name.
    EXPECT_EQ(CreateDirectoryPath((root_ + "/a/b\\d").c_str()), 0);
    EXPECT_TRUE(IsDirectoryPath(Path("a/b\\d").c_str()));
    // Had the backslash been taken as a separator, a folder d would now exist inside a/b.
    EXPECT_FALSE(IsDirectoryPath(Path("a/b/d").c_str()));
    EXPECT_EQ(CreateDirectoryPath(Path("a/b/c/").c_str()), 0);  // exists already

    MakeFile("file");
    EXPECT_EQ(CreateDirectoryPath(Path("file").c_str()), -1);  // a file in the way
    // A file cannot serve as a parent, so nothing is created below it.
    EXPECT_EQ(CreateDirectoryPath(Path("file/sub").c_str()), -1);
    EXPECT_FALSE(IsDirectoryPath(Path("file/sub").c_str()));
    EXPECT_EQ(CreateDirectoryPath(nullptr), -1);
    EXPECT_EQ(CreateDirectoryPath(""), -1);
}

TEST_F(PFileTest, DeleteContentsEmptiesATreeWithoutFollowingLinks) {
    MakeFolder("top/one/two");
    MakeFile("top/f.txt");
    MakeFile("top/.hidden");
    MakeFile("top/one/g.txt");
    MakeFile("top/one/two/h.txt");
    MakeFolder("outside");
    MakeFile("outside/keep.txt", "keep");
    // The link sits inside the tree, but its target is a sibling of top. Removing the link must
    // not touch what it points to.
    std::filesystem::create_directory_symlink(Path("outside"), Path("top/one/link"));

    PFile top(Path("top").c_str(), PFile::kModeReadWrite);
    EXPECT_EQ(top.DeleteContents(), 0);
    EXPECT_TRUE(IsDirectoryPath(Path("top").c_str()));
    // A fresh object looks at the folder again. The null pattern accepts any name and the last
    // argument includes hidden entries, so -1 means that the folder is really empty and .hidden is
    // gone too.
    PFile check(Path("top").c_str(), PFile::kModeReadWrite);
    PString name;
    EXPECT_EQ(check.FindFirstEntry(name, nullptr, nullptr, true), -1);
    EXPECT_EQ(Content("outside/keep.txt"), "keep");

    PFile file(Path("outside/keep.txt").c_str(), PFile::kModeRead);
    EXPECT_EQ(file.DeleteContents(), -1);
}

TEST_F(PFileTest, DeleteFilesAndEmptyFolders) {
    MakeFile("gone.txt", "x");
    PFile file(Path("gone.txt").c_str(), PFile::kModeReadWrite);
    EXPECT_EQ(file.Delete(), 0);
    EXPECT_FALSE(file.Exists());
    // The status describes the opening and stays 0 after the file is deleted; Exists is the call
    // that notices.
    EXPECT_EQ(file.InitCheck(), 0);
    EXPECT_FALSE(platform::PathExists(Path("gone.txt")));

    MakeFolder("full");
    MakeFile("full/inside.txt");
    PFile full(Path("full").c_str(), PFile::kModeReadWrite);
    EXPECT_EQ(full.Delete(), -1);  // not empty
    EXPECT_TRUE(full.Exists());
    PFile inside(Path("full/inside.txt").c_str(), PFile::kModeRead);
    EXPECT_EQ(inside.Delete(), 0);
    // The same object that failed before now succeeds, since a refused Delete leaves it usable.
    EXPECT_EQ(full.Delete(), 0);
    EXPECT_FALSE(IsDirectoryPath(Path("full").c_str()));

    PFile missing(Path("missing").c_str(), PFile::kModeRead);
    EXPECT_EQ(missing.Delete(), PFile::kStatusNotFound);
}

// After a successful rename or move the object refers to the new place and can be read at once.
// After a refused one it keeps its old path.
TEST_F(PFileTest, RenameAndMoveReopenTheObject) {
    MakeFile("old.txt", "old");
    PFile file(Path("old.txt").c_str(), PFile::kModeRead);
    EXPECT_EQ(file.Rename("new.txt"), 0);
    EXPECT_EQ(file.Path(), Path("new.txt").c_str());
    EXPECT_TRUE(file.IsFile());
    char got[3];
    EXPECT_EQ(file.Read(got, 3), 3);
    EXPECT_FALSE(platform::PathExists(Path("old.txt")));

    // Renaming onto an existing entry replaces nothing.
    MakeFile("taken.txt", "taken");
    EXPECT_EQ(file.Rename("taken.txt"), -1);
    EXPECT_EQ(file.Path(), Path("new.txt").c_str());
    EXPECT_EQ(Content("taken.txt"), "taken");
    EXPECT_EQ(Content("new.txt"), "old");
    // The new name must stay within the folder; one that leads out of it is refused.
    EXPECT_EQ(file.Rename("../escape.txt"), -1);

    MakeFolder("dest");
    PFile moving(Path("new.txt").c_str(), PFile::kModeRead);
    // The slash at the end of the target does not end up doubled in the new path.
    EXPECT_EQ(moving.MoveToDirectory((root_ + "/dest/").c_str()), 0);
    EXPECT_EQ(moving.Path(), Path("dest/new.txt").c_str());
    EXPECT_EQ(Content("dest/new.txt"), "old");

    // Folders move too.
    MakeFolder("box/inner");
    PFile box(Path("box").c_str(), PFile::kModeReadWrite);
    EXPECT_EQ(box.Rename("crate"), 0);
    EXPECT_TRUE(box.IsDirectory());
    EXPECT_TRUE(IsDirectoryPath(Path("crate/inner").c_str()));
}

TEST_F(PFileTest, CreatesFilesAndFoldersInsideAFolder) {
    PFile folder(root_.c_str(), PFile::kModeReadWrite);
    PFile created;
    // The second argument receives the new file, already open for writing. With null the file is
    // still created, and only the object is left out.
    EXPECT_EQ(folder.CreateFileIn("made.txt", &created), 0);
    EXPECT_TRUE(created.IsFile());
    EXPECT_EQ(created.Write("m", 1), 1);
    EXPECT_EQ(folder.CreateFileIn("temp.txt", nullptr), 0);
    EXPECT_TRUE(platform::PathExists(Path("temp.txt")));

    PFile sub;
    EXPECT_EQ(folder.CreateSubdirectory("sub", &sub), 0);
    EXPECT_TRUE(sub.IsDirectory());
    EXPECT_EQ(folder.CreateSubdirectory("sub", nullptr), -1);  // exists
    EXPECT_EQ(folder.CreateFileIn("sub", nullptr), -1);        // a folder of that name

    PFile file(Path("made.txt").c_str(), PFile::kModeRead);
    EXPECT_EQ(file.CreateFileIn("x", nullptr), PFile::kStatusNotDirectory);
    EXPECT_EQ(file.CreateSubdirectory("x", nullptr), PFile::kStatusNotDirectory);
    PFile missing(Path("missing").c_str(), PFile::kModeRead);
    // A missing path gives the same kStatusNotDirectory as a file does, not kStatusNotFound.
    EXPECT_EQ(missing.CreateFileIn("x", nullptr), PFile::kStatusNotDirectory);
    PFile unset;
    // An object that never had a path can be given one this way, and its status then becomes 0.
    unset.ReopenHandle(root_.c_str(), PFile::kModeReadWrite);
    EXPECT_TRUE(unset.IsDirectory());
    EXPECT_EQ(unset.InitCheck(), 0);
}

TEST_F(PFileTest, InfoCopiesAndDirectoryTests) {
    MakeFile("info.txt", "abc");
    // The starting values of -1 and 0 differ from the expected results, so an output left
    // unwritten is noticed.
    int isDirectory = -1;
    int64_t size = -1;
    uint32_t created = 0, modified = 0;
    ASSERT_TRUE(GetFileInfo(Path("info.txt").c_str(), &isDirectory, &size, &created, &modified));
    EXPECT_EQ(isDirectory, 0);
    EXPECT_EQ(size, 3);
    EXPECT_GT(modified, 0u);
    EXPECT_GT(created, 0u);
    // Outputs passed as null are skipped, so a caller can ask for the folder flag alone.
    ASSERT_TRUE(GetFileInfo(root_.c_str(), &isDirectory, nullptr, nullptr, nullptr));
    EXPECT_EQ(isDirectory, 1);
    EXPECT_FALSE(GetFileInfo(Path("missing").c_str(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(GetFileInfo(nullptr, nullptr, nullptr, nullptr, nullptr));

    MakeFolder("into");
    // The last argument set to true refuses to replace an existing file. The first copy succeeds
    // because into is empty, the second fails, and the later one with false replaces "abc" by
    // "newer".
    EXPECT_TRUE(CopyFileToFolder(Path("info.txt").c_str(), Path("into").c_str(), true));
    EXPECT_EQ(Content("into/info.txt"), "abc");
    EXPECT_FALSE(CopyFileToFolder(Path("info.txt").c_str(), Path("into").c_str(), true));
    MakeFolder("other");
    MakeFile("other/info.txt", "newer");
    EXPECT_TRUE(CopyFileToFolder(Path("other/info.txt").c_str(), Path("into").c_str(), false));
    EXPECT_EQ(Content("into/info.txt"), "newer");
    EXPECT_FALSE(CopyFileToFolder(Path("missing").c_str(), Path("into").c_str(), false));

    MakeFolder("again");
    // This variant has no such switch: an existing target always makes it fail.
    EXPECT_TRUE(CopyToFolder(Path("info.txt").c_str(), Path("again").c_str()));
    EXPECT_EQ(Content("again/info.txt"), "abc");
    EXPECT_FALSE(CopyToFolder(Path("info.txt").c_str(), Path("again").c_str()));  // exists

    std::filesystem::create_directory_symlink(Path("into"), Path("linked"));
    EXPECT_TRUE(IsDirectoryPath(Path("into").c_str()));
    // A link to a folder does not count as a folder, although its target does.
    EXPECT_FALSE(IsDirectoryPath(Path("linked").c_str()));
    EXPECT_FALSE(IsDirectoryPath(Path("info.txt").c_str()));
    EXPECT_FALSE(IsDirectoryPath(Path("missing/deeper").c_str()));
    EXPECT_FALSE(IsDirectoryPath(nullptr));

    // An array rather than a pointer to a literal, because the text is changed in place.
    char text[] = "a/b/c";
    ToBackslashes(text);
    EXPECT_STREQ(text, "a\\b\\c");
}

TEST(PFileText, ConversionsRoundTrip) {
    PFile file;
    // The literal is split because e is a hex digit: written in one piece, \x9Fe would be read as
    // a single escape. The last character takes four bytes here and a surrogate pair, two char16_t
    // units, in the wide text.
    const char* text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x8E\xB9";
    const char16_t* wide = file.ToWide(text);
    EXPECT_EQ(std::u16string(wide), u"Gr\u00FC\u00DFe \U0001F3B9");
    EXPECT_STREQ(file.ToNarrow(wide), text);
    EXPECT_STREQ(file.ToNarrow(file.ToWide("")), "");
}
