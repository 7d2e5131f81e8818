/*
 * Checks a string class whose objects switch between inline, heap and borrowed storage and between
 * 8-bit and 16-bit text, with the current state kept in the first byte of the object. The tests
 * change the state and then look at flags, capacity and buffer address, because the text alone
 * would not show where it is stored. Capacity counts the terminator, so a heap text of exact size
 * has its length plus 1. String() and WideString() convert the object itself, so their order
 * matters in the wide tests. Many lengths sit right at the inline limits of 14, 30, 62 and 126
 * characters.
 */
#include "base/strings/PString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Looks at the raw flag byte without going through Flags(). Reading any object through an unsigned
// char pointer is allowed by the language.
uint8_t FirstByte(const void* object) {
    return *static_cast<const unsigned char*>(object);
}

std::string Repeat(char c, int n) {
    return std::string(static_cast<size_t>(n), c);
}

// ---- layout ----

TEST(PStringLayout, BlockSizesAndFlagByteFirst) {
    EXPECT_EQ(sizeof(PString), 16u);
    EXPECT_EQ(sizeof(PString32), 32u);
    EXPECT_EQ(sizeof(PString64), 64u);
    EXPECT_EQ(sizeof(PString128), 128u);

    PString empty;
    unsigned char zeros[16] = {};
    // An empty string must be all zero bytes, which is what lets zeroed memory serve as a string
    // in the next test.
    EXPECT_EQ(std::memcmp(&empty, zeros, 16), 0);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Capacity(), 0u);

    PString heap(Repeat('x', 20).c_str());
    EXPECT_EQ(FirstByte(&heap), PString::kHeap);
    PString64 sized;
    // The low bits of the flag byte hold the size class, which counts the 16-byte blocks beyond
    // the first: 64 bytes are 4 blocks, so the class is 3.
    EXPECT_EQ(FirstByte(&sized), 3);
    EXPECT_EQ(PString128().Flags(), 7);
    EXPECT_EQ(PString32().Flags(), 1);
}

TEST(PStringLayout, AllZeroBlockIsAValidEmptyString) {
    // The array supplies only memory, and no constructor runs on it. For the same reason the
    // destructor has to be called by hand at the end.
    alignas(PString) unsigned char raw[sizeof(PString)] = {};
    auto* s = reinterpret_cast<PString*>(raw);
    EXPECT_STREQ(s->String(), "");
    *s += "abc";
    EXPECT_EQ(*s, "abc");
    s->~PString();
}

// ---- growth: 16n + 14 characters inline, one more goes to the heap ----

struct GrowthCase {
    // The n of the limit formula: 0, 1, 3 or 7 for objects of 16, 32, 64 or 128 bytes.
    int sizeClass;
    // The object size less the flag byte and the terminator, for example 64 - 2 = 62.
    int inlineLimit;
};

class PStringGrowth : public ::testing::TestWithParam<GrowthCase> {};

// Runs the same checks for one string type S, with one text that just fits inline and one that is
// a character too long.
template <typename S>
void ExpectGrowth(int limit) {
    std::string fits = Repeat('a', limit);
    std::string over = Repeat('b', limit + 1);

    S a(fits.c_str());
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(a.String(), fits);

    S b(over.c_str());
    EXPECT_TRUE(b.IsHeap());
    // One character over the limit gives a heap buffer of exactly limit + 1 characters and the
    // terminator.
    EXPECT_EQ(b.Capacity(), uint32_t(limit + 2));
    EXPECT_EQ(b.String(), over);

    S c;
    c = fits.c_str();
    EXPECT_TRUE(c.IsInline());
    c = over.c_str();
    EXPECT_TRUE(c.IsHeap());
    c = fits.c_str();  // back inline: the text fits and is not our own buffer
    EXPECT_TRUE(c.IsInline());
    EXPECT_EQ(c.String(), fits);

    // Copies follow the same rule whatever the source's mode.
    PString borrowedOver = PString::Borrow(over.c_str());
    S d(borrowedOver);
    EXPECT_TRUE(d.IsHeap());
    EXPECT_EQ(d.Capacity(), uint32_t(limit + 2));
    // The first argument reserves room, so this two-character text sits on the heap. The copy is
    // placed by the length of its text and not by the source's capacity, and so goes inline.
    PString heapShort(limit + 10, "xy");
    S e(heapShort);
    EXPECT_TRUE(e.IsInline());
    EXPECT_EQ(e, "xy");
}

