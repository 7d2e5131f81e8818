/*
 * Saves objects to a byte buffer or a message and reads them back. Binder members tie each
 * variable to its object under a name, and named data items can be added beside them. Flattened
 * data holds an item count with the items, a record count with the records, and a closing zero
 * word; each record starts with a key made of name hash and kind. Reading matches records by that
 * key, not by position, and answers 0 or -1.
 */
#include "base/attributes/Object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/attributes/AttributeNameHash.h"
#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "base/geometry/PRect.h"
#include "base/messaging/PMessage.h"
#include "base/strings/PString.h"
#include "tests/base/BufferReading.h"

namespace {

std::vector<int32_t> Words(const PBuffer& buffer) {
    // Position is the number of bytes written. A tail shorter than a word is left out: 27 bytes
    // give 6 words.
    std::vector<int32_t> words(static_cast<size_t>(buffer.position / 4));
    std::memcpy(words.data(), buffer.data, words.size() * 4);
    return words;
}

uint32_t Key(const char* name, uint32_t kind) {
    // The hash has 24 bits, so the shift loses none and leaves the low byte for the kind: hash
    // 0x61 with kind 5 gives 0x6105.
    return (static_cast<uint32_t>(AttributeNameHash(name)) << 8) | kind;
}

TEST(AttributeNameHash, WeighsBytesInTurnAndKeeps24Bits) {
    struct Case {
        const char* name;
        int32_t hash;
    } cases[] = {
        {"abc", 0x636261},
        {"a", 'a'},
        {"", 0},
        {nullptr, 0},
        {"abcd", 0x636261 + 'd'},
        {"\xFF", 0xFF},  // bytes count unsigned
        // 'z' x 65536 three times overflows 24 bits; only the low 24 bits stay.
        {"zzzzzzzzz", static_cast<int32_t>((3u * ('z' + 'z' * 256u + 'z' * 65536u)) & 0xFFFFFF)},
    };
    for (const Case& c : cases) EXPECT_EQ(AttributeNameHash(c.name), c.hash) << c.hash;
    // The weights 1, 256 and 65536 repeat every three bytes, so the first and fourth letters both
    // count once and can change places without changing the sum.
    EXPECT_EQ(AttributeNameHash("abcd"), AttributeNameHash("dbca"));
}

// A persistent class as the rest of the system declares one.
class Knobs : public Object {
public:
    int32_t level = 0;
    // The last argument is a default for reading from messages; it is not stored when the object
    // is built or unflattened. That is why a fresh flag is 0 although its binder says 1. Binders
    // count as attributes in the order they are declared.
    AttributeBinder levelBinder{this, &level, sizeof(level), "level", 10};
    int8_t flag = 0;
    AttributeBinder flagBinder{this, &flag, sizeof(flag), "flag", 1};
    PString title;
    AttributeBinder titleBinder{this, &title, sizeof(title), "title", "untitled"};
};

TEST(Object, FlattensLongAndStringRecordsWithTheirHashKeys) {
    Knobs knobs;
    knobs.level = 77;
    knobs.flag = 5;
    knobs.title = "ab";
    PBuffer written;
    knobs.Flatten(written);
    // n = 0 items, m = 2 records (the 'BYTE' writes none), "ab\0" padded into words below.
    std::vector<int32_t> words = Words(written);
    ASSERT_GE(words.size(), 5u);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 2);
    EXPECT_EQ(static_cast<uint32_t>(words[2]), Key("level", 5));
    EXPECT_EQ(words[3], 77);
    EXPECT_EQ(static_cast<uint32_t>(words[4]), Key("title", 25));
    // Five words, then the three bytes of "ab" with its end mark, then the closing word: 27 bytes.
    EXPECT_EQ(written.position, 5 * 4 + 3 + 4);
    int32_t terminator;
    // The closing word starts at byte 23, which is not a multiple of 4, so it is copied out
    // instead of being looked up in words.
    std::memcpy(&terminator, written.data + written.position - 4, 4);
    EXPECT_EQ(terminator, 0);

