/*
 * Checks reading and writing of comma-separated text files. When reading, the header line is taken
 * on opening, the field readers then move along the current line, and NextLine goes on to the
 * following one. When writing, the text is collected in memory and reaches the disk only on
 * closing. The helpers write and read whole files in binary mode, so the tests see the exact line
 * ends.
 */
#include "base/files/PTextFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TestFolder.h"

namespace {

// In the running test's own folder, which goes with everything in it when the test ends.
std::string TempPath(const std::string& name) {
    return TestFolder::OfCurrentTest().File(name);
}

std::string WriteText(const std::string& name, const std::string& text) {
    std::string path = TempPath(name);
    // The unnamed stream is destroyed at the end of this statement, which closes the file, so its
    // contents are complete before a test opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

// A file that cannot be opened reads as an empty text, the same as an empty file.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A run leaves nothing in the temporary folder: each test writes into a folder of its own.
TEST(PTextFile, TheTestsFilesLieInAFolderOfTheTestsOwn) {
    const std::string path = WriteText("table.csv", "a;b\n");
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    EXPECT_EQ(folder, std::filesystem::path(TestFolder::OfCurrentTest().Path()));
    EXPECT_NE(folder, std::filesystem::path(::testing::TempDir()).lexically_normal());
    // The slash is added because TempDir() is usually spelled with one at its end, and without it
    // the two texts would differ for that reason alone.
    EXPECT_NE(folder.string() + "/", ::testing::TempDir());
}

TEST(PTextFile, HeaderRowsAndLineEnds) {
    // The second argument chooses the mode: false reads, true writes.
    PTextFile file(WriteText("a.csv", "a,b\r\n1,2\r\n"), false);
    ASSERT_EQ(file.Status(), 0);
    EXPECT_STREQ(file.Header().String(), "a,b");
    EXPECT_FLOAT_EQ(file.ReadFloat(), 1.0f);
    EXPECT_FLOAT_EQ(file.ReadFloat(), 2.0f);
    EXPECT_FALSE(file.NextLine());
    // Past the end every reader answers empty values.
    EXPECT_FLOAT_EQ(file.ReadFloat(), 0.0f);
    EXPECT_EQ(file.ReadInt(), 0);
    EXPECT_TRUE(file.ReadString().IsEmpty());
    EXPECT_TRUE(file.ReadLine().IsEmpty());
}

// The field readers do not cross a line end. After 1 and 2 they keep answering 0 until NextLine is
// called, and only then comes 3.
TEST(PTextFile, NumberAtTheEndOfALineIsZeroNotTheNextLinesFirst) {
    PTextFile file(WriteText("b.csv", "h\n1,2\n3,4\n"), false);
    EXPECT_FLOAT_EQ(file.ReadFloat(), 1.0f);
    EXPECT_FLOAT_EQ(file.ReadFloat(), 2.0f);
    EXPECT_FLOAT_EQ(file.ReadFloat(), 0.0f);
    EXPECT_EQ(file.ReadInt(), 0);
    ASSERT_TRUE(file.NextLine());
    EXPECT_FLOAT_EQ(file.ReadFloat(), 3.0f);
    EXPECT_EQ(file.ReadInt(), 4);
}

TEST(PTextFile, FieldsAndSeparators) {
    struct Case {
        const char* line;
        float first;
        float second;
    };
    const Case cases[] = {
        {"  3.5  ,7", 3.5f, 7.0f},   // blanks around a field
        {"1;2", 1.0f, 0.0f},         // a semicolon is no separator
        {"\t-2e1,x", -20.0f, 0.0f},  // text that is no number is 0
        {"nan,inf", 0.0f, 0.0f},     // nor are values that are not finite
        {",5", 0.0f, 5.0f},          // an empty field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The first line is used up as the header, so the line under test is the first data line.
        PTextFile file(WriteText("c.csv", std::string("h\n") + c.line + "\n"), false);
        EXPECT_FLOAT_EQ(file.ReadFloat(), c.first);
        EXPECT_FLOAT_EQ(file.ReadFloat(), c.second);
    }
}

TEST(PTextFile, BlankLinesAndHighBytesBreakLines) {
    // Blank lines are skipped both after the header and between rows, so a single NextLine leads
    // from 1 to 2.
    PTextFile file(WriteText("d.csv", "h\r\n\r\n\n1\n\n\n2\n"), false);
    EXPECT_EQ(file.ReadInt(), 1);
    ASSERT_TRUE(file.NextLine());
    EXPECT_EQ(file.ReadInt(), 2);
    EXPECT_FALSE(file.NextLine());

    // The two bytes of the accented letter end the line, so the header is cut to "Fr" and the rest
    // becomes a line of its own.
    PTextFile accented(WriteText("e.csv", "Fr\xc3\xa9quence,a\n1\n"), false);
    EXPECT_STREQ(accented.Header().String(), "Fr");
    EXPECT_STREQ(accented.ReadLine().String(), "quence,a");
    // ReadLine has already moved on to the next line, so no NextLine is needed before this.
    EXPECT_EQ(accented.ReadInt(), 1);
}

TEST(PTextFile, QuotedAndPlainStrings) {
    PTextFile file(WriteText("f.csv", "h\n\"a,b\" , c\n\"say \"\"hi\"\"\",\"x\\\"y\"\n"), false);
    EXPECT_STREQ(file.ReadString().String(), "a,b");
    EXPECT_STREQ(file.ReadString().String(), "c");
    ASSERT_TRUE(file.NextLine());
    // Only the outer quotes are removed. Doubled quotes and backslashes inside the field are
    // handed over as they stand.
    EXPECT_STREQ(file.ReadString().String(), "say \"\"hi\"\"");
    EXPECT_STREQ(file.ReadString().String(), "x\\\"y");
}

TEST(PTextFile, IntegersAreDecimalAndClamped) {
    PTextFile file(WriteText("g.csv", "h\n012,99999999999,-99999999999,0x10\n"), false);
    // A leading zero does not mean octal, which would give 10 here.
    EXPECT_EQ(file.ReadInt(), 12);
    EXPECT_EQ(file.ReadInt(), INT32_MAX);
    EXPECT_EQ(file.ReadInt(), INT32_MIN);
    EXPECT_EQ(file.ReadInt(), 0);
}

TEST(PTextFile, MissingAndEmptyFiles) {
    PTextFile missing(TempPath("none.csv"), false);
    // Opening does not throw. The failure shows in the status, and the readers stay usable and
    // answer empty values.
    EXPECT_NE(missing.Status(), 0);
    EXPECT_TRUE(missing.Header().IsEmpty());
    EXPECT_FLOAT_EQ(missing.ReadFloat(), 0.0f);
    EXPECT_FALSE(missing.NextLine());

    PTextFile empty(WriteText("empty.csv", ""), false);
    EXPECT_EQ(empty.Status(), PTextFile::kStatusEmpty);
}

TEST(PTextFile, WriteModeCollectsAndWritesOnClose) {
    std::string path = TempPath("out.csv");
    // Removes any earlier output, which would otherwise be found by the check before closing.
    std::remove(path.c_str());
    {
        // The inner block ends the object's life, and its destructor writes the file.
        PTextFile file(path, true);
        file.WriteFloat(0.5f);
        file.EndLine();
        file.WriteChar('x');
        file.WriteQuoted("a b");
        file.WriteLine("end");
        EXPECT_EQ(ReadText(path), "");  // nothing before close
    }
    // The number and the single character are each followed by a comma, the quoted text is not,
    // and lines end with a carriage return and a line feed.
    EXPECT_EQ(ReadText(path), "0.500000,\r\nx,\"a b\"end\r\n");

    PTextFile failing(TempPath("no_such_folder/out.csv"), true);
    failing.WriteLine("x");
    // The folder does not exist, and the failure is reported when the collected text is to be
    // written.
    EXPECT_EQ(failing.Close(), -1);
    EXPECT_EQ(failing.Close(), 0);  // only the first close writes
}