TEST_P(PStringGrowth, InlineUpToLimit) {
    // The string type must be known when compiling, so the size class is mapped to it here. There
    // is no default: a new size class needs its own case, or its parameter would pass without
    // checking anything.
    switch (GetParam().sizeClass) {
        case 0:
            ExpectGrowth<PString>(GetParam().inlineLimit);
            break;
        case 1:
            ExpectGrowth<PString32>(GetParam().inlineLimit);
            break;
        case 3:
            ExpectGrowth<PString64>(GetParam().inlineLimit);
            break;
        case 7:
            ExpectGrowth<PString128>(GetParam().inlineLimit);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(SizeClasses, PStringGrowth,
                         ::testing::Values(GrowthCase{0, 14}, GrowthCase{1, 30}, GrowthCase{3, 62},
                                           GrowthCase{7, 126}));

TEST(PStringAppend, CharAppendKeepsSlack) {
    // Fourteen characters fill a 16-byte string exactly, so the next one has to move the text to
    // the heap.
    PString s(Repeat('a', 14).c_str());
    ASSERT_TRUE(s.IsInline());
    s += 'b';
    EXPECT_TRUE(s.IsHeap());
    // Appending a character allocates the old length plus 129: 14 + 129 = 143. This leaves room
    // for a run of further single characters.
    EXPECT_EQ(s.Capacity(), 143u);
    const char* buffer = s.String();
    // Adds 127 characters to the 15 present. The resulting 142 and the terminator fill the 143
    // bytes without a new buffer.
    for (int i = 15; i < 142; ++i) s += 'c';
    EXPECT_EQ(s.String(), buffer);  // filled in place up to capacity - 1
    EXPECT_EQ(s.Length(), 142);
    s += 'd';
    // The full buffer grows by the same rule, from a length of 142 to a capacity of 271.
    EXPECT_EQ(s.Capacity(), 142u + 129u);
    EXPECT_EQ(s.LastChar(), 'd');
}

TEST(PStringAppend, TextAppendGrowsToExactSize) {
    PString s("0123456789");
    s += "abcd";
    EXPECT_TRUE(s.IsInline());
    s += "e";
    EXPECT_TRUE(s.IsHeap());
    // Unlike single characters, appended text gets no spare room: 15 characters take 16 bytes, and
    // two more take 18.
    EXPECT_EQ(s.Capacity(), 16u);
    s += "fg";
    EXPECT_EQ(s.Capacity(), 18u);
    EXPECT_EQ(s, "0123456789abcdefg");
    // Null and empty text leave the string and its buffer alone.
    s += static_cast<const char*>(nullptr);
    s += "";
    EXPECT_EQ(s.Capacity(), 18u);

    // A heap string appended with another string always gets a new exact buffer.
    PString t(20, "ab");
    t += PString("c");
    // The 21 bytes reserved at construction are given up for an exact buffer of 3 characters and
    // the terminator, which stays on the heap although the text would fit inline.
    EXPECT_EQ(t.Capacity(), 4u);
    EXPECT_EQ(t, "abc");
    t += PString();
    EXPECT_EQ(t.Capacity(), 4u);
}

TEST(PStringAppend, SelfAppend) {
    PString s("abc");
    // The source is the string's own buffer, so its length and bytes must be taken before the
    // terminator is overwritten or the buffer released. The steps cover 3 to 6 and 6 to 12
    // characters inline, 12 to 24 across the move to the heap, and 24 to 27 from one heap text to
    // the next.
    s += s;
    EXPECT_EQ(s, "abcabc");
    s += s.String();
    EXPECT_EQ(s, "abcabcabcabc");
    s += s;
    EXPECT_EQ(s, "abcabcabcabcabcabcabcabc");
    s.Append(s.String(), 3);
    EXPECT_EQ(s, "abcabcabcabcabcabcabcabcabc");
}

TEST(PStringAppend, AppendCountsAndShortResultGoesInline) {
    PString s("ab");
    s.Append("cdef", 2);
    EXPECT_EQ(s, "abcd");
    s.Append("xyz", 0);
    EXPECT_EQ(s, "abcd");
    s.Append("xyz");
    EXPECT_EQ(s, "abcdxyz");
    s.Append("uv", 10);  // stops at the terminator
    EXPECT_EQ(s, "abcdxyzuv");
    s.Append(nullptr, 3);
    EXPECT_EQ(s, "abcdxyzuv");

    PString heap(Repeat('h', 20).c_str());
    // Removing characters does not move the text back inline, so the two that remain still sit on
    // the heap until Append() places the result anew.
    heap -= 18;
    ASSERT_TRUE(heap.IsHeap());
    heap.Append("!");
    EXPECT_TRUE(heap.IsInline());
    EXPECT_EQ(heap, "hh!");

    std::string big = Repeat('z', 300);
    heap.Append(big.c_str());
    EXPECT_EQ(heap.Length(), 303);
    // The length of 303 plus the terminator: a long append is sized exactly, too.
    EXPECT_EQ(heap.Capacity(), 304u);
}

TEST(PStringRemove, FromEnd) {
    PString s("hello");
    s -= 2;
    EXPECT_EQ(s, "hel");
    // Removing more characters than there are empties the string.
    s -= 10;
    EXPECT_EQ(s, "");
    PString t("filename.txt");
    t -= "abc";  // removes as many characters as the text has, without comparing
    EXPECT_EQ(t, "filename.");
    t -= static_cast<const char*>(nullptr);
    // Null text and a negative count remove nothing.
    t -= -3;
    EXPECT_EQ(t, "filename.");
    // The minus operator works on a copy: 9 characters less 4 give "filen", and t keeps its text.
    EXPECT_EQ(t - 4, "filen");
    EXPECT_EQ(t, "filename.");
    t.RemoveFirstChar();
    EXPECT_EQ(t, "ilename.");
    PString e;
    // On an empty string there is no character to drop, and it must stay empty.
    e.RemoveFirstChar();
    EXPECT_TRUE(e.IsEmpty());
}

TEST(PStringConcat, ResultIsExactHeapText) {
    PString empty = PString() + PString();
    // Joining two empty strings needs no buffer, so this result stays inline.
    EXPECT_TRUE(empty.IsInline());
    EXPECT_TRUE(empty.IsEmpty());

    PString ab = PString("a") + PString("b");
    // Any other joined result goes to the heap even when it would fit inline, here with 2
    // characters and the terminator.
    EXPECT_TRUE(ab.IsHeap());
    EXPECT_EQ(ab.Capacity(), 3u);
    EXPECT_EQ(ab, "ab");

    PString c = PString("x").ConcatCString("yz");
    EXPECT_EQ(c, "xyz");
    EXPECT_EQ(c.Capacity(), 4u);
    EXPECT_EQ(PString("x") + "y", "xy");
    EXPECT_EQ(PString("x") + static_cast<const char*>(nullptr), "x");
    EXPECT_TRUE((PString() + "").IsEmpty());
}

// ---- setting ----

TEST(PStringSet, LengthLimitsAndNull) {
    PString s("abcdefgh");
    // The length is an upper bound: a longer source is cut, and a shorter one ends at its own
    // terminator, as "ab" does with a length of 10.
    s.SetTo("xyz123", 3);
    EXPECT_EQ(s, "xyz");
    EXPECT_TRUE(s.IsInline());
    s.SetTo("ab", 10);
    EXPECT_EQ(s, "ab");
    s.SetTo(Repeat('q', 40).c_str(), 20);
    EXPECT_TRUE(s.IsHeap());
    // The buffer is sized by the 20 characters taken, not by the 40 in the source.
    EXPECT_EQ(s.Capacity(), 21u);
    EXPECT_EQ(s.Length(), 20);

    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.IsInline());
    // A null pointer compares equal to an empty string and unequal to any other.
    EXPECT_TRUE(s == static_cast<const char*>(nullptr));
    EXPECT_FALSE(s != static_cast<const char*>(nullptr));
    s = "a";
    EXPECT_FALSE(s == static_cast<const char*>(nullptr));
    EXPECT_TRUE(s != static_cast<const char*>(nullptr));
    // A bare nullptr could convert to either character pointer type, so this also checks that the
    // assignment compiles without a cast.
    s = nullptr;
    EXPECT_TRUE(s.IsEmpty());
}

TEST(PStringSet, TextInsideOwnBuffer) {
    PString heap("0123456789abcdefghij");
    const char* buffer = heap.String();
    // Source and target overlap, so the text has to be shifted down within the buffer. Allocating
    // or freeing first would lose the characters being read.
    heap.SetTo(heap.String() + 2);
    EXPECT_EQ(heap.String(), buffer);  // stays in its own heap buffer
    EXPECT_EQ(heap, "23456789abcdefghij");
    heap = heap.String();
    EXPECT_EQ(heap, "23456789abcdefghij");
    heap.SetTo(heap.String(), 4);  // own text with a length cuts it
    EXPECT_EQ(heap, "2345");
    // Four characters would fit inline, but text taken from the string's own heap buffer stays
    // there. Text from elsewhere moves back inline, as ExpectGrowth checks.
    EXPECT_EQ(heap.String(), buffer);

    PString in("abcdef");
    // The same overlap without a heap: the source lies inside the object itself.
    in.SetTo(in.String() + 2);
    EXPECT_EQ(in, "cdef");
    in.SetTo(in.String(), 2);
    EXPECT_EQ(in, "cd");
    in = in;
    EXPECT_EQ(in, "cd");
}

TEST(PStringConstruct, Variants) {
    EXPECT_EQ(PString("abcdef", 3), "abc");
    EXPECT_EQ(PString(std::string("from std")), "from std");
    EXPECT_TRUE(PString(static_cast<const char*>(nullptr)).IsEmpty());

    // With the number first, the constructor reserves that many characters plus the terminator on
    // the heap, even for a shorter text. A longer text is cut to the number.
    PString reserved(10, "abc");
    EXPECT_TRUE(reserved.IsHeap());
    EXPECT_EQ(reserved.Capacity(), 11u);
    EXPECT_EQ(reserved, "abc");
    PString cut(2, "abc");
    EXPECT_EQ(cut, "ab");
    EXPECT_EQ(cut.Capacity(), 3u);
    // Without a text or with a count of 0 or less there is nothing to reserve for, and the result
    // is empty.
    EXPECT_TRUE(PString(5, nullptr).IsEmpty());
    EXPECT_TRUE(PString(0, "abc").IsInline());
    EXPECT_TRUE(PString(-1, "abc").IsEmpty());

    PString source("hello world");
    // With a string first, the number is the offset where the copy starts. A negative offset
    // counts as 0, and one at or past the end gives an empty string.
    EXPECT_EQ(PString(source, 6), "world");
    EXPECT_EQ(PString(source, -4), "hello world");
    EXPECT_EQ(PString(source, 11), "");
    EXPECT_EQ(PString(source, 99), "");  // clamped, never reads past the text
    PString longSource(Repeat('l', 40).c_str());
    PString tail(longSource, 20);
    EXPECT_TRUE(tail.IsHeap());
    EXPECT_EQ(tail.Capacity(), 21u);
    // 40 - 26 leaves 14 characters, the most that fit inline; the tail of 20 above needed the
    // heap.
    EXPECT_TRUE(PString(longSource, 26).IsInline());
}

TEST(PStringAccess, CharPointerAt) {
    PString s("abcdef");
    const char* start = s.String();
    struct Case {
        int index;
        int offset;
    };
    // For a text of 6 characters, negative indexes go to the start and index 6 reaches the
    // terminator. An index beyond that goes to the last character at offset 5, not to the
    // terminator.
    for (Case c : {Case{-5, 0}, Case{0, 0}, Case{3, 3}, Case{6, 6}, Case{11, 5}}) {
        EXPECT_EQ(s.CharPointerAt(c.index), start + c.offset) << c.index;
    }
    EXPECT_EQ(*s.CharPointerAt(6), 0);
    PString empty;
    // An empty string has no last character, so the clamped index must not fall below 0.
    EXPECT_EQ(empty.CharPointerAt(3), empty.String());
}

TEST(PStringCompare, BasicOperators) {
    EXPECT_TRUE(PString("abc") == PString("abc"));
    EXPECT_TRUE(PString("abc") != PString("abd"));
    EXPECT_TRUE(PString("abc") < PString("abd"));
    // A text that is the beginning of another sorts before it.
    EXPECT_TRUE(PString("ab") < PString("abc"));
    EXPECT_FALSE(PString("abc") < PString("abc"));
    // Unsigned byte order: bytes from 0x80 up come after ASCII.
    EXPECT_TRUE(PString("A") < PString("\xC3\x89"));
    EXPECT_TRUE(PString("abc") == "abc");
    EXPECT_TRUE(PString("") == "");
    EXPECT_TRUE(PString() != "x");
}

// ---- borrowed texts ----

TEST(PStringBorrow, RefersWithoutCopying) {
    const char text[] = "borrowed text";
    PString b = PString::Borrow(text);
    EXPECT_EQ(b.Flags(), PString::kBorrowed);
    // A borrowed text has no capacity of its own, which marks it as not writable in place.
    EXPECT_EQ(b.Capacity(), 0u);
    EXPECT_EQ(b.String(), text);
    // The const reference selects the reading overload. The non-const CharPointerAt() hands out a
    // writable pointer and therefore copies the borrowed text first.
    const PString& cb = b;
    EXPECT_EQ(cb.CharPointerAt(2), text + 2);
    // Borrowing null gives an ordinary empty string and not a borrowed one.
    EXPECT_TRUE(PString::Borrow(nullptr).IsInline());
    EXPECT_TRUE(PString::Borrow(nullptr).IsEmpty());

    // Copying ends the borrowing, so the copy does not depend on the lifetime of the original
    // text.
    PString copy(b);
    EXPECT_FALSE(copy.IsBorrowed());
    EXPECT_NE(copy.String(), text);
    EXPECT_EQ(copy, "borrowed text");
}

TEST(PStringBorrow, EditingNeverWritesTheBorrowedText) {
    const std::string original = "borrowed text!";
    using Edit = void (*)(PString&);
    // Each entry is one way to change a string, and a new editing method belongs in this list. The
    // lambdas capture nothing, which is what lets them be stored as plain function pointers.
    const Edit edits[] = {
        [](PString& s) { s += "x"; },
        [](PString& s) { s += PString("x"); },
        [](PString& s) { s += 'x'; },
        [](PString& s) { s.Append("xy", 1); },
        [](PString& s) { s -= 2; },
        [](PString& s) { s -= "ab"; },
        [](PString& s) { s.RemoveFirstChar(); },
        [](PString& s) { *s.CharPointerAt(0) = 'X'; },
        [](PString& s) { s.MakePrivate(); },
        [](PString& s) { s.SetTo(s.String() + 1); },
        [](PString& s) { s = "other"; },
    };
    for (Edit edit : edits) {
        // The buffer is writable and filled anew for each edit, so a stray write shows up in the
        // comparison instead of stopping the program.
        char buffer[32];
        std::strcpy(buffer, original.c_str());
        PString s = PString::Borrow(buffer);
        edit(s);
        EXPECT_EQ(buffer, original);
        EXPECT_FALSE(s.IsBorrowed());
        // The edited string must have its own storage even where the new text could have been
        // formed inside the old buffer.
        EXPECT_NE(s.String(), buffer);
    }
}

TEST(PStringBorrow, MakePrivateCopies) {
    char buffer[] = "short";
    PString s = PString::Borrow(buffer);
    s.MakePrivate();
    EXPECT_TRUE(s.IsInline());
    // Changing the source afterwards proves that the text was copied and not just marked as
    // private.
    buffer[0] = 'S';
    EXPECT_EQ(s, "short");
    PString owned("own");
    owned.MakePrivate();
    EXPECT_EQ(owned, "own");
}

// ---- moves ----

TEST(PStringMove, HeapBorrowedAndInlineSources) {
    PString heap(Repeat('h', 20).c_str());
    const char* buffer = heap.String();
    PString taken(std::move(heap));
    // The heap buffer changes hands without being copied, so its address stays the same. The
    // source must let go of it, or both strings would free it.
    EXPECT_EQ(taken.String(), buffer);
    EXPECT_TRUE(heap.IsEmpty());  // NOLINT: moved-from state is defined
    EXPECT_TRUE(heap.IsInline());

    const char text[] = "borrowed";
    PString b = PString::Borrow(text);
    PString moved(std::move(b));
    // Moving a borrowed string passes the borrowing on, whereas copying it makes a private text.
    // The original text must therefore outlive the target as well.
    EXPECT_TRUE(moved.IsBorrowed());
    EXPECT_EQ(moved.String(), text);
    EXPECT_TRUE(b.IsEmpty());

    PString small("small");
    PString copied(std::move(small));
    // An inline text lives inside the object and cannot be handed over, so it is copied and the
    // source is emptied.
    EXPECT_TRUE(copied.IsInline());
    EXPECT_EQ(copied, "small");
    EXPECT_TRUE(small.IsEmpty());

    // A wider inline source always lands on the heap of a smaller string.
    PString64 wide("short");
    PString fromWide(std::move(wide));
    EXPECT_TRUE(fromWide.IsHeap());
    // Exactly the 5 characters and the terminator, although the text would have fitted inline.
    EXPECT_EQ(fromWide.Capacity(), 6u);
    EXPECT_EQ(fromWide, "short");
}

TEST(PStringMove, MoveAssign) {
    PString target(Repeat('t', 30).c_str());
    PString source(Repeat('s', 25).c_str());
    const char* buffer = source.String();
    target = std::move(source);  // old heap text freed (the leak checker watches)
    EXPECT_EQ(target.String(), buffer);
    EXPECT_TRUE(source.IsEmpty());

    const char text[] = "borrowed";
    target = PString::Borrow(text);
    // A temporary borrowed string is moved in, so the target refers to the caller's text from here
    // on.
    EXPECT_TRUE(target.IsBorrowed());
    EXPECT_EQ(target.String(), text);
    target = PString("inline");
    EXPECT_TRUE(target.IsInline());
    EXPECT_EQ(target, "inline");
    // Source and target are the same object, so the text must not be released or cleared before it
    // is taken.
    target = std::move(target);
    EXPECT_EQ(target, "inline");
}

TEST(PStringMove, BorrowOfOwnBufferSurvivesMoveAssign) {
    PString owner(Repeat('o', 20).c_str());
    // The alias points into the owner's heap buffer. The assignment must secure those 15
    // characters before it releases that buffer, or it would keep a pointer to freed memory.
    PString alias = PString::Borrow(owner.String() + 5);
    owner = std::move(alias);
    EXPECT_EQ(owner, Repeat('o', 15));
}

TEST(PStringMove, SizeClassNeverTravelsWithTheText) {
    PString128 big(Repeat('b', 100).c_str());
    PString small(std::move(big));
    // The size class describes the object and not the text. If class 7 came along with the flags,
    // the 100 characters assigned next would be written inline into 16 bytes and run over whatever
    // follows.
    EXPECT_EQ(small.SizeClass(), 0);
    small = Repeat('c', 100).c_str();  // must not fit "inline" in a 16-byte object
    EXPECT_TRUE(small.IsHeap());
    small = "x";
    EXPECT_EQ(small, "x");

    PString128 heap2(Repeat('d', 200).c_str());
    PString target;
    target = std::move(heap2);
    // The same rule holds for assignment: 60 characters would fit inline in class 7 but must go to
    // the heap in class 0.
    EXPECT_EQ(target.SizeClass(), 0);
    target = Repeat('e', 60).c_str();
    EXPECT_TRUE(target.IsHeap());
}

// ---- sized variants ----

TEST(PStringSized, KeepTheirSizeClass) {
    PString64 s("abc");
    EXPECT_EQ(s.SizeClass(), 3);
    const char text[] = "borrowed text";
    s = PString::Borrow(text);  // moves the borrowed pointer in
    EXPECT_TRUE(s.IsBorrowed());
    EXPECT_EQ(s, "borrowed text");
    s = Repeat('x', 60).c_str();
    EXPECT_EQ(s.SizeClass(), 3);
    EXPECT_EQ(s, Repeat('x', 60).c_str());
    const PString y(Repeat('y', 62).c_str());
    // The 62 characters are just within the limit of class 3, so a heap source lands inline here.
    s = y;
    EXPECT_TRUE(s.IsInline());
    EXPECT_EQ(s.SizeClass(), 3);
    PString borrowed = PString::Borrow(text);
    // The source is a named object and is copied, unlike the temporary assigned earlier, whose
    // borrowed pointer was moved in.
    s = borrowed;  // copied, not borrowed
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_TRUE(s.IsInline());
    EXPECT_EQ(s.SizeClass(), 3);

    PString32 t(Repeat('q', 40).c_str());
    t = nullptr;
    EXPECT_TRUE(t.IsEmpty());
    // Clearing removes the heap flag but keeps size class 1, so the whole flag byte is 1.
    EXPECT_EQ(t.Flags(), 1);
}

TEST(PStringSized, CopiesAndMoves) {
    PString64 heap(Repeat('h', 63).c_str());
    ASSERT_TRUE(heap.IsHeap());
    heap -= 60;
    PString64 copy(heap);  // a heap source keeps its capacity
    EXPECT_TRUE(copy.IsHeap());
    // The capacity of 64 comes from the original 63 characters. A copy from the same sized type
    // keeps it, while a short heap text copied from a PString goes inline in ExpectGrowth.
    EXPECT_EQ(copy.Capacity(), 64u);
    EXPECT_EQ(copy, "hhh");
    EXPECT_NE(copy.String(), heap.String());

    PString64 inlineSource("inline");
    PString64 copy2(inlineSource);
    EXPECT_TRUE(copy2.IsInline());
    EXPECT_EQ(copy2, "inline");

    PString plainHeap(Repeat('p', 40).c_str());
    const char* buffer = plainHeap.String();
    PString64 took(std::move(plainHeap));
    EXPECT_EQ(took.String(), buffer);
    // The buffer of the plain string is taken over, but the size class stays that of the new
    // object.
    EXPECT_EQ(took.SizeClass(), 3);
    EXPECT_TRUE(plainHeap.IsEmpty());

    const char text[] = "borrowed";
    PString64 fromBorrowed(PString::Borrow(text));
    // Constructing a sized string from a borrowed temporary copies the text, whereas assigning one
    // keeps it borrowed.
    EXPECT_FALSE(fromBorrowed.IsBorrowed());
    EXPECT_TRUE(fromBorrowed.IsInline());

    PString64 moved(std::move(copy2));
    EXPECT_EQ(moved, "inline");
    EXPECT_TRUE(copy2.IsEmpty());

    PString128 fromStd(std::string(100, 'z'));
    EXPECT_TRUE(fromStd.IsInline());
    // 140 - 10 leaves 130 characters, over the limit of 126. The offset of 20 below leaves 120,
    // which fits.
    PString128 sub(PString(Repeat('k', 140).c_str()), 10);
    EXPECT_TRUE(sub.IsHeap());
    PString128 sub2(PString(Repeat('k', 140).c_str()), 20);
    EXPECT_TRUE(sub2.IsInline());
    EXPECT_EQ(sub2.Length(), 120);
}

// ---- wide text ----

TEST(PStringWide, ByteOrderMarkAndRoundTrip) {
    PString w(u"\uFEFFhello");
    EXPECT_TRUE(w.IsWide());
    EXPECT_TRUE(w.IsHeap());
    // The leading byte order mark is dropped, and WideString() leaves the string in wide mode.
    EXPECT_EQ(std::u16string(w.WideString()), u"hello");
    // String() turns the stored text into 8-bit form and ends wide mode, so reading a string can
    // change it.
    EXPECT_EQ(std::string(w.String()), "hello");
    EXPECT_FALSE(w.IsWide());

    PString cut(
        u"\uFFFE"
        u"abcdef",
        4);
    // The mark counts towards the length: of the 4 units one is the mark, leaving "abc". The
    // reversed mark is dropped as well, but the text after it is not byte-swapped.
    EXPECT_EQ(std::u16string(cut.WideString()), u"abc");

    // The texts cover UTF-8 characters of 1 to 4 bytes, the last of which needs two 16-bit units,
    // and the empty text. The literal is split before the "e" because a hex escape would otherwise
    // take it in as another digit.
    const std::string texts[] = {"plain ascii",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE2\x82\xAC \xF0\x9D\x84\x9E",
                                 ""};
    for (const std::string& text : texts) {
        PString s(text.c_str());
        const char16_t* wide = s.WideString();
        EXPECT_TRUE(s.IsWide());
        EXPECT_TRUE(s.IsHeap());
        // Two bytes for each 8-bit byte and the terminator: 11 characters give 24. This is enough
        // because UTF-8 text never has more 16-bit units than bytes.
        EXPECT_EQ(s.Capacity(), 2 * (text.size() + 1));
        // The wide text is copied now because the String() call below converts the object, after
        // which the pointer may no longer be used.
        std::u16string copy(wide);
        EXPECT_EQ(s.String(), text);
        EXPECT_FALSE(s.IsWide());
        EXPECT_EQ(std::u16string(s.WideString()), copy);
        PString again(copy.c_str());
        EXPECT_EQ(again.String(), text);
    }
}

TEST(PStringWide, SwitchesKeepSizeClassAndClearBorrow) {
    PString64 s("abc");
    s.WideString();
    EXPECT_EQ(s.Flags(), PString::kHeap | PString::kWide | 3);
    s.String();
    // Converting back clears only the wide flag. The text stays on the heap although three
    // characters would fit inline.
    EXPECT_EQ(s.Flags(), PString::kHeap | 3);
    // Going from wide to 8-bit allows 4 bytes for each 16-bit unit and 4 more, so three units give
    // 16.
    EXPECT_EQ(s.Capacity(), 4u * 3 + 4);

    const char text[] = "borrowed";
    PString b = PString::Borrow(text);
    // The conversion writes to storage of the string's own, which ends the borrowing and leaves
    // the original text as it was.
    b.WideString();
    EXPECT_FALSE(b.IsBorrowed());
    EXPECT_STREQ(text, "borrowed");

    const char16_t wideText[] = u"wide borrowed";
    PString bw = PString::BorrowWide(wideText);
    EXPECT_EQ(bw.Flags(), PString::kBorrowed | PString::kWide);
    // Text borrowed in wide form needs no conversion, so the same pointer comes back. Asking for
    // 8-bit text converts into private storage.
    EXPECT_EQ(bw.WideString(), wideText);
    EXPECT_EQ(std::string(bw.String()), "wide borrowed");
    EXPECT_EQ(std::u16string(wideText), u"wide borrowed");
}

TEST(PStringWide, AssignmentFromWideText) {
    PString s("old text that is long enough");
    s = u"\uFEFFnew";
    // Assignment converts wide text to 8-bit at once, while construction from wide text keeps it
    // wide until String() is called.
    EXPECT_FALSE(s.IsWide());
    EXPECT_TRUE(s.IsHeap());
    // The mark is removed before the size is worked out: three units give 16 bytes, where four
    // would give 20.
    EXPECT_EQ(s.Capacity(), 4u * 3 + 4);
    EXPECT_EQ(s, "new");
    s = u"";
    EXPECT_TRUE(s.IsInline());
    EXPECT_TRUE(s.IsEmpty());
    s = static_cast<const char16_t*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());

    PString self("self");
    // WideString() first switches the string to wide mode, so the pointer being assigned leads
    // into the string's own buffer.
    self = self.WideString();  // converted before the old buffer is released
    EXPECT_EQ(self, "self");
}

