/*
 * Implements a growable byte buffer with a single cursor, position, shared by reading and writing.
 * Writers pass through WriteBytes, which has ReserveForWrite make room, and that also turns a
 * borrowed block into an owned copy before it is changed. Numbers are read through ReadValue,
 * which is bounded by Remaining. Writing may leave size ahead of position by some zeroed slack, so
 * the payload of a written buffer is the bytes before position, while a reader sees the bytes from
 * position to size. To read back what was just written, the caller must therefore set position
 * back first.
 */
#include "base/chunks/PBuffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/geometry/PRect.h"

namespace {

// The payload a written buffer hands on: bytes 0 to position, within the block.
int32_t PayloadCount(const PBuffer& buffer) {
    // With size 1024 and position 10 the payload is 10 bytes. A position beyond the block is cut
    // to size, and a null block or a negative position gives 0.
    if (!buffer.data || buffer.size <= 0 || buffer.position <= 0) return 0;
    return buffer.position < buffer.size ? buffer.position : buffer.size;
}

// Callers add positions and counts in 64 bits and test the sum here before narrowing it, so the
// sum cannot wrap.
bool FitsInt32(int64_t value) {
    return value >= 0 && value <= INT32_MAX;
}

}  // namespace

// The assignment may call Release on this new object, so the members must already have their empty
// starting values.
PBuffer::PBuffer(const PBuffer& other) {
    *this = other;
}

PBuffer::PBuffer(PBuffer&& other) noexcept {
    MoveAssign(other);
}

PBuffer::~PBuffer() {
    Release();
}

// A borrowed block belongs to someone else and is only forgotten. Every field is reset, so calling
// this again does nothing further.
void PBuffer::Release() {
    if (data && !borrowed) std::free(data);
    data = nullptr;
    size = 0;
    position = 0;
    borrowed = 0;
    block_ = nullptr;
    capacity_ = 0;
}

// Records the block without freeing the previous one and without setting size or position. Callers
// must have released, reallocated or merely borrowed the old block.
void PBuffer::Own(uint8_t* block, int32_t capacity) {
    data = block;
    block_ = block;
    capacity_ = capacity;
    borrowed = 0;
}

// The copy owns its block even when the source only borrows. It takes all size bytes, not just the
// payload, and the cursor with them; an empty source leaves this buffer empty with position 0.
PBuffer& PBuffer::operator=(const PBuffer& other) {
    if (&other == this) return *this;
    if (!other.data || other.size <= 0) {
        Release();
        return *this;
    }
    auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(other.size)));
    // The new block is obtained before the old one is released, so a failed allocation leaves this
    // buffer as it was.
    if (!block) return *this;
    std::memcpy(block, other.data, static_cast<size_t>(other.size));
    Release();
    Own(block, other.size);
    size = other.size;
    position = other.position;
    return *this;
}

PBuffer& PBuffer::operator=(PBuffer&& other) noexcept {
    MoveAssign(other);
    return *this;
}

// The borrowed flag moves along with the block, so it is still freed by the right side. The source
// is left empty, and its destructor then has nothing to free.
void PBuffer::MoveAssign(PBuffer& other) {
    if (&other == this) return;
    Release();
    data = other.data;
    size = other.size;
    position = other.position;
    borrowed = other.borrowed;
    block_ = other.block_;
    capacity_ = other.capacity_;
    other.data = nullptr;
    other.size = 0;
    other.position = 0;
    other.borrowed = 0;
    other.block_ = nullptr;
    other.capacity_ = 0;
}

// Nothing is copied, so the bytes must outlive their use here. Release has set position to 0,
// which makes the buffer ready for reading from the start. A negative count is taken as 0.
void PBuffer::Borrow(const void* bytes, int32_t count) {
    Release();
    if (!bytes) return;
    data = static_cast<uint8_t*>(const_cast<void*>(bytes));
    size = count > 0 ? count : 0;
    borrowed = 1;
}

