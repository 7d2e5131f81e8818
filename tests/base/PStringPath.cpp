/*
 * Exercises PString's path and file-name operations: cutting a path into parent and leaf,
 * classifying its root, and replacing, encoding or listing characters that file names may not
 * hold. The path tables expect '/' to separate folders, so backslashes and drive letters count as
 * ordinary text there. Encoding swaps a forbidden character for a similar-looking UTF-8 one that
 * decoding can turn back, whereas SafeFileName writes underscores and loses the original.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/strings/PString.h"
#include "platform/Folders.h"

namespace {

std::string Text(const PString& s) {
    return s.String();
}

// ---- path cuts ----

struct CutCase {
    const char* path;
    const char* parent;
    const char* leaf;
};

class PStringPathCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(PStringPathCut, ParentAndLeaf) {
    const CutCase& c = GetParam();
    PString path(c.path);
    EXPECT_EQ(Text(path.ParentPath()), c.parent) << c.path;
    EXPECT_EQ(Text(path.Leaf()), c.leaf) << c.path;
}

// Both halves come from the last slash, which belongs to neither, so dir/sub/ gives dir/sub and an
// empty leaf. Without a slash the parent is empty and the leaf is the whole text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PStringPathCut,
    ::testing::Values(CutCase{"/home/u/file.txt", "/home/u", "file.txt"},
                      CutCase{"/file", "/", "file"},  // the root is a folder part
                      CutCase{"/", "/", ""}, CutCase{"file.txt", "", "file.txt"},
                      CutCase{"dir/sub/", "dir/sub", ""}, CutCase{"", "", ""},
                      // A backslash is an ordinary file-name character here.
                      CutCase{"dir/a\\b", "dir", "a\\b"}, CutCase{"C:\\x", "", "C:\\x"}));

TEST(PStringPath, RootsAndKinds) {
    EXPECT_EQ(Text(PString("/x/y").PathRoot()), "/");
    // A relative path still reports "/" as its root. For a network path the root ends after the
    // server name and leaves out the share.
    EXPECT_EQ(Text(PString("relative/x").PathRoot()), "/");
    EXPECT_EQ(Text(PString("//server/share/x").PathRoot()), "//server");
    EXPECT_EQ(Text(PString("//server").PathRoot()), "//server");

    struct Case {
        const char* path;
        bool absolute, root, network;
    };
    // Two leading slashes make a network path, so "//" is absolute but not a root path. Local is
    // the exact opposite of network, which makes even the empty text local.
    for (const Case& c : {Case{"/", true, true, false}, Case{"/x", true, false, false},
                          Case{"x", false, false, false}, Case{"", false, false, false},
                          Case{"//", true, false, true}, Case{"//s/x", true, false, true},
                          Case{"C:", false, false, false}, Case{"\\x", false, false, false}}) {
        PString p(c.path);
        EXPECT_EQ(p.IsAbsolutePath(), c.absolute) << c.path;
        EXPECT_EQ(p.IsRootPath(), c.root) << c.path;
        EXPECT_EQ(p.IsNetworkPath(), c.network) << c.path;
        EXPECT_EQ(p.IsLocalPath(), !c.network) << c.path;
        EXPECT_FALSE(p.IsDriveRoot()) << c.path;
    }
}

TEST(PStringPath, SeparatorBuildsPaths) {
    EXPECT_EQ(std::string(PString::PathSeparator()), std::string(1, platform::kPathSeparator));
    PString path = PString("dir") + PString::PathSeparator() + "name";
    EXPECT_EQ(Text(path.ParentPath()), "dir");
    EXPECT_EQ(Text(path.Leaf()), "name");
}

// ---- file names ----

TEST(PStringFileName, SafeFileNameReplacesForbiddenCharacters) {
    EXPECT_EQ(Text(PString("a:b?c").SafeFileName()), "a_b_c");
    // Ten forbidden punctuation characters and two control characters give twelve underscores; the
    // dot is kept.
    EXPECT_EQ(Text(PString("/\\:*?\"|<>`\x01\x1F.").SafeFileName()), "____________.");
    EXPECT_EQ(Text(PString("caf\xC3\xA9 #1").SafeFileName()), "caf\xC3\xA9 #1");
}

struct LookAlikeCase {
    char character;
    const char* replacement;
};

class PStringLookAlike : public ::testing::TestWithParam<LookAlikeCase> {};

TEST_P(PStringLookAlike, EncodesAndDecodes) {
    const LookAlikeCase& c = GetParam();
    // Starting from a std::string matters: adding a char to a bare literal would move the pointer
    // instead of appending.
    std::string plain = std::string("a") + c.character + "b";
    std::string encoded = std::string("a") + c.replacement + "b";
    EXPECT_EQ(Text(PString(plain.c_str()).EncodeFileName()), encoded);
    EXPECT_EQ(Text(PString(encoded.c_str()).DecodeFileName()), plain);
    // Paths keep their backslashes; everything else is encoded as for names.
    std::string path = c.character == '\\' ? plain : encoded;
    EXPECT_EQ(Text(PString(plain.c_str()).EncodePath()), path);
}

// The replacement for '|' takes two bytes and the others three, so encoding lengthens the text:
// a|b grows from three bytes to four.
INSTANTIATE_TEST_SUITE_P(
    Table, PStringLookAlike,
    ::testing::Values(LookAlikeCase{'"', "\xE2\x80\x9D"}, LookAlikeCase{'*', "\xE2\x81\x8E"},
                      LookAlikeCase{'/', "\xE2\xA7\xB8"}, LookAlikeCase{':', "\xEA\x9E\x89"},
                      LookAlikeCase{'<', "\xEF\xBC\x9C"}, LookAlikeCase{'>', "\xEF\xBC\x9E"},
                      LookAlikeCase{'?', "\xE2\x81\x87"}, LookAlikeCase{'\\', "\xE2\xA7\xB9"},
                      LookAlikeCase{'`', "\xEF\xBD\x80"}, LookAlikeCase{'|', "\xC7\x80"}));

TEST(PStringFileName, EncodingLeavesOtherTextAlone) {
    // Control characters have no look-alike and become underscores, so decoding cannot bring them
    // back.
    EXPECT_EQ(Text(PString("a\tb\x1F").EncodeFileName()), "a_b_");
    EXPECT_EQ(Text(PString("caf\xC3\xA9").EncodeFileName()), "caf\xC3\xA9");
    // A cut-off sequence is not a look-alike.
    EXPECT_EQ(Text(PString("x\xE2\xA7").DecodeFileName()), "x\xE2\xA7");
    std::string all = "/\\:*?\"|<>`name";
    EXPECT_EQ(Text(PString(all.c_str()).EncodeFileName().DecodeFileName()), all);
}

TEST(PStringFileName, ListsForbiddenCharactersInSetOrder) {
    PString out("stale");
    // The list follows a fixed order, not the order in the text, and replaces what the output
    // held. With nothing to report the output is emptied.
    EXPECT_TRUE(PString("a?b:c").ListInvalidFileNameChars(out));
    EXPECT_EQ(Text(out), "':', '?'");
    EXPECT_FALSE(PString("abc").ListInvalidFileNameChars(out));
    EXPECT_EQ(Text(out), "");

    // The path variant accepts '/', ':' and '\\', which the file-name variant reports.
    EXPECT_TRUE(PString("/a:b\\c?`").ListInvalidPathChars(out));
    EXPECT_EQ(Text(out), "'?', '`'");
    EXPECT_FALSE(PString("/a:b\\c").ListInvalidPathChars(out));
    EXPECT_TRUE(PString("a\tb").ListInvalidPathChars(out));
    EXPECT_EQ(Text(out), "'\t'");

    // The output may be the string being searched, so its characters must be examined before the
    // result overwrites them.
    PString self("x|y");
    EXPECT_TRUE(self.ListInvalidFileNameChars(self));
    EXPECT_EQ(Text(self), "'|'");
}

}  // namespace