TEST(PStringWide, NullAndEmptyWideStrings) {
    PString n(static_cast<const char16_t*>(nullptr));
    // Even from a null pointer the wide constructor makes a wide string, with a terminator that
    // can be read at index 0.
    EXPECT_TRUE(n.IsWide());
    EXPECT_EQ(n.WideString()[0], 0);
    EXPECT_STREQ(n.String(), "");

    PString64 sized(u"abc");
    EXPECT_EQ(sized.SizeClass(), 3);
    EXPECT_TRUE(sized.IsWide());
    EXPECT_EQ(std::string(sized.String()), "abc");
}

TEST(PStringWide, EightBitAssignmentEndsWideMode) {
    PString s("abc");
    s.WideString();
    // The new text is 8-bit, so the wide flag must go with the old one. If it stayed, String()
    // would convert the bytes as if they were 16-bit units.
    s = "plain";
    EXPECT_FALSE(s.IsWide());
    EXPECT_EQ(std::string(s.String()), "plain");
    s.WideString();
    // Repeats the check with a text that goes to the heap, since the first one fits inline.
    s = Repeat('r', 30).c_str();
    EXPECT_FALSE(s.IsWide());
    EXPECT_EQ(std::string(s.String()), Repeat('r', 30));
}

TEST(PStringWide, MovesCarryWideText) {
    PString s("moving");
    s.WideString();
    PString t(std::move(s));
    // The wide flag has to travel with the buffer, because it tells how the bytes are to be read.
    EXPECT_TRUE(t.IsWide());
    EXPECT_EQ(std::string(t.String()), "moving");
    PString u("x");
    u.WideString();
    // In the other direction, the moved 8-bit text must replace both the wide buffer and the wide
    // flag of the target.
    u = PString("eight-bit text here");
    EXPECT_FALSE(u.IsWide());
    EXPECT_EQ(std::string(u.String()), "eight-bit text here");
}

}  // namespace
