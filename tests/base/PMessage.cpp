/*
 * Exercises PMessage as an ordered array of named, typed fields: adding, finding, replacing,
 * removing, copying and printing. A field is addressed by name, type and an index that counts only
 * the fields matching both, so several fields may share a name. Find calls answer 0 or -1 and fill
 * an out value, Get calls answer the value or a zero, and GetOrAdd calls store their default when
 * nothing matches. Several tests pass a message its own contents, which must survive while the old
 * storage is replaced.
 */
#include "base/messaging/PMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/chunks/PBuffer.h"
#include "platform/DebugOutput.h"

namespace {

TEST(PMessage, NamesAreCutTo31CharactersAndFoundOnlyUnderTheCutName) {
    std::string longName(40, 'n');
    PMessage message;
    message.AddInt32(longName.c_str(), 7);
    EXPECT_EQ(std::strlen(message.FieldAt(0)->name), 31u);
    // The name is cut when stored but not when looked up, so the full 40 characters match nothing.
    EXPECT_EQ(message.FindInt32(longName.c_str(), nullptr), -1);
    EXPECT_EQ(message.GetInt32(longName.substr(0, 31).c_str()), 7);
}

TEST(PMessage, IndexInsertsBeforeTheNthFieldOfTheSameNameAndType) {
    PMessage message;
    message.AddInt32("v", 1).AddString("v", "text").AddInt32("v", 2);
    // Index 0 puts the value before the first 'LONG': 1, "text", 2 becomes 0, 1, "text", 2.
    message.AddInt32("v", 0, 0);
    // There is no eighth 'LONG' to insert before, so the value goes to the end.
    message.AddInt32("v", 9, 7);
    int32_t values[4];
    for (int32_t i = 0; i < 4; ++i) ASSERT_EQ(message.FindInt32("v", &values[i], i), 0);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 1);
    EXPECT_EQ(values[2], 2);
    EXPECT_EQ(values[3], 9);
    // Array order: the new first 'LONG' went before the first of them, the text kept its place.
    EXPECT_EQ(message.FieldAt(0)->type, FourCC("LONG"));
    EXPECT_EQ(message.FieldAt(2)->type, FourCC("CSTR"));
    // Counts across types: four 'LONG' fields and one text.
    EXPECT_EQ(message.CountFieldsNamed("v"), 5);
}

TEST(PMessage, ReplaceKeepsThePlaceOrAppendsWhenThereIsNoSuchField) {
    PMessage message;
    message.AddInt32("a", 1).AddInt32("b", 2);
    message.ReplaceInt32("a", 10);
    EXPECT_EQ(message.FieldAt(0)->type, FourCC("LONG"));
    EXPECT_EQ(message.GetInt32("a"), 10);
    // There is one "a", so index 3 matches nothing. The value is appended and becomes index 1, not
    // 3.
    message.ReplaceInt32("a", 30, 3);
    EXPECT_EQ(message.CountFields(), 3);
    EXPECT_EQ(message.GetInt32("a", 0), 10);
    EXPECT_EQ(message.GetInt32("a", 1), 30);

    // Short to long to short data, and a replacement from the field's own text.
    message.ReplaceString("s", "short");
    message.ReplaceString("s", std::string(100, 'x').c_str());
    EXPECT_EQ(std::string(message.GetString("s")), std::string(100, 'x'));
    // The argument points into the field being replaced, so the text has to be copied before the
    // old storage is released.
    message.ReplaceString("s", message.GetString("s"));
    EXPECT_EQ(std::string(message.GetString("s")), std::string(100, 'x'));
    message.ReplaceString("s", "ok");
    EXPECT_STREQ(message.GetString("s"), "ok");
}

