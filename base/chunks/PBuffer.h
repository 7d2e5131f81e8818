#pragma once
// PBuffer: the growable binary buffer every persistent state is written into and read back
// from. While writing, bytes 0 to position are the payload and the rest of the block is
// slack; while reading, position is the cursor and size the end of the data. Values are
// stored little-endian (the machine's order); texts as their bytes and one zero byte.
//
// Chunk convention: a writer emits an int32 tag, an int32 version, then its fields; the
// reader answers -1 on a wrong tag or version and 0 on success. Reads past the end yield
// zeros, so readers that take a count from the buffer must bound it with Remaining().

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/strings/PString.h"

class PRect;

class PBuffer {
public:
    static constexpr uint32_t kTag = FourCC("PBuf");
    // Typed writes grow the block with this much slack.
    static constexpr int32_t kWriteSlack = 16384;

    PBuffer() = default;
    PBuffer(const PBuffer& other);
    PBuffer(PBuffer&& other) noexcept;
    virtual ~PBuffer();
    // Writes the 'PBuf' record of bytes 0 to position into dest.
    virtual void Flatten(PBuffer& dest) const;
    // Replaces this buffer by the contents of a 'PBuf' record read from src: 0, or -1 with
    // this buffer and src's position unchanged.
    virtual int32_t Unflatten(PBuffer& src);

    PBuffer& operator=(const PBuffer& other);
    PBuffer& operator=(PBuffer&& other) noexcept;
    void MoveAssign(PBuffer& other);

    // Wraps outside memory for reading; it is never written, freed or reallocated.
    void Borrow(const void* bytes, int32_t count);

    // Makes room for n bytes: n = 0 empties the buffer (keeping or making a block); a block
    // of at least n bytes is kept; otherwise the block becomes n + slack bytes, the old bytes
    // kept and the new ones zero. False, with nothing changed, when n is negative or memory
    // runs out. The memory under the block grows by half at a time, so that writing a large
    // state in small steps copies each byte a bounded number of times; size stays n + slack.
    bool Reserve(int32_t n, int32_t slack);
    // Keeps only the n bytes at `from`, moved to the start, and gives the rest of the block
    // back unless it is at most a sixteenth of it: size and position n, as a buffer just
    // written with them. For taking a large part out of a buffer without holding it twice.
    // False, with nothing changed, for a borrowed block or bytes outside the buffer.
    bool KeepOnly(int32_t from, int32_t n);
    // Bytes left to read: size - position, never negative.
    int32_t Remaining() const;

    void Append(const PBuffer& other);
    PBuffer operator+(const PBuffer& other) const;
    void ReadRestInto(PBuffer& dest);
    void ReadBytesInto(PBuffer& dest, int32_t n);
    // Copies n raw bytes (zeros when bytes is null) at the position; the address of the
    // copy, or null when no room could be made.
    void* WriteBytes(const void* bytes, int32_t n);
    uint8_t ByteAt(int32_t i) const;

    bool operator==(const PBuffer& other) const;
    bool operator!=(const PBuffer& other) const { return !(*this == other); }
    bool operator<(const PBuffer& other) const;

    // Typed writers; each returns the buffer for chaining.
    PBuffer& WriteInt8(int8_t value);
    PBuffer& WriteUInt8(uint8_t value);
    PBuffer& WriteInt16(int16_t value);
    PBuffer& WriteUInt16(uint16_t value);
    PBuffer& WriteInt32(int32_t value);
    PBuffer& WriteUInt32(uint32_t value);
    PBuffer& WriteInt64(int64_t value);
    PBuffer& WriteUInt64(uint64_t value);
    PBuffer& WriteFloat(float value);
    PBuffer& WriteDouble(double value);
    PBuffer& WriteCString(const char* text);
    PBuffer& WritePString(const PString& text);
    // Four floats: left, top, right, bottom.
    PBuffer& WriteRect(const PRect& rect);
    // An int32 count (other's position), then other's bytes 0 to that count.
    PBuffer& WriteSizedBuffer(const PBuffer& other);

