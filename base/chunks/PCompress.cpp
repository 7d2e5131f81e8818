/*
 * Packs a buffer's payload into a zlib container and unpacks it again. Compress reserves the worst
 * case in dest, deflates straight into it, then fills in the header and masks the stream.
 * Uncompress checks the lengths, unmasks up to eight bytes in a small copy and hands Inflate that
 * head and the untouched rest. On failure both leave the stream position where it was. The tag is
 * not checked: it decides only whether the mask applies.
 */
#include "base/chunks/PCompress.h"

#include <zlib.h>

#include <climits>
#include <cstring>

#include "base/chunks/PBuffer.h"

namespace {

constexpr int kCompressionLevel = 6;

// Container words may start at any byte offset, so they are copied instead of read through a cast
// pointer.
uint32_t LoadWord(const uint8_t* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

void StoreWord(uint8_t* bytes, uint32_t word) {
    std::memcpy(bytes, &word, sizeof(word));
}

// Masks or unmasks (the same operation) the first two words of a stream of count bytes.
void ApplyMask(uint8_t* stream, int64_t count) {
    if (count >= 4) StoreWord(stream, LoadWord(stream) ^ kContainerMask0);
    if (count >= 8) StoreWord(stream + 4, LoadWord(stream + 4) ^ kContainerMask1);
}

// Inflates exactly rawLength bytes from a stream given as a short head and the rest.
bool Inflate(const uint8_t* head, uInt headLength, const uint8_t* rest, uInt restLength,
             uint8_t* out, uInt rawLength) {
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(head);
    stream.avail_in = headLength;
    stream.next_out = out;
    stream.avail_out = rawLength;
    bool restFed = false;
    int result;
    for (;;) {
        if (stream.avail_in == 0 && !restFed) {
            stream.next_in = const_cast<Bytef*>(rest);
            stream.avail_in = restLength;
            restFed = true;
        }
        result = inflate(&stream, Z_NO_FLUSH);
        // Z_OK means progress was made, so this loop ends.
        if (result != Z_OK) break;
    }
    // A stream that ends early fails the length test; one that holds more than rawLength runs out
    // of output room and never reaches Z_STREAM_END.
    bool ok = result == Z_STREAM_END && stream.total_out == rawLength;
    inflateEnd(&stream);
    return ok;
}

}  // namespace

// For 1000 bytes the first term gives 1228, the second 1133. The second decides only below 50
// bytes: an empty payload gets 133 instead of 128.
int64_t ContainerCompressBound(int64_t rawLength) {
    int64_t a = rawLength * 110 / 100 + 128;
    int64_t b = rawLength + 5 * (rawLength / 31744) + 133;
    return a > b ? a : b;
}

int32_t PBuffer::Compress(PBuffer& dest, uint32_t tag) const {
    if (&dest == this) {
        PBuffer source(*this);
        return source.Compress(dest, tag);
    }
    if (tag == 0) tag = kContainerDefaultTag;
    int32_t rawLength = 0;
    if (data && size > 0 && position > 0) rawLength = position < size ? position : size;
    if (static_cast<uint32_t>(rawLength) > kContainerMaxLength || dest.position < 0) return -1;

    int64_t bound = ContainerCompressBound(rawLength);
    int64_t start = dest.position;
    int64_t end = start + kContainerHeaderSize + bound;
    if (end > INT32_MAX || !dest.ReserveForWrite(static_cast<int32_t>(end), 0)) return -1;

    uint8_t* header = dest.data + start;
    uint8_t* stream = header + kContainerHeaderSize;
    uLongf streamLength = static_cast<uLongf>(bound);
    // An empty buffer may have no block, so zlib is given a real address even for zero bytes.
    static const Bytef kNothing = 0;
    const Bytef* source = rawLength > 0 ? data : &kNothing;
    if (compress2(stream, &streamLength, source, static_cast<uLong>(rawLength),
                  kCompressionLevel) != Z_OK)
        return -1;

    // Written after compress2, which turns streamLength from the room offered into the length
    // used.
    StoreWord(header, tag);
    StoreWord(header + 4, static_cast<uint32_t>(rawLength));
    StoreWord(header + 8, static_cast<uint32_t>(streamLength));
    if (tag == kContainerDefaultTag) ApplyMask(stream, static_cast<int64_t>(streamLength));
    dest.position =
        static_cast<int32_t>(start + kContainerHeaderSize + static_cast<int64_t>(streamLength));
    return 0;
}

int32_t PBuffer::Uncompress(PBuffer& src, bool tagAlreadyRead) {
    const int32_t start = src.position;
    if (!src.data || start < 0) return -1;
    uint32_t tag = 0;
    if (tagAlreadyRead) {
        if (start >= 4 && start <= src.size) tag = LoadWord(src.data + start - 4);
    } else {
        if (src.Remaining() < 4) return -1;
        src.ReadUInt32(tag);
    }
    uint32_t rawLength = 0, streamLength = 0;
    if (src.Remaining() < 8) {
        src.position = start;
        return -1;
    }
    src.ReadUInt32(rawLength).ReadUInt32(streamLength);
    // Checked before anything is allocated; the stream must lie within the source.
    if (rawLength > kContainerMaxLength || streamLength > kContainerMaxLength ||
        streamLength == 0 || streamLength > static_cast<uint32_t>(src.Remaining())) {
        src.position = start;
        return -1;
    }

    // Inflating into a separate buffer keeps this one intact until the whole stream has been
    // decoded.
    PBuffer result;
    if (!result.Reserve(static_cast<int32_t>(rawLength), 0)) {
        src.position = start;
        return -1;
    }
    // The masked words are undone on a copy: the source may be borrowed or shared.
    const uint8_t* stream = src.data + src.position;
    uint8_t head[8];
    // A 5-byte stream gives a head of 5 and a rest of 0, and only its first word is unmasked, just
    // as Compress masked it.
    uInt headLength = streamLength < sizeof(head) ? streamLength : sizeof(head);
    std::memcpy(head, stream, headLength);
    if (tag == kContainerDefaultTag) ApplyMask(head, headLength);
    if (!Inflate(head, headLength, stream + headLength, streamLength - headLength, result.data,
                 rawLength)) {
        src.position = start;
        return -1;
    }
    // Leaves src just behind the container, so containers written one after another can be read in
    // turn.
    src.position += static_cast<int32_t>(streamLength);
    MoveAssign(result);
    position = 0;
    return 0;
}

PBuffer PBuffer::Compressed() const {
    PBuffer result;
    Compress(result, 0);
    return result;
}

PBuffer PBuffer::Uncompressed(PBuffer& src) {
    PBuffer result;
    // The result is empty both on failure and for an empty payload; src's position tells them
    // apart, since it moves only on success.
    result.Uncompress(src, false);
    return result;
}