TEST(PMessage, GetOrAddRemovesOtherTypesOfTheNameAndStoresTheDefault) {
    PMessage message;
    message.AddString("n", "text");
    // The text named "n" has the wrong type: it is removed and the default 4 is stored. The later
    // default of 8 is ignored because a number is there by then.
    EXPECT_EQ(message.GetOrAddInt32("n", 4), 4);
    EXPECT_EQ(message.CountFieldsNamed("n"), 1);
    EXPECT_EQ(message.GetInt32("n"), 4);
    EXPECT_EQ(message.GetOrAddInt32("n", 8), 4);

    EXPECT_EQ(message.GetOrAddInt64("l", int64_t{1} << 40), int64_t{1} << 40);
    EXPECT_FLOAT_EQ(message.GetOrAddFloat("f", 0.5f), 0.5f);
    // A null default is handed back but not stored, so the name stays free for the next call.
    EXPECT_EQ(message.GetOrAddString("t", nullptr), nullptr);
    EXPECT_EQ(message.CountFieldsNamed("t"), 0);
    EXPECT_STREQ(message.GetOrAddString("t", "dflt"), "dflt");
    EXPECT_STREQ(message.GetOrAddString("t", "other"), "dflt");
}

TEST(PMessage, AbsentFieldsLeaveOutUnchangedAndGetAnswersZero) {
    PMessage message;
    message.AddString("x", "not a number");
    int32_t value = 55;
    // The name exists with another type, which counts as absent: the result is -1 and the out
    // value keeps its 55.
    EXPECT_EQ(message.FindInt32("x", &value), -1);
    EXPECT_EQ(value, 55);
    EXPECT_EQ(message.GetInt32("x"), 0);
    EXPECT_EQ(message.GetPointer("x"), nullptr);
    EXPECT_EQ(message.GetString("nothing"), nullptr);
    EXPECT_EQ(message.GetMessage("x"), nullptr);
    PRect rect = message.GetRect("x");
    EXPECT_EQ(rect, PRect(0, 0, 0, 0));
    EXPECT_EQ(message.GetPoint("x"), PPoint(0, 0));
}

TEST(PMessage, EveryTypeKeepsItsValue) {
    int anchor = 0;
    PMessage message(FourCC("test"));
    message.AddInt8("i8", -5)
        .AddUInt8("u8", 250)
        .AddInt16("i16", -30000)
        .AddInt32("i32", -2000000000)
        .AddInt64("i64", -(int64_t{1} << 50))
        .AddBool("b", true)
        .AddFloat("f", 1.25f)
        .AddDouble("d", -3.5e100)
        .AddPoint("p", PPoint(1.5f, -2.5f))
        .AddRect("r", PRect(1, 2, 3, 4))
        .AddString("s", "text")
        .AddPString("ps", PString())
        .AddPointer("ptr", &anchor)
        .AddColor("c", 0x80FF0102);

    int8_t i8;
    uint8_t u8;
    bool b;
    void* pointer;
    uint32_t color;
    ASSERT_EQ(message.FindInt8("i8", &i8), 0);
    ASSERT_EQ(message.FindUInt8("u8", &u8), 0);
    ASSERT_EQ(message.FindBool("b", &b), 0);
    ASSERT_EQ(message.FindPointer("ptr", &pointer), 0);
    ASSERT_EQ(message.FindColor("c", &color), 0);
    EXPECT_EQ(i8, -5);
    EXPECT_EQ(u8, 250);
    EXPECT_TRUE(b);
    EXPECT_EQ(pointer, &anchor);
    EXPECT_EQ(color, 0x80FF0102u);
    EXPECT_EQ(message.GetInt16("i16"), -30000);
    EXPECT_EQ(message.GetInt32("i32"), -2000000000);
    EXPECT_EQ(message.GetInt64("i64"), -(int64_t{1} << 50));
    EXPECT_EQ(message.GetFloat("f"), 1.25f);
    EXPECT_EQ(message.GetDouble("d"), -3.5e100);
    EXPECT_EQ(message.GetPoint("p"), PPoint(1.5f, -2.5f));
    EXPECT_EQ(message.GetRect("r"), PRect(1, 2, 3, 4));
    EXPECT_STREQ(message.GetString("s"), "text");
    EXPECT_STREQ(message.GetString("ps"), "");
    // A PString is stored as the same type as a plain text, and an empty one still takes a byte
    // for its terminator.
    EXPECT_EQ(message.FindField("ps", FourCC("CSTR"), 0)->size, 1u);
}

