/*
 * Checks the pointer list in its untyped, typed and owning forms. The first tests use fake
 * pointers and follow how storage moves from eight slots inside the object to a heap block, with
 * exact capacities and grow steps, because those numbers are part of the expected behaviour. Later
 * tests cover sorting, searching and removal by predicate. The last ones use items that record
 * their own destruction, to show when a list deletes what it holds, in which order, and that it
 * does so only once.
 */
#include "base/containers/PList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

namespace {

// Distinct fake pointers; the lists never dereference their items.
void* P(intptr_t n) {
    // P(0) is the null pointer, so a list built with 0 holds a null as an ordinary item.
    return reinterpret_cast<void*>(n * 16);
}

std::vector<void*> Contents(const PList& list) {
    return std::vector<void*>(list.begin(), list.end());
}

// Adds the items one by one, so a list of up to eight values still uses its inline slots when
// returned.
PList ListOf(std::initializer_list<intptr_t> values) {
    PList list;
    for (intptr_t v : values) list.AddItem(P(v));
    return list;
}

std::vector<void*> Ps(std::initializer_list<intptr_t> values) {
    std::vector<void*> out;
    for (intptr_t v : values) out.push_back(P(v));
    return out;
}

// Counts live instances so that tests can see which items an owning list deleted.
struct Tracked {
    // Shared by all tests in the program, so each test that reads these has to start from a reset
    // state.
    static inline int live = 0;
    // Keeps the ids in the order of deletion, which lets tests check the order as well as the
    // number.
    static inline std::vector<int> deleted;
    int id;
    explicit Tracked(int i) : id(i) { ++live; }
    ~Tracked() {
        --live;
        deleted.push_back(id);
    }
};

// Resets the shared records before each test; without it, results would depend on which tests ran
// earlier.
class TrackedTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tracked::live = 0;
        Tracked::deleted.clear();
    }
};

}  // namespace

TEST(PList, KeepsEightItemsInlineThenGrowsGeometrically) {
    PList list;
    for (int i = 0; i < 8; ++i) list.AddItem(P(i));
    EXPECT_TRUE(list.UsesInlineSlots());
    EXPECT_EQ(list.HeapCapacity(), 0);

    // The ninth item does not fit inline, so all of them move to a heap block of 128.
    list.AddItem(P(8));
    EXPECT_FALSE(list.UsesInlineSlots());
    EXPECT_EQ(list.HeapCapacity(), 128);
    EXPECT_EQ(list.GrowStep(), 128);

    // (items after the append that grows, capacity, grow step afterwards)
    struct Step {
        int count;
        int capacity;
        int growStep;
    } steps[] = {{129, 256, 192}, {257, 448, 288}, {449, 736, 432}, {737, 1168, 648}};
    int next = 9;
    // Each growth adds the current step to the capacity, and the step then grows by half: 128 +
    // 128 = 256 with step 192, then 256 + 192 = 448 with step 288, 448 + 288 = 736 with step 432,
    // and 736 + 432 = 1168 with step 648.
    for (const Step& s : steps) {
        while (next < s.count) list.AddItem(P(next++));
        EXPECT_EQ(list.HeapCapacity(), s.capacity) << s.count;
        EXPECT_EQ(list.GrowStep(), s.growStep) << s.count;
    }
    ASSERT_EQ(list.CountItems(), next);
    // Looks at every item after all the moves, since a wrong copy in an early growth would
    // otherwise stay unnoticed.
    for (int i = 0; i < next; ++i) ASSERT_EQ(list.ItemAt(i), P(i));
}

TEST(PList, AddItemAtInsertsInsideAndAppendsOtherwise) {
    struct Case {
        // An index from 0 up to the count inserts at that place. A negative index or one past the
        // end appends instead of failing.
        int index;
        std::vector<void*> expected;
    } cases[] = {
        {0, Ps({9, 1, 2, 3})},  {1, Ps({1, 9, 2, 3})},  {2, Ps({1, 2, 9, 3})},
        {3, Ps({1, 2, 3, 9})},  {-1, Ps({1, 2, 3, 9})}, {-7, Ps({1, 2, 3, 9})},
        {99, Ps({1, 2, 3, 9})},
    };
    for (const Case& c : cases) {
        PList list = ListOf({1, 2, 3});
        list.AddItemAt(P(9), c.index);
        EXPECT_EQ(Contents(list), c.expected) << c.index;
    }

    PList empty;
    empty.AddItemAt(P(5), 0);
    EXPECT_EQ(Contents(empty), Ps({5}));
}

