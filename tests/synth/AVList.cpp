/*
 * Pins down how a pointer list grows, indexes, compares and sorts, using small integers cast to
 * pointers that are stored and compared but not dereferenced. Within a test the steps build on
 * each other, so an expectation depends on the calls before it. Strings and 32-bit integers go
 * through the same list type. The expected capacities are exact, so a changed growth step fails
 * here even when the contents stay right.
 */
#include "synth/audiofiles/AVList.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

void* P(intptr_t n) {
    return reinterpret_cast<void*>(n);
}

}  // namespace

TEST(AVList, GrowsByFixedStep) {
    AVList list(0);
    EXPECT_EQ(list.Capacity(), 20);
    for (int i = 1; i <= 20; ++i) list.AddItem(P(i));
    EXPECT_EQ(list.Capacity(), 20);
    list.AddItem(P(21));
    // The twenty-first item finds all 20 slots taken, and growth adds 512: 20 + 512 = 532.
    EXPECT_EQ(list.Capacity(), 532);
    EXPECT_EQ(list.CountItems(), 21);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(list.ItemAt(i), P(i + 1));

    AVList copy(list);
    // A copy is sized from the item count, not from the source's 532 slots: 21 + 20 = 41. With no
    // items the same sum gives 20.
    EXPECT_EQ(copy.Capacity(), 41);
    EXPECT_EQ(copy.LastItem(), P(21));
    AVList empty(5);
    AVList emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Capacity(), 20);
    EXPECT_TRUE(emptyCopy.IsEmpty());
}

TEST(AVList, InsertsRemovesAndAnswersOutOfRange) {
    AVList list;
    list.AddItem(P(1));
    list.AddItem(P(2));
    list.AddItemAt(P(3), -1);                     // appends
    list.AddItemAt(P(4), list.CountItems() + 5);  // appends
    list.AddItemAt(P(5), 0);                      // prepends
    // The list is 5, 1, 2, 3, 4 here, so index 2 puts 6 between 1 and 2.
    list.AddItemAt(P(6), 2);
    const intptr_t expected[] = {5, 1, 6, 2, 3, 4};
    ASSERT_EQ(list.CountItems(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list.ItemAt(i), P(expected[i])) << i;

    EXPECT_EQ(list.RemoveItemAt(list.CountItems()), nullptr);
    EXPECT_EQ(list.RemoveItemAt(-1), nullptr);
    EXPECT_EQ(list.CountItems(), 6);
    EXPECT_EQ(list.RemoveItemAt(0), P(5));
    EXPECT_TRUE(list.RemoveItem(P(2)));
    EXPECT_FALSE(list.RemoveItem(P(2)));
    EXPECT_EQ(list.IndexOf(P(3)), 2);
    EXPECT_EQ(list.IndexOf(P(9)), -1);
    EXPECT_EQ(list.ItemAt(4), nullptr);
    EXPECT_EQ(list.ItemAt(-1), nullptr);
    EXPECT_TRUE(list.HasItem(P(4)));
    EXPECT_EQ(list.FirstItem(), P(1));
    EXPECT_EQ(list.LastItem(), P(4));

    list.MakeEmpty();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.FirstItem(), nullptr);
    EXPECT_EQ(list.LastItem(), nullptr);
    EXPECT_EQ(list.Capacity(), 20);
}

TEST(AVList, HoldsValuesInThirtyTwoBitSlots) {
    AVList list(0);
    for (int32_t i = 0; i < 50; ++i) list.AddInt(i * -3);
    EXPECT_EQ(list.CountItems(), 50);
    EXPECT_EQ(list.IntAt(0), 0);
    EXPECT_EQ(list.IntAt(49), -147);
    // Out of range answers 0, just like the real value at index 0, so only the count tells them
    // apart.
    EXPECT_EQ(list.IntAt(50), 0);
    EXPECT_EQ(list.IntAt(-1), 0);
    EXPECT_TRUE(list.HasInt(-147));
    EXPECT_FALSE(list.HasInt(1));
}

// The last letter and the sixth from the end must match in case. In SampleName the latter is the
// l, so SAMPlENAMe is found and samPLENAMe is not. Hello is too short to have that second place.
TEST(AVList, HasStringIgnoresCaseExceptAtTwoPlaces) {
    char hello[] = "Hello";
    char sample[] = "SampleName";
    AVList list;
    list.AddItem(hello);
    list.AddItem(sample);
    struct Case {
        const char* text;
        bool found;
    } cases[] = {
        {"hello", true},      {"HELLo", true},       {"HELLO", false},  // last letter differs
        {"Hell", false},      {"samPLENAMe", false},  // sixth from the end differs
        {"SAMPlENAMe", true}, {"samplename", true},  {"samplenamE", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(list.HasString(c.text), c.found) << c.text;
    EXPECT_FALSE(list.HasString(nullptr));
}

TEST(AVList, SwapsAndSorts) {
    AVList a;
    AVList b(600);
    a.AddItem(P(3));
    a.AddItem(P(1));
    a.AddItem(P(2));
    // The comparator gets the addresses of two slots, as with qsort, so it has to dereference once
    // to reach the stored pointers.
    a.SortItems([](const void* x, const void* y) {
        auto l = *static_cast<void* const*>(x);
        auto r = *static_cast<void* const*>(y);
        return l < r ? -1 : l > r ? 1 : 0;
    });
    EXPECT_EQ(a.ItemAt(0), P(1));
    EXPECT_EQ(a.ItemAt(2), P(3));

    a.SwapWith(b);
    EXPECT_EQ(a.CountItems(), 0);
    EXPECT_EQ(a.Capacity(), 600);
    EXPECT_EQ(b.CountItems(), 3);
    EXPECT_EQ(b.Capacity(), 20);
    b.Reserve(10);
    EXPECT_EQ(b.Capacity(), 20);
    b.Reserve(100);
    EXPECT_EQ(b.Capacity(), 100);
    EXPECT_EQ(b.ItemAt(1), P(2));
}
