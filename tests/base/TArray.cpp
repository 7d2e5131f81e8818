/*
 * Checks a growable array for capacity, element lifetime and access, using plain elements such as
 * int and float next to PString and the instance-counting Counted. Aligned32 tests the 32-byte
 * alignment of the storage, Texts turns string arrays into comparable vectors, and Counted::live
 * shows how many elements are constructed. Several tests are tables that give a starting capacity
 * and an argument with the exact capacity expected afterwards, so a changed growth or reuse rule
 * shows up as a different number.
 */
#include "base/containers/TArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/strings/PString.h"

namespace {

// Four 4-byte members and one byte pad out to 20 bytes, a size that does not divide 32, so
// alignment of the storage cannot come from the element size.
struct CurvePointLike {
    float x;
    float value;
    float shape;
    int32_t type;
    uint8_t flag;
};

// The defaults are non-zero so that storage which was merely zeroed cannot pass for initialized
// elements.
struct Initialized {
    float a = 1.0f;
    float b = 1.0f;
    float c = -1.0f;
};

// An element with constructors and a destructor; counts live instances so that leaks and
// double destruction show.
struct Counted {
    // Shared by the whole test program, so a test sets it to 0 before it builds its arrays.
    // Assignments leave it unchanged. There is no move constructor, so constructing from a
    // temporary goes through the copy constructor and is counted too.
    static inline int live = 0;
    std::string text;
    Counted() { ++live; }
    Counted(const char* t) : text(t) { ++live; }  // NOLINT: implicit from text
    Counted(const Counted& other) : text(other.text) { ++live; }
    Counted& operator=(const Counted& other) = default;
    Counted& operator=(Counted&& other) = default;
    ~Counted() { --live; }
};

template <typename T>
bool Aligned32(const TArray<T>& array) {
    // A null pointer also passes, so this does not prove that the array has storage.
    return reinterpret_cast<uintptr_t>(array.Data()) % 32 == 0;
}

std::vector<std::string> Texts(const TArray<PString>& array) {
    std::vector<std::string> out;
    for (const PString& s : array) out.emplace_back(s.String());
    return out;
}

}  // namespace

TEST(TArray, GrowsByOneAndAHalfCapacitiesOrTheGrowStep) {
    TArray<float> array;
    std::vector<int> capacities;
    for (int i = 0; i < 5001; ++i) {
        array.AddItem(static_cast<float>(i));
        if (capacities.empty() || capacities.back() != array.Capacity()) {
            capacities.push_back(array.Capacity());
        }
        ASSERT_TRUE(Aligned32(array));
    }
    // The first add allocates the grow step of 128. After that a full array gains one and a half
    // times its capacity: 128 + 192 = 320, 320 + 480 = 800, and so on, until the 5001st item takes
    // 5000 to 12500.
    EXPECT_EQ(capacities, (std::vector<int>{128, 320, 800, 2000, 5000, 12500}));
    for (int i = 0; i < 5001; ++i) ASSERT_EQ(array[i], static_cast<float>(i));

    TArray<int> stepped;
    stepped.SetGrowStep(1000);
    stepped.Reserve(100);
    for (int i = 0; i < 101; ++i) stepped.AddItem(i);
    // The grow step wins when it is larger than one and a half capacities: 100 + 1000 = 1100, not
    // 250.
    EXPECT_EQ(stepped.Capacity(), 1100);

    for (int step : {0, -5}) {
        TArray<int> tiny;
        tiny.SetGrowStep(step);
        std::vector<int> seen;
        for (int i = 0; i < 6; ++i) {
            tiny.AddItem(i);
            if (seen.empty() || seen.back() != tiny.Capacity()) seen.push_back(tiny.Capacity());
        }
        // A step of zero or less still lets the array grow by at least one. The half is dropped: 1
        // + 1 = 2, 2 + 3 = 5, 5 + 7 = 12.
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 5, 12})) << step;
    }
}

TEST(TArray, ReserveAdditional) {
    struct Case {
        int capacity;
        int count;
        int growStep;
        int n;
        int expected;
    } cases[] = {
        {0, 0, 128, 5, 128},      {0, 0, 128, 500, 500},    {128, 128, 128, 5000, 5128},
        {128, 128, 128, 10, 320}, {128, 10, 128, 100, 128}, {100, 100, 1000, 1, 1100},
        {128, 100, 128, 28, 128}, {128, 100, 128, 29, 320},
    };
    // The array grows only if count + n exceeds the capacity: 100 + 28 = 128 still fits, while 100
    // + 29 = 129 grows by 192 to 320. A large n overrides the usual growth, as in 128 + 5000 =
    // 5128.
    for (const Case& c : cases) {
        TArray<int> array;
        array.SetGrowStep(c.growStep);
        if (c.capacity > 0) array.Reserve(c.capacity);
        array.SetCount(c.count);
        array.ReserveAdditional(c.n);
        EXPECT_EQ(array.Capacity(), c.expected)
            << c.capacity << " " << c.count << " " << c.growStep << " " << c.n;
        EXPECT_EQ(array.Count(), c.count);
    }
}

