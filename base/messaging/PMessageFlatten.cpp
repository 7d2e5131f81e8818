// The 'PMSG' record: tag, record size, what, the fields, an end word of 0. Each field is
// its data size, type, name length L, the name with its zero padded to L, and the data
// padded to a multiple of 4. A field without data is written with the data size
// kEmptyDataSize, since a data size of 0 is the end word.

#include <cstdlib>
#include <cstring>

#include "base/messaging/PMessage.h"

namespace {

constexpr uint32_t kTypeMessage = FourCC("MSGG");
constexpr uint32_t kSwappedTag = 0x47534D50;
constexpr uint32_t kEmptyDataSize = 0xFFFFFFFF;
constexpr uint32_t kHeadSize = 12;
constexpr uint32_t kFieldHeadSize = 12;
constexpr uint32_t kEndWordSize = 4;

uint32_t NameLength(const char* name) {
    return static_cast<uint32_t>((std::strlen(name) + 4) & ~static_cast<size_t>(3));
}

uint64_t Padded(uint64_t n) {
    return (n + 3) & ~static_cast<uint64_t>(3);
}

void StoreWord(uint8_t* at, uint32_t value) {
    std::memcpy(at, &value, 4);
}

uint32_t LoadWord(const uint8_t* at, bool swapped) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return swapped ? __builtin_bswap32(value) : value;
}

uint64_t DataRoom(const message_field& field, uint32_t nestedSize) {
    return field.type == kTypeMessage ? nestedSize : Padded(field.size);
}

uint64_t RecordSize(const PMessage& message) {
    uint64_t total = kHeadSize + kEndWordSize;
    for (int32_t i = 0; i < message.CountFields(); ++i) {
        const message_field& field = *message.FieldAt(i);
        uint32_t nested = field.type == kTypeMessage ? field.Message()->FlattenedSize() : 0;
        total += kFieldHeadSize + NameLength(field.name) + DataRoom(field, nested);
    }
    return total;
}

// Writes the record into room bytes; false, leaving the rest unwritten, when a part would
// not fit.
bool WriteRecord(const PMessage& message, uint8_t* out, uint32_t sizeWord, uint64_t room) {
    if (room < kHeadSize) return false;
    StoreWord(out, kPMessageTag);
    StoreWord(out + 4, sizeWord);
    StoreWord(out + 8, message.what);
    uint64_t position = kHeadSize;
    for (int32_t i = 0; i < message.CountFields(); ++i) {
        const message_field& field = *message.FieldAt(i);
        const PMessage* nested = field.Message();
        uint32_t nestedSize = nested != nullptr ? nested->FlattenedSize() : 0;
        uint32_t nameLength = NameLength(field.name);
        uint64_t dataRoom = DataRoom(field, nestedSize);
        if (position + kFieldHeadSize + nameLength + dataRoom > room) return false;

        uint8_t* at = out + position;
        uint32_t dataSize = nested != nullptr ? nestedSize : field.size;
        StoreWord(at, dataSize != 0 ? dataSize : kEmptyDataSize);
        StoreWord(at + 4, field.type);
        StoreWord(at + 8, nameLength);
        std::memset(at + kFieldHeadSize, 0, nameLength);
        std::memcpy(at + kFieldHeadSize, field.name, std::strlen(field.name));
        uint8_t* data = at + kFieldHeadSize + nameLength;
        if (nested != nullptr) {
            if (!WriteRecord(*nested, data, nestedSize, nestedSize)) return false;
        } else if (field.size > 0) {
            std::memcpy(data, field.Data(), field.size);
            std::memset(data + field.size, 0, dataRoom - field.size);
        }
        position += kFieldHeadSize + nameLength + dataRoom;
    }
    if (position + kEndWordSize > room) return false;
    StoreWord(out + position, 0);
    return true;
}

// Bytes of one value unit that a record of the other byte order has reversed.
uint32_t SwapUnit(uint32_t type) {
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
            return 0;
    }
}

// Reverses every whole unit within size; a field of another size keeps its bytes.
void SwapValues(uint8_t* data, uint32_t size, uint32_t unit) {
    if (unit < 2) return;
    for (uint32_t at = 0; at + unit <= size; at += unit) {
        for (uint32_t i = 0; i < unit / 2; ++i) {
            uint8_t t = data[at + i];
            data[at + i] = data[at + unit - 1 - i];
            data[at + unit - 1 - i] = t;
        }
    }
}

}  // namespace

