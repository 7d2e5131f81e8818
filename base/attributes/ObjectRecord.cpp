// The base Object record: owned DataItems by name, then bound variables keyed by
// (name hash << 8) | record kind, so that records may come in any order and records of
// unknown or removed variables can be skipped.

#include <cstring>

#include "base/attributes/DataItem.h"
#include "base/attributes/Object.h"
#include "base/chunks/PBuffer.h"
#include "base/strings/PString.h"

namespace {

// These numbers are stored in the low 8 bits of a record key, so they must stay below 256, and
// changing one makes existing records unreadable. 0 is not available as a kind, since RecordKindOf
// uses it for "no record".
constexpr uint32_t kRecordFloat = 3;
constexpr uint32_t kRecordLong = 5;
// Accepted when reading but not produced by RecordKindOf, so Flatten does not write it.
constexpr uint32_t kRecordOldText = 18;
constexpr uint32_t kRecordCharArray = 19;
constexpr uint32_t kRecordObject = 24;
constexpr uint32_t kRecordString = 25;
constexpr uint32_t kRecordBuffer = 26;

// Smallest 'Data' record with its name: an older-layout 'ANYT' with an empty name.
constexpr int32_t kMinimumDataItemBytes = 5;

// Gives the kind to write, or 0 for an attribute that gets no record. Flatten calls it both when
// counting and when writing, which keeps the stored count equal to the number of records.
uint32_t RecordKindOf(const ObjectAttribute& attribute) {
    if (attribute.kind != ObjectAttribute::kBoundVariable || !attribute.value) return 0;
    switch (attribute.type) {
        case ObjectAttribute::kFloat:
            return kRecordFloat;
        case ObjectAttribute::kInt32:
            return kRecordLong;
        case ObjectAttribute::kCharArray:
            return kRecordCharArray;
        case ObjectAttribute::kObject:
            return kRecordObject;
        case ObjectAttribute::kString:
            return kRecordString;
        case ObjectAttribute::kBuffer:
            return kRecordBuffer;
        default:
            return 0;
    }
}

// Whether the attribute's reader consumes exactly the value layout of the record kind.
// A hash shared by variables of another layout must not take the record, or the reader
// would lose its place in the buffer.
bool ReadsRecordKind(const ObjectAttribute& attribute, uint32_t recordKind) {
    if (attribute.kind != ObjectAttribute::kBoundVariable || !attribute.value) return false;
    switch (recordKind) {
        case kRecordFloat:
        case kRecordLong:
            // Both types take exactly four bytes, so either reader keeps its place in the buffer.
            // The bits are copied as they are, without converting between integer and float.
            return attribute.type == ObjectAttribute::kFloat ||
                   attribute.type == ObjectAttribute::kInt32;
        case kRecordOldText:
        case kRecordCharArray:
        case kRecordString:
            // All three text kinds share one layout, zero-terminated bytes, so a variable can
            // change between a char array and a PString and still read its older records.
            return attribute.type == ObjectAttribute::kCharArray ||
                   attribute.type == ObjectAttribute::kString;
        case kRecordObject:
            return attribute.type == ObjectAttribute::kObject;
        case kRecordBuffer:
            return attribute.type == ObjectAttribute::kBuffer;
        default:
            return false;
    }
}

// Length of the zero-terminated text at the position, or -1 when the data ends first.
int32_t TerminatedTextLength(const PBuffer& src) {
    // For the bytes 'a', 'b', 0 the result is 2, and callers step over length + 1 = 3 bytes. The
    // position itself is not moved here.
    int32_t left = src.Remaining();
    if (left <= 0) return -1;
    const auto* start = src.data + src.position;
    const void* zero = std::memchr(start, 0, static_cast<size_t>(left));
    return zero ? static_cast<int32_t>(static_cast<const uint8_t*>(zero) - start) : -1;
}

// Must handle every type for which RecordKindOf returns a kind. A key written without its value
// would make the reader take the next key for the value.
void WriteVariable(PBuffer& dest, const ObjectAttribute& attribute) {
    switch (attribute.type) {
        case ObjectAttribute::kFloat:
        case ObjectAttribute::kInt32: {
            // One 32-bit word carries either type as raw bits, so a float is stored exactly.
            uint32_t bits = 0;
            attribute.CopyOut(&bits, 4);
            dest.WriteUInt32(bits);
            break;
        }
        case ObjectAttribute::kCharArray:
            dest.WritePString(attribute.CharArrayText());
            break;
        case ObjectAttribute::kObject:
            // A nested object writes its complete record in place, with its own counts and closing
            // zero, so nesting can go to any depth.
            static_cast<Object*>(attribute.value)->Flatten(dest);
            break;
        case ObjectAttribute::kString:
            dest.WritePString(*static_cast<const PString*>(attribute.value));
            break;
        case ObjectAttribute::kBuffer:
            static_cast<const PBuffer*>(attribute.value)->Flatten(dest);
            break;
        default:
            break;
    }
}

// Reads the record's value into the attribute: 0, or -1 when the data is cut short or
// a nested record fails.
int32_t ReadVariable(PBuffer& src, ObjectAttribute& attribute) {
    switch (attribute.type) {
        case ObjectAttribute::kFloat:
        case ObjectAttribute::kInt32: {
            // Checked beforehand because ReadUInt32 does not report a short read: it would hand
            // back 0, and that would be stored as if it were the value.
            if (src.Remaining() < 4) return -1;
            uint32_t bits = 0;
            src.ReadUInt32(bits);
            attribute.CopyIn(&bits, 4);
            // Runs after CopyIn, so the variable has its new value by the time the callback is
            // called.
            if (attribute.type == ObjectAttribute::kInt32 && attribute.changeCallback)
                attribute.changeCallback(static_cast<int32_t>(bits));
            return 0;
        }
        case ObjectAttribute::kCharArray: {
            int32_t length = TerminatedTextLength(src);
            if (length < 0) return -1;
            attribute.SetCharArrayText(reinterpret_cast<const char*>(src.data + src.position));
            src.position += length + 1;
            return 0;
        }
        case ObjectAttribute::kString: {
            // ReadPString would accept unterminated text up to the end of the data, so a cut-off
            // string has to be caught here.
            if (TerminatedTextLength(src) < 0) return -1;
            src.ReadPString(*static_cast<PString*>(attribute.value));
            return 0;
        }
        case ObjectAttribute::kObject:
            return static_cast<Object*>(attribute.value)->Unflatten(src) == 0 ? 0 : -1;
        case ObjectAttribute::kBuffer:
            return static_cast<PBuffer*>(attribute.value)->Unflatten(src) == 0 ? 0 : -1;
        default:
            return -1;
    }
}

// Skips the value of a record no variable takes: 0, or -1 when it cannot be skipped.
int32_t SkipRecord(PBuffer& src, uint32_t recordKind) {
    switch (recordKind) {
        case kRecordFloat:
        case kRecordLong:
            if (src.Remaining() < 4) return -1;
            src.position += 4;
            return 0;
        case kRecordOldText:
        case kRecordCharArray:
        case kRecordString: {
            int32_t length = TerminatedTextLength(src);
            if (length < 0) return -1;
            src.position += length + 1;
            return 0;
        }
        // The key holds no length, and the extent of object, buffer and unknown kinds is not
        // worked out here. The next key cannot be found, so the caller gives up on the whole
        // record.
        default:
            return -1;
    }
}

}  // namespace

