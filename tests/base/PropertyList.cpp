#include "base/chunks/PropertyList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "tests/support/TestFolder.h"

namespace {

std::string TempPath(const char* name) {
    return TestFolder::OfCurrentTest().File(name);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

const char kTuning[] = "count=3; notes=1.500,2.250; name=\"Just\"; \r\n";

void WriteTuningRecord(PropertyList& list) {
    list.AddInt32("count", 3);
    list.AddFloat("notes", 1.5f);
    list.AddFloat("notes", 2.25f);
    list.AddString("name", "Just");
    list.EndRecord();
}

void ExpectTuningRecord(PropertyList& list) {
    ASSERT_EQ(list.Status(), 0);
    int32_t count = 0;
    EXPECT_EQ(list.GetInt32("count", &count, 0), 0);
    EXPECT_EQ(count, 3);
    float note = 0;
    EXPECT_EQ(list.GetFloat("notes", &note, 1), 0);
    EXPECT_EQ(note, 2.25f);
    EXPECT_EQ(list.GetFloat("notes", &note, 2), -1);
    PString name;
    EXPECT_EQ(list.GetPString("name", name, 0), 0);
    EXPECT_EQ(name, "Just");
}

}  // namespace

TEST(PropertyList, WriterBuildsFieldsAndRecords) {
    PropertyList list;
    WriteTuningRecord(list);
    EXPECT_STREQ(list.Text(), kTuning);
    // The new record starts behind the line break.
    EXPECT_STREQ(list.CurrentRecord(), "");
    list.AddInt32("count", 4);
    EXPECT_STREQ(list.CurrentRecord(), "count=4; ");
}

TEST(PropertyList, PlainAndCompressedFilesReadBack) {
    for (bool compressed : {false, true}) {
        std::string path = TempPath(compressed ? "tuning.qmcd" : "tuning.txt");
        {
            PropertyList writer(path.c_str(), true, compressed);
            WriteTuningRecord(writer);
            writer.AddInt32("count", 5);
            writer.EndRecord();
        }
        std::string bytes = ReadFile(path);
        if (compressed)
            EXPECT_EQ(bytes.substr(0, 4), "QMCD");
        else
            EXPECT_EQ(bytes, std::string(kTuning) + "count=5; \r\n");

        PropertyList reader(path.c_str(), false, false);
        ExpectTuningRecord(reader);
        // The tuning preset reader's way: a second list on each record.
        PropertyList record(reader, false);
        EXPECT_EQ(reader.NextRecord(), 0);
        record.SetTo(reader, false);
        int32_t count = 0;
        EXPECT_EQ(record.GetInt32("count", &count), 0);
        EXPECT_EQ(count, 5);
        EXPECT_EQ(reader.NextRecord(), 0);
        EXPECT_STREQ(reader.CurrentRecord(), "");
        EXPECT_EQ(reader.NextRecord(), -1);
    }
}

TEST(PropertyList, ScrambledTextsAreReadTransparently) {
    std::string text = kTuning;
    std::string scrambled = text;
    ScrambleBytes(scrambled.data(), static_cast<int32_t>(scrambled.size()));
    EXPECT_NE(static_cast<unsigned char>(scrambled[0]) & 0x80, 0);

    std::string path = TempPath("scrambled.txt");
    WriteFile(path, scrambled);
    PropertyList fromFile(path.c_str(), false, false);
    ExpectTuningRecord(fromFile);

    std::vector<char> buffer(scrambled.begin(), scrambled.end());
    PropertyList fromText(buffer.data(), buffer.data() + buffer.size());
    ExpectTuningRecord(fromText);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), text);

    // Scramble undoes itself.
    PropertyList list;
    list.AppendText("a=1; ");
    list.Scramble();
    list.Scramble();
    EXPECT_STREQ(list.Text(), "a=1; ");
}