TEST(PList, InsertIntoFullInlineListMovesToHeap) {
    PList list = ListOf({0, 1, 2, 3, 4, 5, 6, 7});
    // One call has to move the items to the heap and open a gap at index 3. Items on both sides of
    // the gap must arrive in order.
    list.AddItemAt(P(42), 3);
    EXPECT_EQ(list.HeapCapacity(), 128);
    EXPECT_EQ(Contents(list), Ps({0, 1, 2, 42, 3, 4, 5, 6, 7}));
}

TEST(PList, AddListAndPrependList) {
    PList list = ListOf({1, 2});
    PList empty;
    // An empty source returns false and leaves the storage as it was, so the list stays inline.
    EXPECT_FALSE(list.AddList(empty));
    EXPECT_EQ(Contents(list), Ps({1, 2}));
    EXPECT_TRUE(list.UsesInlineSlots());

    PList target;
    EXPECT_TRUE(target.AddList(ListOf({7})));
    // The capacity is the sum of both counts plus 20: 0 + 1 + 20 = 21 here, and 2 + 2 + 20 = 24
    // below. The list goes to the heap even when the result would fit inline.
    EXPECT_EQ(target.HeapCapacity(), 21);
    EXPECT_EQ(Contents(target), Ps({7}));

    EXPECT_TRUE(list.AddList(ListOf({3, 4})));
    EXPECT_EQ(Contents(list), Ps({1, 2, 3, 4}));
    EXPECT_EQ(list.HeapCapacity(), 24);

    list.PrependList(ListOf({8, 9}));
    EXPECT_EQ(Contents(list), Ps({8, 9, 1, 2, 3, 4}));

    // The reserve rule applies to an empty list to prepend, too.
    PList small = ListOf({1, 2, 3});
    small.PrependList(empty);
    // Unlike AddList, prepending an empty list still reserves: 3 + 0 + 20 = 23.
    EXPECT_EQ(small.HeapCapacity(), 23);
    EXPECT_EQ(Contents(small), Ps({1, 2, 3}));
}

TEST(PList, AddingOrPrependingAListToItself) {
    PList list = ListOf({1, 2, 3});
    // Source and target are the same object, so the count grows and the storage moves during the
    // call. The items to copy are those present at the start; otherwise the copying would chase
    // its own output.
    EXPECT_TRUE(list.AddList(list));
    EXPECT_EQ(Contents(list), Ps({1, 2, 3, 1, 2, 3}));

    PList other = ListOf({1, 2, 3});
    other.PrependList(other);
    EXPECT_EQ(Contents(other), Ps({1, 2, 3, 1, 2, 3}));

    PList big;
    // Thirty items are on the heap already, with room for 128, so this case doubles the list
    // without the move that the short lists go through.
    for (int i = 0; i < 30; ++i) big.AddItem(P(i));
    big.AddList(big);
    ASSERT_EQ(big.CountItems(), 60);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(big.ItemAt(i), P(i % 30));
}

TEST(PList, RemovalAndIndexedAccess) {
    PList list = ListOf({1, 2, 1, 3});
    // Removes the first match only; the second P(1) stays.
    EXPECT_TRUE(list.RemoveItem(P(1)));
    EXPECT_EQ(Contents(list), Ps({2, 1, 3}));
    EXPECT_FALSE(list.RemoveItem(P(9)));
    EXPECT_EQ(list.CountItems(), 3);

    list.AddItemAt(nullptr, 1);
    EXPECT_FALSE(list.RemoveItem(nullptr));  // removed, but it was null
    EXPECT_EQ(Contents(list), Ps({2, 1, 3}));

    // With three items, 3 is the first index past the end. Each indexed call reports it by null or
    // false and changes nothing.
    for (int bad : {-1, 3, 100}) {
        EXPECT_EQ(list.RemoveItemAt(bad), nullptr);
        EXPECT_FALSE(list.ReplaceItem(bad, P(5)));
        EXPECT_FALSE(list.SwapItems(0, bad));
        EXPECT_FALSE(list.SwapItems(bad, 0));
        EXPECT_EQ(list.ItemSlot(bad), nullptr);
        EXPECT_EQ(list.ItemAt(bad), nullptr);
    }
    EXPECT_EQ(Contents(list), Ps({2, 1, 3}));

    // From {2, 1, 3} the removal leaves {2, 3}, the replacement gives {7, 3} and the swap {3, 7}.
    EXPECT_EQ(list.RemoveItemAt(1), P(1));
    EXPECT_TRUE(list.ReplaceItem(0, P(7)));
    EXPECT_TRUE(list.SwapItems(0, 1));
    EXPECT_EQ(Contents(list), Ps({3, 7}));
    *list.ItemSlot(1) = P(8);
    // The write through the slot address went straight into the list, so the last item is now
    // P(8).
    EXPECT_EQ(list.FirstItem(), P(3));
    EXPECT_EQ(list.LastItem(), P(8));
    EXPECT_EQ(list.IndexOf(P(8)), 1);
    EXPECT_EQ(list.IndexOf(P(99)), -1);

    PList empty;
    EXPECT_EQ(empty.FirstItem(), nullptr);
    EXPECT_EQ(empty.LastItem(), nullptr);
}