    // Typed readers. Past the end they yield 0 (an empty text) and leave the position; a
    // value cut off by the end of the data yields 0 and moves the position to the end.
    PBuffer& ReadInt8(int8_t& out);
    PBuffer& ReadUInt8(uint8_t& out);
    PBuffer& ReadInt16(int16_t& out);
    PBuffer& ReadUInt16(uint16_t& out);
    PBuffer& ReadInt32(int32_t& out);
    PBuffer& ReadUInt32(uint32_t& out);
    PBuffer& ReadInt64(int64_t& out);
    PBuffer& ReadUInt64(uint64_t& out);
    PBuffer& ReadFloat(float& out);
    PBuffer& ReadDouble(double& out);
    PBuffer& ReadPString(PString& out);
    void ReadString(PString& out);
    PString ReadStringValue();

    // The same readers under the names much of the system calls them by.
    PBuffer& FetchInt8(int8_t& out) { return ReadInt8(out); }
    PBuffer& FetchUInt8(uint8_t& out) { return ReadUInt8(out); }
    PBuffer& FetchInt16(int16_t& out) { return ReadInt16(out); }
    PBuffer& FetchUInt16(uint16_t& out) { return ReadUInt16(out); }
    PBuffer& FetchInt32(int32_t& out) { return ReadInt32(out); }
    PBuffer& FetchUInt32(uint32_t& out) { return ReadUInt32(out); }
    PBuffer& FetchInt64(int64_t& out) { return ReadInt64(out); }
    PBuffer& FetchUInt64(uint64_t& out) { return ReadUInt64(out); }
    PBuffer& FetchFloat(float& out) { return ReadFloat(out); }
    PBuffer& FetchDouble(double& out) { return ReadDouble(out); }
    PBuffer& FetchPString(PString& out) { return ReadPString(out); }
    PBuffer& FetchRect(PRect& out);

    // Reads an int32 count and copies that many bytes (no more than remain) to dest.
    PBuffer& ReadSizedBuffer(PBuffer& dest);

    // Whole files. Load: 0, or -1 with the buffer unchanged; a file over
    // PFile::kMaxReadAllSize bytes is refused unread. Save writes bytes 0 to position: 0,
    // or -1 when the file cannot be opened or not every byte was written.
    int32_t LoadFromFile(const char* path, bool terminator = false);
    int32_t LoadFromFile(const PString& path, bool terminator = false);
    int32_t SaveToFile(const char* path) const;
    int32_t SaveToFile(const PString& path) const;

    // Sends bytes 0 to position as a source-text array declaration to the debug output.
    void DumpAsArrayText(const char* name, int32_t perLine) const;

    // Compressed container: tag, raw length R, compressed length C, a zlib stream of C
    // bytes. Tag 0 means the default tag 'enc0', whose first two stream words are masked.
    // Compress writes the container of bytes 0 to position at dest's position: 0, or -1
    // (dest unchanged) when R is over the readable limit or memory runs out.
    int32_t Compress(PBuffer& dest, uint32_t tag = 0) const;
    // Replaces this buffer by the contents of the container at src's position, ready to be
    // read (position 0). With tagAlreadyRead the tag is taken from the four bytes before
    // src's position. 0, or -1 with this buffer and src's position unchanged.
    int32_t Uncompress(PBuffer& src, bool tagAlreadyRead = false);
    PBuffer Compressed() const;
    static PBuffer Uncompressed(PBuffer& src);

    uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t position = 0;
    int32_t borrowed = 0;

private:
    // The allocation under data when the buffer made it; trusted only while data is still
    // that block, since the fields above are open to callers.
    uint8_t* block_ = nullptr;
    int32_t capacity_ = 0;

    void Release();
    // Takes a block just allocated for this buffer, with the bytes it holds.
    void Own(uint8_t* block, int32_t capacity);
    // Resizes a block of ours to wanted bytes in place of a new block (Reserve's rule).
    bool GrowOwnBlock(int32_t wanted);
    // Reserve for a write: a borrowed block is copied first even when it is large enough.
    bool ReserveForWrite(int32_t n, int32_t slack);
    template <typename T>
    PBuffer& WriteValue(T value);
    template <typename T>
    PBuffer& ReadValue(T& out);
};