// n = 0 empties the buffer but keeps (or makes) a block. A block that is large enough is
// kept. Otherwise the block becomes n + slack bytes: the old bytes, then zeros; a borrowed
// block is left to its owner and the buffer owns the copy.
bool PBuffer::Reserve(int32_t n, int32_t slack) {
    if (n < 0) return false;
    if (n == 0) {
        if (!data) {
            auto* block = static_cast<uint8_t*>(std::calloc(1, 1));
            if (!block) return false;
            Own(block, 1);
        }
        size = 0;
        position = 0;
        return true;
    }
    // Compares with size, not capacity_: room that is allocated but lies beyond size must still
    // pass through GrowOwnBlock, which zeroes it and raises size.
    if (data && n <= size) return true;
    // Computed in 64 bits because n plus slack can exceed INT32_MAX. The result is then held
    // between 1 and INT32_MAX.
    int64_t wanted = static_cast<int64_t>(n) + slack;
    if (wanted <= 0) wanted = 1;
    if (wanted > INT32_MAX) wanted = INT32_MAX;
    // capacity_ describes block_, so it is used only while data still points there. In other cases
    // a new block is made and the old bytes are copied.
    if (data && !borrowed && data == block_) return GrowOwnBlock(static_cast<int32_t>(wanted));
    auto* block = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(wanted), 1));
    if (!block) return false;
    bool hadBlock = data != nullptr;
    const int64_t kept = size < wanted ? size : wanted;
    if (hadBlock && kept > 0) std::memcpy(block, data, static_cast<size_t>(kept));
    // Saved now because Release below sets position to 0.
    int32_t keptPosition = hadBlock ? position : 0;
    Release();
    Own(block, static_cast<int32_t>(wanted));
    size = static_cast<int32_t>(wanted);
    position = keptPosition;
    return true;
}

// Writers grow the block by a fixed slack at a time, so the memory under it grows by half
// at a time: a large state written in small steps is then copied a bounded number of times
// in all, not once per step. The block reads exactly as a new one of wanted bytes would.
bool PBuffer::GrowOwnBlock(int32_t wanted) {
    // With a capacity of 1000, a wish for 1100 allocates 1500, and a wish for 2000 allocates
    // exactly 2000. When wanted fits the capacity, no allocation happens at all.
    if (wanted > capacity_) {
        int64_t grown = static_cast<int64_t>(capacity_) + capacity_ / 2;
        if (grown < wanted) grown = wanted;
        if (grown > INT32_MAX) grown = INT32_MAX;
        auto* block = static_cast<uint8_t*>(std::realloc(data, static_cast<size_t>(grown)));
        // Half as much again may be too much to get where the exact size is not. A failed realloc
        // leaves the old block valid, so it can be tried once more.
        if (!block && grown > wanted) {
            grown = wanted;
            block = static_cast<uint8_t*>(std::realloc(data, static_cast<size_t>(grown)));
        }
        if (!block) return false;
        Own(block, static_cast<int32_t>(grown));
    }
    const int32_t kept = size > 0 ? size : 0;
    // Clears from the old size up to wanted, because realloc leaves new bytes undefined and spare
    // capacity may hold old ones.
    if (kept < wanted) std::memset(data + kept, 0, static_cast<size_t>(wanted - kept));
    size = wanted;
    return true;
}

// Makes n bytes starting at from the whole content. With size 10, from 4 and n 3, bytes 4 to 6
// move to the front, and size and position become 3. The range test subtracts rather than adds, so
// from + n cannot overflow. On false nothing has changed.
bool PBuffer::KeepOnly(int32_t from, int32_t n) {
    if (borrowed || data == nullptr || from < 0 || n <= 0 || from > size - n) return false;
    if (from > 0) std::memmove(data, data + from, static_cast<size_t>(n));
    // A little slack stays: shrinking may copy the block (a sanitizer's allocator always
    // does), which for a large part would hold it twice.
    if (data == block_ && capacity_ - n > capacity_ / 16) {
        // A block that cannot shrink stays as it is: its bytes are already kept.
        if (auto* block = static_cast<uint8_t*>(std::realloc(data, static_cast<size_t>(n))))
            Own(block, n);
    }
    size = n;
    position = n;
    return true;
}

// Reserve accepts a borrowed block that is already large enough, and writing there would change
// the owner's bytes. That case is copied here; when the block is too small, Reserve makes the copy
// itself.
bool PBuffer::ReserveForWrite(int32_t n, int32_t slack) {
    if (!borrowed || !data || n > size) return Reserve(n, slack);
    auto* block = static_cast<uint8_t*>(std::calloc(size > 0 ? static_cast<size_t>(size) : 1, 1));
    if (!block) return false;
    if (size > 0) std::memcpy(block, data, static_cast<size_t>(size));
    // No Release is needed, since the old block was only borrowed. The size and position of a
    // non-empty buffer stay valid for the copy.
    Own(block, size > 0 ? size : 1);
    return true;
}