    Knobs read;
    PBuffer source = ForReading(written);
    ASSERT_EQ(read.Unflatten(source), 0);
    EXPECT_EQ(read.level, 77);
    EXPECT_EQ(read.flag, 0);  // not saved in the record
    EXPECT_TRUE(read.title == "ab");
    EXPECT_EQ(source.Remaining(), 0);
}

// The same names bound in another order, with an unknown text record thrown in.
class KnobsReordered : public Object {
public:
    PString title;
    AttributeBinder titleBinder{this, &title, sizeof(title), "title", ""};
    float gain = 0;
    AttributeBinder gainBinder{this, &gain, sizeof(gain), "gain", 0.0f};
    int32_t level = 0;
    AttributeBinder levelBinder{this, &level, sizeof(level), "level", 0};
    char label[4] = {};
    AttributeBinder labelBinder{this, label, sizeof(label), "label", ""};
};

TEST(Object, FindsRecordsInAnyOrderAndSkipsUnknownOnes) {
    PBuffer written;
    written.WriteInt32(0).WriteInt32(6);
    written.WriteUInt32(Key("level", 5)).WriteInt32(12);
    // Nothing is bound under this name, but the kind in the key tells the reader what the value
    // looks like and so where the next record begins. The unknown number "old" is passed over the
    // same way.
    written.WriteUInt32(Key("gone", 25)).WriteCString("removed variable");
    written.WriteUInt32(Key("gain", 3)).WriteFloat(0.5f);
    written.WriteUInt32(Key("old", 5)).WriteInt32(99);
    written.WriteUInt32(Key("label", 19)).WriteCString("truncated");
    written.WriteUInt32(Key("title", 25)).WriteCString("t");
    written.WriteInt32(0);
    KnobsReordered read;
    PBuffer source = ForReading(written);
    ASSERT_EQ(read.Unflatten(source), 0);
    EXPECT_EQ(read.level, 12);
    EXPECT_EQ(read.gain, 0.5f);
    // The text is cut for the variable but read to its end from the buffer; otherwise the title
    // record after it would be misread.
    EXPECT_STREQ(read.label, "tru");  // at most size - 1 characters
    EXPECT_TRUE(read.title == "t");
}

TEST(Object, UnknownObjectRecordsCannotBeSkipped) {
    PBuffer written;
    // An unbound object record gives the reader no way to find its end, so the read fails instead
    // of guessing where the next one starts.
    written.WriteInt32(0).WriteInt32(1).WriteUInt32(Key("nobody", 24)).WriteInt32(0);
    KnobsReordered read;
    PBuffer source = ForReading(written);
    EXPECT_EQ(read.Unflatten(source), -1);

    // Variable records for an object that binds nothing.
    PBuffer records;
    records.WriteInt32(0).WriteInt32(1).WriteUInt32(Key("level", 5)).WriteInt32(1).WriteInt32(0);
    // With no variable bound at all, even a plain number record, which Knobs could skip, is
    // refused.
    Object plain;
    PBuffer recordsSource = ForReading(records);
    EXPECT_EQ(plain.Unflatten(recordsSource), -1);
}

class SameHash : public Object {
public:
    int32_t first = 0;
    AttributeBinder firstBinder{this, &first, sizeof(first), "abcd", 0};
    int32_t second = 0;
    AttributeBinder secondBinder{this, &second, sizeof(second), "dbca", 0};
};

TEST(Object, RecordsOfOneHashGoToTheVariablesInTurn) {
    SameHash written;
    written.first = 1;
    written.second = 2;
    PBuffer buffer;
    written.Flatten(buffer);
    SameHash read;
    PBuffer source = ForReading(buffer);
    // Both records carry the same key, so the reader has to pass over a variable that is already
    // filled. Without that the second record would overwrite first with 2 and leave second at 0.
    ASSERT_EQ(read.Unflatten(source), 0);
    EXPECT_EQ(read.first, 1);
    EXPECT_EQ(read.second, 2);
}