TEST(PMessage, ShortTextsAreStoredInsideTheMessage) {
    PMessage message;
    // With the terminator this text takes 16 bytes and still fits inside the field; the next one
    // takes 18 and does not.
    message.AddString("short", "fifteen chars!!");
    message.AddString("long", "seventeen chars!!");
    const message_field* shortField = message.FindField("short", kAnyType, 0);
    const message_field* longField = message.FindField("long", kAnyType, 0);
    // A null data pointer marks a field whose bytes are in inlineData, so code reading fields
    // directly must check it first.
    EXPECT_EQ(shortField->data, nullptr);
    EXPECT_EQ(static_cast<const void*>(message.GetString("short")), shortField->inlineData);
    EXPECT_NE(longField->data, nullptr);
}

TEST(PMessage, CopiesAreDeepAndAssigningANestedMessageToItsParentWorks) {
    PMessage inner(FourCC("innr"));
    inner.AddString("text", std::string(40, 'a').c_str());
    PMessage outer(FourCC("outr"));
    outer.AddMessage("inner", &inner);
    outer.AddInt32("n", 3);

    PMessage copy(outer);
    // GetMessage gives access to the nested message itself, so this edits outer. The copy made
    // before must keep its 40 letters.
    outer.GetMessage("inner")->ReplaceString("text", "changed");
    EXPECT_EQ(std::string(copy.GetMessage("inner")->GetString("text")), std::string(40, 'a'));
    EXPECT_EQ(copy.what, FourCC("outr"));

    // The source lives inside the destination, so its fields must be copied before the
    // destination's old ones are freed.
    copy = *copy.GetMessage("inner");
    EXPECT_EQ(copy.what, FourCC("innr"));
    EXPECT_EQ(copy.CountFields(), 1);
    EXPECT_EQ(std::string(copy.GetString("text")), std::string(40, 'a'));

    PMessage& self = copy;
    // Self-assignment must keep the field instead of clearing it before the copy.
    copy = self;
    EXPECT_EQ(copy.CountFields(), 1);

    PMessage found;
    EXPECT_EQ(outer.FindMessage("inner", &found), 0);
    EXPECT_STREQ(found.GetString("text"), "changed");
    EXPECT_EQ(outer.FindMessage("n", &found), -1);
}

TEST(PMessage, BuffersCarryTheirWrittenBytes) {
    PBuffer buffer;
    buffer.WriteInt32(0x01020304).WriteCString("abc");
    PMessage message;
    message.AddBuffer("buf", buffer);
    // Four bytes for the integer and four for "abc" with its terminator.
    EXPECT_EQ(message.FindField("buf", FourCC("PBUF"), 0)->size, 8u);

    PBuffer out;
    out.WriteInt64(99);
    // Replaces what out held: position ends at 8, not at 16 behind the earlier integer.
    ASSERT_EQ(message.FindBuffer("buf", &out), 0);
    EXPECT_EQ(out.position, 8);
    EXPECT_EQ(out.size, 8);
    EXPECT_EQ(std::memcmp(out.data, buffer.data, 8), 0);

    // An empty buffer is still stored as a field, so the lookup succeeds with no bytes.
    message.SetBuffer("buf", PBuffer());
    ASSERT_EQ(message.FindBuffer("buf", &out), 0);
    EXPECT_EQ(out.position, 0);
    EXPECT_EQ(message.CountFieldsNamed("buf"), 1);
    EXPECT_EQ(message.FindBuffer("none", &out), -1);
}