uint32_t PMessage::FlattenedSize() const {
    uint64_t size = RecordSize(*this);
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

int32_t PMessage::Flatten(void* buffer, uint32_t size) const {
    uint32_t room = size & ~3u;
    if (buffer == nullptr || room < kHeadSize) return -1;
    // Checked in full first, so that a buffer that is too small is left untouched.
    if (RecordSize(*this) > room) return -1;
    return WriteRecord(*this, static_cast<uint8_t*>(buffer), size, room) ? 0 : -1;
}

// Reads records bounded by their own size word and the bytes that hold them.
class PMessageReader {
public:
    enum Result { kRead, kWrongTag, kMalformed };

    static Result Read(PMessage& message, const uint8_t* bytes, uint64_t length, int32_t depth) {
        message.MakeEmpty();
        if (bytes == nullptr || length < 4) return kWrongTag;
        uint32_t tag;
        std::memcpy(&tag, bytes, 4);
        if (tag != kPMessageTag && tag != kSwappedTag) return kWrongTag;
        bool swapped = tag == kSwappedTag;
        if (length < kHeadSize + kEndWordSize) return kMalformed;
        uint32_t sizeWord = LoadWord(bytes + 4, swapped);
        if (sizeWord < kHeadSize + kEndWordSize) return kMalformed;
        uint64_t limit = sizeWord < length ? sizeWord : length;
        message.what = LoadWord(bytes + 8, swapped);

        uint64_t position = kHeadSize;
        for (;;) {
            if (position + 4 > limit) return Fail(message);
            uint32_t dataWord = LoadWord(bytes + position, swapped);
            if (dataWord == 0) return kRead;
            if (position + kFieldHeadSize > limit) return Fail(message);
            uint32_t type = LoadWord(bytes + position + 4, swapped);
            uint32_t nameLength = LoadWord(bytes + position + 8, swapped);
            const uint8_t* name = bytes + position + kFieldHeadSize;
            uint64_t dataStart = position + kFieldHeadSize + uint64_t{nameLength};
            uint32_t dataSize = dataWord == kEmptyDataSize ? 0 : dataWord;
            uint64_t next = dataStart + Padded(dataSize);
            // The field, and at least the end word after it, must lie within the record.
            if (nameLength == 0 || next + kEndWordSize > limit) return Fail(message);
            if (std::memchr(name, 0, nameLength) == nullptr) return Fail(message);
            const uint8_t* data = bytes + dataStart;
            if (!ReadField(message, reinterpret_cast<const char*>(name), type, data, dataSize,
                           swapped, depth)) {
                return Fail(message);
            }
            position = next;
        }
    }

private:
    static Result Fail(PMessage& message) {
        message.MakeEmpty();
        return kMalformed;
    }

    static bool ReadField(PMessage& message, const char* name, uint32_t type, const uint8_t* data,
                          uint32_t size, bool swapped, int32_t depth) {
        if (type == kTypeMessage) {
            if (depth + 1 >= kMaxMessageNesting) return false;
            PMessage* nested = new PMessage();
            Result result = Read(*nested, data, size, depth + 1);
            if (result != kRead) {
                delete nested;
                // A nested record of an unknown kind is skipped; a broken one breaks all.
                return result == kWrongTag;
            }
            message.InsertField(name, type, nullptr, 0, nested, -1);
            return true;
        }
        // Texts are handed out as zero-terminated: the zero must be inside the field.
        if (type == FourCC("CSTR") && (size == 0 || data[size - 1] != 0)) return false;
        uint32_t unit = swapped ? SwapUnit(type) : 0;
        if (unit == 0 || size < unit) {
            message.InsertField(name, type, data, size, nullptr, -1);
            return true;
        }
        uint8_t* copy = static_cast<uint8_t*>(std::malloc(size));
        if (copy == nullptr) std::abort();
        std::memcpy(copy, data, size);
        SwapValues(copy, size, unit);
        message.InsertField(name, type, copy, size, nullptr, -1);
        std::free(copy);
        return true;
    }
};

int32_t PMessage::Unflatten(const void* record, uint32_t length) {
    PMessageReader::Result result =
        PMessageReader::Read(*this, static_cast<const uint8_t*>(record), length, 0);
    if (result != PMessageReader::kRead) {
        MakeEmpty();
        return -1;
    }
    return 0;
}
