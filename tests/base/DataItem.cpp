/*
 * Exercises DataItem, a typed value that is either owned or bound to a variable of the caller,
 * through its setters, subscriptions, copies and flattened records. A setter changes the value and
 * then informs subscribers, either before it returns or, for a target with a looper, on that
 * target's thread. The tests count notifications as well as checking values, because a refused
 * value or an unchanged number must stay silent. The record tests pass an item through Flattened
 * and ForReading into a second item's Unflatten, which must leave that item as it was when it
 * refuses.
 */
#include "base/attributes/DataItem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <vector>

#include "base/attributes/Context.h"
#include "base/chunks/PBuffer.h"
#include "base/messaging/PMessage.h"
#include "base/threads/PThread.h"
#include "tests/base/BufferReading.h"

namespace {

// Counts notifications through a plain callback.
void CountCall(DataItem*, void* userData) {
    ++*static_cast<int*>(userData);
}

// The returned buffer keeps its position behind the last byte written, so callers take position as
// the length of the record.
PBuffer Flattened(const DataItem& item) {
    PBuffer buffer;
    item.Flatten(buffer);
    return buffer;
}

TEST(DataItem, BoundIntNotifiesOnlyOnChange) {
    int32_t variable = 5;
    DataItem item(&variable);
    int calls = 0;
    item.Subscribe([&calls](DataItem*) { ++calls; });

    item.SetInt32(5);
    EXPECT_EQ(calls, 0);
    item.SetInt32(6);
    EXPECT_EQ(variable, 6);
    EXPECT_EQ(calls, 1);
    item = int32_t{6};
    EXPECT_EQ(calls, 1);
    variable = 9;  // changed outside: the item reads through the variable
    EXPECT_EQ(item.AsInt32(), 9);
}

TEST(DataItem, NotifiesCallableCallbackAndContextInOrder) {
    DataItem item(int32_t{1});
    std::vector<int> order;
    int callbackCalls = 0;
    Context target(nullptr, "dataitem-target", false);
    target.SetMessageHandler([&](Context*, PMessage* msg) {
        EXPECT_EQ(msg->what, FourCC("chng"));
        EXPECT_EQ(msg->GetPointer("dataitem"), &item);
        order.push_back(3);
        return true;
    });
    // The callable records 1 when it already sees the new value 2, and 2 for any other value. That
    // shows the item is changed before subscribers run, and it makes the later set to 3 add a 2.
    item.Subscribe(
        [&order](DataItem* changed) { order.push_back(changed->AsInt32() == 2 ? 1 : 2); });
    item.Subscribe(&CountCall, &callbackCalls);
    item.Subscribe(&target, FourCC("chng"));

    item.SetInt32(2);
    // A target without a looper is served inside the setter.
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));

    item.Unsubscribe(&CountCall, &callbackCalls);
    item.Unsubscribe(&target, FourCC("chng"));
    item.SetInt32(3);
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(item.CountSubscriptions(), 1);
}

TEST(DataItem, TargetWithLooperGetsTheMessageOnItsThread) {
    DataItem item(1.0f);
    Context target(nullptr, "dataitem-looper", true);
    std::promise<uint32_t> delivered;
    target.SetMessageHandler([&](Context*, PMessage* msg) {
        // A promise takes a value only once and set_value throws on a second call, so the handler
        // answers the one expected message and ignores other kinds.
        if (msg->what == FourCC("chng")) delivered.set_value(CurrentThreadId());
        return true;
    });
    item.Subscribe(&target, FourCC("chng"));
    item.SetFloat(2.0f);
    // Taking the future after the setter loses nothing, since the promise's shared state keeps a
    // value that was delivered earlier.
    auto future = delivered.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(future.get(), CurrentThreadId());
}