// "dbca" shares the hash of "abcd" but holds a number: it must not take the text record.
class SameHashOtherLayout : public Object {
public:
    int32_t number = -1;
    AttributeBinder numberBinder{this, &number, sizeof(number), "dbca", 0};
    PString text;
    AttributeBinder textBinder{this, &text, sizeof(text), "abcd", ""};
    int32_t after = 0;
    AttributeBinder afterBinder{this, &after, sizeof(after), "after", 0};
};

TEST(Object, AHashMatchOfAnotherLayoutDoesNotDerailTheReader) {
    PBuffer written;
    written.WriteInt32(0).WriteInt32(2);
    // The hash also fits number, which is bound first, but its kind is 5 and not 25. If it took
    // four bytes of "hello", the reader would go on in the middle of the text and after would not
    // get its 7.
    written.WriteUInt32(Key("abcd", 25)).WriteCString("hello");
    written.WriteUInt32(Key("after", 5)).WriteInt32(7);
    written.WriteInt32(0);
    SameHashOtherLayout read;
    PBuffer source = ForReading(written);
    ASSERT_EQ(read.Unflatten(source), 0);
    EXPECT_EQ(read.number, -1);
    EXPECT_TRUE(read.text == "hello");
    EXPECT_EQ(read.after, 7);
}

class LongName : public Object {
public:
    int32_t value = 0;
    AttributeBinder binder{this, &value, sizeof(value), "a_name_of_exactly_forty_characters_long_",
                           0};
};

TEST(Object, LongNamesAreCutTo31CharactersHashIncluded) {
    LongName object;
    ObjectAttribute* attribute = object.AttributeAt(0);
    ASSERT_NE(attribute, nullptr);
    EXPECT_STREQ(attribute->name, "a_name_of_exactly_forty_charact");
    // The hash has to come from the 31 characters that are kept, as the key written below does; a
    // hash of all 40 would not match the saved record.
    EXPECT_EQ(attribute->nameHash, AttributeNameHash("a_name_of_exactly_forty_charact"));

    PBuffer written;
    written.WriteInt32(0).WriteInt32(1);
    written.WriteUInt32(Key("a_name_of_exactly_forty_charact", 5)).WriteInt32(31).WriteInt32(0);
    PBuffer source = ForReading(written);
    ASSERT_EQ(object.Unflatten(source), 0);
    EXPECT_EQ(object.value, 31);
}

class WithItems : public Knobs {
public:
    WithItems() {
        // The last argument picks the kind of a new item: false makes kOwnedDataItem, true makes
        // kSavedDataItem.
        SetDataItem(new DataItem(int32_t{4}), "count", false);
        SetDataItem(new DataItem(PString("text")), "note", true);
    }
};

TEST(Object, OwnedDataItemsRoundTripByName) {
    WithItems written;
    written.level = 3;
    PBuffer buffer;
    written.Flatten(buffer);

    Knobs read;
    // The item starts as the number 0 and ends as text: reading replaces the type along with the
    // value.
    read.SetDataItem(new DataItem(int32_t{0}), "note", true);
    PBuffer source = ForReading(buffer);
    ASSERT_EQ(read.Unflatten(source), 0);
    EXPECT_EQ(read.level, 3);
    ASSERT_NE(read.FindDataItem("count"), nullptr);
    EXPECT_EQ(read.FindDataItem("count")->AsInt32(), 4);
    EXPECT_STREQ(read.FindDataItem("note")->AsCString(), "text");
    // The replaced item kept its kind; the new one is not saved into settings.
    EXPECT_EQ(read.AttributeAt(3)->kind, ObjectAttribute::kSavedDataItem);
    // The three binders of Knobs take indexes 0 to 2. The note was there before reading and stays
    // at 3, and count is appended behind it at 4.
    EXPECT_EQ(read.AttributeAt(4)->kind, ObjectAttribute::kOwnedDataItem);

    // An item record in the older layout carries its name before the value.
    PBuffer older;
    older.WriteInt32(1).WriteUInt32(DataItem::kLong).WriteCString("legacy").WriteInt32(8);
    older.WriteInt32(0).WriteInt32(0);
    Object plain;
    PBuffer olderSource = ForReading(older);
    ASSERT_EQ(plain.Unflatten(olderSource), 0);
    ASSERT_NE(plain.FindDataItem("legacy"), nullptr);
    EXPECT_EQ(plain.FindDataItem("legacy")->AsInt32(), 8);
}