int32_t PBuffer::Remaining() const {
    // A cursor outside the block counts as nothing left, so readers need no range test of their
    // own.
    if (!data || position < 0 || position >= size) return 0;
    return size - position;
}

// Adds the other buffer's payload at this position, not at size, and overwrites any slack there.
// Appending a buffer with position 4 to itself copies bytes 0 to 3 to 4 to 7 and leaves position
// at 8.
void PBuffer::Append(const PBuffer& other) {
    if (other.size <= 0) return;
    int32_t count = PayloadCount(other);
    if (count == 0 || position < 0) return;
    int64_t end = static_cast<int64_t>(position) + count;
    if (!FitsInt32(end)) return;
    if (!ReserveForWrite(static_cast<int32_t>(end), 0)) return;
    // Appending a buffer to itself reads from the block just made.
    const uint8_t* source = &other == this ? data : other.data;
    std::memmove(data + position, source, static_cast<size_t>(count));
    position = static_cast<int32_t>(end);
}

PBuffer PBuffer::operator+(const PBuffer& other) const {
    PBuffer result(*this);
    result.Append(other);
    return result;
}

// Remaining cannot exceed INT32_MAX, so this limit means no limit.
void PBuffer::ReadRestInto(PBuffer& dest) {
    ReadBytesInto(dest, INT32_MAX);
}

// Copies at most n bytes from this cursor to dest's cursor and advances both. If dest cannot make
// room, neither moves, so no input is lost.
void PBuffer::ReadBytesInto(PBuffer& dest, int32_t n) {
    if (&dest == this || n <= 0 || dest.position < 0) return;
    int32_t count = Remaining();
    if (count > n) count = n;
    if (count == 0) return;
    int64_t end = static_cast<int64_t>(dest.position) + count;
    if (!FitsInt32(end) || !dest.ReserveForWrite(static_cast<int32_t>(end), 0)) return;
    std::memcpy(dest.data + dest.position, data + position, static_cast<size_t>(count));
    dest.position += count;
    position += count;
}

// A null source writes n zeros. The result points at the written bytes, or is null when there was
// no room; it holds only until the block next moves, which a later write may cause.
void* PBuffer::WriteBytes(const void* bytes, int32_t n) {
    if (n < 0 || position < 0) return nullptr;
    int64_t end = static_cast<int64_t>(position) + n;
    if (!FitsInt32(end)) return nullptr;
    // Source bytes inside our own block must survive a reallocation.
    const auto* source = static_cast<const uint8_t*>(bytes);
    // An offset outlives the move where a pointer would not: a source 8 bytes into the block is
    // found again at data + 8 after growing.
    int64_t ownOffset = -1;
    if (source && data && source >= data && source < data + size) ownOffset = source - data;
    if (!ReserveForWrite(static_cast<int32_t>(end), kWriteSlack)) return nullptr;
    if (ownOffset >= 0) source = data + ownOffset;
    uint8_t* target = data + position;
    if (n > 0) {
        // The source may overlap the target when both lie in this block, so memmove is needed
        // rather than memcpy.
        if (source)
            std::memmove(target, source, static_cast<size_t>(n));
        else
            std::memset(target, 0, static_cast<size_t>(n));
    }
    position = static_cast<int32_t>(end);
    return target;
}

// An index out of range is moved to the nearest end: with size 5, index 9 gives byte 4 and index
// -3 gives byte 0. An owned block has at least one byte even when size is 0, but a borrowed one
// may have none.
uint8_t PBuffer::ByteAt(int32_t i) const {
    if (!data) return 0;
    if (size < 1) return borrowed ? 0 : data[0];
    if (i < 0) i = 0;
    if (i >= size) i = size - 1;
    return data[i];
}

// Compares all size bytes, slack included, and ignores position. Any two empty buffers are equal,
// whether or not they have a block.
bool PBuffer::operator==(const PBuffer& other) const {
    bool empty = !data || size < 1;
    bool otherEmpty = !other.data || other.size < 1;
    if (empty || otherEmpty) return empty == otherEmpty;
    return size == other.size && std::memcmp(data, other.data, static_cast<size_t>(size)) == 0;
}

// Orders empty buffers first, then by size, and by bytes only for equal sizes. So a single byte 9
// sorts before the two bytes 1, 1, unlike dictionary order.
bool PBuffer::operator<(const PBuffer& other) const {
    bool empty = !data || size < 1;
    bool otherEmpty = !other.data || other.size < 1;
    if (empty || otherEmpty) return empty && !otherEmpty;
    if (size != other.size) return size < other.size;
    return std::memcmp(data, other.data, static_cast<size_t>(size)) < 0;
}