TEST(DataItem, SubscriberMayUnsubscribeItselfWhileNotified) {
    DataItem item(int32_t{0});
    int calls = 0;
    struct Self {
        DataItem* item;
        int* calls;
    } self{&item, &calls};
    item.Subscribe(
        [](DataItem* changed, void* user) {
            auto* s = static_cast<Self*>(user);
            ++*s->calls;
            changed->Unsubscribe(nullptr, nullptr);  // no such record: nothing happens
            changed->Unsubscribe(reinterpret_cast<DataItemCallback>(user), user);
        },
        &self);
    item.SetInt32(1);
    EXPECT_EQ(calls, 1);
}

// NaN compares unequal to everything, itself included, so a plain inequality test would treat a
// NaN as a change each time. The setters must keep it out while still letting an ordinary number
// replace a NaN that is already stored.
TEST(DataItem, FloatNaNNeverEntersButIsReplaced) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DataItem item(1.0f);
    int calls = 0;
    item.Subscribe(&CountCall, &calls);

    item.SetFloat(nan);
    EXPECT_EQ(item.AsFloat(), 1.0f);
    EXPECT_EQ(calls, 0);
    item.SetFloat(1.0f);
    EXPECT_EQ(calls, 0);

    // An item that came to hold NaN (bound variable written elsewhere) still takes a value.
    float variable = nan;
    DataItem bound(&variable);
    bound.Subscribe(&CountCall, &calls);
    bound.SetFloat(nan);
    EXPECT_EQ(calls, 0);
    bound.SetFloat(1.0f);
    EXPECT_EQ(variable, 1.0f);
    EXPECT_EQ(calls, 1);

    DataItem wide(int64_t{0});
    wide.SetDouble(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(wide.AsInt64(), 0);
    uint64_t nanBits;
    double nanDouble = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(&nanBits, &nanDouble, sizeof(nanBits));
    // The item keeps 64 raw bits: SetUInt64 plants the pattern of a NaN there, and SetDouble must
    // still replace it. Reading back 0.5 shows that a double is stored by its bits, since
    // conversion to int64 would give 0.
    wide.SetUInt64(nanBits);
    wide.SetDouble(0.5);
    EXPECT_EQ(wide.AsDouble(), 0.5);
}

// The counter is shared by three items: the text adds 2, the number adds nothing because it
// refuses text, and the pointer adds 1, which makes the final 3.
TEST(DataItem, TextAndPointerSettersActOnlyOnTheirTypes) {
    DataItem text(PString("same"));
    int calls = 0;
    text.Subscribe(&CountCall, &calls);
    text.SetText("same");
    EXPECT_EQ(calls, 1);  // texts always notify
    text = "other";
    EXPECT_STREQ(text.AsCString(), "other");
    EXPECT_EQ(calls, 2);
    text.SetPointer(&calls);
    EXPECT_EQ(calls, 2);

    PString outside("x");
    DataItem boundText(&outside);
    boundText.SetText(PString("y"));
    EXPECT_TRUE(outside == "y");
    EXPECT_TRUE(boundText.AsPString() == "y");

    DataItem number(int32_t{4});
    number.Subscribe(&CountCall, &calls);
    number.SetText("ignored");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(number.AsCString(), nullptr);

    // The item is bound to slot itself, so SetPointer writes through to it. The second call with
    // the same address is no change, unlike a repeated text.
    void* slot = nullptr;
    DataItem pointer(&slot);
    pointer.Subscribe(&CountCall, &calls);
    pointer.SetPointer(&calls);
    EXPECT_EQ(slot, &calls);
    EXPECT_EQ(pointer.AsPointer(), &calls);
    pointer.SetPointer(&calls);
    EXPECT_EQ(calls, 3);
}