TEST(Object, TruncatedOrHostileRecordsAreRefused) {
    WithItems written;
    written.title = "some title";
    PBuffer buffer;
    written.Flatten(buffer);
    // Where the record may legitimately end: nothing at all, after the items, before or
    // after the terminator.
    PBuffer itemsOnly;
    {
        Object items;
        items.SetDataItem(new DataItem(int32_t{4}), "count", false);
        items.SetDataItem(new DataItem(PString("text")), "note", true);
        items.Flatten(itemsOnly);
    }
    // After the items come only a record count of 0 and the closing word, 8 bytes together, so
    // this is where the item section ends.
    const int32_t itemsEnd = itemsOnly.position - 8;
    for (int32_t cut = 0; cut <= buffer.position; ++cut) {
        SCOPED_TRACE(cut);
        WithItems read;
        PBuffer source = ForReading(buffer, cut);
        // Every shorter length is tried, and just these may succeed. The last condition also
        // accepts a closing word that is missing or cut in part, since the records before it are
        // complete.
        bool complete = cut == 0 || cut == itemsEnd || cut >= buffer.position - 4;
        EXPECT_EQ(read.Unflatten(source), complete ? 0 : -1);
    }

    // Counts are read before the things they count, so they must be checked against the bytes that
    // are left. Here at most eight bytes follow, far too few for 0x7FFFFFFF entries.
    struct Hostile {
        const char* label;
        std::vector<int32_t> words;
    } hostile[] = {
        {"negative item count", {-1, 0, 0}},
        {"item count beyond the data", {0x7FFFFFFF, 0, 0}},
        {"record count beyond the data", {0, 0x7FFFFFFF, 0}},
        {"negative record count", {0, -5, 0}},
    };
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(h.label);
        PBuffer bytes;
        for (int32_t word : h.words) bytes.WriteInt32(word);
        WithItems read;
        PBuffer source = ForReading(bytes);
        EXPECT_EQ(read.Unflatten(source), -1);
    }
}

class Nested : public Object {
public:
    Knobs inner;
    AttributeBinder innerBinder{this, &inner, "inner"};
    PBuffer blob;
    AttributeBinder blobBinder{this, &blob, "blob"};
};

TEST(Object, ObjectAndBufferRecordsUseTheirOwnChunks) {
    Nested written;
    written.inner.level = 9;
    written.inner.title = "in";
    written.blob.WriteInt32(0x01020304);
    PBuffer buffer;
    written.Flatten(buffer);

    Nested read;
    PBuffer source = ForReading(buffer);
    ASSERT_EQ(read.Unflatten(source), 0);
    EXPECT_EQ(read.inner.level, 9);
    EXPECT_TRUE(read.inner.title == "in");
    ASSERT_EQ(read.blob.position, 4);
    // Words are stored with the lowest byte first, so 0x01020304 begins with 0x04.
    EXPECT_EQ(read.blob.data[0], 0x04);
}

class AllTypes : public Object {
public:
    int8_t i8 = 0;
    AttributeBinder i8Binder{this, &i8, sizeof(i8), "i8", -4};
    uint8_t u8 = 0;
    AttributeBinder u8Binder{this, &u8, sizeof(u8), "u8", 200};
    int16_t i16 = 0;
    AttributeBinder i16Binder{this, &i16, sizeof(i16), "i16", -300};
    int32_t i32 = 0;
    // The callback appends to restored, which is declared last and so does not exist yet when this
    // binder is built. It may therefore run only after construction; the single 100 found later
    // shows that it does.
    AttributeBinder i32Binder{this,  &i32, sizeof(i32),
                              "i32", 100,  [this](int32_t value) { restored.push_back(value); }};
    int32_t array[3] = {};
    AttributeBinder arrayBinder{this, array, sizeof(array), "array", 0};
    float f = 0;
    AttributeBinder fBinder{this, &f, sizeof(f), "f", 1.5f};
    PRect rect;
    AttributeBinder rectBinder{this, &rect, sizeof(rect), "rect", PRect(1, 2, 3, 4)};
    char chars[8] = {};
    AttributeBinder charsBinder{this, chars, sizeof(chars), "chars", "default"};
    PString text;
    AttributeBinder textBinder{this, &text, sizeof(text), "text", "pdefault"};
    int64_t wide = 0;
    AttributeBinder wideBinder{this, &wide, sizeof(wide), "wide", 5};