TEST(TArray, AddItemInsertsOrAppends) {
    struct Case {
        int index;
        std::vector<int> expected;
    } cases[] = {
        {0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}},  {2, {1, 2, 9, 3}},
        {3, {1, 2, 3, 9}}, {-1, {1, 2, 3, 9}}, {50, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        TArray<int> plain{1, 2, 3};
        // Indexes 0 to the count insert before that position, so 3 appends here. An index outside
        // that range, such as -1 or 50, appends as well instead of failing.
        plain.AddItem(9, c.index);
        EXPECT_EQ(std::vector<int>(plain.begin(), plain.end()), c.expected) << c.index;

        TArray<PString> strings{"1", "2", "3"};
        strings.AddItem("9", c.index);
        std::vector<std::string> expected;
        for (int v : c.expected) expected.push_back(std::to_string(v));
        EXPECT_EQ(Texts(strings), expected) << c.index;
    }
}

TEST(TArray, AddingAnElementOfTheSameArray) {
    // Full arrays (the add grows them) and arrays with room, appending and inserting.
    for (int capacity : {3, 8}) {
        for (int index : {-1, 0, 1}) {
            TArray<int> plain;
            plain.Reserve(capacity);
            for (int v : {10, 20, 30}) plain.AddItem(v);
            // The argument refers to an element inside the array's own storage. At capacity 3 the
            // add has to replace that storage, and an insert at 0 shifts the 30 from slot 2 to
            // slot 3, so the value must be taken before either happens.
            plain.AddItem(plain[2], index);
            TArray<PString> strings;
            strings.Reserve(capacity);
            for (const char* v : {"ten", "twenty", "thirty and then some more text"}) {
                strings.AddItem(v);
            }
            strings.AddItem(strings[2], index);
            int at = index < 0 ? 3 : index;
            EXPECT_EQ(plain[at], 30) << capacity << " " << index;
            EXPECT_STREQ(strings[at].String(), "thirty and then some more text")
                << capacity << " " << index;
            EXPECT_EQ(plain.Count(), 4);
            EXPECT_EQ(strings.Count(), 4);
        }
    }
}

TEST(TArray, StorageIsAlignedForEveryElementSize) {
    TArray<uint8_t> bytes;
    TArray<CurvePointLike> points;
    TArray<double> doubles(7);
    for (int i = 0; i < 400; ++i) {
        bytes.AddItem(static_cast<uint8_t>(i));
        points.AddItem({1.0f, 2.0f, 3.0f, i, 0});
        EXPECT_TRUE(Aligned32(bytes));
        EXPECT_TRUE(Aligned32(points));
    }
    EXPECT_TRUE(Aligned32(doubles));
    points.Reserve(1000, true);
    EXPECT_TRUE(Aligned32(points));
    // The last element written must survive the move to the larger block.
    EXPECT_EQ(points[399].type, 399);
}

TEST(TArray, ConstructionFromCountAndList) {
    TArray<float> zeros(5);
    EXPECT_EQ(zeros.Count(), 5);
    EXPECT_EQ(zeros.Capacity(), 5);
    for (float v : zeros) EXPECT_EQ(v, 0.0f);

    // A negative count gives an empty array without storage, the same as no count at all.
    TArray<float> none(-3);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.Capacity(), 0);
    EXPECT_EQ(none.Data(), nullptr);

    TArray<int*> empty{};
    EXPECT_EQ(empty.Capacity(), 0);
    int a = 0;
    int b = 0;
    TArray<int*> pointers{&a, nullptr, &b};
    // A list allocates exactly its own length; the grow step of 128 comes into play at the first
    // add beyond it.
    EXPECT_EQ(pointers.Capacity(), 3);
    EXPECT_EQ(pointers.GrowStep(), 128);
    EXPECT_EQ(pointers[2], &b);

    TArray<PString> strings(2);
    EXPECT_EQ(strings.Count(), 2);
    // String elements are constructed, not just zeroed, so String() gives an empty text.
    EXPECT_STREQ(strings[1].String(), "");
}

