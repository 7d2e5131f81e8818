/*
 * Cuts a bank into byte strings that can be swapped singly and packed again without interpreting
 * the rest. The constructor's Walk descends into containers, appending whole records to records_
 * and, once it meets something it cannot read, the remainder of each open level to unread_. Edits
 * touch records_ alone. Join then writes the records first and the unread pieces after them, so
 * the container boundaries of the result can differ from those of the source.
 */
#include "editor/context/presets/PresetBankLayout.h"

#include <cstdint>
#include <cstring>

#include "base/attributes/Object.h"
#include "base/chunks/PBuffer.h"
#include "editor/context/presets/PresetDB.h"

namespace {

// As deep as the store's reading goes.
constexpr int32_t kMaxContainerNesting = 4;

std::string BytesOf(const PBuffer& src, int32_t from, int32_t to) {
    return std::string(reinterpret_cast<const char*>(src.data) + from,
                       static_cast<size_t>(to - from));
}

}  // namespace

PresetBankLayout::PresetBankLayout(const uint8_t* bytes, int32_t length, int64_t unpackAllowance)
    : unpackAllowance_(unpackAllowance) {
    PBuffer src;
    // The pieces copy what they keep, so the borrowed bytes need to live only until the
    // constructor returns.
    src.Borrow(bytes, length);
    Walk(src, 0, true);
}

void PresetBankLayout::KeepUnread(const PBuffer& src, int32_t from, bool inFile) {
    // An empty piece would make IsEmpty answer false for a bank with nothing left in it.
    if (from >= src.size) return;
    unread_.push_back({inFile ? Kind::kUnreadFile : Kind::kUnread, BytesOf(src, from, src.size)});
}

// The caller has made sure that four bytes are there. A failure can leave the position inside the
// record, which is why Walk keeps its own start.
bool PresetBankLayout::ReadRecordAt(PBuffer& src) {
    const int32_t start = src.position;
    uint32_t magic = 0;
    src.ReadUInt32(magic);
    Object metadata;
    if (magic == PresetDB::kRecordMagic) {
        // Starting at -1 makes a header with fewer than eight bytes left fail the length test
        // below.
        int32_t metadataLength = -1;
        int32_t soundLength = 0;
        if (src.Remaining() >= 8) src.ReadInt32(metadataLength).ReadInt32(soundLength);
        // Subtracting avoids the overflow that adding two large lengths could cause. With 100
        // bytes remaining, lengths 60 and 50 are refused because 50 exceeds 100 - 60 = 40.
        if (metadataLength < 0 || soundLength < 0 || metadataLength > src.Remaining() ||
            soundLength > src.Remaining() - metadataLength) {
            return false;
        }
        PBuffer block;
        block.Borrow(src.data + src.position, metadataLength);
        if (metadata.Unflatten(block) != 0) return false;
        src.position += metadataLength + soundLength;
        records_.push_back({Kind::kRecord, BytesOf(src, start, src.position)});
        return true;
    }
    // Unflattening serves only as a check here: no length is stored for the sound, so the record
    // runs to the end of the buffer.
    if (metadata.Unflatten(src) != 0) return false;
    src.position = src.size;
    records_.push_back({Kind::kLegacyRecord, BytesOf(src, start, src.size)});
    return true;
}

bool PresetBankLayout::Walk(PBuffer& src, int32_t nesting, bool inFile) {
    for (;;) {
        const int32_t at = src.position;
        const int32_t left = src.Remaining();
        if (left == 0) return true;
        uint32_t word = 0;
        if (left >= 4) std::memcpy(&word, src.data + at, sizeof(word));
        bool read = false;
        if (left < 4) {
            read = false;
        } else if (word == PresetDB::kBankContainerTag || word == PresetDB::kUploadContainerTag) {
            uint32_t unpacked = 0;
            if (left >= 8) std::memcpy(&unpacked, src.data + at + 4, sizeof(unpacked));
            PBuffer inner;
            // The claimed length is tested before anything is unpacked. With an allowance of 100
            // and 70 already used, a container claiming 40 is refused because only 30 are left.
            // Nested containers draw on the same total.
            if (nesting < kMaxContainerNesting && unpacked <= unpackAllowance_ - unpacked_) {
                src.position += 4;
                if (inner.Uncompress(src, true) == 0) {
                    unpacked_ += unpacked;
                    // A stop inside ends every outer level too. If a container holds a good record
                    // and then a damaged one, and another container follows in the file, unread_
                    // gets the damaged bytes first and the following container second.
                    if (Walk(inner, nesting + 1, false)) {
                        read = true;
                    } else {
                        // The inner rest is kept already; this level's rest follows it.
                        KeepUnread(src, src.position, inFile);
                        return false;
                    }
                } else {
                    src.position = at;
                }
            }
        } else if (word == PresetDB::kRecordMagic || word == PresetDB::kLegacyRecordMagic) {
            read = ReadRecordAt(src);
        }
        if (!read) {
            KeepUnread(src, at, inFile);
            return false;
        }
    }
}

int32_t PresetBankLayout::CountRecords() const {
    return static_cast<int32_t>(records_.size());
}

int32_t PresetBankLayout::PutRecord(int32_t n, const PBuffer& record) {
    // The record's length is the buffer's write position, not its size. A replaced older record
    // becomes kRecord, so others may then share its container.
    Piece piece{Kind::kRecord, BytesOf(record, 0, record.position)};
    if (n >= 0 && n < CountRecords()) {
        records_[static_cast<size_t>(n)] = std::move(piece);
        return n;
    }
    records_.push_back(std::move(piece));
    return CountRecords() - 1;
}

bool PresetBankLayout::RemoveRecord(int32_t n) {
    if (n < 0 || n >= CountRecords()) return false;
    // Later records move down by one, so numbers held by a caller must be adjusted.
    records_.erase(records_.begin() + n);
    return true;
}

int32_t PresetBankLayout::Join(PBuffer& out) const {
    PBuffer payload;
    // Room for every record at once: a buffer grown record by record would copy a large
    // bank over and over.
    int64_t total = 0;
    for (const Piece& piece : records_) total += static_cast<int64_t>(piece.bytes.size());
    if (total > INT32_MAX || !payload.Reserve(static_cast<int32_t>(total), 0)) return -1;
    // Closes one container and empties the buffer for the next. An empty buffer counts as success
    // and writes nothing, so no hollow container appears after a final older record or in a bank
    // without records.
    auto pack = [&out](PBuffer& bytes) {
        if (bytes.position == 0) return 0;
        const int32_t result = bytes.Compress(out, PresetDB::kBankContainerTag);
        bytes = PBuffer();
        return result;
    };
    for (const Piece& piece : records_) {
        payload.WriteBytes(piece.bytes.data(), static_cast<int32_t>(piece.bytes.size()));
        // Nothing may follow an older record in its container: it would be taken as its sound.
        if (piece.kind == Kind::kLegacyRecord && pack(payload) != 0) return -1;
    }
    if (pack(payload) != 0) return -1;
    for (const Piece& piece : unread_) {
        PBuffer bytes;
        // These bytes were found unpacked and need a container again, whereas the file's own bytes
        // still carry their original framing and are copied as they are.
        if (piece.kind != Kind::kUnreadFile)
            bytes.WriteBytes(piece.bytes.data(), static_cast<int32_t>(piece.bytes.size()));
        if (piece.kind == Kind::kUnreadFile) {
            out.WriteBytes(piece.bytes.data(), static_cast<int32_t>(piece.bytes.size()));
        } else if (pack(bytes) != 0) {
            return -1;
        }
    }
    return 0;
}