TEST(PList, MakeEmptyKeepsStorage) {
    PList list;
    for (int i = 0; i < 20; ++i) list.AddItem(P(i));
    list.MakeEmpty();
    EXPECT_EQ(list.CountItems(), 0);
    EXPECT_EQ(list.HeapCapacity(), 128);

    list.MakeEmptyAndReserve(500);
    EXPECT_EQ(list.HeapCapacity(), 500);
    // A request below the present capacity does not shrink the block.
    list.Reserve(10);
    EXPECT_EQ(list.HeapCapacity(), 500);
}

TEST(PList, ReserveSmallerThanInlineCountKeepsEveryItem) {
    PList list = ListOf({1, 2, 3, 4, 5, 6});
    // The request is smaller than the six items held inline. The list still moves to the heap, so
    // the block must be sized for the items and not for the request.
    list.Reserve(2);
    EXPECT_FALSE(list.UsesInlineSlots());
    EXPECT_GE(list.HeapCapacity(), 6);
    EXPECT_EQ(Contents(list), Ps({1, 2, 3, 4, 5, 6}));
    list.AddItem(P(7));
    EXPECT_EQ(Contents(list), Ps({1, 2, 3, 4, 5, 6, 7}));
}

TEST(PList, CopyAndAssignment) {
    PList small = ListOf({1, 2, 3});
    PList smallCopy(small);
    EXPECT_TRUE(smallCopy.UsesInlineSlots());
    EXPECT_EQ(Contents(smallCopy), Contents(small));

    PList big;
    for (int i = 0; i < 300; ++i) big.AddItem(P(i));  // grow step is now 192
    PList bigCopy(big);
    // A copy does not take over the capacity or grow step of its source. It gets its count plus a
    // fresh step of 128.
    EXPECT_EQ(bigCopy.HeapCapacity(), 300 + 128);
    EXPECT_EQ(bigCopy.GrowStep(), 128);
    EXPECT_EQ(Contents(bigCopy), Contents(big));

    PList target;
    for (int i = 0; i < 200; ++i) target.AddItem(P(i));  // grow step 192
    // Eight items or fewer go back into the inline slots, even if the target was on the heap
    // before.
    target = ListOf({4, 5});
    EXPECT_TRUE(target.UsesInlineSlots());
    EXPECT_EQ(Contents(target), Ps({4, 5}));

    PList assigned;
    for (int i = 0; i < 200; ++i) assigned.AddItem(P(i));
    assigned = bigCopy;
    // Assignment keeps the grow step of the target, which its 200 items had raised to 192.
    // Construction above starts again at 128.
    EXPECT_EQ(assigned.HeapCapacity(), 300 + 192);
    EXPECT_EQ(Contents(assigned), Contents(big));

    PList& alias = assigned;
    // Assigning a list to itself must not release the storage before the items are read from it.
    assigned = alias;
    EXPECT_EQ(Contents(assigned), Contents(big));

    // Copies are independent.
    bigCopy.ReplaceItem(0, P(999));
    EXPECT_EQ(big.ItemAt(0), P(0));
}