TEST(DataItem, NumericSettersLeaveTextsAndNarrowVariablesIntact) {
    // A wider setter on a bound 8-bit variable writes that byte only.
    struct Guarded {
        // The bytes around value reveal a write that is too wide: an 8-byte store at value would
        // run over the whole of after.
        int8_t before = 0x11;
        int8_t value = 0;
        int8_t after[6] = {0x22, 0x22, 0x22, 0x22, 0x22, 0x22};
    } guarded;
    DataItem narrow(&guarded.value);
    // Only the low byte of the 64-bit number is kept: 0x7766554433221105 leaves 0x05, which reads
    // back as 5.
    narrow.SetUInt64(0x7766554433221105ull);
    EXPECT_EQ(guarded.value, 0x05);
    EXPECT_EQ(guarded.before, 0x11);
    for (int8_t byte : guarded.after) EXPECT_EQ(byte, 0x22);
    EXPECT_EQ(narrow.AsInt64(), 5);
    guarded.value = -3;
    EXPECT_EQ(narrow.AsInt32(), -3);

    // The owned string's pointer must not be overwritten by a number.
    DataItem text(PString("kept"));
    text.SetInt32(12345);
    text.SetFloat(2.0f);
    EXPECT_STREQ(text.AsCString(), "kept");
}

TEST(DataItem, CopiesStayBoundAndMovesLeaveAnEmptyLong) {
    int32_t variable = 3;
    DataItem bound(&variable);
    int calls = 0;
    bound.Subscribe(&CountCall, &calls);

    // The copy shares the variable but not the subscriptions, so a set through the copy changes
    // what bound reads without informing bound's subscriber.
    DataItem copy(bound);
    EXPECT_EQ(copy.CountSubscriptions(), 0);
    copy.SetInt32(8);
    EXPECT_EQ(variable, 8);
    EXPECT_EQ(calls, 0);

    DataItem text(PString("deep"));
    DataItem textCopy;
    textCopy = text;
    text.SetText("changed");
    EXPECT_STREQ(textCopy.AsCString(), "deep");

    // A move hands over the subscriptions and leaves the source as an unbound kLong of 0, so it no
    // longer reaches variable.
    DataItem moved(std::move(bound));
    EXPECT_EQ(moved.CountSubscriptions(), 1);
    EXPECT_EQ(bound.Type(), DataItem::kLong);
    EXPECT_FALSE(bound.IsBound());
    EXPECT_EQ(bound.AsInt32(), 0);
    EXPECT_EQ(bound.CountSubscriptions(), 0);

    const uint8_t bytes[3] = {1, 2, 3};
    DataItem block(bytes, 3);
    DataItem blockCopy(block);
    PBuffer out;
    blockCopy.GetBlock(out);
    ASSERT_EQ(out.position, 3);
    EXPECT_EQ(std::memcmp(out.data, bytes, 3), 0);
    PBuffer untouched;
    untouched.WriteInt32(77);
    DataItem(int32_t{1}).GetBlock(untouched);
    EXPECT_EQ(untouched.position, 4);
}