// UTF-8 beyond ASCII among the first bytes, even the very first, is text, and a byte-order
// mark is skipped; a scrambled text still reads, and so does one that holds UTF-8, where
// every form is read; a reader of plain text only refuses it, saying so.
TEST(PropertyList, Utf8TextsAndByteOrderMarksAreReadAsText) {
    auto scrambled = [](std::string text) {
        ScrambleBytes(text.data(), static_cast<int32_t>(text.size()));
        return text;
    };
    const std::string utf8 = "name=\"Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8E\xB5\"; count=3; \r\n";
    const struct {
        const char* what;
        std::string bytes;
        const char* name;
    } cases[] = {
        {"a UTF-8 name", utf8, "Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8E\xB5"},
        {"a UTF-8 comment first", "# \xC3\xA9t\xC3\xA9\r\nname=\"x\"; count=3; \r\n", "x"},
        {"a byte-order mark", "\xEF\xBB\xBF" + utf8, "Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8E\xB5"},
        // The probe's 32 bytes end between the two bytes of the last letter.
        {"a sequence the probe cuts", "count=3; name=\"abcdefghijklmnop\xC3\xA9\";\r\n",
         "abcdefghijklmnop\xC3\xA9"},
        {"scrambled", scrambled(kTuning), "Just"},
        {"scrambled UTF-8", scrambled(utf8), "Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8E\xB5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempPath("text.txt");
        WriteFile(path, c.bytes);
        for (PropertyList::Form form :
             {PropertyList::Form::kAnyForm, PropertyList::Form::kPlainText}) {
            PropertyList reader(path.c_str(), form);
            if (form == PropertyList::Form::kPlainText &&
                std::string(c.what).find("scrambled") == 0) {
                EXPECT_EQ(reader.Status(), -1);
                EXPECT_EQ(reader.Problem(), "it is scrambled, which this file never is");
                continue;
            }
            ASSERT_EQ(reader.Status(), 0);
            EXPECT_NE(static_cast<unsigned char>(reader.Text()[0]), 0xEF) << "no mark left";
            int32_t count = 0;
            EXPECT_EQ(reader.GetInt32("count", &count), 0);
            EXPECT_EQ(count, 3);
            PString name;
            EXPECT_EQ(reader.GetPString("name", name), 0);
            EXPECT_EQ(name, c.name);
        }
        std::vector<char> text(c.bytes.begin(), c.bytes.end());
        PropertyList inMemory(text.data(), text.data() + text.size());
        int32_t count = 0;
        EXPECT_EQ(inMemory.GetInt32("count", &count), 0);
        EXPECT_EQ(count, 3);
    }
}

// Latin-1 letters unscramble to ASCII ones: a text whose first line is accented names, or
// starts with bytes 0xFF, is read as it stands by every reader, for its lines after the
// first would unscramble to no text. A scrambled text is taken only when it reads better
// unscrambled; one whose unscrambled bytes are no text is read as it stands, and refused
// naming a byte the file holds.
TEST(PropertyList, LatinOneTextIsNeverTakenForScrambled) {
    const std::string record = "name=\"Plain\"; count=3; \r\n";
    std::string damaged = record;
    ScrambleBytes(damaged.data(), static_cast<int32_t>(damaged.size()));
    // Unscrambled, byte 5 would be 0x01; as it stands the file holds 0x00 at byte 9.
    damaged[4] = static_cast<char>(0x01 ^ kPropertyListScrambleMask);
    damaged[8] = 0;
    const struct {
        const char* what;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"accented names first", "\xC9l\xE9gie, R\xEAverie, \xC0 la fa\xE7on de\r\n" + record,
         nullptr},
        {"accented letters only first", std::string(40, '\xE9') + "\r\n" + record, nullptr},
        {"31 bytes 0xFF first", std::string(31, '\xFF') + "\r\n" + record, nullptr},
        {"31 bytes 0xFF, then 0xAD", std::string(31, '\xFF') + "\xAD\r\n" + record, nullptr},
        {"scrambled, damaged", damaged,
         "line 1 holds the byte 0x00 (byte 9 of the file), which is no text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempPath("latin.txt");
        WriteFile(path, c.bytes);
        for (PropertyList::Form form :
             {PropertyList::Form::kAnyForm, PropertyList::Form::kPlainText}) {
            PropertyList reader(path.c_str(), form);
            if (c.problem != nullptr) {
                EXPECT_EQ(reader.Status(), -1);
                // A reader of plain text never unscrambles: it says what the text looks like.
                EXPECT_EQ(reader.Problem(), form == PropertyList::Form::kAnyForm
                                                ? c.problem
                                                : "it is scrambled, which this file never is");
                continue;
            }
            ASSERT_EQ(reader.Status(), 0) << reader.Problem().String();
            PString name;
            EXPECT_EQ(reader.GetPString("name", name), -1) << "the first line is no record";
            ASSERT_EQ(reader.NextRecord(), 0);
            EXPECT_EQ(reader.GetPString("name", name), 0);
            EXPECT_EQ(name, "Plain");
        }
        if (c.problem != nullptr) continue;
        std::vector<char> text(c.bytes.begin(), c.bytes.end());
        PropertyList inMemory(text.data(), text.data() + text.size());
        EXPECT_EQ(std::string(text.begin(), text.end()), c.bytes) << "left as it is";
    }
}

// A reader of plain text only refuses a compressed container without unpacking it.
TEST(PropertyList, APlainTextReaderRefusesACompressedFile) {
    const std::string path = TempPath("packed.txt");
    {
        PropertyList writer(path.c_str(), true, true);
        WriteTuningRecord(writer);
    }
    PropertyList any(path.c_str(), PropertyList::Form::kAnyForm);
    ExpectTuningRecord(any);
    PropertyList plain(path.c_str(), PropertyList::Form::kPlainText);
    EXPECT_EQ(plain.Status(), -1);
    int32_t count = 0;
    EXPECT_EQ(plain.GetInt32("count", &count), -1);
}

TEST(PropertyList, UnreadableOrBinaryFilesGiveAnEmptyReaderAndSayWhy) {
    std::string control = TempPath("control.txt");
    WriteFile(control, std::string("a=1;\x01 ", 6));
    std::string zero = TempPath("zero.txt");
    WriteFile(zero, std::string("a=1;\r\nb=2;\0 ", 12));
    std::string truncated = TempPath("truncated.qmcd");
    WriteFile(truncated, std::string("QMCD\x40\0\0\0\x30\0\0\0xx", 14));
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {
        {control, "line 1 holds the byte 0x01 (byte 5 of the file), which is no text"},
        {zero, "line 2 holds the byte 0x00 (byte 11 of the file), which is no text"},
        {truncated, "its compressed content is damaged"},
        {TempPath("missing.txt"), "it cannot be opened"},
        {TestFolder::OfCurrentTest().Path(), "it is no file"},
        {std::string(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        PropertyList reader(c.path.c_str(), false, false);
        EXPECT_EQ(reader.Status(), -1);
        EXPECT_EQ(reader.Problem(), c.problem);
        int32_t value = 42;
        EXPECT_EQ(reader.GetInt32("count", &value), -1);
        EXPECT_EQ(value, 42);
        PString text("kept?");
        EXPECT_EQ(reader.GetPString("name", text), -1);
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(reader.NextRecord(), -1);
    }
    // An empty file is an empty list, not an error.
    std::string empty = TempPath("empty.txt");
    WriteFile(empty, "");
    PropertyList reader(empty.c_str(), false, false);
    EXPECT_EQ(reader.Status(), 0);
    EXPECT_TRUE(reader.Problem().IsEmpty());
}

namespace {

std::string Utf16(const std::string& ascii, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : ascii) {
        bytes += little ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return bytes;
}

}  // namespace

// One rule for the whole file: bytes that are no UTF-8 are Latin-1 (the Windows letters
// at 0x80-0x9F) wherever they stand, the first byte or the last; UTF-16 with its mark is
// converted, a pair of surrogates to one letter; each comes out as UTF-8 text.
TEST(PropertyList, EveryByteOfAFileIsReadByTheSameRule) {
    const struct {
        const char* what;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"Latin-1 first", "name=\"Caf\xE9\"; \r\n", "name=\"Caf\xC3\xA9\"; \r\n"},
        {"Latin-1 as the very first byte, which is no scrambled text", "\xE9t\xE9=1; a=2;",
         "\xC3\xA9t\xC3\xA9=1; a=2;"},
        {"Latin-1 after the first 32 bytes", "# a comment of more than 32 bytes\r\nb=\xFC\x80",
         "# a comment of more than 32 bytes\r\nb=\xC3\xBC\xE2\x82\xAC"},
        {"Latin-1 beside UTF-8", "a=\xC3\xA9\xE9\xE2\x80",
         "a=\xC3\xA9\xC3\xA9\xC3\xA2\xE2\x82\xAC"},
        {"an overlong form is no UTF-8", "a=\xC0\xAF", "a=\xC3\x80\xC2\xAF"},
        {"a byte Windows leaves free", "a=\x81", "a=\xC2\x81"},
        {"a byte-order mark and Latin-1",
         "\xEF\xBB\xBF"
         "a=\xE9",
         "a=\xC3\xA9"},
        {"UTF-16 little-endian", Utf16("a=1;\r\n", true), "a=1;\r\n"},
        {"UTF-16 big-endian", Utf16("a=1;\r\n", false), "a=1;\r\n"},
        {"UTF-16 beyond ASCII",
         std::string("\xFF\xFE"
                     "a\0=\0\xE9\0\x3D\xD8\x3B\xDF",
                     12),
         "a=\xC3\xA9\xF0\x9F\x9C\xBB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempPath("text.txt");
        WriteFile(path, c.bytes);
        PropertyList reader(path.c_str(), false, false);
        ASSERT_EQ(reader.Status(), 0) << reader.Problem().String();
        EXPECT_EQ(std::string(reader.Text(), static_cast<size_t>(reader.TextLength())), c.text);
    }
}

// What is no text is refused wherever it stands, naming its line and byte; a UTF-16 text
// refuses a lone surrogate and an odd byte at its end.
TEST(PropertyList, WhatIsNoTextIsRefusedNamingTheLineAndTheByte) {
    const struct {
        const char* what;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"a zero byte between records", std::string("a=1;\r\nb=2;\r\n\0c=3;\r\n", 18),
         "line 3 holds the byte 0x00 (byte 13 of the file), which is no text"},
        {"a control byte late in a name", "# a comment of more than 32 bytes\nname=\"x\x08\";",
         "line 2 holds the byte 0x08 (byte 42 of the file), which is no text"},
        {"a zero character in UTF-16", Utf16(std::string("a\nb\0", 4), true),
         "line 2 holds the character U+0000 (byte 9 of the file), which is no text"},
        {"a lone surrogate", std::string("\xFE\xFF\0a\xD8\x00\0b", 8),
         "line 1 holds half a UTF-16 character, 0xD800 (byte 5 of the file)"},
        {"an odd end",
         std::string("\xFF\xFE"
                     "a\0\n\0b",
                     7),
         "line 2 ends the file with half a UTF-16 character, 0x62 (byte 7 of the file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempPath("text.txt");
        WriteFile(path, c.bytes);
        PropertyList reader(path.c_str(), false, false);
        EXPECT_EQ(reader.Status(), -1);
        EXPECT_EQ(reader.Problem(), c.problem);
    }
}

// A compressed file's terminator is no part of its text, but a zero byte inside is.
TEST(PropertyList, ACompressedTextIsReadByTheSameRule) {
    const std::string path = TempPath("packed.txt");
    const auto pack = [&](const std::string& text) {
        PBuffer raw;
        raw.WriteBytes(text.data(), static_cast<int32_t>(text.size()));
        raw.WriteUInt8(0);
        PBuffer packed;
        ASSERT_EQ(raw.Compress(packed, kPropertyListCompressedTag), 0);
        ASSERT_EQ(packed.SaveToFile(path.c_str()), 0);
    };
    pack("a=\xE9; ");
    PropertyList latin(path.c_str(), false, false);
    ASSERT_EQ(latin.Status(), 0);
    EXPECT_STREQ(latin.Text(), "a=\xC3\xA9; ");
    pack(std::string("a=1;\r\n\0b=2; ", 12));
    PropertyList zero(path.c_str(), false, false);
    EXPECT_EQ(zero.Status(), -1);
    EXPECT_EQ(zero.Problem(), "line 2 holds the byte 0x00 (byte 7 of the file), which is no text");
}

TEST(PropertyList, FieldLookupForms) {
    char text[] =
        "_count=7; \tspaced = 1; b={x=\"p;q\"; y=2},{z=3}; c=5; last=9\r\n"
        "second=1\n";
    PropertyList list(text, text + std::strlen(text));
    int32_t value = 0;
    EXPECT_EQ(list.GetInt32("count", &value), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(list.GetInt32("c", &value), 0);
    EXPECT_EQ(value, 5);
    // A last field without ";".
    EXPECT_EQ(list.GetInt32("last", &value), 0);
    EXPECT_EQ(value, 9);
    // A field of the next record is not in this one.
    EXPECT_EQ(list.FindField("second"), nullptr);
    EXPECT_EQ(list.FindField("x"), nullptr);
    EXPECT_EQ(list.FindField("y"), nullptr);
    ASSERT_NE(list.FindField("c"), nullptr);
    EXPECT_EQ(std::strncmp(list.FindField("c"), "c=5", 3), 0);

    PropertyList sub;
    ASSERT_EQ(list.GetSubList("b", sub, 0), 0);
    EXPECT_EQ(std::string(sub.CurrentRecord(), sub.RecordEnd()), "x=\"p;q\"; y=2");
    char buffer[16];
    EXPECT_EQ(sub.GetString("x", buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "p;q");
    EXPECT_EQ(sub.GetInt32("y", &value), 0);
    EXPECT_EQ(value, 2);
    ASSERT_EQ(list.GetSubList("b", sub, 1), 0);
    EXPECT_EQ(sub.GetInt32("z", &value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(list.GetSubList("b", sub, 2), -1);
    // Not a list of groups, or written with a leading underscore.
    EXPECT_EQ(list.GetSubList("c", sub, 0), -1);
    EXPECT_EQ(list.GetSubList("count", sub, 0), -1);
}

TEST(PropertyList, SubListsNeverChangeTheSharedText) {
    // A group whose text begins with a byte above 0x7F must not be taken as scrambled.
    char text[] = "b={\xC3\xA9t=1}; c=2; ";
    const std::string original = text;
    PropertyList list(text, text + std::strlen(text));
    PropertyList sub;
    ASSERT_EQ(list.GetSubList("b", sub), 0);
    EXPECT_EQ(std::string(text), original);
    int32_t value = 0;
    EXPECT_EQ(list.GetInt32("c", &value), 0);
    EXPECT_EQ(value, 2);
}

TEST(PropertyList, LineBreaksAndComments) {
    struct Case {
        const char* text;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"a=1\nb=2\nc=3\rd=4\n", {"a=1", "b=2", "c=3", "d=4", ""}},
        {"#comment\r\n\r\na=1\r\n#more\r\nb=2", {"a=1", "b=2"}},
        {"\n\r\na=1\n\rb=2\r", {"a=1", "b=2", ""}},
        {"#only a comment", {""}},
    };
    for (const Case& c : cases) {
        std::string copy = c.text;
        PropertyList list(copy.data(), copy.data() + copy.size());
        std::vector<std::string> records;
        do {
            records.emplace_back(list.CurrentRecord(), list.RecordEnd());
        } while (list.NextRecord() == 0);
        EXPECT_EQ(records, c.records) << c.text;
    }
}

TEST(PropertyList, ItemsAndOccurrences) {
    char text[] = "s=\"a\",plain,\"b\\\"q\"; t=1,2,3; s=\"c\"; h=\"00AB10\",FF; ";
    PropertyList list(text, text + std::strlen(text));
    char buffer[16];
    const char* expected[] = {"a", "plain", "b\\\"q", "c"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.GetString("s", buffer, sizeof(buffer), i), 0) << i;
        EXPECT_STREQ(buffer, expected[i]);
    }
    EXPECT_EQ(list.GetString("s", buffer, sizeof(buffer), 4), -1);
    PString item;
    EXPECT_EQ(list.GetPString("s", item, 3), 0);
    EXPECT_EQ(item, "c");

    int32_t value = 0;
    EXPECT_EQ(list.GetInt32("t", &value, -1), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(list.GetInt32("t", &value, 2), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(list.GetInt32("t", &value, 3), -1);

    const uint8_t* bytes = nullptr;
    int32_t count = 0;
    ASSERT_EQ(list.GetBytes("h", &bytes, &count, 0), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xAB);
    EXPECT_EQ(bytes[2], 0x10);
    ASSERT_EQ(list.GetBytes("h", &bytes, &count, 1), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(list.GetBytes("h", &bytes, &count, 2), -1);
}

TEST(PropertyList, GetStringStaysInsideTheCallersBuffer) {
    char text[] = "long=\"abcdefghijklmnop\"; plain=qrstuvwxyz; ";
    PropertyList list(text, text + std::strlen(text));
    char buffer[12];
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(list.GetString("long", buffer, 8), 0);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(buffer[8], '#');
    EXPECT_EQ(list.GetStringUnescaped("plain", buffer, 4), 0);
    EXPECT_STREQ(buffer, "qrs");
    EXPECT_EQ(list.GetString("plain", buffer, 0), -1);
}

TEST(PropertyList, EscapesComeBackAsThemselves) {
    const char original[] = "cr\rlf\nquote\"back\\slash";
    PropertyList list;
    list.AddStringEscaped("text", original);
    EXPECT_STREQ(list.Text(), "text=\"cr\\nlf\\rquote\\\"back\\slash\"; ");
    char buffer[64];
    ASSERT_EQ(list.GetStringUnescaped("text", buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, original);

    char escaped[8];
    EXPECT_EQ(EscapeText("a\"b\"", escaped, sizeof(escaped)), 6);
    EXPECT_STREQ(escaped, "a\\\"b\\\"");
    // An escape is never split at the end of the room.
    EXPECT_EQ(EscapeText("ab\"", escaped, 4), 2);
    EXPECT_STREQ(escaped, "ab");
    char unescaped[] = "\\n\\r\\\"\\x\\";
    UnescapeText(unescaped);
    EXPECT_STREQ(unescaped, "\r\n\"\\x\\");
}

TEST(PropertyList, AddedItemsAndTransliteration) {
    PropertyList list;
    list.AddString("name", "first");
    list.AddString("name", "Caf\xE9 \"x\" \xC4\xB5\x80");
    list.AddBytes("data", "\x00\xAB\x10", 3);
    list.AddBytes("data", "\x7F", 1);
    list.AddSubList("sub", list);
    EXPECT_STREQ(list.Text(),
                 "name=\"first\",\"Cafe 'x' Au?\"; data=00AB10,7F; "
                 "sub={name=\"first\",\"Cafe 'x' Au?\"; data=00AB10,7F; }; ");

    char plain[] = "\"\xB5\xF9\xE0\xE8\xEC\xF2\xC0\xC8\xCC\xD2\xD9\xFF";
    TransliterateToAscii(plain);
    EXPECT_STREQ(plain, "'uuaeioAEIOU?");
}

TEST(PropertyList, RemoveCommentClearAndCopies) {
    PropertyList list;
    list.AddComment("header");
    list.AddInt32("a", 1);
    list.AddInt32("b", 2);
    list.AddInt32("c", 3);
    list.RemoveField("b");
    EXPECT_STREQ(list.Text(), "#header\r\na=1;  c=3; ");
    list.RemoveField("missing");
    EXPECT_STREQ(list.CurrentRecord(), "a=1;  c=3; ");

    // A comment inserted before a begun record keeps the record whole.
    list.AddComment("note");
    EXPECT_STREQ(list.Text(), "#header\r\n#note\r\na=1;  c=3; ");
    list.EndRecord();
    list.AddInt32("d", 4);

    // A copy takes the current record only, and can be written to on its own.
    PropertyList copy(list, true);
    EXPECT_STREQ(copy.Text(), "d=4; ");
    copy.AddInt32("d", 5);
    EXPECT_STREQ(copy.Text(), "d=4,5; ");
    EXPECT_STREQ(list.CurrentRecord(), "d=4; ");

    // Writing to a list that shares another's text copies it first.
    PropertyList shared(list, false);
    shared.AddInt32("e", 6);
    EXPECT_STREQ(shared.CurrentRecord(), "d=4; e=6; ");
    EXPECT_STREQ(list.CurrentRecord(), "d=4; ");

    list.Clear();
    EXPECT_STREQ(list.Text(), "");
    EXPECT_EQ(list.FindField("d"), nullptr);
}

TEST(PropertyList, IntegerCacheFollowsSetToNotNextRecord) {
    char text[] = "n=1\r\nn=2\r\n";
    PropertyList reader(text, text + std::strlen(text));
    int32_t value = 0;
    reader.GetInt32("n", &value);
    EXPECT_EQ(value, 1);
    reader.NextRecord();
    reader.GetInt32("n", &value);
    EXPECT_EQ(value, 1);
    PropertyList record(reader, false);
    record.GetInt32("n", &value);
    EXPECT_EQ(value, 2);
}

TEST(PropertyList, DateTimeKinds) {
    struct Case {
        int32_t kind;
        size_t length;
    };
    for (const Case& c :
         {Case{0, 10}, Case{1, 16}, Case{2, 19}, Case{3, 5}, Case{4, 8}, Case{9, 0}}) {
        PropertyList list;
        list.AddDateTime("t", c.kind);
        PString value;
        ASSERT_EQ(list.GetPString("t", value), 0);
        EXPECT_EQ(static_cast<size_t>(value.Length()), c.length) << c.kind;
    }
}

TEST(PropertyList, LargeWritesGrowAndSaveEverything) {
    std::string path = TempPath("large.txt");
    const int kRecords = 6000;
    {
        PropertyList writer(path.c_str(), true, false);
        for (int i = 0; i < kRecords; ++i) {
            writer.AddInt32("index", i);
            writer.AddString("label", "a label long enough to pass the first buffer");
            writer.EndRecord();
        }
        EXPECT_GT(writer.TextLength(), PropertyList::kWriterCapacity);
    }
    PropertyList reader(path.c_str(), false, false);
    ASSERT_EQ(reader.Status(), 0);
    int records = 0;
    PropertyList record;
    do {
        record.SetTo(reader, false);
        int32_t index = -1;
        if (record.GetInt32("index", &index) != 0) break;
        EXPECT_EQ(index, records);
        ++records;
    } while (reader.NextRecord() == 0);
    EXPECT_EQ(records, kRecords);

    PropertyList reserved;
    reserved.Reserve(300000);
    reserved.AppendText("x=1; ");
    EXPECT_STREQ(reserved.Text(), "x=1; ");
}

TEST(PropertyList, FailedSaveIsReported) {
    std::string bad = TempPath("no-such-folder") + "/list.txt";
    std::mutex lock;
    std::string notes;
    platform::DebugOutputSink previous = platform::SetDebugOutputSink([&](const std::string& t) {
        std::lock_guard<std::mutex> hold(lock);
        notes += t;
    });
    {
        PropertyList writer(bad.c_str(), true, false);
        writer.AddInt32("a", 1);
        EXPECT_EQ(writer.Save(), -1);
        PropertyList packed(bad.c_str(), true, true);
        EXPECT_EQ(packed.Save(), -1);
        PropertyList memory;
        EXPECT_EQ(memory.Save(), -1);
    }
    platform::SetDebugOutputSink(previous);
    EXPECT_NE(notes.find("could not save"), std::string::npos);

    // A successful Save is not repeated on destruction unless the text changes.
    std::string good = TempPath("saved.txt");
    {
        PropertyList writer(good.c_str(), true, false);
        writer.AddInt32("a", 1);
        EXPECT_EQ(writer.Save(), 0);
        EXPECT_EQ(ReadFile(good), "a=1; ");
        platform::RemoveFile(good);
    }
    EXPECT_FALSE(platform::PathExists(good));
}