// Stores the value's bytes in the machine's own order: on a little-endian machine 0x01020304
// becomes 04 03 02 01. A failed write is not reported through the returned reference.
template <typename T>
PBuffer& PBuffer::WriteValue(T value) {
    WriteBytes(&value, static_cast<int32_t>(sizeof(T)));
    return *this;
}

PBuffer& PBuffer::WriteInt8(int8_t value) {
    return WriteValue(value);
}
PBuffer& PBuffer::WriteUInt8(uint8_t value) {
    return WriteValue(value);
}
PBuffer& PBuffer::WriteInt16(int16_t value) {
    return WriteValue(value);
}
PBuffer& PBuffer::WriteUInt16(uint16_t value) {
    return WriteValue(value);
}
PBuffer& PBuffer::WriteInt32(int32_t value) {
    return WriteValue(value);
}
PBuffer& PBuffer::WriteUInt32(uint32_t value) {
    return WriteValue(value);
}
PBuffer& PBuffer::WriteInt64(int64_t value) {
    return WriteValue(value);
}
PBuffer& PBuffer::WriteUInt64(uint64_t value) {
    return WriteValue(value);
}
PBuffer& PBuffer::WriteFloat(float value) {
    return WriteValue(value);
}
PBuffer& PBuffer::WriteDouble(double value) {
    return WriteValue(value);
}

PBuffer& PBuffer::WriteCString(const char* text) {
    if (!text) text = "";
    size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(INT32_MAX)) return *this;
    // The extra byte is the terminator, which readers need to find the end. A null text was
    // replaced by "" and so writes a single zero byte.
    WriteBytes(text, static_cast<int32_t>(length) + 1);
    return *this;
}

PBuffer& PBuffer::WritePString(const PString& text) {
    // Goes through the C string, so anything after an embedded zero would not be written.
    return WriteCString(text.String());
}

// FetchRect reads the four floats in this same order, so the two must be changed together.
PBuffer& PBuffer::WriteRect(const PRect& rect) {
    return WriteFloat(rect.left)
        .WriteFloat(rect.top)
        .WriteFloat(rect.right)
        .WriteFloat(rect.bottom);
}

PBuffer& PBuffer::WriteSizedBuffer(const PBuffer& other) {
    // Taken before the count is written, because that moves position when a buffer is written into
    // itself: from position 8 the count must be 8, not 12.
    int32_t count = PayloadCount(other);
    WriteInt32(count);
    // Read other.data only now: writing the count may have moved our own block.
    if (count > 0) WriteBytes(other.data, count);
    return *this;
}

// Yields zero when the data has run out. With 3 bytes left for a 4-byte value, out is 0 and those
// 3 bytes are consumed. Neither case is reported, so a caller that must tell a stored 0 from
// missing data has to check Remaining first.
template <typename T>
PBuffer& PBuffer::ReadValue(T& out) {
    out = T();
    int32_t left = Remaining();
    if (left == 0) return *this;
    if (left < static_cast<int32_t>(sizeof(T))) {
        // Cut off by the end of the data: nothing past the block is read.
        position = size;
        return *this;
    }
    std::memcpy(&out, data + position, sizeof(T));
    position += static_cast<int32_t>(sizeof(T));
    return *this;
}

PBuffer& PBuffer::ReadInt8(int8_t& out) {
    return ReadValue(out);
}
PBuffer& PBuffer::ReadUInt8(uint8_t& out) {
    return ReadValue(out);
}
PBuffer& PBuffer::ReadInt16(int16_t& out) {
    return ReadValue(out);
}
PBuffer& PBuffer::ReadUInt16(uint16_t& out) {
    return ReadValue(out);
}
PBuffer& PBuffer::ReadInt32(int32_t& out) {
    return ReadValue(out);
}
PBuffer& PBuffer::ReadUInt32(uint32_t& out) {
    return ReadValue(out);
}
PBuffer& PBuffer::ReadInt64(int64_t& out) {
    return ReadValue(out);
}
PBuffer& PBuffer::ReadUInt64(uint64_t& out) {
    return ReadValue(out);
}
PBuffer& PBuffer::ReadFloat(float& out) {
    return ReadValue(out);
}
PBuffer& PBuffer::ReadDouble(double& out) {
    return ReadValue(out);
}