// Writes the item count, each item followed by its name, the variable count, a key and value for
// each variable, and a closing zero. The counts come before their records, so a first pass over
// the attributes gathers them.
void Object::Flatten(PBuffer& dest) {
    int32_t items = 0;
    int32_t variables = 0;
    for (int32_t i = 0; i < CountAttributes(); ++i) {
        const ObjectAttribute& attribute = *AttributeAt(i);
        if (attribute.IsDataItem()) ++items;
        if (RecordKindOf(attribute) != 0) ++variables;
    }

    dest.WriteInt32(items);
    for (int32_t i = 0; i < CountAttributes(); ++i) {
        const ObjectAttribute& attribute = *AttributeAt(i);
        if (!attribute.IsDataItem()) continue;
        if (attribute.value) {
            static_cast<const DataItem*>(attribute.value)->Flatten(dest);
        } else {
            // An attribute without an item still writes an empty one, because it was included in
            // the count above.
            DataItem().Flatten(dest);
        }
        dest.WriteCString(attribute.name);
    }

    dest.WriteInt32(variables);
    for (int32_t i = 0; i < CountAttributes(); ++i) {
        const ObjectAttribute& attribute = *AttributeAt(i);
        uint32_t recordKind = RecordKindOf(attribute);
        if (recordKind == 0) continue;
        // The shift keeps the low 24 bits of the hash and frees the low byte for the kind. A hash
        // of 0x1234 with kind 25 (0x19) gives the key 0x00123419.
        dest.WriteUInt32((static_cast<uint32_t>(attribute.nameHash) << 8) | recordKind);
        WriteVariable(dest, attribute);
    }
    dest.WriteInt32(0);
}