TEST(TArray, AllocateZeroedKeepsSmallBlocks) {
    struct Case {
        int capacity;
        int n;
        bool kept;
        int capacityAfter;
    } cases[] = {
        {64, 10, true, 64},    {64, 64, true, 64},    {200, 10, false, 10},   {64, 100, false, 100},
        {200, 200, true, 200}, {128, 127, true, 128}, {129, 128, false, 128}, {0, 5, false, 5},
    };
    // The block is kept if it holds n elements and is either no larger than 128 or exactly n. So
    // 128 serves 127 and 200 serves 200, but 129 is replaced for 128 and 200 is replaced for 10.
    for (const Case& c : cases) {
        TArray<CurvePointLike> points;
        if (c.capacity > 0) points.Reserve(c.capacity);
        points.SetCount(c.capacity);
        for (int i = 0; i < c.capacity; ++i) points[i] = {1.0f, 2.0f, 3.0f, 4, 5};
        const CurvePointLike* before = points.Data();

        points.AllocateZeroed(c.n);
        EXPECT_EQ(points.Capacity(), c.capacityAfter) << c.capacity << " " << c.n;
        EXPECT_TRUE(Aligned32(points));
        // Guards the shrinking cases: going from 200 elements to a block of 10 must not leave the
        // old count behind.
        EXPECT_LE(points.Count(), points.Capacity());
        if (c.kept) {
            EXPECT_EQ(points.Data(), before);
            EXPECT_EQ(points.Data()[0].type, 4);  // old values left untouched
        } else {
            for (int i = 0; i < c.n; ++i) {
                // Reads through Data() because operator[] clamps to the count, which could hide
                // slots beyond it.
                const CurvePointLike& p = points.Data()[i];
                ASSERT_TRUE(p.x == 0 && p.value == 0 && p.shape == 0 && p.type == 0 && p.flag == 0);
            }
        }
    }

    TArray<float> table;
    table.Reserve(300);
    table.SetCount(300);
    table.AllocateZeroed(0);
    EXPECT_EQ(table.Count(), 0);
    table.AddItem(1.5f);
    EXPECT_EQ(table[0], 1.5f);
}

TEST(TArray, AllocateInitializedStartsFromTheElementDefaults) {
    TArray<Initialized> lines;
    lines.AllocateInitialized(4);
    // AllocateInitialized is asked for room for 4; setting the count afterwards makes those
    // elements visible to the loop.
    lines.SetCount(4);
    EXPECT_EQ(lines.Capacity(), 4);
    for (const Initialized& line : lines) {
        EXPECT_EQ(line.a, 1.0f);
        EXPECT_EQ(line.b, 1.0f);
        EXPECT_EQ(line.c, -1.0f);
    }
}

TEST(TArray, CopyConstructionAndAssignment) {
    TArray<float> empty;
    empty.SetGrowStep(7);
    TArray<float> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Count(), 0);
    // A copy allocates for at least one element, so copying an empty array gives capacity 1. The
    // grow step is copied too.
    EXPECT_EQ(emptyCopy.Capacity(), 1);
    EXPECT_EQ(emptyCopy.GrowStep(), 7);

    TArray<float> source{1.0f, 2.0f, 3.0f};
    source.SetGrowStep(16);
    TArray<float> copy(source);
    EXPECT_EQ(copy.Capacity(), 3);
    copy[0] = 9.0f;
    EXPECT_EQ(source[0], 1.0f);

    // Assignment reallocates like AllocateZeroed(max(count, 1)).
    struct Case {
        int targetCapacity;
        int sourceCount;
        int capacityAfter;
    } cases[] = {{64, 10, 64}, {200, 10, 10}, {5, 10, 10}, {64, 0, 64}, {300, 0, 1}};
    for (const Case& c : cases) {
        TArray<float> from;
        for (int i = 0; i < c.sourceCount; ++i) from.AddItem(static_cast<float>(i));
        // Set after filling, so the source grows with its default step and 33 can reach the target
        // only through the assignment.
        from.SetGrowStep(33);
        TArray<float> to;
        to.Reserve(c.targetCapacity);
        to.SetCount(c.targetCapacity);
        to = from;
        // The reuse rule of AllocateZeroed decides: a block of 64 is kept even for an empty
        // source, while 300 is over 128 and is replaced by max(0, 1) = 1.
        EXPECT_EQ(to.Capacity(), c.capacityAfter) << c.targetCapacity << " " << c.sourceCount;
        EXPECT_EQ(to.Count(), c.sourceCount);
        EXPECT_EQ(to.GrowStep(), 33);
        for (int i = 0; i < c.sourceCount; ++i) ASSERT_EQ(to[i], static_cast<float>(i));
    }

    TArray<float>& alias = source;
    // Self-assignment must leave the elements alone; releasing the target's storage first would
    // destroy the source.
    source = alias;
    EXPECT_EQ(source.Count(), 3);
    EXPECT_EQ(source[2], 3.0f);

    TArray<PString> strings{"one", "two"};
    TArray<PString> stringCopy;
    stringCopy = strings;
    stringCopy[0] = "changed";
    EXPECT_STREQ(strings[0].String(), "one");
    EXPECT_EQ(Texts(stringCopy), (std::vector<std::string>{"changed", "two"}));
}

