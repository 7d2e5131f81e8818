/*
 * Reads musical tunings in the TUN and SCL formats and compares the resulting frequency of single
 * notes with values worked out here. Texts go straight to ReadTunText and ReadSclText; the last
 * test goes through files, where the extension picks the reader. A reader returns 0 and fills the
 * table, or returns -1 with a message and leaves the table as it was. TUN gives cents above a base
 * frequency for each note, while SCL gives the steps of one period, which repeats up and down from
 * note 60.
 */
#include "platform/TuningFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "tests/support/TestFolder.h"

namespace platform {
namespace {

// Note 69 is 440 Hz and each step is a twelfth of an octave, so note 60 comes to about 261.63 Hz.
double EqualTemperament(int32_t note) {
    return 440.0 * std::exp2((note - 69) / 12.0);
}

// A table that a failed read must leave alone.
TuningTable Untouched() {
    TuningTable table;
    table.frequencies[0] = 123.0;
    table.description = "before";
    return table;
}

// The path lies in the folder of the running test, so tests do not meet each other's files.
std::string TempPath(const char* name) {
    return TestFolder::OfCurrentTest().File(name);
}

// Binary mode writes the bytes as given, with no change to line ends.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

}  // namespace

TEST(TuningFiles, TunTuningAndExactTuning) {
    // [Tuning] cents count from 8.1757989156 Hz; unlisted notes keep equal temperament.
    TuningTable table;
    std::string error;
    // Note 69 would be at 6900 cents, so 6950 raises it by 50 cents, from 440 to about 452.89 Hz.
    // The text also mixes "\r\n" ends, upper and lower case keys, and "=" with and without spaces.
    ASSERT_EQ(ReadTunText("; comment\r\n[Tuning]\r\nnote 69 = 6950\r\nNote 0=0\r\n", table, &error),
              0)
        << error;
    EXPECT_NEAR(table.frequencies[69], EqualTemperament(69) * std::exp2(50.0 / 1200.0), 1e-6);
    EXPECT_NEAR(table.frequencies[0], kTunDefaultBaseFrequency, 1e-9);
    EXPECT_NEAR(table.frequencies[60], EqualTemperament(60), 1e-6);
    EXPECT_TRUE(table.description.empty());

    // [Exact Tuning] wins over [Tuning] and has its own base frequency, in any order.
    const char* exact =
        "[Exact Tuning]\nBaseFreq = 10.0\nnote 1 = 1200.0 ; an octave\n"
        "[Info]\nName= \"x = y\"\n[Tuning]\nnote 1=0\nnote 2=0\n";
    // Note 1 is 1200 cents above 10 Hz, so 20 Hz, and its later [Tuning] entry does not override
    // that. Note 2 stands only in [Tuning] and counts from that section's base. Note 3 stands in
    // neither and takes equal steps from the exact base. The "=" inside the quoted name must not
    // upset the key.
    ASSERT_EQ(ReadTunText(exact, table, &error), 0) << error;
    EXPECT_NEAR(table.frequencies[1], 20.0, 1e-9);
    EXPECT_NEAR(table.frequencies[2], kTunDefaultBaseFrequency, 1e-9);
    EXPECT_NEAR(table.frequencies[3], 10.0 * std::exp2(3.0 / 12.0), 1e-9);
}

TEST(TuningFiles, SclRatiosCentsAndPeriod) {
    // A just major triad scale of three degrees repeating at 2/1, from note 60 = middle C.
    const char* text = "! triad.scl\n!\nJust triad  \n 3\n!\n5/4 major third\n3/2\n2\n";
    TuningTable table;
    std::string error;
    ASSERT_EQ(ReadSclText(text, table, &error), 0) << error;
    EXPECT_EQ(table.description, "Just triad");
    const double c = kScaleReferenceFrequency;
    EXPECT_NEAR(table.frequencies[60], c, 1e-9);
    EXPECT_NEAR(table.frequencies[61], c * 1.25, 1e-9);
    EXPECT_NEAR(table.frequencies[62], c * 1.5, 1e-9);
    EXPECT_NEAR(table.frequencies[63], c * 2.0, 1e-9);
    // Note 59 is one step below the start, so it takes the last degree before the period, 3/2, one
    // octave down. Note 57 is three steps down, a whole period, so exactly half.
    EXPECT_NEAR(table.frequencies[59], c * 1.5 / 2.0, 1e-9);
    EXPECT_NEAR(table.frequencies[57], c / 2.0, 1e-9);

    // Twelve degrees of 100.0 cents are equal temperament; the description may be empty.
    std::string et = "\n12\n";
    // The decimal point makes a pitch cents: "100.0" is a semitone, while "100" would be the ratio
    // 100/1.
    for (int32_t i = 1; i <= 12; ++i) et += std::to_string(i * 100) + ".0\n";
    ASSERT_EQ(ReadSclText(et, table, &error), 0) << error;
    EXPECT_TRUE(table.description.empty());
    for (int32_t n : {0, 60, 69, 127}) {
        // The tolerance grows with the frequency, because notes 0 and 127 lie about a factor of
        // 1500 apart.
        EXPECT_NEAR(table.frequencies[n], EqualTemperament(n), EqualTemperament(n) * 1e-9) << n;
    }
}

TEST(TuningFiles, MalformedTextIsRefusedWithAMessage) {
    // Over the length limit for a line, although the digits alone would read as a number.
    std::string longLine = "[Tuning]\nnote 1 = " + std::string(5000, '1') + "\n";
    std::string manyLines = "[Tuning]\n" + std::string(kMaxTuningLines + 1, '\n');
    std::string manyDegrees = "x\n5000\n";
    // One byte over the limit. Blanks hold nothing else to complain of, so the message must come
    // from the size check.
    std::string huge(static_cast<size_t>(kMaxTuningFileBytes) + 1, ' ');
    struct Case {
        bool scl;
        std::string text;
        const char* message;
    };
    // Messages count lines from 1, comments included, and name a note when the text is well formed
    // but the frequency is not usable. A step of 100000 cents puts note 0 sixty steps down, at
    // 2^-5000 of the reference, which is zero in a double; the tiny ratio overflows upwards
    // instead. The text with a zero byte needs its length of 21, or the string would end at that
    // byte.
    const Case cases[] = {
        {false, "", "no [Tuning] or [Exact Tuning] section"},
        {false, "note 1 = 5\n", "no [Tuning] or [Exact Tuning] section"},
        {false, "[Tuning\nnote 1=0\n", "line 1: section header without ']'"},
        {false, "[Tuning]\nnote 1\n", "line 2: expected key = value"},
        {false, "[Tuning]\nnote x = 0\n", "line 2: bad note number"},
        {false, "[Tuning]\nnote 1x = 0\n", "line 2: bad note number"},
        {false, "[Tuning]\nnote 1 = abc\n", "line 2: not a number"},
        {false, "[Tuning]\nnote 1 = 1e999\n", "line 2: not a number"},
        {false, "[Tuning]\nnote 1 = nan\n", "line 2: not a number"},
        {false, "[Tuning]\nnote 1 = 12 34\n", "line 2: not a number"},
        {false, "[Exact Tuning]\nBaseFreq = -3\n",
         "line 2: base frequency must be a positive number"},
        {false, "[Exact Tuning]\nBaseFreq = 0\n",
         "line 2: base frequency must be a positive number"},
        {false, "[Tuning]\nnote 5 = 1e7\n", "note 5: frequency out of range"},
        {false, "[Tuning]\nnote 5 = -1e7\n", "note 5: frequency out of range"},
        {false, std::string("[Tuning]\nnote 1 = 0\0\n", 21), "not a text file"},
        {false, longLine, "line 2: line too long"},
        {false, manyLines, "too many lines"},
        {false, huge, "file too large"},
        {true, "", "missing note count"},
        {true, "! only comments\n", "missing note count"},
        {true, "desc\n", "missing note count"},
        {true, "desc\n\n", "line 2: missing note count"},
        {true, "desc\ntwelve\n", "line 2: note count is not a number"},
        {true, "desc\n-3\n", "line 2: note count is not a number"},
        {true, manyDegrees, "line 2: too many notes"},
        {true, "desc\n3\n5/4\n3/2\n", "expected 3 pitches, found 2"},
        {true, "desc\n1\n3/0\n", "line 3: ratio must be positive"},
        {true, "desc\n1\n0/4\n", "line 3: ratio must be positive"},
        {true, "desc\n1\n-3/2\n", "line 3: not a pitch"},
        {true, "desc\n1\n3/\n", "line 3: not a pitch"},
        {true, "desc\n1\nabc\n", "line 3: not a pitch"},
        {true, "desc\n1\n1.2.3\n", "line 3: not a pitch"},
        {true, "desc\n1\n3/2/1\n", "line 3: not a pitch"},
        {true, "desc\n1\n3/2.5\n", "line 3: not a pitch"},
        {true, "desc\n1\n1e400.0\n", "line 3: not a pitch"},
        {true, "desc\n1\n99999999999999999999999/1\n", "line 3: not a pitch"},
        {true, "desc\n1\n100000.0\n", "note 0: frequency out of range"},
        {true, "desc\n1\n1/100000000000000000\n", "note 0: frequency out of range"},
    };
    for (const Case& c : cases) {
        // A new prefilled table for each case shows that a failed read writes neither frequencies
        // nor description, even when the fault is found only after some notes were read.
        TuningTable table = Untouched();
        std::string error;
        int32_t result =
            c.scl ? ReadSclText(c.text, table, &error) : ReadTunText(c.text, table, &error);
        EXPECT_EQ(result, -1) << c.message;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(table.frequencies[0], 123.0) << c.message;
        EXPECT_EQ(table.description, "before") << c.message;
    }
}

// An exact table without gaps from note 0 repeats its last entry as the period. With 0, 500 and
// 700 cents the period is two notes and 700 cents: note 3 is 500 + 700 = 1200 cents, and note 6 is
// three periods, 2100 cents. If note 2 is missing there is no period, and note 4 stays at 400
// cents.
TEST(TuningFiles, PublishedConventionsOfBothFormats) {
    const double c = kScaleReferenceFrequency;
    struct Case {
        const char* name;
        bool scl;
        const char* text;
        // The one note looked up in the finished table. Out-of-range note numbers in a text are
        // skipped without an error, so these cases look at another note.
        int32_t note;
        double frequency;
    } cases[] = {
        {"scale of no notes is the unison", true, "empty\n0\n", 72, c},
        {"scale of no notes, others below", true, "empty\n 0 \n! end\n", 0, c},
        {"cents with a word after them", true, "x\n2\n100.0cents\n2/1\n", 61,
         c * std::exp2(100.0 / 1200.0)},
        {"ratio with a letter after it", true, "x\n2\n3/2G\n2/1\n", 61, c * 1.5},
        {"whole number with a word", true, "x\n1\n2octave\n", 61, c * 2.0},
        {"tun note above 127 skipped", false, "[Tuning]\nnote 128 = 0\nnote 1 = 0\n", 1,
         kTunDefaultBaseFrequency},
        {"tun negative note skipped", false, "[Tuning]\nnote -1 = 0\n", 60, EqualTemperament(60)},
        {"tun huge note skipped", false, "[Tuning]\nnote 99999999999999999999 = 0\n", 69,
         EqualTemperament(69)},
        // Notes 0..2 of a two-step period of 700 cents: note 3 = note 1 + 700 and so on.
        {"exact table repeats its period", false,
         "[Exact Tuning]\nBaseFreq = 100\nnote 0 = 0\nnote 1 = 500\nnote 2 = 700\n", 3,
         100.0 * std::exp2(1200.0 / 1200.0)},
        {"exact period, far above", false,
         "[Exact Tuning]\nBaseFreq = 10\nnote 0 = 0\nnote 1 = 500\nnote 2 = 700\n", 6,
         10.0 * std::exp2(2100.0 / 1200.0)},
        {"exact table with a gap keeps equal steps", false,
         "[Exact Tuning]\nBaseFreq = 10\nnote 0 = 0\nnote 1 = 500\nnote 3 = 700\n", 4,
         10.0 * std::exp2(400.0 / 1200.0)},
    };
    // Named t because c is already the reference frequency used in the table above.
    for (const Case& t : cases) {
        TuningTable table;
        std::string error;
        int32_t result =
            t.scl ? ReadSclText(t.text, table, &error) : ReadTunText(t.text, table, &error);
        ASSERT_EQ(result, 0) << t.name << ": " << error;
        // The tolerance is relative, one part in 10^9, since the expected values range from about
        // 8 to 440 Hz.
        EXPECT_NEAR(table.frequencies[t.note], t.frequency, t.frequency * 1e-9) << t.name;
    }
}

TEST(TuningFiles, LineEndingsAndByteOrderMark) {
    // "\r" alone ends a line too, and a byte order mark is skipped.
    TuningTable table;
    std::string error;
    // After the mark come a comment, the name, the count 2 and two ratios. The last line has no
    // end mark and still counts.
    ASSERT_EQ(ReadSclText("\xEF\xBB\xBF!c\rname\r2\r3/2\r2/1", table, &error), 0) << error;
    EXPECT_EQ(table.description, "name");
    EXPECT_NEAR(table.frequencies[61], kScaleReferenceFrequency * 1.5, 1e-9);
    EXPECT_NEAR(table.frequencies[62], kScaleReferenceFrequency * 2.0, 1e-9);
}

TEST(TuningFiles, Files) {
    // The extension is matched without regard to case. The .txt file holds the same valid scale as
    // the .scl file, so only its extension can get it refused.
    std::string tun = TempPath("vorl_tuning_test.TUN");
    std::string scl = TempPath("vorl_tuning_test.scl");
    std::string other = TempPath("vorl_tuning_test.txt");
    WriteFile(tun, "[Tuning]\nnote 69=6900\n");
    WriteFile(scl, "d\n1\n2/1\n");
    WriteFile(other, "d\n1\n2/1\n");

    TuningTable table;
    std::string error;
    ASSERT_EQ(ReadTuningFile(tun, table, &error), 0) << error;
    EXPECT_NEAR(table.frequencies[69], 440.0, 1e-6);
    ASSERT_EQ(ReadTuningFile(scl, table, &error), 0) << error;
    // A scale of one degree, 2/1, makes each note an octave. Note 72 is twelve steps above note
    // 60, so 2^12 = 4096 times the reference.
    EXPECT_NEAR(table.frequencies[72], kScaleReferenceFrequency * 4096.0, 1e-6);
    EXPECT_EQ(ReadTuningFile(other, table, &error), -1);
    EXPECT_EQ(error, "not a tuning file: " + other);
    EXPECT_EQ(ReadTunFile(TempPath("vorl_missing.tun"), table, &error), -1);
    EXPECT_EQ(error, "cannot open file: " + TempPath("vorl_missing.tun"));
    const std::string folder = TestFolder::OfCurrentTest().Path();
    // A folder can exist and still not be readable as text, so it has a message of its own, apart
    // from a missing file.
    EXPECT_EQ(ReadSclFile(folder, table, &error), -1);
    EXPECT_EQ(error, "not a file: " + folder);

    // A text of "!" alone is one long comment, yet the size is what gets reported, so that check
    // comes before the text is read as a scale.
    WriteFile(scl, std::string(static_cast<size_t>(kMaxTuningFileBytes) + 10, '!'));
    EXPECT_EQ(ReadSclFile(scl, table, &error), -1);
    EXPECT_EQ(error, "file too large");
    // No error text wanted: still refused.
    EXPECT_EQ(ReadSclFile(scl, table, nullptr), -1);
}

}  // namespace platform