PBuffer& PBuffer::ReadPString(PString& out) {
    int32_t left = Remaining();
    if (left == 0) {
        out.SetTo(nullptr);
        return *this;
    }
    const char* start = reinterpret_cast<const char*>(data + position);
    const void* zero = std::memchr(start, 0, static_cast<size_t>(left));
    // Without a terminator the text is everything that is left.
    int32_t length = zero ? static_cast<int32_t>(static_cast<const char*>(zero) - start) : left;
    // Copy before moving on: out may not alias our block, but SetTo copies either way.
    out.SetTo(start, length);
    // Steps over the terminator only when there was one; otherwise the cursor would pass the end
    // of the data.
    position += zero ? length + 1 : length;
    return *this;
}

PBuffer& PBuffer::FetchRect(PRect& out) {
    float left, top, right, bottom;
    ReadFloat(left).ReadFloat(top).ReadFloat(right).ReadFloat(bottom);
    out = PRect(left, top, right, bottom);
    return *this;
}

void PBuffer::ReadString(PString& out) {
    ReadPString(out);
}

PString PBuffer::ReadStringValue() {
    PString text;
    ReadPString(text);
    return text;
}

PBuffer& PBuffer::ReadSizedBuffer(PBuffer& dest) {
    // With nothing to read, dest still gets a block that reaches its position. At position 0 that
    // empties it.
    if (Remaining() == 0) {
        if (dest.position >= 0) dest.Reserve(dest.position, 0);
        return *this;
    }
    int32_t count = 0;
    ReadInt32(count);
    int32_t left = Remaining();
    // The stored count is held between 0 and the bytes left: a count of 100 with 20 bytes
    // remaining copies 20.
    if (count < 0) count = 0;
    if (count > left) count = left;
    // Reading into itself only steps over the payload, since the bytes are already in this block.
    if (&dest == this) {
        position += count;
        return *this;
    }
    int64_t end = static_cast<int64_t>(dest.position) + count;
    if (dest.position < 0 || !FitsInt32(end) || !dest.ReserveForWrite(static_cast<int32_t>(end), 0))
        return *this;
    if (count > 0)
        std::memcpy(dest.data + dest.position, data + position, static_cast<size_t>(count));
    dest.position += count;
    position += count;
    return *this;
}

void PBuffer::Flatten(PBuffer& dest) const {
    // Writing the header into this same buffer would move the position and size being described,
    // so a copy is flattened instead.
    if (&dest == this) {
        PBuffer copy(*this);
        copy.Flatten(dest);
        return;
    }
    int32_t count = PayloadCount(*this);
    // Four 4-byte words form a 16-byte header, followed by count payload bytes. Unflatten checks
    // the tag and uses the count; the size and borrowed words are read past.
    dest.WriteUInt32(kTag).WriteInt32(size).WriteInt32(count).WriteInt32(borrowed);
    if (count > 0) dest.WriteBytes(data, count);
}

// Replaces the contents with a flattened buffer, or returns -1 and leaves them alone. On failure
// src's position is where it was, so the caller can try another layout there.
int32_t PBuffer::Unflatten(PBuffer& src) {
    if (&src == this) return -1;
    const int32_t start = src.position;
    uint32_t tag = 0;
    int32_t ignored = 0, count = 0;
    if (src.Remaining() < 16) {
        return -1;  // no complete header
    }
    src.ReadUInt32(tag);
    if (tag != kTag) {
        src.position = start;
        return -1;
    }
    src.ReadInt32(ignored).ReadInt32(count).ReadInt32(ignored);
    if (count < 0 || count > src.Remaining()) {
        src.position = start;
        return -1;
    }
    // Allocated before Release, so that running out of memory does not cost the old contents. At
    // least one byte is requested, which gives an empty buffer a block too.
    auto* block = static_cast<uint8_t*>(std::malloc(count > 0 ? static_cast<size_t>(count) : 1));
    if (!block) {
        src.position = start;
        return -1;
    }
    if (count > 0)
        std::memcpy(block, src.data + src.position, static_cast<size_t>(count));
    else
        block[0] = 0;
    src.position += count;
    Release();
    Own(block, count > 0 ? count : 1);
    size = count;
    // The cursor stands at the end, as after writing, so flattening again hands on the same count
    // bytes. Set it to 0 to read them.
    position = count;
    return 0;
}