TEST(TArray, MoveTransfersTheStorage) {
    TArray<float> source{1.0f, 2.0f};
    source.SetGrowStep(64);
    const float* data = source.Data();
    TArray<float> target;
    target = std::move(source);
    // The same address shows that the block changed hands and no element was copied. The source
    // ends up empty but keeps its grow step.
    EXPECT_EQ(target.Data(), data);
    EXPECT_EQ(target.Count(), 2);
    EXPECT_EQ(target.GrowStep(), 64);
    EXPECT_EQ(source.Count(), 0);       // NOLINT: moved-from state is defined
    EXPECT_EQ(source.Capacity(), 0);    // NOLINT
    EXPECT_EQ(source.GrowStep(), 64);   // NOLINT
    EXPECT_EQ(source.Data(), nullptr);  // NOLINT

    TArray<float>& alias = target;
    // Moving an array onto itself must not empty it.
    target = std::move(alias);
    EXPECT_EQ(target.Count(), 2);

    TArray<float> constructed(std::move(target));
    EXPECT_EQ(constructed.Data(), data);
    source.AddItem(5.0f);  // a moved-from array is usable
    EXPECT_EQ(source[0], 5.0f);
}

TEST(TArray, ReserveAndSetCount) {
    TArray<int> array{1, 2, 3};
    const int* before = array.Data();
    array.Reserve(2);
    array.Reserve(3);
    EXPECT_EQ(array.Data(), before);

    array.Reserve(3, true);
    // The address is not compared with the old one, since a reallocation may be given the same
    // block again.
    EXPECT_NE(array.Data(), nullptr);
    EXPECT_EQ(array.Capacity(), 3);
    array.Reserve(1, true);  // would drop elements: refused
    EXPECT_EQ(array.Capacity(), 3);
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{1, 2, 3}));

    array.SetCount(10);
    EXPECT_EQ(array.Count(), 10);
    // SetCount grows to exactly the count asked for, without the grow step of 128. A negative
    // count is taken as 0.
    EXPECT_EQ(array.Capacity(), 10);
    array.SetCount(-2);
    EXPECT_EQ(array.Count(), 0);

    TArray<PString> strings{"kept", "across", "growth"};
    strings.Reserve(100, true);
    EXPECT_EQ(Texts(strings), (std::vector<std::string>{"kept", "across", "growth"}));
}

TEST(TArray, ElementAccessClampsTheIndex) {
    TArray<int> array{4, 5, 6};
    // Indexes are clamped to 0 and count - 1, for writes as well as reads: with three elements, 99
    // means 2.
    EXPECT_EQ(array[-1], 4);
    EXPECT_EQ(array[-100], 4);
    EXPECT_EQ(array[3], 6);
    EXPECT_EQ(array[1000], 6);
    array[99] = 7;
    EXPECT_EQ(array[2], 7);

    TArray<int> empty;
    EXPECT_EQ(empty[0], 0);
    empty[5] = 3;  // lands on a spare element, not in freed or missing storage
    EXPECT_EQ(empty.Count(), 0);
    // The 3 written above must not show up here: the spare element reads as a default value again
    // on the next access.
    EXPECT_EQ(empty[0], 0);
    const TArray<PString> none;
    EXPECT_STREQ(none[2].String(), "");
}

TEST(TArray, Sort) {
    TArray<float> values{3.0f, -1.0f, 2.0f, 8.0f};
    // The comparator answers whether a goes before b, so a > b sorts in descending order.
    values.Sort([](float a, float b) { return a > b; });
    EXPECT_EQ(std::vector<float>(values.begin(), values.end()),
              (std::vector<float>{8.0f, 3.0f, 2.0f, -1.0f}));

    TArray<PString> names{"pear", "apple", "fig"};
    names.Sort([](const PString& a, const PString& b) {
        return std::string(a.String()) < std::string(b.String());
    });
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"apple", "fig", "pear"}));

    // The comparator is released once the sort is done.
    auto token = std::make_shared<int>(0);
    values.Sort([token](float a, float b) { return a < b; });
    // The lambda's own copy of the token dies with the statement, so a count above 1 would mean
    // that Sort had kept the comparator.
    EXPECT_EQ(token.use_count(), 1);
}

