// The 'PMSG' record: layout, round trips in both byte orders, and records that must be
// refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/messaging/PMessage.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Sizes the buffer with FlattenedSize() and expects Flatten() to fill it, which is 0 on success.
// It uses EXPECT because the ASSERT macros return without a value and so cannot stand in a
// function that returns one.
Bytes Flattened(const PMessage& message) {
    Bytes bytes(message.FlattenedSize());
    EXPECT_EQ(message.Flatten(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
    return bytes;
}

// Reads a 32-bit word in this machine's byte order. The copy through memcpy makes any offset
// valid, aligned or not.
uint32_t Word(const Bytes& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void PutWord(Bytes& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// Gives the size of the pieces whose bytes are reversed for the other byte order. Points and
// rectangles are swapped in 4-byte parts, not as one value, so their parts keep their order. The
// default of 1 leaves texts, raw bytes and any type without a case as they are, since reversing
// one byte changes nothing.
uint32_t UnitOf(uint32_t type) {
    switch (type) {
        case FourCC("DBLE"):
        case FourCC("LLNG"):
        case FourCC("ULLG"):
        case FourCC("OFFT"):
            return 8;
        case FourCC("LONG"):
        case FourCC("ULNG"):
        case FourCC("FLOT"):
        case FourCC("BPNT"):
        case FourCC("RECT"):
            return 4;
        case FourCC("SHRT"):
        case FourCC("USHT"):
            return 2;
        default:
            return 1;
    }
}

// Turns a record written here into the one a machine of the other byte order writes.
void SwapRecord(uint8_t* record) {
    // Walks a well-formed record in place: a head of three words, then fields until a data size of
    // 0. It checks no bounds, so it must be given only records that Flatten() wrote in this
    // machine's order.
    auto swap = [](uint8_t* at, uint32_t n) { std::reverse(at, at + n); };
    auto load = [](const uint8_t* at) {
        uint32_t value;
        std::memcpy(&value, at, 4);
        return value;
    };
    for (int i = 0; i < 3; ++i) swap(record + 4 * i, 4);
    size_t position = 12;
    for (;;) {
        uint8_t* field = record + position;
        // The size, type and name length are read before the field head is swapped, because
        // afterwards they would no longer be usable as numbers here.
        uint32_t dataSize = load(field);
        // The closing word is 0 in both byte orders and needs no swap.
        if (dataSize == 0) break;
        uint32_t type = load(field + 4);
        uint32_t nameLength = load(field + 8);
        for (int i = 0; i < 3; ++i) swap(field + 4 * i, 4);
        // A data size of 0 already means the end of the list, so a field without data carries
        // 0xFFFFFFFF instead and takes up no data bytes.
        uint32_t size = dataSize == 0xFFFFFFFF ? 0 : dataSize;
        uint8_t* data = field + 12 + nameLength;
        // A nested message is a whole record with its own head and closing word, so it is swapped
        // by recursion and not as plain data.
        if (type == FourCC("MSGG")) {
            SwapRecord(data);
        } else {
            uint32_t unit = UnitOf(type);
            // Only whole units are swapped. A 'LONG' of 2 bytes stays as it is, and a 'DBLE' of 20
            // bytes has its bytes 0-7 and 8-15 reversed while the last 4 stay.
            for (uint32_t at = 0; at + unit <= size; at += unit) swap(data + at, unit);
        }
        // Data is padded to a multiple of 4, so 5 bytes take up 8. The name length is added as
        // stored because it already includes its padding.
        position += 12 + nameLength + ((size + 3) & ~3u);
    }
}

// Builds the message that the round trip, small buffer, truncation and damage tests share, with
// two levels of nesting. Multi-byte values such as 0x11223344 have differing bytes, so a missing
// or doubled swap shows up in the comparison.
PMessage EveryType() {
    int anchor = 0;
    PMessage leaf(FourCC("leaf"));
    leaf.AddDouble("d", 2.5).AddString("s", "deep");
    PMessage middle(FourCC("midl"));
    middle.AddMessage("leaf", &leaf).AddInt64("i64", 0x0102030405060708);

    PBuffer buffer;
    buffer.WriteInt32(7).WriteCString("payload");
    PMessage message(FourCC("ALL!"));
    message.AddInt8("i8", -8)
        .AddUInt8("u8", 200)
        .AddInt16("i16", -1234)
        .AddInt32("i32", 0x11223344)
        .AddInt64("i64", -(int64_t{1} << 60) + 5)
        .AddBool("b", true)
        .AddFloat("f", -1.75f)
        .AddDouble("d", 1e-300)
        .AddPoint("p", PPoint(3.5f, -4.25f))
        .AddRect("r", PRect(-1.5f, 2, 300.25f, 4e6f))
        .AddString("s", "zero-terminated text that is longer than sixteen bytes")
        .AddPointer("ptr", &anchor)
        .AddColor("c", 0xFF102030)
        .AddMessage("middle", &middle);
    message.AddBuffer("buf", buffer);
    // Five bytes are not a multiple of 4, so this field also covers the padding after the data.
    message.SetRaw("raw", "\x01\x02\x03\x04\x05", 5);
    uint16_t u16 = 0xBEEF;
    uint32_t u32 = 0xDEADBEEF;
    uint64_t u64 = 0x8877665544332211;
    message.AddData("u16", FourCC("USHT"), &u16, 2);
    message.AddData("u32", FourCC("ULNG"), &u32, 4);
    message.AddData("u64", FourCC("ULLG"), &u64, 8);
    message.AddData("off", FourCC("OFFT"), &u64, 8);
    return message;
}

// Field by field, nested messages included.
void ExpectSameMessage(const PMessage& a, const PMessage& b) {
    // A failed ASSERT leaves only the current call. After a mismatch in a nested message, the
    // outer comparison goes on with its next field.
    ASSERT_EQ(a.what, b.what);
    // Equal counts come first so that each index below is valid in both messages. Fields are
    // compared by position, so their order has to match too.
    ASSERT_EQ(a.CountFields(), b.CountFields());
    for (int32_t i = 0; i < a.CountFields(); ++i) {
        const message_field* x = a.FieldAt(i);
        const message_field* y = b.FieldAt(i);
        SCOPED_TRACE(x->name);
        EXPECT_STREQ(x->name, y->name);
        ASSERT_EQ(x->type, y->type);
        if (x->type == FourCC("MSGG")) {
            ExpectSameMessage(*x->Message(), *y->Message());
        } else {
            // The sizes must agree before memcmp, which reads x->size bytes from both sides.
            ASSERT_EQ(x->size, y->size);
            EXPECT_EQ(std::memcmp(x->Data(), y->Data(), x->size), 0);
        }
    }
}

TEST(PMessageRecord, AMessageWithoutFieldsIs16Bytes) {
    PMessage message(FourCC("abcd"));
    Bytes bytes = Flattened(message);
    // 12 bytes of head (tag, record size, what) plus the 4-byte zero word that ends the field
    // list.
    ASSERT_EQ(bytes.size(), 16u);
    // These bytes are the letters G, S, M, P: the tag 'PMSG' stored lowest byte first, as a
    // little-endian machine writes it.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x47, 0x53, 0x4D, 0x50}));
    EXPECT_EQ(Word(bytes, 4), 16u);
    EXPECT_EQ(Word(bytes, 8), FourCC("abcd"));
    EXPECT_EQ(Word(bytes, 12), 0u);
}

TEST(PMessageRecord, FieldLayout) {
    PMessage message;
    message.AddString("ab", "xyz");
    Bytes bytes = Flattened(message);
    // The head takes 12 bytes, the field head 12, "ab" with its zero and padding 4, "xyz" with its
    // zero 4, and the closing word 4: 36 in all.
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(Word(bytes, 12), 4u);
    EXPECT_EQ(Word(bytes, 16), FourCC("CSTR"));
    // The stored name length is the padded one: "ab" needs 3 bytes with its zero and is stored as
    // 4.
    EXPECT_EQ(Word(bytes, 20), 4u);
    EXPECT_EQ(std::memcmp(bytes.data() + 24, "ab", 3), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 28, "xyz", 4), 0);
    EXPECT_EQ(Word(bytes, 32), 0u);
}

TEST(PMessageRecord, RoundTripsInBothByteOrders) {
    PMessage original = EveryType();
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "opposite order" : "this machine's order");
        Bytes bytes = Flattened(original);
        if (swapped) {
            SwapRecord(bytes.data());
            // The swapped record starts with 50 4D 53 47, which reads here as 0x47534D50, the tag
            // with its bytes reversed.
            EXPECT_EQ(Word(bytes, 0), 0x47534D50u);
        }
        PMessage read;
        // A field from before the read must be gone afterwards. If it stayed, the field counts in
        // ExpectSameMessage would differ.
        read.AddInt32("stale", 1);
        ASSERT_EQ(read.Unflatten(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
        ExpectSameMessage(original, read);
        EXPECT_EQ(read.GetMessage("middle")->GetInt64("i64"), 0x0102030405060708);
        EXPECT_EQ(read.GetMessage("middle")->GetMessage("leaf")->GetDouble("d"), 2.5);
        EXPECT_EQ(read.GetRect("r"), PRect(-1.5f, 2, 300.25f, 4e6f));
    }
}

TEST(PMessageRecord, FieldsWithoutDataReadBackWithTheFieldsAfterThem) {
    PMessage message;
    message.AddInt32("before", 1);
    // If an empty field were stored with a plain size of 0, the reader would take it for the end
    // of the list and lose "after".
    message.AddBuffer("empty", PBuffer());
    message.SetRaw("raw", nullptr, 0);
    message.AddInt32("after", 2);
    for (bool swapped : {false, true}) {
        Bytes bytes = Flattened(message);
        if (swapped) SwapRecord(bytes.data());
        PMessage read;
        ASSERT_EQ(read.Unflatten(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
        ExpectSameMessage(message, read);
        EXPECT_EQ(read.GetInt32("after"), 2);
    }
}

TEST(PMessageRecord, FlattenRefusesASmallBufferWithoutWriting) {
    PMessage message = EveryType();
    uint32_t needed = message.FlattenedSize();
    // The buffer is larger than the record and filled with 0xAB, so a write is noticed even beyond
    // the size passed to Flatten().
    Bytes bytes(needed + 8, 0xAB);
    // The sizes include one byte less than the head, the head alone, the length of an empty
    // record, and one byte less than needed.
    for (uint32_t size : {0u, 11u, 12u, 16u, needed / 2, needed - 4, needed - 1}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(message.Flatten(bytes.data(), size), -1);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xAB; }));
    }
    EXPECT_EQ(message.Flatten(nullptr, needed), -1);

    // A larger buffer: its size is the record size; the reader takes what is there.
    ASSERT_EQ(message.Flatten(bytes.data(), needed + 8), 0);
    EXPECT_EQ(Word(bytes, 4), needed + 8);
    PMessage read;
    // The stored record size is now 8 more than the length passed in. That is accepted because the
    // closing word still lies within the given bytes.
    EXPECT_EQ(read.Unflatten(bytes.data(), needed), 0);
    ExpectSameMessage(message, read);
}

TEST(PMessageRecord, EveryTruncatedRecordIsRefused) {
    Bytes bytes = Flattened(EveryType());
    for (bool swapped : {false, true}) {
        Bytes record = bytes;
        if (swapped) SwapRecord(record.data());
        // Even the longest cut, one byte short, loses part of the closing word, so no length in
        // this loop holds a complete list.
        for (uint32_t length = 0; length < record.size(); ++length) {
            // A copy of exactly that length, so that reading past it is caught.
            Bytes cut(record.begin(), record.begin() + length);
            PMessage read;
            // The earlier field shows that a refused read clears the message and does not just
            // leave it unchanged.
            read.AddInt32("stale", 1);
            ASSERT_EQ(read.Unflatten(cut.data(), length), -1) << length;
            ASSERT_TRUE(read.IsEmpty()) << length;
        }
    }
}

TEST(PMessageRecord, MalformedRecordsAreRefusedAndLeaveTheMessageEmpty) {
    PMessage message;
    message.AddInt32("n", 1).AddString("s", "text");
    const Bytes good = Flattened(message);
    // Field 1 starts at 12 (name "n": L 4, data 4), field 2 at 32 (name "s", data "text").
    struct Case {
        const char* what;
        // Byte offset in the good record of the 32-bit word that is overwritten.
        size_t at;
        uint32_t value;
    };
    // The good record is 60 bytes long. A size of 0xFFFFFFFD rounded up to a multiple of 4 in 32
    // bits wraps to 0, so it has to be refused before the rounding is trusted. A size of 9 for the
    // second field pads to 12 and takes its data from 48 to 60, leaving no room for the closing
    // word. A size of 4 there keeps "text" but cuts off its zero.
    const Case cases[] = {
        {"unknown tag", 0, FourCC("XMSG")},
        {"record size below the head", 4, 12},
        {"record size cutting the fields", 4, 30},
        {"name length past the end", 20, 0x7FFFFFF0},
        {"name length of zero", 20, 0},
        {"data size past the end", 12, 0x40000000},
        {"data size wrapping around", 12, 0xFFFFFFFD},
        {"second field past the end", 32, 9},
        {"name without its zero", 24, 0x6E6E6E6E},
        {"text without its zero", 32, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy and changes one word, so a refusal can be put down to
        // that word.
        Bytes bad = good;
        PutWord(bad, c.at, c.value);
        PMessage read;
        read.AddInt32("stale", 1);
        EXPECT_EQ(read.Unflatten(bad.data(), static_cast<uint32_t>(bad.size())), -1);
        EXPECT_TRUE(read.IsEmpty());
    }
    PMessage read;
    EXPECT_EQ(read.Unflatten(nullptr, 100), -1);
    // The unchanged record is accepted, so the refusals above come from the changes, and by the
    // same object that has just refused a read.
    EXPECT_EQ(read.Unflatten(good.data(), static_cast<uint32_t>(good.size())), 0);
}

TEST(PMessageRecord, ANestedRecordOfUnknownKindIsSkipped) {
    PMessage inner(FourCC("innr"));
    inner.AddInt32("x", 5);
    PMessage message;
    message.AddMessage("bad", &inner).AddMessage("good", &inner).AddInt32("after", 3);
    Bytes bytes = Flattened(message);
    // The first nested record starts after the field head and the name "bad" (L 4).
    PutWord(bytes, 12 + 12 + 4, FourCC("JUNK"));
    PMessage read;
    // An unknown tag makes a top-level record fail, but inside a field it drops only that field
    // and the read still succeeds.
    ASSERT_EQ(read.Unflatten(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
    EXPECT_EQ(read.GetMessage("bad"), nullptr);
    ASSERT_NE(read.GetMessage("good"), nullptr);
    // Finding "good" and "after" shows that the reader steps over the skipped record by the data
    // size of its field.
    EXPECT_EQ(read.GetMessage("good")->GetInt32("x"), 5);
    EXPECT_EQ(read.GetInt32("after"), 3);
}

// Builds from the inside out and returns a chain of depth messages, counting the outermost.
// Nested(3) starts with level 0 and wraps it twice; Nested(1) has no "inner" at all.
PMessage Nested(int32_t depth) {
    PMessage message(FourCC("nest"));
    message.AddInt32("depth", 0);
    for (int32_t level = 1; level < depth; ++level) {
        PMessage outer(FourCC("nest"));
        outer.AddInt32("depth", level);
        outer.AddMessage("inner", &message);
        message = outer;
    }
    return message;
}

TEST(PMessageRecord, NestingIsBounded) {
    Bytes deepEnough = Flattened(Nested(kMaxMessageNesting));
    PMessage read;
    ASSERT_EQ(read.Unflatten(deepEnough.data(), static_cast<uint32_t>(deepEnough.size())), 0);
    const PMessage* level = &read;
    // Starts at 1 because the outermost message counts as a level.
    int32_t count = 1;
    while ((level = level->GetMessage("inner")) != nullptr) ++count;
    EXPECT_EQ(count, kMaxMessageNesting);

    // Flattened() expects success here too, so the limit applies to reading and not to writing.
    Bytes tooDeep = Flattened(Nested(kMaxMessageNesting + 1));
    // One level too many refuses the whole record, and the message read before it into the same
    // object is cleared as well.
    EXPECT_EQ(read.Unflatten(tooDeep.data(), static_cast<uint32_t>(tooDeep.size())), -1);
    EXPECT_TRUE(read.IsEmpty());
}

TEST(PMessageRecord, FixedSizeTypesOfAnotherSizeStayInBounds) {
    // Records from elsewhere may hold a 'LONG' of 2 bytes or a 'DBLE' of 20.
    PMessage message;
    int16_t shortLong = 0x1234;
    uint8_t longDouble[20];
    for (int i = 0; i < 20; ++i) longDouble[i] = static_cast<uint8_t>(i);
    message.AddData("l", FourCC("LONG"), &shortLong, 2);
    message.AddData("d", FourCC("DBLE"), longDouble, 20);
    for (bool swapped : {false, true}) {
        Bytes bytes = Flattened(message);
        if (swapped) SwapRecord(bytes.data());
        PMessage read;
        ASSERT_EQ(read.Unflatten(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
        // Starting from -1 shows whether the whole result is written: if only the two low bytes
        // were set, the value would be 0xFFFF1234.
        int32_t value = -1;
        ASSERT_EQ(read.FindInt32("l", &value), 0);
        EXPECT_EQ(value, 0x1234);
        double d;
        ASSERT_EQ(read.FindDouble("d", &d), 0);
        double expected;
        std::memcpy(&expected, longDouble, 8);
        // The bytes are compared because the point is which 8 of the 20 were taken, not their
        // numeric value.
        EXPECT_EQ(std::memcmp(&d, &expected, 8), 0);
    }
}

TEST(PMessageRecord, DamagedRecordsNeverReadOutOfBounds) {
    const Bytes good = Flattened(EveryType());
    // The fixed seed gives the same sequence of damage on each run, so a failing round can be
    // repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        Bytes bad = good;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            size_t at = random() % bad.size();
            // Half of the changes hit a single byte, the others a whole aligned word. Sizes, types
            // and name lengths all lie on multiples of 4, so a word change can replace one of them
            // completely.
            if (random() % 2 == 0) {
                bad[at] = static_cast<uint8_t>(random());
            } else if (at + 4 <= bad.size()) {
                PutWord(bad, at & ~size_t{3}, static_cast<uint32_t>(random()));
            }
        }
        // Up to 7 bytes are also cut from the stated length, which combines damage with
        // truncation.
        uint32_t length = static_cast<uint32_t>(bad.size() - random() % 8);
        PMessage read;
        // Both outcomes are allowed, since damage may hit only a value and leave the structure
        // intact. What must not happen is a refused read that leaves fields behind.
        if (read.Unflatten(bad.data(), length) == 0) {
            // Whatever was accepted flattens and reads back the same.
            Bytes again = Flattened(read);
            PMessage reread;
            ASSERT_EQ(reread.Unflatten(again.data(), static_cast<uint32_t>(again.size())), 0);
            ExpectSameMessage(read, reread);
        } else {
            ASSERT_TRUE(read.IsEmpty());
        }
    }
}

}  // namespace