TEST(PList, SwapHandlesEveryStorageCombination) {
    auto make = [](int n) {
        PList list;
        // The size is part of each value, so lists of different sizes share no items and a mix-up
        // is visible.
        for (int i = 0; i < n; ++i) list.AddItem(P(1000 * n + i));
        return list;
    };
    // Sizes 0, 3 and 8 are inline and 9 and 200 are on the heap, so the pairs cover each mix of
    // storage. Size 8 is the last that fits inline.
    for (int a : {0, 3, 8, 9, 200}) {
        for (int b : {0, 3, 8, 9, 200}) {
            PList x = make(a);
            PList y = make(b);
            std::vector<void*> xs = Contents(x);
            std::vector<void*> ys = Contents(y);
            x.Swap(y);
            EXPECT_EQ(Contents(x), ys) << a << " " << b;
            EXPECT_EQ(Contents(y), xs) << a << " " << b;
            // The kind of storage goes with the items: x now holds the b items, so it is inline
            // exactly when b is at most 8.
            EXPECT_EQ(x.UsesInlineSlots(), b <= 8);
            EXPECT_EQ(y.UsesInlineSlots(), a <= 8);
            // Both stay usable after the exchange.
            x.AddItem(P(1));
            y.AddItem(P(2));
            EXPECT_EQ(x.LastItem(), P(1));
            EXPECT_EQ(y.LastItem(), P(2));
        }
    }

    PList heap = make(200);
    heap.AddItem(P(1));  // grow step becomes 192
    PList inlineList = make(3);
    heap.Swap(inlineList);
    // The grow step does not travel with the items. The list that gave away its 201 items keeps
    // 192, and the one that received them keeps 128.
    EXPECT_EQ(heap.GrowStep(), 192);
    EXPECT_EQ(inlineList.GrowStep(), 128);
    EXPECT_EQ(inlineList.CountItems(), 201);
    EXPECT_EQ(heap.CountItems(), 3);
}

TEST(PList, SortItemsWithSlotComparison) {
    PList list = ListOf({5, 3, 9, 1, 7});
    // The comparison works as in qsort: it gets the addresses of two slots, so one more
    // dereference is needed to reach the items. StableSort passes the items themselves.
    list.SortItems([](const void* a, const void* b) {
        auto x = reinterpret_cast<intptr_t>(*static_cast<void* const*>(a));
        auto y = reinterpret_cast<intptr_t>(*static_cast<void* const*>(b));
        // Compared rather than subtracted, because the difference of two intptr_t values may not
        // fit into the int result.
        return x < y ? -1 : (x > y ? 1 : 0);
    });
    EXPECT_EQ(Contents(list), Ps({1, 3, 5, 7, 9}));
}

TEST(PList, StableSortKeepsTheOrderOfEqualKeys) {
    // Items are (key, serial) pairs packed into one value; sorted by key alone.
    for (int n : {0, 1, 5, 16, 17, 100, 1001}) {
        // Seeding with the size gives the same values on every run, so a failure can be repeated.
        std::mt19937 random(n);
        PList list;
        std::vector<intptr_t> values;
        for (int i = 0; i < n; ++i) {
            // The key is 0 to 6 and the serial stays below 100000, so the two never overlap: key 3
            // and serial 42 make 300042, and dividing by 100000 gives 3 again.
            intptr_t value = static_cast<intptr_t>(random() % 7) * 100000 + i;
            values.push_back(value);
            list.AddItem(reinterpret_cast<void*>(value));
        }
        auto key = [](intptr_t v) { return v / 100000; };
        list.StableSort([&](void* a, void* b) {
            return key(reinterpret_cast<intptr_t>(a)) < key(reinterpret_cast<intptr_t>(b));
        });
        std::stable_sort(values.begin(), values.end(),
                         [&](intptr_t a, intptr_t b) { return key(a) < key(b); });
        ASSERT_EQ(list.CountItems(), n);
        for (int i = 0; i < n; ++i) {
            // Compares whole values, serial included, so two items with equal keys in the wrong
            // order are noticed.
            ASSERT_EQ(reinterpret_cast<intptr_t>(list.ItemAt(i)), values[i]) << n << " " << i;
        }
    }
}