    std::vector<int32_t> restored;
};

TEST(Object, MessagesRestoreDefaultsAndFoundValues) {
    AllTypes object;
    PMessage empty;
    object.ReadFromMessage(&empty);
    EXPECT_EQ(object.i8, -4);
    EXPECT_EQ(object.u8, 200);
    EXPECT_EQ(object.i16, -300);
    EXPECT_EQ(object.i32, 100);
    EXPECT_EQ(object.f, 1.5f);
    EXPECT_EQ(object.rect, PRect(1, 2, 3, 4));
    EXPECT_STREQ(object.chars, "default");
    EXPECT_TRUE(object.text == "pdefault");
    EXPECT_EQ(object.wide, 0);  // 64-bit values are not read from messages
    EXPECT_EQ(object.restored, std::vector<int32_t>{100});

    PMessage msg;
    msg.AddInt32("i32", 7).AddString("chars", "a longer text").AddUInt8("u8", 9);
    PBuffer arrayBytes;
    arrayBytes.WriteInt32(1).WriteInt32(2).WriteInt32(3).WriteInt32(4);
    // Four numbers are offered to a variable with room for three; copying them all would write
    // past its end.
    msg.AddBuffer("array", arrayBytes);
    object.ReadFromMessage(&msg);
    EXPECT_EQ(object.i32, 7);
    EXPECT_EQ(object.restored.size(), 1u);  // a found value calls no callback
    EXPECT_STREQ(object.chars, "a longe");
    EXPECT_EQ(object.u8, 9);
    EXPECT_EQ(object.array[2], 3);  // no more than the variable holds

    object.text = "written";
    PMessage out;
    // The field is there beforehand, with another type. Writing has to remove it, and since 8-bit
    // values are not written, none may be left under that name.
    out.AddString("u8", "stale");
    object.WriteToMessage(&out);
    EXPECT_EQ(out.GetInt32("i32"), 7);
    EXPECT_EQ(out.GetInt32("array"), 1);  // first element only
    EXPECT_STREQ(out.GetString("text"), "written");
    EXPECT_EQ(out.CountFieldsNamed("u8"), 0);
    EXPECT_EQ(out.CountFieldsNamed("wide"), 0);
    EXPECT_EQ(out.GetRect("rect"), PRect(1, 2, 3, 4));
}

TEST(Object, DataItemsByName) {
    Object object;
    DataItem* count = object.FindOrAddDataItem("count", int32_t{2}, false);
    // The name alone decides: the existing item is returned, and the float offered as its first
    // value is ignored.
    EXPECT_EQ(object.FindOrAddDataItem("count", 9.0f, false), count);
    DataItem* name = object.FindOrAddDataItem("name", PString("x"), true);
    EXPECT_EQ(object.FindDataItem(nullptr), count);
    EXPECT_EQ(object.FindDataItem("name"), name);
    // The new value replaces the old one, but the kind stays as first set, although true is passed
    // now.
    object.SetDataItem(new DataItem(int32_t{5}), "count", true);
    EXPECT_EQ(object.FindDataItem("count")->AsInt32(), 5);
    EXPECT_EQ(object.AttributeAt(0)->kind, ObjectAttribute::kOwnedDataItem);
    object.RemoveDataItem("count");
    EXPECT_EQ(object.FindDataItem("count"), nullptr);
    EXPECT_EQ(object.CountAttributes(), 1);
}

}  // namespace
