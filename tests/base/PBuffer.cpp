/*
 * Checks a byte buffer that has a block, a size and one position shared by reading and writing.
 * Typed values are written and read back, then whole buffers travel as flattened 'PBuf' records,
 * as compressed containers and as files. Writing past the size grows the block with 16,384 spare
 * zero bytes, so the tests take the content up to the position and not up to the size. Readers
 * that fail must leave both target and source as they were, which is checked by comparing
 * snapshots taken before and after. Borrowed memory belongs to someone else and is copied before
 * the first write.
 */
#include "base/chunks/PBuffer.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/chunks/PCompress.h"
#include "base/files/PFile.h"
#include "base/geometry/PRect.h"
#include "platform/DebugOutput.h"
#include "tests/support/TestFolder.h"

namespace {

// Takes the half-open range from 'from' to 'to' without checking it, so the caller must stay
// inside the block.
std::vector<uint8_t> Bytes(const PBuffer& buffer, int32_t from, int32_t to) {
    return std::vector<uint8_t>(buffer.data + from, buffer.data + to);
}

// Stops at the position. The size would include the spare bytes that a growing write leaves.
std::vector<uint8_t> Written(const PBuffer& buffer) {
    return Bytes(buffer, 0, buffer.position);
}

// A buffer written with the given bytes (position at their end).
PBuffer WrittenBuffer(const std::vector<uint8_t>& bytes) {
    PBuffer buffer;
    buffer.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return buffer;
}

// Mixed content: a compressible run and a random tail, so the stream is not trivial.
std::vector<uint8_t> SampleBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    // Bytes 0, 3, 6 and so on are random; the others repeat slowly, for example bytes 7 and 8 are
    // both 1. The result compresses, but not to almost nothing.
    for (size_t i = 0; i < count; ++i)
        bytes[i] = i % 3 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i / 7);
    return bytes;
}

// Copies bytewise because the offset need not be aligned. The word lands in the machine's own byte
// order, which the record formats here expect to be little-endian.
void StoreWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word) {
    std::memcpy(bytes.data() + at, &word, sizeof(word));
}

// Every field of the state that a failing reader must leave alone.
struct Snapshot {
    explicit Snapshot(const PBuffer& b)
        : data(b.data), size(b.size), position(b.position), borrowed(b.borrowed) {
        // Copies the bytes as well, so a change made inside the same block is found.
        if (b.data && b.size > 0) bytes.assign(b.data, b.data + b.size);
    }
    // Compares the block's address too: a target that was reallocated with equal content still
    // counts as changed.
    bool operator==(const Snapshot&) const = default;
    const uint8_t* data;
    int32_t size, position, borrowed;
    std::vector<uint8_t> bytes;
};

class PBufferFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = scratch_.File("buffers");
        // A failing ASSERT in SetUp keeps the test body from running without its folder.
        ASSERT_EQ(CreateDirectoryPath(folder_.c_str()), 0);
    }
    void TearDown() override {
        PFile folder(folder_.c_str(), PFile::kModeReadWrite);
        // The folder is emptied before it is deleted itself.
        folder.DeleteContents();
        folder.Delete();
    }
    std::string Path(const char* name) const { return folder_ + "/" + name; }
    TestFolder scratch_;
    std::string folder_;
};

}  // namespace

