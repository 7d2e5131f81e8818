#include "base/attributes/NamedDataItemList.h"

#include <gtest/gtest.h>

namespace {

TEST(NamedDataItemList, LookupsAnswerTheEmptyItemForAbsentNames) {
    NamedDataItemList list;
    EXPECT_EQ(list.Get("type").Type(), DataItem::kAny);
    EXPECT_EQ(list.Get(nullptr).Type(), DataItem::kAny);

    list.Set(DataItem(int32_t{3}), "tag");
    list.Set(DataItem(PString("me")), "author");
    EXPECT_EQ(list.Get(nullptr).AsInt32(), 3);  // null: the first entry
    EXPECT_STREQ(list.Get("author").AsCString(), "me");
    EXPECT_EQ(list.Get("node").Type(), DataItem::kAny);
    const NamedDataItemList& constant = list;
    EXPECT_EQ(constant.Get("tag").AsInt32(), 3);
}

TEST(NamedDataItemList, SetReplacesAndFindOrAddAppendsOnce) {
    NamedDataItemList list;
    list.Set(DataItem(PString("first")), "preset");
    list.Set(DataItem(PString("second")), "preset");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_STREQ(list.Get("preset").AsCString(), "second");

    DataItem& added = list.FindOrAdd("node", DataItem(int32_t{5}));
    EXPECT_EQ(added.AsInt32(), 5);
    DataItem& found = list.FindOrAdd("node", DataItem(int32_t{6}));
    EXPECT_EQ(found.AsInt32(), 5);
    EXPECT_EQ(list.Count(), 2);

    // A null name is the empty name.
    list.Set(DataItem(int32_t{1}), nullptr);
    EXPECT_EQ(list.Get("").AsInt32(), 1);
}

TEST(NamedDataItemList, RemoveAllTakesAdjacentEntriesAndKeepsTheOrder) {
    NamedDataItemList list;
    const char* names[] = {"a", "x", "x", "x", "b", "x", "c"};
    for (int i = 0; i < 7; ++i) list.AddItem(NamedDataItem{DataItem(int32_t{i}), names[i]});
    list.RemoveAll("x");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.EntryAt(0).name == "a");
    EXPECT_TRUE(list.EntryAt(1).name == "b");
    EXPECT_TRUE(list.EntryAt(2).name == "c");
    EXPECT_EQ(list.EntryAt(2).value.AsInt32(), 6);

    list.AddItem(NamedDataItem{DataItem(PString("front")), "f"}, 0);
    EXPECT_TRUE(list.EntryAt(0).name == "f");
    EXPECT_STREQ(list.Get("f").AsCString(), "front");
    list.FreeStorage();
    EXPECT_EQ(list.Count(), 0);
}

// A list row carries its list for one or two values, and a list may hold tens of thousands
// of rows: a list's room grows from a few entries, and on to as many as are set.
TEST(NamedDataItemList, RoomGrowsFromAFewEntries) {
    NamedDataItemList list;
    list.Set(DataItem(int32_t{1}), "preset");
    EXPECT_LE(list.Capacity(), NamedDataItemList::kFirstEntries);
    for (int32_t i = 0; i < 300; ++i)
        list.Set(DataItem(i), PString::Format("n%d", static_cast<int>(i)).String());
    ASSERT_EQ(list.Count(), 301);
    EXPECT_EQ(list.Get("preset").AsInt32(), 1);
    EXPECT_EQ(list.Get("n299").AsInt32(), 299);
    EXPECT_LT(list.Capacity(), 2 * 301);
}

}  // namespace