TEST(PList, HasStringNoCase) {
    char hello[] = "Hello";
    char path[] = "a/B.wav";
    PList list;
    list.AddItem(hello);
    // A null among the strings has to be skipped, not compared; path comes after it and must still
    // be found.
    list.AddItem(nullptr);
    list.AddItem(path);
    EXPECT_TRUE(list.HasStringNoCase("hELLO"));
    EXPECT_TRUE(list.HasStringNoCase("A/b.WAV"));
    // The whole text has to match: neither a beginning of an item nor a longer text counts. A null
    // search text finds nothing, even though the list holds a null.
    EXPECT_FALSE(list.HasStringNoCase("Hell"));
    EXPECT_FALSE(list.HasStringNoCase("Hello!"));
    EXPECT_FALSE(list.HasStringNoCase(nullptr));
}

TEST(PList, FindIndexIfAndRemoveIf) {
    PList list = ListOf({1, 2, 2, 3, 2, 4});
    auto isTwo = [](void* item) { return item == P(2); };
    EXPECT_EQ(list.FindIndexIf(isTwo), 1);
    // The second argument is the index to start from: from 3 the next match is at 4. A negative
    // start counts as 0, and one past the end finds nothing.
    EXPECT_EQ(list.FindIndexIf(isTwo, 3), 4);
    EXPECT_EQ(list.FindIndexIf(isTwo, -5), 1);
    EXPECT_EQ(list.FindIndexIf(isTwo, 5), -1);
    EXPECT_EQ(list.FindIndexIf(isTwo, 50), -1);

    // Adjacent matches: the item that moves into a removed slot is tested too.
    list.RemoveIf(isTwo);
    EXPECT_EQ(Contents(list), Ps({1, 3, 4}));

    // The predicate is released when the call returns.
    auto token = std::make_shared<int>(0);
    // The captured copy raises the use count to 2. A count of 1 after the call shows that the list
    // kept no copy of the predicate.
    std::function<bool(void*)> predicate = [token](void*) { return false; };
    list.RemoveIf(std::move(predicate));
    EXPECT_EQ(token.use_count(), 1);
}

TEST(TList, TypedAccessAndSorting) {
    int a = 3;
    int b = 1;
    int c = 2;
    TList<int*> list;
    list.AddItem(&a);
    list.AddItem(&b);
    // Inserted between the other two, so the values stand as 3, 2, 1 before sorting.
    list.AddItemAt(&c, 1);
    EXPECT_EQ(*list.ItemAt(1), 2);
    EXPECT_EQ(list.ItemAt(5), nullptr);
    // Sorts the pointers by the values they point to, so afterwards the list holds &b, &c, &a.
    list.StableSort([](int* x, int* y) { return *x < *y; });
    std::vector<int> values;
    for (int* p : list) values.push_back(*p);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.FindIndexIf([](int* p) { return *p == 3; }), 2);
    EXPECT_EQ(list.RemoveItemAt(0), &b);
    EXPECT_EQ(list.RemoveItemAt(7), nullptr);
    // Takes &a out but does not delete it; the items are local variables that this list does not
    // own.
    list.RemoveIf([](int* p) { return *p > 2; });
    EXPECT_EQ(list.CountItems(), 1);
    EXPECT_EQ(list.FirstItem(), &c);
}