TEST(TArray, FreeAllAndFreeStorage) {
    TArray<float> array{1.0f, 2.0f};
    array.FreeAll();
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Data(), nullptr);
    array.AddItem(4.0f);
    // With its storage gone, the array starts over at the grow step of 128 and not at its former
    // capacity of 2.
    EXPECT_EQ(array.Capacity(), 128);

    TArray<PString> strings{"a", "b"};
    strings.FreeStorage();
    EXPECT_EQ(strings.Count(), 0);
    EXPECT_EQ(strings.Capacity(), 0);
    strings.AddItem("c");
    EXPECT_EQ(Texts(strings), (std::vector<std::string>{"c"}));
}

TEST(TArray, ConstructedElementsLiveExactlyAsLongAsTheirStorage) {
    Counted::live = 0;
    {
        TArray<Counted> array;
        for (int i = 0; i < 200; ++i) array.AddItem(std::to_string(i).c_str());
        // Constructed storage: every capacity slot holds an element.
        EXPECT_EQ(Counted::live, array.Capacity());
        for (int i = 0; i < 200; ++i) ASSERT_EQ(array[i].text, std::to_string(i));

        array.AddItem("front", 0);
        EXPECT_EQ(array[0].text, "front");
        // Inserting at the front moves the former last element from slot 199 to slot 200.
        EXPECT_EQ(array[200].text, "199");

        TArray<Counted> copy(array);
        array.Reserve(1000, true);
        // Growing must destroy the elements of the old block, which leaves the 1000 new slots and
        // those of the copy.
        EXPECT_EQ(Counted::live, 1000 + copy.Capacity());
        EXPECT_EQ(array[1].text, "0");
        array.FreeStorage();
        EXPECT_EQ(Counted::live, copy.Capacity());
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(TArray, ArraysOfArrays) {
    TArray<TArray<float>> channels;
    for (int c = 0; c < 200; ++c) {
        TArray<float> frames(3);
        frames[0] = static_cast<float>(c);
        // AddItem stores a copy, since frames is destroyed at the end of the round. Going past 128
        // channels also moves the inner arrays to a new block.
        channels.AddItem(frames);
    }
    EXPECT_EQ(channels.Count(), 200);
    for (int c = 0; c < 200; ++c) {
        ASSERT_EQ(channels[c].Count(), 3);
        ASSERT_EQ(channels[c][0], static_cast<float>(c));
        ASSERT_TRUE(Aligned32(channels[c]));
    }
    TArray<TArray<float>> copy;
    copy = channels;
    // The copy is deep: writing to an inner array of the copy must not reach the original.
    copy[5][0] = -1.0f;
    EXPECT_EQ(channels[5][0], 5.0f);
}

TEST(TArray, RemoveAtShiftsTheLaterElementsDown) {
    struct Case {
        const char* what;
        int index;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"the first", 0, {"b", "c", "d"}},
        {"one inside", 2, {"a", "b", "d"}},
        {"the last", 3, {"a", "b", "c"}},
        {"below the range", -1, {"a", "b", "c", "d"}},
        {"past the range", 4, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TArray<PString> strings{"a", "b", "c", "d"};
        // Unlike operator[], RemoveAt does not clamp: -1 and 4 remove nothing, where clamping
        // would drop the first or last element.
        strings.RemoveAt(c.index);
        EXPECT_EQ(Texts(strings), c.left);
        EXPECT_EQ(strings.Capacity(), 4) << "the storage stays";

        TArray<int> numbers{0, 1, 2, 3};
        numbers.RemoveAt(c.index);
        std::vector<std::string> texts;
        // Maps 0 to "a" up to 3 to "d" so that both element types share one table of expected
        // results.
        for (int n : numbers) texts.push_back(std::string(1, static_cast<char>('a' + n)));
        EXPECT_EQ(texts, c.left) << "plain elements";
    }
    Counted::live = 0;
    {
        TArray<Counted> counted;
        for (const char* t : {"x", "y", "z"}) counted.AddItem(t);
        const int live = Counted::live;
        counted.RemoveAt(0);
        // "y" and "z" move down by assignment and the freed slot keeps a live element, so the
        // number of instances follows the capacity and not the count.
        EXPECT_EQ(Counted::live, live) << "the storage's elements stay constructed";
        EXPECT_EQ(counted.Count(), 2);
        EXPECT_EQ(counted[0].text, "y");
        EXPECT_EQ(counted[1].text, "z");
    }
    EXPECT_EQ(Counted::live, 0);
}