TEST(PMessage, SettersReplaceEveryFieldOfTheName) {
    PMessage message;
    message.AddInt32("k", 1).AddString("k", "two").AddFloat("other", 1);
    // The new text comes from a field that the call removes, so it has to be saved first. The
    // number named "k" goes too, which leaves one field.
    message.SetString("k", message.GetString("k"));
    EXPECT_EQ(message.CountFieldsNamed("k"), 1);
    EXPECT_STREQ(message.GetString("k"), "two");

    const char raw[] = {1, 2, 3};
    message.SetRaw("k", raw, 3);
    const void* data;
    uint32_t size;
    // FindRaw is given no type and finds the field by its name.
    ASSERT_EQ(message.FindRaw("k", &data, &size), 0);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, raw, 3), 0);

    PMessage nested(5);
    message.SetMessage("k", &nested);
    EXPECT_EQ(message.GetMessage("k")->what, 5u);
    EXPECT_EQ(message.CountFieldsNamed("k"), 1);
}

TEST(PMessage, RemovingFields) {
    PMessage message;
    message.AddInt32("a", 1).AddInt32("a", 2).AddString("a", "x").AddInt32("b", 3);
    // Index 1 counts among the 'LONG' fields named "a", so the value 2 goes and the 1 stays.
    message.RemoveData("a", FourCC("LONG"), 1);
    EXPECT_EQ(message.CountFieldsNamed("a"), 2);
    EXPECT_EQ(message.GetInt32("a"), 1);
    // With any type allowed, index 0 is the first "a" in the array, the number 1; only the text is
    // left.
    message.RemoveData("a", kAnyType, 0);
    EXPECT_STREQ(message.GetString("a"), "x");
    message.RemoveName("a");
    EXPECT_EQ(message.CountFields(), 1);
    message.MakeEmpty();
    EXPECT_TRUE(message.IsEmpty());
    // The storage stays usable after emptying.
    message.AddInt32("c", 4);
    EXPECT_EQ(message.GetInt32("c"), 4);
}

TEST(PMessage, ManyFieldsGrowTheArray) {
    PMessage message;
    for (int32_t i = 0; i < 200; ++i) message.AddInt32("n", i);
    // Values stay in the order they were added while the array grows, so index i still finds i.
    for (int32_t i = 0; i < 200; ++i) ASSERT_EQ(message.GetInt32("n", i), i);
}

TEST(PMessage, PrintShowsLowBytesOfTheWhatCodeAsMinus) {
    PMessage message(0x00414243);
    std::string text = message.PrintToString(0).String();
    // The zero top byte has no printable character and appears as a minus; the other three read as
    // ABC.
    EXPECT_NE(text.find("what=0x414243 ('-ABC'), 0 data items:\n"), std::string::npos) << text;

    PMessage inner(FourCC("innr"));
    PMessage outer(FourCC("outr"));
    outer.AddInt32("value", 1);
    outer.AddMessage("sub", &inner);
    text = outer.PrintToString(0).String();
    // The text leaves type and data blank and gives only the size. A nested message follows with
    // its own heading.
    EXPECT_NE(text.find("2 data items:\n  \"value\", type=, size=4, data=\n  \"sub\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("('innr'), 0 data items:\n"), std::string::npos) << text;

    std::string streamed;
    platform::DebugOutputSink previous =
        platform::SetDebugOutputSink([&streamed](const std::string& piece) { streamed += piece; });
    outer.PrintToStream(0);
    // The sink holds a reference to streamed, so the previous one is put back before that string
    // goes out of scope.
    platform::SetDebugOutputSink(previous);
    EXPECT_EQ(streamed, text);
}

// Text is taken four bytes at a time, the first character in the lowest byte, and the groups are
// added up. A shorter last group fills only its low bytes: "ef" adds 0x6665 and "efg" adds
// 0x676665.
TEST(PMessage, HashTextSumsLittleEndianGroups) {
    EXPECT_EQ(HashText(""), 0u);
    EXPECT_EQ(HashText("a"), 0x61u);
    EXPECT_EQ(HashText("abcd"), 0x64636261u);
    EXPECT_EQ(HashText("abcdef"), 0x64636261u + 0x6665u);
    EXPECT_EQ(HashText(PString("abcdefg")), 0x64636261u + 0x676665u);
}

}  // namespace