TEST(DataItem, DataRecordsRoundTrip) {
    int8_t byteVariable = -5;
    int32_t longVariable = -70000;
    uint64_t wideVariable = 0xFEDCBA9876543210ull;
    PString textVariable("bound text");
    struct Case {
        const char* label;
        DataItem item;
        uint32_t type;
        // Bytes that follow the 4-byte tag and the 4-byte type. Texts count their ending zero, so
        // hello takes 6 and its record is 8 + 6 = 14 bytes long.
        int32_t valueBytes;
    };
    Case cases[] = {
        {"own byte", DataItem(int8_t{-7}), DataItem::kByte, 1},
        {"bound byte", DataItem(&byteVariable), DataItem::kByte, 1},
        {"own long", DataItem(int32_t{-123456}), DataItem::kLong, 4},
        {"bound long", DataItem(&longVariable), DataItem::kLong, 4},
        {"own ulong", DataItem(uint32_t{0xF0000001u}), DataItem::kULong, 4},
        {"own llong", DataItem(int64_t{-9000000000ll}), DataItem::kLongLong, 8},
        {"bound ullong", DataItem(&wideVariable), DataItem::kULongLong, 8},
        {"own float", DataItem(0.25f), DataItem::kFloat, 4},
        {"own text", DataItem(PString("hello")), DataItem::kString, 6},
        {"bound text", DataItem(&textVariable), DataItem::kString, 11},
        {"empty", DataItem(), DataItem::kAny, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        PBuffer written = Flattened(c.item);
        ASSERT_EQ(written.position, 8 + c.valueBytes);
        uint32_t tag, type;
        std::memcpy(&tag, written.data, 4);
        std::memcpy(&type, written.data + 4, 4);
        EXPECT_EQ(tag, DataItem::kTag);
        EXPECT_EQ(type, c.type);  // never with the bound bit

        PBuffer source = ForReading(written);
        DataItem read;
        ASSERT_EQ(read.Unflatten(source), 0);
        EXPECT_EQ(source.position, written.position);
        EXPECT_EQ(read.TypeCode(), c.type);  // read items own their value
        // The comparison follows the kind of value; the 8-byte integers are compared as 64 bits
        // because AsInt32 could not tell their upper halves apart. The empty item has no value to
        // compare.
        if (c.type == DataItem::kString) {
            EXPECT_STREQ(read.AsCString(), c.item.AsCString());
        } else if (c.type == DataItem::kFloat) {
            EXPECT_EQ(read.AsFloat(), c.item.AsFloat());
        } else if (c.valueBytes == 8) {
            EXPECT_EQ(read.AsUInt64(), c.item.AsUInt64());
        } else if (c.valueBytes > 0) {
            EXPECT_EQ(read.AsInt32(), c.item.AsInt32());
        }
    }
}

TEST(DataItem, ReadsShortAndOlderLayoutRecords) {
    PBuffer written;
    // The bytes of -2 as int16 are 0xFFFE; without sign extension the item would read 65534.
    written.WriteUInt32(DataItem::kTag).WriteUInt32(DataItem::kShort).WriteInt16(-2);
    PBuffer source = ForReading(written);
    DataItem shortItem;
    ASSERT_EQ(shortItem.Unflatten(source), 0);
    EXPECT_EQ(shortItem.AsInt32(), -2);  // sign-extended

    PBuffer older;
    // This layout has no tag: it starts with the type, followed by a name and the value. Unflatten
    // reports it by returning kOlderLayout instead of 0 and hands the name out through its second
    // argument.
    older.WriteUInt32(DataItem::kLong).WriteCString("gain").WriteInt32(42);
    PBuffer olderSource = ForReading(older);
    DataItem olderItem;
    PString name;
    EXPECT_EQ(olderItem.Unflatten(olderSource, name), DataItem::kOlderLayout);
    EXPECT_TRUE(name == "gain");
    EXPECT_EQ(olderItem.AsInt32(), 42);
}

TEST(DataItem, RejectsUnreadableAndTruncatedRecords) {
    char buffer[8] = "abc";
    void* pointer = buffer;
    const uint8_t blockBytes[2] = {1, 2};
    DataItem unreadable[] = {DataItem(buffer), DataItem(pointer), DataItem(blockBytes, 2)};
    for (const DataItem& item : unreadable) {
        PBuffer source = ForReading(Flattened(item));
        DataItem read(int32_t{99});
        EXPECT_EQ(read.Unflatten(source), -1);
        EXPECT_EQ(read.AsInt32(), 99);
    }

    // Every record cut short of its end is refused and leaves the item as it was.
    DataItem complete[] = {DataItem(int32_t{7}), DataItem(int64_t{7}), DataItem(PString("text")),
                           DataItem(int8_t{1})};
    for (const DataItem& item : complete) {
        PBuffer written = Flattened(item);
        // Each prefix is tried, from 0 bytes up to one byte short. For the int32 record of 8 + 4 =
        // 12 bytes that is cut 0 to 11, covering breaks inside the tag, the type and the value.
        for (int32_t cut = 0; cut < written.position; ++cut) {
            SCOPED_TRACE(cut);
            PBuffer source = ForReading(written, cut);
            DataItem read(PString("before"));
            EXPECT_EQ(read.Unflatten(source), -1);
            EXPECT_STREQ(read.AsCString(), "before");
        }
    }

    // An older-layout record whose name never ends.
    PBuffer older;
    older.WriteUInt32(DataItem::kLong).WriteBytes("name", 4);
    PBuffer source = ForReading(older);
    DataItem read;
    EXPECT_EQ(read.Unflatten(source), -1);
}

}  // namespace