TEST(PBuffer, ReserveFollowsItsRules) {
    PBuffer buffer;
    int32_t value = 7;
    // There is no block at all yet. The read must still set the value, replacing the 7 with 0, and
    // leave the position alone.
    buffer.ReadInt32(value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(buffer.position, 0);

    // Emptying a buffer that never had a block gives it a 1-byte block.
    ASSERT_TRUE(buffer.Reserve(0, 100));
    EXPECT_NE(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0);

    buffer.WriteInt32(0x01020304);
    // The write ends at byte 4, and growth adds 16,384: 4 + 16,384 = 16,388. The 100 spare bytes
    // asked for above played no part, since the size was 0.
    EXPECT_EQ(buffer.size, 16388);
    EXPECT_EQ(buffer.position, 4);
    uint8_t* block = buffer.data;
    ASSERT_TRUE(buffer.Reserve(16388, 5));  // large enough: kept
    EXPECT_EQ(buffer.data, block);
    ASSERT_TRUE(buffer.Reserve(16389, 11));  // grows, keeps bytes and position
    // The requested size plus the spare bytes: 16,389 + 11 = 16,400.
    EXPECT_EQ(buffer.size, 16400);
    EXPECT_EQ(buffer.position, 4);
    EXPECT_EQ(buffer.ByteAt(0), 0x04);
    EXPECT_EQ(buffer.ByteAt(3), 0x01);
    // A negative size is refused and the buffer keeps its block.
    EXPECT_FALSE(buffer.Reserve(-1, 0));
    EXPECT_EQ(buffer.size, 16400);

    // Growing a borrowed buffer copies it and leaves the outside memory alone.
    uint8_t outside[4] = {1, 2, 3, 4};
    PBuffer wrap;
    wrap.Borrow(outside, 4);
    // Puts the position at the end of the borrowed bytes, so the next write has to grow.
    wrap.position = 4;
    wrap.WriteUInt8(9);
    EXPECT_EQ(wrap.borrowed, 0);
    EXPECT_NE(wrap.data, outside);
    EXPECT_EQ(Written(wrap), (std::vector<uint8_t>{1, 2, 3, 4, 9}));
    EXPECT_EQ(outside[3], 4);

    // Writing inside a borrowed block copies it too: the owner's memory is only read.
    const uint8_t constant[4] = {5, 6, 7, 8};
    PBuffer inside;
    inside.Borrow(constant, 4);
    // Fits into the four bytes, so no growth would force a copy. The copy has to come from the
    // write itself.
    inside.WriteUInt16(0xFFFF);
    EXPECT_EQ(inside.borrowed, 0);
    EXPECT_EQ(Bytes(inside, 0, 4), (std::vector<uint8_t>{0xFF, 0xFF, 7, 8}));
    EXPECT_EQ(constant[0], 5);
    PBuffer appended;
    appended.Borrow(outside, 4);
    // Append writes at the position, which is 0 after Borrow, not behind the borrowed bytes. So it
    // would overwrite the first outside byte if no copy were made.
    appended.Append(WrittenBuffer({0xEE}));
    EXPECT_EQ(outside[0], 1);
    EXPECT_EQ(appended.ByteAt(0), 0xEE);
}

TEST(PBuffer, TypedValuesRoundTripThroughBothReaderFamilies) {
    PBuffer buffer;
    PBuffer inner = WrittenBuffer({0xAA, 0xBB, 0xCC});
    buffer.WriteInt8(-5).WriteUInt8(250).WriteInt16(-30000).WriteUInt16(65000);
    buffer.WriteInt32(INT32_MIN).WriteUInt32(0xFFFFFFFEu).WriteInt64(INT64_MIN + 1);
    buffer.WriteUInt64(0xFEDCBA9876543210ull).WriteFloat(1.5f).WriteDouble(-2.25);
    buffer.WriteCString("abc").WritePString(PString("h\xC3\xA9llo")).WriteCString(nullptr);
    buffer.WriteRect(PRect(1.0f, 2.0f, 30.5f, 40.25f)).WriteSizedBuffer(inner);
    // Both reader families must stop exactly here, which shows that each value takes up as many
    // bytes when read as when written.
    const int32_t end = buffer.position;

    for (bool fetch : {false, true}) {
        SCOPED_TRACE(fetch ? "Fetch" : "Read");
        buffer.position = 0;
        // Left uninitialised on purpose of the check: the readers must set each of them.
        int8_t i8;
        uint8_t u8;
        int16_t i16;
        uint16_t u16;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        uint64_t u64;
        float f;
        double d;
        PString a, b, c;
        PRect rect;
        PBuffer copied;
        if (fetch) {
            buffer.FetchInt8(i8).FetchUInt8(u8).FetchInt16(i16).FetchUInt16(u16);
            buffer.FetchInt32(i32).FetchUInt32(u32).FetchInt64(i64).FetchUInt64(u64);
            buffer.FetchFloat(f).FetchDouble(d).FetchPString(a).FetchPString(b).FetchPString(c);
            buffer.FetchRect(rect);
        } else {
            buffer.ReadInt8(i8).ReadUInt8(u8).ReadInt16(i16).ReadUInt16(u16);
            buffer.ReadInt32(i32).ReadUInt32(u32).ReadInt64(i64).ReadUInt64(u64);
            buffer.ReadFloat(f).ReadDouble(d).ReadPString(a);
            buffer.ReadString(b);
            c = buffer.ReadStringValue();
            float l, t, r, bo;
            // A rectangle is stored as four floats in the order left, top, right, bottom, so it
            // can also be read piece by piece.
            buffer.ReadFloat(l).ReadFloat(t).ReadFloat(r).ReadFloat(bo);
            rect = PRect(l, t, r, bo);
        }
        buffer.ReadSizedBuffer(copied);
        EXPECT_EQ(i8, -5);
        EXPECT_EQ(u8, 250);
        EXPECT_EQ(i16, -30000);
        EXPECT_EQ(u16, 65000);
        EXPECT_EQ(i32, INT32_MIN);
        EXPECT_EQ(u32, 0xFFFFFFFEu);
        EXPECT_EQ(i64, INT64_MIN + 1);
        EXPECT_EQ(u64, 0xFEDCBA9876543210ull);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(d, -2.25);
        EXPECT_EQ(a, "abc");
        EXPECT_EQ(b, "h\xC3\xA9llo");
        // The null text was written as an empty one. Had nothing been written, the values behind
        // it would be read from the wrong place.
        EXPECT_EQ(c, "");
        EXPECT_EQ(rect.left, 1.0f);
        EXPECT_EQ(rect.top, 2.0f);
        EXPECT_EQ(rect.right, 30.5f);
        EXPECT_EQ(rect.bottom, 40.25f);
        EXPECT_EQ(Written(copied), (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));
        EXPECT_EQ(buffer.position, end);
    }
}

TEST(PBuffer, LittleEndianLayoutAndReversedTags) {
    PBuffer buffer;
    buffer.WriteUInt32(FourCC("Part")).WriteInt16(0x0102).WriteCString("x");
    // 'P' is 0x50 and sits in the highest byte. Stored little-endian, the last letter therefore
    // comes first, as in "traP" below.
    EXPECT_EQ(FourCC("PMSG"), 0x504D5347u);
    EXPECT_EQ(Written(buffer), (std::vector<uint8_t>{'t', 'r', 'a', 'P', 0x02, 0x01, 'x', 0}));
}

TEST(PBuffer, ReadsAtTheEndYieldZerosWithoutReadingPastTheBlock) {
    // Exact-size heap memory, so that any read past it is caught by the sanitizer.
    std::vector<uint8_t> memory = {0x11, 0x22, 'a', 'b'};
    PBuffer buffer;
    // Only the first two of the four bytes belong to the buffer, so 'a' and 'b' must not show up
    // in any value.
    buffer.Borrow(memory.data(), 2);

    int64_t wide = 5;
    buffer.ReadInt64(wide);  // starts before the end, does not fit
    EXPECT_EQ(wide, 0);
    // A value that does not fit takes no partial bytes, but the position still moves to the end.
    // The loop at the end of this test relies on that.
    EXPECT_EQ(buffer.position, 2);
    int16_t narrow = 5;
    buffer.ReadInt16(narrow);  // nothing left
    EXPECT_EQ(narrow, 0);
    EXPECT_EQ(buffer.position, 2);

    // A text without a zero byte ends at the size.
    buffer.Borrow(memory.data() + 2, 2);
    PString text;
    buffer.ReadPString(text);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(buffer.position, 2);
    buffer.ReadPString(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(memory, (std::vector<uint8_t>{0x11, 0x22, 'a', 'b'}));

    // A loop that reads until the end always ends.
    buffer.Borrow(memory.data(), 3);
    int reads = 0;
    // The limit of 10 turns an endless loop into a failed check. With 3 bytes, the first 4-byte
    // read does not fit and jumps to the end, so one read is enough.
    while (buffer.position < buffer.size && reads < 10) {
        int32_t word;
        buffer.ReadInt32(word);
        ++reads;
    }
    EXPECT_EQ(reads, 1);
}

TEST(PBuffer, SizedBufferCountIsBoundedByWhatRemains) {
    struct Case {
        const char* what;
        int32_t count;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"hostile count", INT32_MAX, {1, 2, 3}},
        {"negative count", -4, {}},
        {"exact count", 3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> memory(4);
        // The count goes in front of the three content bytes, as WriteSizedBuffer would store it.
        std::memcpy(memory.data(), &c.count, 4);
        memory.insert(memory.end(), {1, 2, 3});
        PBuffer source;
        source.Borrow(memory.data(), static_cast<int32_t>(memory.size()));
        PBuffer dest;
        source.ReadSizedBuffer(dest);
        EXPECT_EQ(Written(dest), c.expected);
        // The position passes the count and what was really taken: 4 + 3 = 7 for the huge count,
        // and 4 for the negative one.
        EXPECT_EQ(source.position, 4 + static_cast<int32_t>(c.expected.size()));
    }
    // At the end it only makes room for the destination's position.
    PBuffer empty, dest;
    empty.ReadSizedBuffer(dest);
    EXPECT_NE(dest.data, nullptr);
    EXPECT_EQ(dest.position, 0);
}

TEST(PBuffer, CopyMoveAppendAndCompare) {
    PBuffer a = WrittenBuffer({1, 2, 3});
    PBuffer b;
    b = a;
    // Assignment copies into a block of its own, while MoveAssign below hands the block over and
    // leaves the source without one.
    EXPECT_NE(b.data, a.data);
    EXPECT_EQ(b.size, a.size);
    EXPECT_EQ(b.position, 3);
    EXPECT_TRUE(a == b);
    b = b;  // self-assignment changes nothing
    EXPECT_EQ(Written(b), (std::vector<uint8_t>{1, 2, 3}));

    PBuffer c;
    c.MoveAssign(b);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(Written(c), (std::vector<uint8_t>{1, 2, 3}));

    PBuffer sum = a + WrittenBuffer({4, 5});
    EXPECT_EQ(Written(sum), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    // The bytes to append lie in the very block that may be reallocated for them.
    sum.Append(sum);  // appending a buffer to itself
    EXPECT_EQ(Written(sum), (std::vector<uint8_t>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    PBuffer none;
    sum.Append(none);
    EXPECT_EQ(sum.position, 10);

    PBuffer empty;
    // Assigning an empty buffer also gives up the old block.
    c = empty;
    EXPECT_EQ(c.data, nullptr);
    EXPECT_EQ(c.size, 0);

    // Reading some bytes, or the rest up to the size, into another buffer.
    sum.position = 7;
    PBuffer rest;
    sum.ReadBytesInto(rest, 2);
    EXPECT_EQ(sum.position, 9);
    PBuffer tail;
    tail.Borrow("\x05\x06", 2);
    tail.ReadRestInto(rest);
    EXPECT_EQ(Written(rest), (std::vector<uint8_t>{3, 4, 5, 6}));
    // Reading into another buffer makes it exactly as large as needed, without the 16,384 spare
    // bytes of a write.
    EXPECT_EQ(rest.size, 4);
    EXPECT_EQ(tail.position, 2);
    // The tail is used up, so this and the request for 0 bytes add nothing.
    tail.ReadRestInto(rest);
    tail.ReadBytesInto(rest, 0);
    EXPECT_EQ(rest.position, 4);

    // Clamped byte access.
    PBuffer small;
    small.Borrow("\x07\x08", 2);
    // An index outside the buffer is moved to the nearest valid byte, and an empty buffer gives 0.
    EXPECT_EQ(small.ByteAt(-3), 7);
    EXPECT_EQ(small.ByteAt(5), 8);
    EXPECT_EQ(PBuffer().ByteAt(0), 0);

    // Ordering: empty first, then by size, then bytewise (unsigned).
    PBuffer two, three, high;
    two.Borrow("\xFF\xFF", 2);
    three.Borrow("\x00\x00\x00", 3);
    high.Borrow("\xFF\x00", 2);
    // The size decides before the content: two bytes of 0xFF come before three zero bytes.
    EXPECT_TRUE(two < three);
    EXPECT_FALSE(three < two);
    // With equal sizes the bytes decide. As signed values 0xFF would be -1 and sort before 0x00,
    // turning this result around.
    EXPECT_TRUE(high < two);
    EXPECT_TRUE(PBuffer() < two);
    EXPECT_FALSE(PBuffer() < PBuffer());
    EXPECT_TRUE(PBuffer() == PBuffer());
    EXPECT_TRUE(PBuffer() != two);
}

// A part kept alone reads as a buffer written with it, and the rest of the block is given
// back. What it cannot keep changes nothing.
TEST(PBuffer, KeepOnlyLeavesThePartAsIfWritten) {
    struct Case {
        int32_t from, n;
        bool kept;
    };
    // The part must hold at least one byte and lie within the seven: 6 + 1 = 7 is just allowed, 5
    // + 3 = 8 is not.
    const Case cases[] = {{0, 5, true},   {3, 4, true},  {6, 1, true}, {0, 0, false},
                          {-1, 2, false}, {5, 3, false}, {7, 1, false}};
    for (const Case& c : cases) {
        // Seven bytes in a block of 64 KiB.
        PBuffer buffer = WrittenBuffer({1, 2, 3, 4, 5, 6, 7});
        ASSERT_TRUE(buffer.Reserve(64 * 1024, 0));
        // Cuts the size down to the seven bytes while the block stays at 64 KiB, so there is
        // something to give back.
        buffer.size = 7;
        ASSERT_EQ(buffer.KeepOnly(c.from, c.n), c.kept) << c.from << ", " << c.n;
        if (!c.kept) {
            EXPECT_EQ(buffer.size, 7);
            EXPECT_EQ(Bytes(buffer, 0, 7), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}));
            continue;
        }
        std::vector<uint8_t> expected;
        // The bytes count from 1, so the byte at index k is k + 1: keeping {3, 4} leaves 4, 5, 6,
        // 7.
        for (int32_t i = 0; i < c.n; ++i) expected.push_back(static_cast<uint8_t>(c.from + i + 1));
        EXPECT_EQ(buffer.size, c.n);
        EXPECT_EQ(Written(buffer), expected);
        // Asks the allocator for the real size of the block, because the size field alone would
        // not show that memory was released. This needs the block to come from malloc or its
        // relatives.
        EXPECT_LT(malloc_usable_size(buffer.data), 1024u);
        // Written on, it grows from the part.
        buffer.WriteUInt8(9);
        expected.push_back(9);
        EXPECT_EQ(Written(buffer), expected);
    }
    const uint8_t outside[] = {1, 2, 3};
    PBuffer borrowed;
    borrowed.Borrow(outside, 3);
    // A borrowed block cannot be shortened here, since its memory belongs to someone else.
    EXPECT_FALSE(borrowed.KeepOnly(1, 2));
    EXPECT_EQ(borrowed.data, outside);
}

// Growing in small writes: the block's size follows the rule at every write (a write past
// it makes it the write's end + 16,384), so the 'PBuf' record and whole-block comparisons
// are the same however the memory under it grows, and every byte past what was written
// reads 0, also after the buffer was emptied or a caller cut its size short.
TEST(PBuffer, GrowthInSmallWritesKeepsSizesAndZeros) {
    PBuffer buffer;
    int32_t expectedSize = 0;
    bool sizesFollowed = true;
    for (int32_t i = 0; i < 300000; ++i) {
        // Repeats the growth rule independently. The first write ends at 4 and gives 16,388, which
        // 4,097 writes fill exactly; the next ends at 16,392 and gives 32,776.
        if (buffer.position + 4 > expectedSize) expectedSize = buffer.position + 4 + 16384;
        // The product is unsigned and may wrap. It yields a different value for each index, so a
        // misplaced block would be noticed.
        buffer.WriteInt32(i * 2654435761u);
        // Gathers 300,000 comparisons into one flag, so a broken rule gives one failure and not a
        // flood of them.
        sizesFollowed = sizesFollowed && buffer.size == expectedSize;
    }
    EXPECT_TRUE(sizesFollowed);
    ASSERT_EQ(buffer.position, 1200000);
    for (int32_t i = 0; i < 300000; i += 9973) {
        int32_t value = 0;
        std::memcpy(&value, buffer.data + 4 * i, 4);
        EXPECT_EQ(value, static_cast<int32_t>(i * 2654435761u));
    }
    // From the position to the size there must be nothing but zeros, however often the block was
    // moved.
    EXPECT_EQ(Bytes(buffer, buffer.position, buffer.size),
              std::vector<uint8_t>(static_cast<size_t>(buffer.size - buffer.position), 0));
    PBuffer record;
    buffer.Flatten(record);
    int32_t storedSize = 0;
    // Bytes 4 to 7 of the record hold the size including the spare bytes. A different way of
    // growing would therefore change saved records.
    std::memcpy(&storedSize, record.data + 4, 4);
    EXPECT_EQ(storedSize, expectedSize);

    // Emptied, then written again: the old bytes do not come back as slack.
    ASSERT_TRUE(buffer.Reserve(0, 0));
    buffer.WriteUInt8(5);
    EXPECT_EQ(buffer.size, 1 + 16384);
    EXPECT_EQ(Bytes(buffer, 0, buffer.size), [] {
        std::vector<uint8_t> bytes(1 + 16384, 0);
        bytes[0] = 5;
        return bytes;
    }());

    // A size cut short by a caller, then a write past it: zeros after the new end.
    for (int32_t i = 0; i < 40000; ++i) buffer.WriteUInt8(0xee);
    buffer.position = 10;
    // The block beneath still holds 0xee far beyond byte 10. The write ends at 14, which is past
    // the size of 10, so the new size is 14 + 16,384 and the old bytes must be cleared.
    buffer.size = 10;
    buffer.WriteInt32(-1);
    EXPECT_EQ(buffer.size, 14 + 16384);
    EXPECT_EQ(Bytes(buffer, 14, buffer.size), std::vector<uint8_t>(16384, 0));
    EXPECT_EQ(Bytes(buffer, 1, 10), std::vector<uint8_t>(9, 0xee));
}

TEST(PBuffer, WriteBytesFromItsOwnBlockSurvivesGrowth) {
    PBuffer buffer;
    ASSERT_TRUE(buffer.Reserve(5, 0));  // exactly full, so the next write reallocates
    ASSERT_EQ(buffer.size, 5);
    // Sets four of the five bytes. The fifth keeps the zero it got from Reserve and shows up twice
    // in the expected result.
    std::memcpy(buffer.data, "\x01\x02\x03\x04", 4);
    buffer.position = 5;
    // The source pointer leads into the block being replaced, so it would dangle if the old block
    // were released before the copy.
    buffer.WriteBytes(buffer.data, 5);  // forces a reallocation while copying from itself
    EXPECT_EQ(Written(buffer), (std::vector<uint8_t>{1, 2, 3, 4, 0, 1, 2, 3, 4, 0}));
}

TEST(PBuffer, FlattenedRecordRoundTrips) {
    PBuffer payload = WrittenBuffer({7, 8, 9});
    PBuffer record;
    payload.Flatten(record);
    // A header of 16 bytes (tag, size, position and a zero word) is followed by the 3 bytes up to
    // the position.
    ASSERT_EQ(record.position, 19);
    EXPECT_EQ(Bytes(record, 0, 4), (std::vector<uint8_t>{'f', 'u', 'B', 'P'}));
    int32_t header[3];
    std::memcpy(header, record.data + 4, sizeof(header));
    // This is the size with spare bytes, 3 + 16,384 = 16,387, although only 3 bytes are stored.
    EXPECT_EQ(header[0], payload.size);
    EXPECT_EQ(header[1], 3);
    EXPECT_EQ(header[2], 0);
    EXPECT_EQ(Bytes(record, 16, 19), (std::vector<uint8_t>{7, 8, 9}));

    record.position = 0;
    PBuffer back;
    ASSERT_EQ(back.Unflatten(record), 0);
    // The size comes back as the number of stored bytes, not as the 16,387 in the header.
    EXPECT_EQ(back.size, 3);
    EXPECT_EQ(back.position, 3);
    EXPECT_EQ(Written(back), (std::vector<uint8_t>{7, 8, 9}));
    // A successful read moves the source behind the record, so several records can be read in a
    // row.
    EXPECT_EQ(record.position, 19);

    // An empty buffer flattens to a bare header and comes back empty.
    PBuffer emptyRecord;
    PBuffer().Flatten(emptyRecord);
    EXPECT_EQ(emptyRecord.position, 16);
    emptyRecord.position = 0;
    ASSERT_EQ(back.Unflatten(emptyRecord), 0);
    EXPECT_EQ(back.size, 0);
    EXPECT_EQ(back.position, 0);
}

TEST(PBuffer, CorruptFlattenedRecordsAreRefusedAndChangeNothing) {
    PBuffer record;
    WrittenBuffer({7, 8, 9}).Flatten(record);
    std::vector<uint8_t> good = Written(record);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> bytes = good;
    bytes[0] = 'X';
    cases.push_back({"wrong tag", bytes});
    bytes = good;
    // Offset 8 holds the number of stored bytes. It claims 4 while 3 follow, the smallest possible
    // lie.
    StoreWord(bytes, 8, 4);
    cases.push_back({"length one past the end", bytes});
    bytes = good;
    StoreWord(bytes, 8, 0x7FFFFFFF);
    cases.push_back({"huge length", bytes});
    bytes = good;
    // Read as a signed number this is -16, which a check against the upper bound alone would let
    // through.
    StoreWord(bytes, 8, 0xFFFFFFF0u);
    cases.push_back({"negative length", bytes});
    cases.push_back({"truncated payload", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
    cases.push_back({"nothing", {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PBuffer source;
        source.Borrow(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        // The target has content of its own, so an early clearing before the failure would be
        // seen.
        PBuffer target = WrittenBuffer({42});
        Snapshot before(target);
        EXPECT_EQ(target.Unflatten(source), -1);
        EXPECT_TRUE(Snapshot(target) == before);
        // The source stays at the start of the record, so the caller can still try to read it as
        // something else.
        EXPECT_EQ(source.position, 0);
    }
}

TEST(PBuffer, ContainerRoundTripsForTagsAndSizes) {
    const std::vector<uint8_t> large = SampleBytes(3 * 1024 * 1024 + 17);
    const std::vector<uint8_t> small = {'S', 'e', 't', 't', 0, 1, 2};
    const std::vector<uint8_t> tiny = {0x42};
    // Tag 0 is not stored as such: the container gets the default tag instead.
    for (uint32_t tag : {FourCC("Sett"), uint32_t{0}, kContainerDefaultTag, FourCC("QMCD")}) {
        for (const std::vector<uint8_t>* content : {&small, &tiny, &large}) {
            SCOPED_TRACE(testing::Message() << "tag " << tag << " size " << content->size());
            PBuffer source = WrittenBuffer(*content);
            PBuffer container;
            ASSERT_EQ(source.Compress(container, tag), 0);
            uint32_t header[3];
            std::memcpy(header, container.data, sizeof(header));
            EXPECT_EQ(header[0], tag ? tag : kContainerDefaultTag);
            // The raw length is the source's position, so its spare bytes are not compressed.
            EXPECT_EQ(header[1], content->size());
            // The third word counts the compressed stream alone, without the 12 header bytes.
            EXPECT_EQ(static_cast<int64_t>(header[2]) + 12, container.position);

            container.position = 0;
            PBuffer back;
            ASSERT_EQ(back.Uncompress(container), 0);
            // The content is ready to be read from the start. Unflatten, by contrast, leaves the
            // position at the end.
            EXPECT_EQ(back.position, 0);
            EXPECT_EQ(back.size, static_cast<int32_t>(content->size()));
            EXPECT_EQ(Bytes(back, 0, back.size), *content);
            EXPECT_EQ(container.position, static_cast<int32_t>(header[2]) + 12);
        }
    }
}

TEST(PBuffer, EmptyContainerIsAHeaderAndACompleteStream) {
    PBuffer empty;
    PBuffer container;
    ASSERT_EQ(empty.Compress(container, FourCC("Sett")), 0);
    EXPECT_EQ(Bytes(container, 0, 4), (std::vector<uint8_t>{'t', 't', 'e', 'S'}));
    uint32_t raw, compressed;
    std::memcpy(&raw, container.data + 4, 4);
    std::memcpy(&compressed, container.data + 8, 4);
    EXPECT_EQ(raw, 0u);
    // Even no content gives a complete zlib stream, so the compressed length is not 0. A container
    // that claims 0 is refused.
    EXPECT_EQ(container.position, static_cast<int32_t>(compressed) + 12);

    // Plain zlib after byte 12.
    uint8_t out[1];
    uLongf outLength = sizeof(out);
    EXPECT_EQ(uncompress(out, &outLength, container.data + 12, compressed), Z_OK);
    EXPECT_EQ(outLength, 0u);

    container.position = 0;
    // Filled beforehand, so that a successful empty result has to remove the old bytes.
    PBuffer back = WrittenBuffer({1, 2});
    ASSERT_EQ(back.Uncompress(container), 0);
    EXPECT_EQ(back.size, 0);
    EXPECT_EQ(back.position, 0);
}

TEST(PBuffer, DefaultTagMasksTheFirstTwoStreamWords) {
    const std::vector<uint8_t> content = SampleBytes(5000);
    PBuffer source = WrittenBuffer(content);
    PBuffer plain, masked;
    ASSERT_EQ(source.Compress(plain, FourCC("Sett")), 0);
    // Tag 0 selects the default tag, the only difference between the two containers besides the
    // masking of the stream.
    ASSERT_EQ(source.Compress(masked, 0), 0);
    uint32_t compressed;
    std::memcpy(&compressed, masked.data + 8, 4);

    std::vector<uint8_t> out(content.size());
    uLongf outLength = out.size();
    std::vector<uint8_t> stream = Bytes(masked, 12, masked.position);
    // The first masked word covers the zlib header, so a plain decompressor must reject the
    // stream.
    EXPECT_NE(uncompress(out.data(), &outLength, stream.data(), compressed), Z_OK);

    uint32_t word;
    std::memcpy(&word, stream.data(), 4);
    // Applying the same mask a second time cancels it, which restores the original word.
    StoreWord(stream, 0, word ^ kContainerMask0);
    std::memcpy(&word, stream.data() + 4, 4);
    StoreWord(stream, 4, word ^ kContainerMask1);
    // The length is both input and output for uncompress. After the failed call it no longer tells
    // the room available, so it is set again.
    outLength = out.size();
    ASSERT_EQ(uncompress(out.data(), &outLength, stream.data(), compressed), Z_OK);
    EXPECT_EQ(out, content);
    EXPECT_EQ(stream, Bytes(plain, 12, plain.position));  // same stream, only masked
}

TEST(PBuffer, UncompressLeavesABorrowedSourceUntouched) {
    PBuffer container = WrittenBuffer(SampleBytes(1000)).Compressed();
    std::vector<uint8_t> memory = Written(container);
    const std::vector<uint8_t> original = memory;
    PBuffer source;
    source.Borrow(memory.data(), static_cast<int32_t>(memory.size()));
    PBuffer back = PBuffer::Uncompressed(source);
    EXPECT_EQ(back.size, 1000);
    // A masked stream has to be unmasked in a copy. Done in place, it would write to the owner's
    // memory, and a second read would apply the mask again and fail.
    EXPECT_EQ(memory, original);

    // The same container read a second time still decompresses.
    source.position = 0;
    PBuffer again;
    EXPECT_EQ(again.Uncompress(source), 0);
}

TEST(PBuffer, UncompressWithTheTagAlreadyRead) {
    const std::vector<uint8_t> content = SampleBytes(300);
    for (uint32_t tag : {uint32_t{0}, FourCC("Sett")}) {
        PBuffer container;
        WrittenBuffer(content).Compress(container, tag);
        container.position = 0;
        uint32_t seen;
        // Moves the position past the tag to the raw length, as a caller does that looks at the
        // tag to choose a reader.
        container.ReadUInt32(seen);
        PBuffer back;
        // The tag's value is not handed over, yet the masked stream of tag 0 must come out right
        // just like the plain one.
        ASSERT_EQ(back.Uncompress(container, true), 0);
        EXPECT_EQ(Bytes(back, 0, back.size), content);
    }
}

TEST(PBuffer, CompressAppendsAtTheDestinationsPosition) {
    PBuffer dest = WrittenBuffer({'h', 'e', 'a', 'd'});
    const std::vector<uint8_t> content = SampleBytes(100);
    ASSERT_EQ(WrittenBuffer(content).Compress(dest, FourCC("Sett")), 0);
    EXPECT_EQ(Bytes(dest, 0, 4), (std::vector<uint8_t>{'h', 'e', 'a', 'd'}));
    // The container begins behind the four bytes that were there before, so reading has to start
    // at 4.
    dest.position = 4;
    PBuffer back;
    ASSERT_EQ(back.Uncompress(dest), 0);
    EXPECT_EQ(Bytes(back, 0, back.size), content);
}

TEST(PBuffer, BadContainersAreRefusedAndChangeNothing) {
    const std::vector<uint8_t> content = SampleBytes(4000);
    PBuffer written;
    WrittenBuffer(content).Compress(written, FourCC("Sett"));
    const std::vector<uint8_t> good = Written(written);
    PBuffer writtenMasked;
    WrittenBuffer(content).Compress(writtenMasked, 0);
    const std::vector<uint8_t> goodMasked = Written(writtenMasked);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Returns a copy of a valid container with one header word replaced: offset 0 is the tag, 4
    // the raw length and 8 the compressed length.
    auto with = [&](const std::vector<uint8_t>& base, size_t at, uint32_t word) {
        std::vector<uint8_t> bytes = base;
        StoreWord(bytes, at, word);
        return bytes;
    };
    cases.push_back({"truncated stream", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"truncated masked stream",
                     std::vector<uint8_t>(goodMasked.begin(), goodMasked.end() - 9)});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
    cases.push_back({"cut header", std::vector<uint8_t>(good.begin(), good.begin() + 9)});
    cases.push_back({"sign bit as raw length", with(good, 4, 0x80000000u)});
    cases.push_back({"raw length over 100 MiB", with(good, 4, kContainerMaxLength + 1)});
    cases.push_back({"compressed length over 100 MiB", with(good, 8, kContainerMaxLength + 1)});
    // The true value is good.size() - 12, so this claims a single byte more than there is.
    cases.push_back({"compressed length past the end", with(good, 8, good.size() - 11)});
    cases.push_back({"zero compressed length", with(good, 8, 0)});
    // One byte too many and one too few: the stream itself is valid, so the length it really
    // yields has to be compared with the header.
    cases.push_back({"raw length too large", with(good, 4, content.size() + 1)});
    cases.push_back({"raw length too small", with(good, 4, content.size() - 1)});
    std::vector<uint8_t> corrupt = good;
    corrupt[good.size() / 2] ^= 0x55;
    corrupt[good.size() / 2 + 1] ^= 0xAA;
    cases.push_back({"corrupt stream", corrupt});
    // The tag alone decides about masking, so a plain stream is garbled by the unmasking and fails
    // to decompress.
    cases.push_back({"default tag over a plain stream", with(good, 0, kContainerDefaultTag)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PBuffer source;
        source.Borrow(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        // Kept to show that a refused container is not altered in the caller's memory either.
        const std::vector<uint8_t> original = c.bytes;
        PBuffer target = WrittenBuffer({1, 2, 3});
        Snapshot before(target);
        EXPECT_EQ(target.Uncompress(source), -1);
        EXPECT_TRUE(Snapshot(target) == before);
        EXPECT_EQ(source.position, 0);
        EXPECT_EQ(c.bytes, original);
    }
}

TEST(PBuffer, DumpSendsTheArrayTextInPieces) {
    std::vector<std::string> pieces;
    platform::DebugOutputSink previous =
        platform::SetDebugOutputSink([&](const std::string& text) { pieces.push_back(text); });
    WrittenBuffer({0x01, 0xAB}).DumpAsArrayText("x", 16);
    // The array's length is the position, 2, not the size of the block. Each row is sent as a tab
    // followed by its values.
    EXPECT_EQ(pieces, (std::vector<std::string>{"uint8 x[2]={\n", "\t", "0x01,0xAB\n", "};\n"}));

    pieces.clear();
    // Two values to a row: a row ends with a comma when another follows, and the last one does
    // not.
    WrittenBuffer({1, 2, 3}).DumpAsArrayText("y", 2);
    EXPECT_EQ(pieces, (std::vector<std::string>{"uint8 y[3]={\n", "\t", "0x01,0x02,\n", "\t",
                                                "0x03\n", "};\n"}));
    pieces.clear();
    PBuffer().DumpAsArrayText("z", 0);
    EXPECT_EQ(pieces, (std::vector<std::string>{"uint8 z[0]={\n", "};\n"}));
    // The sink refers to the local vector, so it must be replaced before that goes out of scope.
    platform::SetDebugOutputSink(previous);
}

TEST_F(PBufferFiles, SaveWritesThePayloadAndLoadReadsItBack) {
    PBuffer buffer;
    buffer.WriteInt32(0x0A0B0C0D);
    std::string path = Path("one.bin");
    ASSERT_EQ(buffer.SaveToFile(path.c_str()), 0);
    PFile file(path.c_str(), PFile::kModeRead);
    // Four bytes and not 16,388: the file gets the content up to the position.
    EXPECT_EQ(file.GetSize(), 4);

    PBuffer loaded;
    ASSERT_EQ(loaded.LoadFromFile(PString(path.c_str())), 0);
    EXPECT_EQ(loaded.size, 4);
    EXPECT_EQ(loaded.position, 0);
    int32_t value;
    loaded.ReadInt32(value);
    EXPECT_EQ(value, 0x0A0B0C0D);

    PBuffer text;
    ASSERT_EQ(text.LoadFromFile(path.c_str(), true), 0);
    // The true argument adds one zero byte behind the content and counts it in the size, so text
    // can be used as a C string.
    EXPECT_EQ(text.size, 5);
    EXPECT_EQ(text.data[4], 0);

    // An empty file loads as an empty buffer (plus the terminator when asked).
    ASSERT_EQ(PBuffer().SaveToFile(Path("empty.bin").c_str()), 0);
    // Starts with a byte in it, so that loading the empty file has to clear it.
    PBuffer empty = WrittenBuffer({1});
    ASSERT_EQ(empty.LoadFromFile(Path("empty.bin").c_str()), 0);
    EXPECT_EQ(empty.size, 0);
    ASSERT_EQ(empty.LoadFromFile(Path("empty.bin").c_str(), true), 0);
    EXPECT_EQ(empty.size, 1);
}

TEST_F(PBufferFiles, SaveReplacesAnOlderFileWhole) {
    std::string path = Path("state.bin");
    ASSERT_EQ(WrittenBuffer({1, 2, 3, 4, 5, 6, 7, 8}).SaveToFile(path.c_str()), 0);
    ASSERT_EQ(WrittenBuffer({9}).SaveToFile(path.c_str()), 0);
    PBuffer loaded;
    ASSERT_EQ(loaded.LoadFromFile(path.c_str()), 0);
    // The first file had 8 bytes. Writing over it without replacing it would leave 7 of them
    // behind the new one.
    ASSERT_EQ(loaded.size, 1);
    EXPECT_EQ(loaded.data[0], 9);
    // The file is written beside the target and renamed over it; nothing stays behind.
    EXPECT_FALSE(PFile((path + ".saving").c_str(), PFile::kModeRead).InitCheck() == 0);
}

TEST_F(PBufferFiles, FailedLoadsAndSavesChangeNothing) {
    PBuffer buffer = WrittenBuffer({5, 6});
    Snapshot before(buffer);
    EXPECT_EQ(buffer.LoadFromFile(Path("missing.bin").c_str()), -1);
    EXPECT_EQ(buffer.LoadFromFile(folder_.c_str()), -1);  // a directory
    // The cast picks the overload for C strings, as a bare nullptr would not say which one is
    // meant.
    EXPECT_EQ(buffer.LoadFromFile(static_cast<const char*>(nullptr)), -1);
    // A file over the read-all limit is refused unread, whoever reads it (banks, the last
    // state, the settings); sparse, so that it costs no disk.
    const std::string huge = Path("huge.bin");
    std::ofstream(huge, std::ios::binary).close();
    // One byte above the limit, the smallest size that must be refused.
    std::filesystem::resize_file(huge, static_cast<uintmax_t>(PFile::kMaxReadAllSize + 1));
    EXPECT_EQ(buffer.LoadFromFile(huge.c_str()), -1);
    EXPECT_EQ(buffer.LoadFromFile(huge.c_str(), true), -1);
    // One comparison covers all the failed loads: content, size, position and even the block's
    // address are unchanged.
    EXPECT_TRUE(Snapshot(buffer) == before);
    EXPECT_EQ(buffer.SaveToFile(folder_.c_str()), -1);
    // Saving does not create missing parent folders.
    EXPECT_EQ(buffer.SaveToFile(Path("no/such/folder.bin").c_str()), -1);
}

TEST_F(PBufferFiles, CompressedFileRoundTrip) {
    const std::vector<uint8_t> content = SampleBytes(70000);
    PBuffer container;
    ASSERT_EQ(WrittenBuffer(content).Compress(container, FourCC("Sett")), 0);
    std::string path = Path("settings");
    ASSERT_EQ(container.SaveToFile(path.c_str()), 0);

    PBuffer file;
    ASSERT_EQ(file.LoadFromFile(path.c_str()), 0);
    PBuffer back;
    // Loading leaves the position at 0, so the container can be read straight away from its tag.
    ASSERT_EQ(back.Uncompress(file), 0);
    EXPECT_EQ(Bytes(back, 0, back.size), content);
}