TEST_F(TrackedTest, OwningListDeletesWhatItRemoves) {
    {
        TObjectList<Tracked*> list;
        for (int i = 0; i < 12; ++i) list.AddItem(new Tracked(i));
        list.AddItem(nullptr);
        EXPECT_TRUE(list.IsOwning());

        // The item is deleted before the call returns, so the result only tells that something was
        // removed and must not be dereferenced.
        EXPECT_NE(list.RemoveItemAt(2), nullptr);
        EXPECT_EQ(Tracked::deleted, (std::vector<int>{2}));
        EXPECT_EQ(list.RemoveItemAt(-1), nullptr);
        EXPECT_EQ(list.RemoveItemAt(100), nullptr);

        // Not in the list, so removing it returns null and deletes nothing. It also counts as
        // alive: 11 items and this one make 12.
        Tracked outsider(99);
        EXPECT_EQ(list.RemoveItem(&outsider), nullptr);
        EXPECT_EQ(Tracked::live, 12);

        // With item 2 gone the list starts 0, 1, 3, 4, 5, so index 4 holds the item with id 5.
        Tracked* five = list.ItemAt(4);
        EXPECT_EQ(list.RemoveItem(five), five);
        EXPECT_EQ(Tracked::deleted, (std::vector<int>{2, 5}));

        // The null item is passed to the predicate too and has to be tested first.
        list.RemoveIf([](Tracked* t) { return t != nullptr && t->id % 3 == 0; });
        EXPECT_EQ(Tracked::deleted, (std::vector<int>{2, 5, 0, 3, 6, 9}));
        EXPECT_EQ(list.CountItems(), 7);  // six items and the null

        // Through the untyped base the owning list still deletes.
        PList& base = list;
        base.RemoveIf([](void* item) { return item == nullptr; });
        EXPECT_EQ(list.CountItems(), 6);

        list.MakeEmpty();
        // The remaining items are deleted from front to back.
        EXPECT_EQ(Tracked::deleted, (std::vector<int>{2, 5, 0, 3, 6, 9, 1, 4, 7, 8, 10, 11}));
        EXPECT_EQ(Tracked::live, 1);  // the outsider

        list.AddItem(new Tracked(50));
        list.AddItem(new Tracked(51));
        list.MakeEmptyAndReserve(300);
        EXPECT_EQ(Tracked::live, 1);
        EXPECT_EQ(list.HeapCapacity(), 300);

        // Left in the list on purpose, so that the destructor has something to delete.
        list.AddItem(new Tracked(60));
    }
    EXPECT_EQ(Tracked::live, 0);
    // The outsider was declared after the list and is destroyed first, so the last id recorded is
    // that of the item deleted by the list's destructor.
    EXPECT_EQ(Tracked::deleted.back(), 60);
}

TEST_F(TrackedTest, NonOwningListsLeaveItemsAlive) {
    // These pointers are the real owners. If a list deleted an item as well, it would be destroyed
    // twice.
    std::vector<std::unique_ptr<Tracked>> owners;
    for (int i = 0; i < 4; ++i) owners.push_back(std::make_unique<Tracked>(i));
    {
        TObjectListDontDelete<Tracked*> list;
        EXPECT_FALSE(list.IsOwning());
        for (auto& t : owners) list.AddItem(t.get());
        EXPECT_EQ(list.RemoveItemAt(0), owners[0].get());
        EXPECT_EQ(list.RemoveItem(owners[1].get()), owners[1].get());
        list.MakeEmpty();
        // Filled again so that the destructor is also tested with items present.
        for (auto& t : owners) list.AddItem(t.get());
    }
    {
        TObjectList<Tracked*> list;
        // Ownership can be switched off on an ordinary owning list, and its destructor then
        // respects that.
        list.SetOwning(false);
        for (auto& t : owners) list.AddItem(t.get());
    }
    EXPECT_EQ(Tracked::live, 4);
    EXPECT_TRUE(Tracked::deleted.empty());
}

namespace {

// An item that unregisters itself from its list when destroyed, as children do.
struct SelfRemoving {
    TObjectList<SelfRemoving*>* list;
    static inline int destroyed = 0;
    ~SelfRemoving() {
        ++destroyed;
        // Calls back into the list that is deleting this item. If the item were still in the list,
        // RemoveItem would delete it a second time, so the list has to take it out before deleting
        // it.
        list->RemoveItem(this);
    }
};

}  // namespace

TEST(TObjectList, ItemsThatRemoveThemselvesAreDeletedOnce) {
    SelfRemoving::destroyed = 0;
    {
        TObjectList<SelfRemoving*> list;
        for (int i = 0; i < 5; ++i) list.AddItem(new SelfRemoving{&list});
        list.MakeEmpty();
        EXPECT_EQ(SelfRemoving::destroyed, 5);
        // These are left to the destructor, which has to stay usable for the calls coming back
        // from its items. They bring the total from 5 to 8.
        for (int i = 0; i < 3; ++i) list.AddItem(new SelfRemoving{&list});
    }
    EXPECT_EQ(SelfRemoving::destroyed, 8);
}

TEST(TObjectList, OwnsStrings) {
    auto* list = new TObjectList<PString*>;
    for (const char* text : {"a.wav", "b.wav", "a much longer path that does not fit inline.wav"}) {
        list->AddItem(new PString(text));
    }
    EXPECT_EQ(list->CountItems(), 3);
    // Deletes the first string at once; the other two go when the list is deleted.
    EXPECT_NE(list->RemoveItemAt(0), nullptr);
    delete list;  // the sanitizer reports any string left behind
}