// Returns 0, or -1 for data that is malformed or cut short. Values are stored as they are read, so
// after a failure the items and variables handled earlier keep their new values. An empty buffer
// counts as no items and no variables and succeeds.
int32_t Object::Unflatten(PBuffer& src) {
    int32_t items = 0;
    if (src.Remaining() > 0) {
        if (src.Remaining() < 4) return -1;
        src.ReadInt32(items);
    }
    // Bounds the count by what the remaining bytes could hold before anything is allocated: with 9
    // bytes left, 9 / 5 allows one item.
    if (items < 0 || items > src.Remaining() / kMinimumDataItemBytes) return -1;
    for (int32_t i = 0; i < items; ++i) {
        auto* item = new DataItem;
        PString name;
        int32_t status = item->Unflatten(src, name);
        // With status 0 the name follows the item as terminated text and is read here. With
        // kOlderLayout nothing more is read, and the name is whatever the item's own Unflatten put
        // there.
        if (status == 0) {
            int32_t length = TerminatedTextLength(src);
            if (length < 0) status = -1;
            if (length >= 0) src.ReadPString(name);
        }
        if (status != 0 && status != DataItem::kOlderLayout) {
            // The item has not been handed to SetDataItem yet, so it must be deleted on this path.
            delete item;
            return -1;
        }
        SetDataItem(item, name.String(), false);
    }

    int32_t variables = 0;
    if (src.Remaining() > 0 && src.Remaining() < 4) return -1;
    // At the end of the data this yields 0, so a record that stops after its items is accepted.
    src.ReadInt32(variables);
    // Every record starts with a 4-byte key.
    if (variables < 0 || variables > src.Remaining() / 4) return -1;
    if (variables > 0 && attributes_ == nullptr) return -1;

    // Starting at -1 makes the first search begin at index 0. Later, with a previous match at 2
    // and five attributes, the order is 3, 4, 0, 1, 2, so the previous match itself is tried last.
    int32_t previous = -1;
    for (int32_t r = 0; r < variables; ++r) {
        if (src.Remaining() < 4) return -1;
        uint32_t key = 0;
        src.ReadUInt32(key);
        // A key with all bits set ends the list early, whatever the count said.
        if (key == 0xFFFFFFFFu) break;
        uint32_t recordKind = key & 0xFF;
        uint32_t hashKey = key & ~0xFFu;

        int32_t count = CountAttributes();
        int32_t found = -1;
        for (int32_t step = 1; step <= count && found < 0; ++step) {
            // From the attribute after the previous match to the end, then from the start.
            int32_t i = (previous + step) % count;
            const ObjectAttribute& attribute = *AttributeAt(i);
            if ((static_cast<uint32_t>(attribute.nameHash) << 8) == hashKey &&
                ReadsRecordKind(attribute, recordKind)) {
                found = i;
            }
        }
        if (found < 0) {
            if (SkipRecord(src, recordKind) != 0) return -1;
            continue;
        }
        // Records in attribute order are found within few steps. It also lets variables that share
        // a hash and layout take their records in turn, rather than the first one taking them all.
        previous = found;
        if (ReadVariable(src, *AttributeAt(found)) != 0) return -1;
    }

    // The closing word is consumed so that an enclosing record continues at the right place. Its
    // value is not checked, and data that ends before it is accepted.
    if (src.Remaining() > 0) {
        int32_t terminator = 0;
        src.ReadInt32(terminator);
    }
    return 0;
}
