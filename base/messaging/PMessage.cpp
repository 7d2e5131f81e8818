/*
 * Keeps a message's fields as a flat list of named, typed values, in which the same name may occur
 * several times. Typed adders turn a value into bytes plus a type code and go through AddData to
 * InsertField; typed finders go through FindIndex, which matches name and type and then counts to
 * the wanted occurrence. The message owns its fields' data: small values sit inside the field,
 * larger ones in a malloc block, nested messages in a PMessage of their own. Replace calls change
 * one matching field in place, while Set calls remove the fields of that name and add a new one.
 */
#include "base/messaging/PMessage.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/chunks/PBuffer.h"

namespace {

constexpr uint32_t kTypeMessage = FourCC("MSGG");
constexpr int32_t kInitialFields = 8;
constexpr int32_t kFieldGrowStep = 16;

bool NameEquals(const message_field& field, const char* name) {
    // A null name counts as the empty name. Stored names are cut to kNameSize - 1 characters while
    // the name given here is not, so a longer one matches no field that InsertField stored.
    return std::strcmp(field.name, name != nullptr ? name : "") == 0;
}

bool TypeMatches(const message_field& field, uint32_t type) {
    return type == kAnyType || field.type == type;
}

// Out of memory is not something a message can recover from.
void* AllocateBlock(uint32_t size) {
    // Callers must ask for at least one byte: malloc(0) may return null, which would end the
    // program here.
    void* block = std::malloc(size);
    if (block == nullptr) std::abort();
    return block;
}

// The adopted nested message, or a copy of the data: in the inline area, the rest of it
// zeroed, when it fits, else in a block of its own.
void FillFieldData(message_field& field, uint32_t type, const void* data, uint32_t size,
                   PMessage* adopted) {
    if (type == kTypeMessage) {
        // For a nested message the data and size arguments are not used. The field takes over the
        // adopted pointer, and FreeFieldData deletes it later.
        field.data = adopted;
        field.size = static_cast<uint32_t>(sizeof(PMessage));
        return;
    }
    // A null data pointer marks a value held in the inline area. CopyFieldsFrom and FreeFieldData
    // rely on this to tell the two kinds of storage apart.
    field.data = nullptr;
    field.size = size;
    if (size > message_field::kInlineSize) {
        field.data = AllocateBlock(size);
        std::memcpy(field.data, data, size);
    } else {
        std::memset(field.inlineData, 0, sizeof(field.inlineData));
        if (size > 0 && data != nullptr) std::memcpy(field.inlineData, data, size);
    }
}

}  // namespace

PMessage::PMessage() : PMessage(0) {}

PMessage::PMessage(uint32_t code) : what(code) {
    fields_.AllocateZeroed(kInitialFields);
    fields_.SetGrowStep(kFieldGrowStep);
}

PMessage::PMessage(const PMessage& other)
    : what(other.what),
      handler(other.handler),
      callback(other.callback),
      userData(other.userData),
      target(other.target) {
    // Room for all the fields of the other message is made at once, before they are copied in one
    // by one.
    fields_.AllocateZeroed(std::max(other.fields_.Count(), kInitialFields));
    fields_.SetGrowStep(other.fields_.GrowStep());
    CopyFieldsFrom(other);
}

PMessage& PMessage::operator=(const PMessage& other) {
    if (this == &other) return *this;
    // Copied first: other may be a message nested in this one.
    PMessage copy(other);
    // This message's own fields are freed before the swap. The temporary then takes away an empty
    // list, and its destructor finds nothing to free.
    MakeEmpty();
    what = copy.what;
    handler = std::move(copy.handler);
    callback = copy.callback;
    userData = copy.userData;
    target = copy.target;
    std::swap(fields_, copy.fields_);
    return *this;
}

PMessage::~PMessage() {
    MakeEmpty();
}

void PMessage::SetHandler(PMessageHandler newHandler, void* data) {
    // There is one userData for both the handler and the callback, so setting a handler also
    // changes what a callback of this message would be given.
    handler = std::move(newHandler);
    userData = data;
}

void PMessage::CopyFieldsFrom(const PMessage& other) {
    for (const message_field& source : other.fields_) {
        // The plain copy brings name, type, size and inline bytes. Its data pointer still belongs
        // to the source and has to be replaced below, or both messages would free the same block.
        message_field field = source;
        if (source.type == kTypeMessage) {
            // The copy constructor comes back here for the nested message's own fields, so
            // messages are copied to any depth.
            field.data = new PMessage(*source.Message());
        } else if (source.data != nullptr) {
            field.data = AllocateBlock(source.size);
            std::memcpy(field.data, source.data, source.size);
        }
        fields_.AddItem(field);
    }
}

void PMessage::FreeFieldData(message_field& field) {
    if (field.type == kTypeMessage) {
        // Nested messages were made with new and blocks with malloc, so the type decides how the
        // data is freed. For an inline value the pointer is null, which free ignores.
        delete field.Message();
    } else {
        std::free(field.data);
    }
    field.data = nullptr;
}

void PMessage::MakeEmpty() {
    // The fields are plain structs that do not free their data themselves, so this has to happen
    // before the count is set to 0 and they can no longer be reached.
    for (message_field& field : fields_) FreeFieldData(field);
    fields_.SetCount(0);
}

void PMessage::RemoveAt(int32_t position) {
    int32_t count = fields_.Count();
    // A position outside the list is ignored. RemoveData depends on this, since it passes on the
    // -1 of a failed search.
    if (position < 0 || position >= count) return;
    message_field* items = fields_.Data();
    FreeFieldData(items[position]);
    // The later fields move down by one as raw bytes and take their data pointers with them. With
    // 5 fields and position 1, 5 - 1 - 1 = 3 fields move. The old last slot then repeats a
    // pointer, and lowering the count puts it out of reach.
    std::memmove(static_cast<void*>(items + position), items + position + 1,
                 sizeof(message_field) * (count - position - 1));
    fields_.SetCount(count - 1);
}

// The index counts matching fields only, while the result is a position in the whole list. With
// fields "a", "b", "a" of one type, asking for "a" with index 1 passes position 0, lowers the
// index to 0 and returns 2.
int32_t PMessage::FindIndex(const char* name, uint32_t type, int32_t index) const {
    if (index < 0) return -1;
    const message_field* items = fields_.Data();
    for (int32_t i = 0; i < fields_.Count(); ++i) {
        if (!TypeMatches(items[i], type) || !NameEquals(items[i], name)) continue;
        if (index-- == 0) return i;
    }
    return -1;
}

// The result points into the list's array. Removing a field moves the later ones down and adding
// one may move them all, so the pointer must not be kept across a change of the message.
const message_field* PMessage::FindField(const char* name, uint32_t type, int32_t index) const {
    int32_t position = FindIndex(name, type, index);
    return position < 0 ? nullptr : fields_.Data() + position;
}

message_field* PMessage::FindMutableField(const char* name, uint32_t type, int32_t index) {
    int32_t position = FindIndex(name, type, index);
    return position < 0 ? nullptr : fields_.Data() + position;
}

const message_field* PMessage::FieldAt(int32_t position) const {
    if (position < 0 || position >= fields_.Count()) return nullptr;
    return fields_.Data() + position;
}

int32_t PMessage::CountFieldsNamed(const char* name) const {
    int32_t count = 0;
    // Fields of every type count here, so the result can be larger than the number of values one
    // typed finder will reach.
    for (const message_field& field : fields_) count += NameEquals(field, name) ? 1 : 0;
    return count;
}

// ---- adding ------------------------------------------------------------------------------

void PMessage::InsertField(const char* name, uint32_t type, const void* data, uint32_t size,
                           PMessage* adopted, int32_t index) {
    message_field field;
    // Zeroing the whole field first also terminates the name, since at most kNameSize - 1
    // characters are copied into it.
    std::memset(&field, 0, sizeof(field));
    field.type = type;
    if (name != nullptr) std::strncpy(field.name, name, message_field::kNameSize - 1);
    FillFieldData(field, type, data, size, adopted);
    // The position is found with the name as given, before it was cut.
    int32_t position = index >= 0 ? FindIndex(name, type, index) : -1;
    fields_.AddItem(field, position);
}

PMessage& PMessage::AddData(const char* name, uint32_t type, const void* data, uint32_t size,
                            int32_t index) {
    if (type == kTypeMessage) {
        // For this type data must point to a PMessage, not to bytes, and size is ignored. The copy
        // made here is handed to InsertField, which stores it without copying it again. A null
        // message adds nothing.
        if (data == nullptr) return *this;
        InsertField(name, type, nullptr, 0, new PMessage(*static_cast<const PMessage*>(data)),
                    index);
    } else {
        // Null data still adds a field, one of size 0, so the name can be found afterwards.
        InsertField(name, type, data, data != nullptr ? size : 0, nullptr, index);
    }
    return *this;
}

// The type code is part of the lookup: a value must be read with the finder of the type it was
// added as. One added here as 'BYTE' is not found by FindInt32 or FindUInt8.
PMessage& PMessage::AddInt8(const char* name, int8_t value, int32_t index) {
    return AddData(name, FourCC("BYTE"), &value, sizeof(value), index);
}
PMessage& PMessage::AddUInt8(const char* name, uint8_t value, int32_t index) {
    return AddData(name, FourCC("UBYT"), &value, sizeof(value), index);
}
PMessage& PMessage::AddInt16(const char* name, int16_t value, int32_t index) {
    return AddData(name, FourCC("SHRT"), &value, sizeof(value), index);
}
PMessage& PMessage::AddInt32(const char* name, int32_t value, int32_t index) {
    return AddData(name, FourCC("LONG"), &value, sizeof(value), index);
}
PMessage& PMessage::AddInt64(const char* name, int64_t value, int32_t index) {
    return AddData(name, FourCC("LLNG"), &value, sizeof(value), index);
}
PMessage& PMessage::AddBool(const char* name, bool value, int32_t index) {
    // Stored as one byte of 0 or 1, independent of how the compiler lays out a bool.
    uint8_t byte = value ? 1 : 0;
    return AddData(name, FourCC("BOOL"), &byte, 1, index);
}
PMessage& PMessage::AddFloat(const char* name, float value, int32_t index) {
    return AddData(name, FourCC("FLOT"), &value, sizeof(value), index);
}
PMessage& PMessage::AddDouble(const char* name, double value, int32_t index) {
    return AddData(name, FourCC("DBLE"), &value, sizeof(value), index);
}
PMessage& PMessage::AddPoint(const char* name, PPoint value, int32_t index) {
    float xy[2] = {value.x, value.y};
    return AddData(name, FourCC("BPNT"), xy, sizeof(xy), index);
}
PMessage& PMessage::AddRect(const char* name, const PRect& value, int32_t index) {
    // The order left, top, right, bottom is the stored form. FindRect reads the edges back by
    // position, so both must change together.
    float edges[4] = {value.left, value.top, value.right, value.bottom};
    return AddData(name, FourCC("RECT"), edges, sizeof(edges), index);
}
PMessage& PMessage::AddString(const char* name, const char* text, int32_t index) {
    if (text == nullptr) text = "";
    // The terminating zero is stored too, since FindString hands out the stored bytes as a C
    // string. "ok" takes 3 bytes, and a null text becomes the empty string with 1 byte.
    return AddData(name, FourCC("CSTR"), text, static_cast<uint32_t>(std::strlen(text) + 1), index);
}
PMessage& PMessage::AddPString(const char* name, const PString& text, int32_t index) {
    return AddData(name, FourCC("CSTR"), text.String(), static_cast<uint32_t>(text.Length() + 1),
                   index);
}
PMessage& PMessage::AddPointer(const char* name, const void* pointer, int32_t index) {
    // Widened to 64 bits so the field has the same size whatever the width of a pointer. The
    // address alone is stored; removing the field frees nothing it points to.
    uint64_t bits = reinterpret_cast<uintptr_t>(pointer);
    return AddData(name, FourCC("PNTR"), &bits, sizeof(bits), index);
}
PMessage& PMessage::AddColor(const char* name, uint32_t color, int32_t index) {
    return AddData(name, FourCC("RGB8"), &color, sizeof(color), index);
}
PMessage& PMessage::AddMessage(const char* name, const PMessage* message, int32_t index) {
    return AddData(name, kTypeMessage, message, 0, index);
}

namespace {

uint32_t WrittenLength(const PBuffer& buffer) {
    if (buffer.data == nullptr || buffer.position <= 0) return 0;
    // The position marks the end of what was written and is limited to the size. With size 64,
    // position 10 gives 10 bytes and position 80 gives 64.
    return static_cast<uint32_t>(buffer.position < buffer.size ? buffer.position : buffer.size);
}

}  // namespace

void PMessage::AddBuffer(const char* name, const PBuffer& buffer, int32_t index) {
    // The written part is stored, not the whole allocation. FindBuffer puts the position back at
    // its end.
    AddData(name, FourCC("PBUF"), buffer.data, WrittenLength(buffer), index);
}

// ---- looking up --------------------------------------------------------------------------

// A record may hold a field of a fixed-size type with another size: at most sizeof(T)
// bytes are taken and a shorter value is completed with zeros.
template <typename T>
int32_t PMessage::FindValue(const char* name, uint32_t type, T* out, int32_t index) const {
    const message_field* field = FindField(name, type, index);
    // When there is no such field, out is left alone, so a caller can put a default there before
    // asking. With a null out the call just tells whether the field exists.
    if (field == nullptr) return -1;
    if (out == nullptr) return 0;
    unsigned char bytes[sizeof(T)] = {};
    std::memcpy(bytes, field->Data(), field->size < sizeof(T) ? field->size : sizeof(T));
    // Copied as bytes because T may also be an array: FindPoint passes a float[2] and FindRect a
    // float[4], which could not be assigned.
    std::memcpy(static_cast<void*>(out), bytes, sizeof(T));
    return 0;
}

template <typename T>
T PMessage::GetValue(const char* name, uint32_t type, int32_t index) const {
    // A missing field gives zero, the same as a stored zero. Where the difference matters, use the
    // Find call and its result.
    T value{};
    FindValue(name, type, &value, index);
    return value;
}

int32_t PMessage::FindInt8(const char* name, int8_t* out, int32_t index) const {
    return FindValue(name, FourCC("BYTE"), out, index);
}
int32_t PMessage::FindUInt8(const char* name, uint8_t* out, int32_t index) const {
    return FindValue(name, FourCC("UBYT"), out, index);
}
int32_t PMessage::FindInt16(const char* name, int16_t* out, int32_t index) const {
    return FindValue(name, FourCC("SHRT"), out, index);
}
int32_t PMessage::FindInt32(const char* name, int32_t* out, int32_t index) const {
    return FindValue(name, FourCC("LONG"), out, index);
}
int32_t PMessage::FindInt64(const char* name, int64_t* out, int32_t index) const {
    return FindValue(name, FourCC("LLNG"), out, index);
}
int32_t PMessage::FindBool(const char* name, bool* out, int32_t index) const {
    // Read as a byte and compared with 0, because a record may hold any value there and a bool
    // must not be given a byte other than 0 or 1.
    uint8_t byte = 0;
    if (FindValue(name, FourCC("BOOL"), &byte, index) != 0) return -1;
    if (out != nullptr) *out = byte != 0;
    return 0;
}
int32_t PMessage::FindFloat(const char* name, float* out, int32_t index) const {
    return FindValue(name, FourCC("FLOT"), out, index);
}
int32_t PMessage::FindDouble(const char* name, double* out, int32_t index) const {
    return FindValue(name, FourCC("DBLE"), out, index);
}
int32_t PMessage::FindPoint(const char* name, PPoint* out, int32_t index) const {
    float xy[2] = {};
    if (FindValue(name, FourCC("BPNT"), &xy, index) != 0) return -1;
    if (out != nullptr) *out = PPoint(xy[0], xy[1]);
    return 0;
}
int32_t PMessage::FindRect(const char* name, PRect* out, int32_t index) const {
    float edges[4] = {};
    if (FindValue(name, FourCC("RECT"), &edges, index) != 0) return -1;
    if (out != nullptr) *out = PRect(edges[0], edges[1], edges[2], edges[3]);
    return 0;
}
int32_t PMessage::FindPointer(const char* name, void** out, int32_t index) const {
    uint64_t bits = 0;
    if (FindValue(name, FourCC("PNTR"), &bits, index) != 0) return -1;
    // The stored 64 bits are cut back to the width of a pointer on this platform.
    if (out != nullptr) *out = reinterpret_cast<void*>(static_cast<uintptr_t>(bits));
    return 0;
}
int32_t PMessage::FindColor(const char* name, uint32_t* out, int32_t index) const {
    return FindValue(name, FourCC("RGB8"), out, index);
}

// Gives a pointer into the field, not a copy. It holds until that field is removed or replaced; a
// short text lies inside the field itself, so it also moves when the list does.
int32_t PMessage::FindString(const char* name, const char** out, int32_t index) const {
    const message_field* field = FindField(name, FourCC("CSTR"), index);
    if (field == nullptr) return -1;
    if (out != nullptr) *out = static_cast<const char*>(field->Data());
    return 0;
}

int32_t PMessage::FindMessage(const char* name, PMessage* out, int32_t index) const {
    const message_field* field = FindField(name, kTypeMessage, index);
    if (field == nullptr) return -1;
    // A deep copy that replaces everything out held. Out may even be the message that contains the
    // field, since the assignment copies before it empties. GetMessage gives the nested message
    // itself instead.
    if (out != nullptr) *out = *field->Message();
    return 0;
}

int32_t PMessage::FindBuffer(const char* name, PBuffer* out, int32_t index) const {
    const message_field* field = FindField(name, FourCC("PBUF"), index);
    if (field == nullptr) return -1;
    if (out == nullptr) return 0;
    // Filled on the side and then moved into out. A stored buffer of size 0 counts as found and
    // gives an empty buffer, while a missing field leaves out as it was.
    PBuffer filled;
    if (field->size > 0) {
        filled.Reserve(static_cast<int32_t>(field->size), 0);
        std::memcpy(filled.data, field->Data(), field->size);
        filled.position = static_cast<int32_t>(field->size);
    }
    out->MoveAssign(filled);
    return 0;
}

// Lends out the message's own bytes without copying. With kAnyType the name alone decides. For a
// nested message the size is sizeof(PMessage), not the length of a flattened record.
int32_t PMessage::FindData(const char* name, uint32_t type, const void** data, uint32_t* size,
                           int32_t index) const {
    const message_field* field = FindField(name, type, index);
    if (field == nullptr) return -1;
    if (data != nullptr) *data = field->Data();
    if (size != nullptr) *size = field->size;
    return 0;
}

int32_t PMessage::FindRaw(const char* name, const void** data, uint32_t* size) const {
    return FindData(name, FourCC("RAWT"), data, size, 0);
}

int8_t PMessage::GetInt8(const char* name, int32_t index) const {
    return GetValue<int8_t>(name, FourCC("BYTE"), index);
}
int16_t PMessage::GetInt16(const char* name, int32_t index) const {
    return GetValue<int16_t>(name, FourCC("SHRT"), index);
}
int32_t PMessage::GetInt32(const char* name, int32_t index) const {
    return GetValue<int32_t>(name, FourCC("LONG"), index);
}
int64_t PMessage::GetInt64(const char* name, int32_t index) const {
    return GetValue<int64_t>(name, FourCC("LLNG"), index);
}
bool PMessage::GetBool(const char* name, int32_t index) const {
    return GetValue<uint8_t>(name, FourCC("BOOL"), index) != 0;
}
float PMessage::GetFloat(const char* name, int32_t index) const {
    return GetValue<float>(name, FourCC("FLOT"), index);
}
double PMessage::GetDouble(const char* name, int32_t index) const {
    return GetValue<double>(name, FourCC("DBLE"), index);
}
void* PMessage::GetPointer(const char* name, int32_t index) const {
    // Null is the answer both for a missing field and for a stored null pointer.
    void* pointer = nullptr;
    FindPointer(name, &pointer, index);
    return pointer;
}
PPoint PMessage::GetPoint(const char* name, int32_t index) const {
    PPoint point(0, 0);
    FindPoint(name, &point, index);
    return point;
}
PRect PMessage::GetRect(const char* name, int32_t index) const {
    PRect rect(0, 0, 0, 0);
    FindRect(name, &rect, index);
    return rect;
}
const char* PMessage::GetString(const char* name, int32_t index) const {
    // A missing text gives null and not "", so callers must test the result before using it as a
    // string.
    const char* text = nullptr;
    FindString(name, &text, index);
    return text;
}
PMessage* PMessage::GetMessage(const char* name, int32_t index) const {
    const message_field* field = FindField(name, kTypeMessage, index);
    // The nested message stays owned by this one: the caller may change it through the pointer but
    // must not delete it.
    return field != nullptr ? field->Message() : nullptr;
}

// ---- get or add --------------------------------------------------------------------------

int32_t PMessage::GetOrAddInt32(const char* name, int32_t defaultValue) {
    // A field counts only with the right type. If "width" is stored as a float,
    // GetOrAddInt32("width", 80) removes it, adds an int32 of 80 and returns 80. The default
    // becomes part of the message and is there for the next call.
    if (FindField(name, FourCC("LONG"), 0) != nullptr) return GetInt32(name);
    RemoveName(name);
    AddInt32(name, defaultValue);
    return defaultValue;
}

int64_t PMessage::GetOrAddInt64(const char* name, int64_t defaultValue) {
    if (FindField(name, FourCC("LLNG"), 0) != nullptr) return GetInt64(name);
    RemoveName(name);
    AddInt64(name, defaultValue);
    return defaultValue;
}

float PMessage::GetOrAddFloat(const char* name, float defaultValue) {
    if (FindField(name, FourCC("FLOT"), 0) != nullptr) return GetFloat(name);
    RemoveName(name);
    AddFloat(name, defaultValue);
    return defaultValue;
}

const char* PMessage::GetOrAddString(const char* name, const char* defaultValue) {
    if (const char* stored = GetString(name)) return stored;
    // Without a default nothing is added and fields of that name with another type are kept.
    if (defaultValue == nullptr) return nullptr;
    RemoveName(name);
    AddString(name, defaultValue);
    // Returns the stored copy and not defaultValue, so in both cases the text belongs to this
    // message and the caller's default may go away.
    return GetString(name);
}

// ---- replacing ---------------------------------------------------------------------------

void PMessage::ReplaceField(const char* name, uint32_t type, const void* data, uint32_t size,
                            PMessage* adopted, int32_t index) {
    message_field* field = FindMutableField(name, type, index);
    if (field == nullptr) {
        // When no field matches, the value is added whatever the index was, so replacing index 3
        // of a name that occurs once adds a second field.
        InsertField(name, type, data, size, adopted, -1);
        return;
    }
    // The new data is copied before the old is freed: it may point into the old.
    message_field fresh = *field;
    // Starting from a copy keeps the field's name. FillFieldData overwrites the data pointer in
    // the copy without freeing it, which leaves the old block to the original field, and the next
    // line frees it there.
    FillFieldData(fresh, type, data, size, adopted);
    FreeFieldData(*field);
    *field = fresh;
}

PMessage& PMessage::ReplaceData(const char* name, uint32_t type, const void* data, uint32_t size,
                                int32_t index) {
    if (type == kTypeMessage) {
        // A null message changes nothing here, whereas SetMessage with null removes the field.
        if (data == nullptr) return *this;
        ReplaceField(name, type, nullptr, 0, new PMessage(*static_cast<const PMessage*>(data)),
                     index);
    } else {
        // Null data empties the field but keeps it in the list with size 0.
        ReplaceField(name, type, data, data != nullptr ? size : 0, nullptr, index);
    }
    return *this;
}

// The typed Replace calls look for a field of their own type. If the name exists with another type
// only, that field stays and a new one is added beside it; the Set calls are the ones that clear
// the name first.
PMessage& PMessage::ReplaceInt8(const char* name, int8_t value, int32_t index) {
    return ReplaceData(name, FourCC("BYTE"), &value, sizeof(value), index);
}
PMessage& PMessage::ReplaceUInt8(const char* name, uint8_t value, int32_t index) {
    return ReplaceData(name, FourCC("UBYT"), &value, sizeof(value), index);
}
PMessage& PMessage::ReplaceInt16(const char* name, int16_t value, int32_t index) {
    return ReplaceData(name, FourCC("SHRT"), &value, sizeof(value), index);
}
PMessage& PMessage::ReplaceInt32(const char* name, int32_t value, int32_t index) {
    return ReplaceData(name, FourCC("LONG"), &value, sizeof(value), index);
}
PMessage& PMessage::ReplaceInt64(const char* name, int64_t value, int32_t index) {
    return ReplaceData(name, FourCC("LLNG"), &value, sizeof(value), index);
}
PMessage& PMessage::ReplaceBool(const char* name, bool value, int32_t index) {
    uint8_t byte = value ? 1 : 0;
    return ReplaceData(name, FourCC("BOOL"), &byte, 1, index);
}
PMessage& PMessage::ReplaceFloat(const char* name, float value, int32_t index) {
    return ReplaceData(name, FourCC("FLOT"), &value, sizeof(value), index);
}
PMessage& PMessage::ReplaceDouble(const char* name, double value, int32_t index) {
    return ReplaceData(name, FourCC("DBLE"), &value, sizeof(value), index);
}
PMessage& PMessage::ReplacePointer(const char* name, const void* pointer, int32_t index) {
    uint64_t bits = reinterpret_cast<uintptr_t>(pointer);
    return ReplaceData(name, FourCC("PNTR"), &bits, sizeof(bits), index);
}
PMessage& PMessage::ReplacePoint(const char* name, PPoint value, int32_t index) {
    float xy[2] = {value.x, value.y};
    return ReplaceData(name, FourCC("BPNT"), xy, sizeof(xy), index);
}
PMessage& PMessage::ReplaceRect(const char* name, const PRect& value, int32_t index) {
    float edges[4] = {value.left, value.top, value.right, value.bottom};
    return ReplaceData(name, FourCC("RECT"), edges, sizeof(edges), index);
}
PMessage& PMessage::ReplaceColor(const char* name, uint32_t color, int32_t index) {
    return ReplaceData(name, FourCC("RGB8"), &color, sizeof(color), index);
}
PMessage& PMessage::ReplaceString(const char* name, const char* text, int32_t index) {
    if (text == nullptr) text = "";
    // The text may be the one GetString returned for this very field, because ReplaceField copies
    // the new data before it frees the old.
    return ReplaceData(name, FourCC("CSTR"), text, static_cast<uint32_t>(std::strlen(text) + 1),
                       index);
}
PMessage& PMessage::ReplaceMessage(const char* name, const PMessage* message, int32_t index) {
    return ReplaceData(name, kTypeMessage, message, 0, index);
}

// ---- setting and removing ----------------------------------------------------------------

void PMessage::SetString(const char* name, const char* text) {
    // The text may live in a field that RemoveName frees.
    PString copy(text);
    // Removes the fields that match the name, of whatever type and however many, where
    // ReplaceString would change a single one.
    RemoveName(name);
    AddString(name, copy.String());
}

void PMessage::SetInt32(const char* name, int32_t value) {
    RemoveName(name);
    AddInt32(name, value);
}

void PMessage::SetInt64(const char* name, int64_t value) {
    RemoveName(name);
    AddInt64(name, value);
}

void PMessage::SetFloat(const char* name, float value) {
    RemoveName(name);
    AddFloat(name, value);
}

void PMessage::SetMessage(const char* name, const PMessage* message) {
    if (message == nullptr) {
        RemoveName(name);
        return;
    }
    // Copied before the removal, since the message passed in may be the one nested under this
    // name. InsertField then adopts the copy, which saves the second copy AddMessage would make.
    PMessage* copy = new PMessage(*message);
    RemoveName(name);
    InsertField(name, kTypeMessage, nullptr, 0, copy, -1);
}

void PMessage::SetBuffer(const char* name, const PBuffer& buffer) {
    RemoveName(name);
    AddBuffer(name, buffer);
}

void PMessage::SetRaw(const char* name, const void* data, uint32_t size) {
    // A null pointer is stored as a field of size 0. FindRaw still finds it and reports a size of
    // 0.
    if (data == nullptr) size = 0;
    // Copied first: the data may belong to a field of that name.
    void* copy = size > 0 ? AllocateBlock(size) : nullptr;
    if (copy != nullptr) std::memcpy(copy, data, size);
    RemoveName(name);
    AddData(name, FourCC("RAWT"), copy, size);
    // AddData has stored a copy of its own, so the temporary block is freed here. When there was
    // nothing to copy it is null, which free accepts.
    std::free(copy);
}

void PMessage::RemoveName(const char* name) {
    // Runs from the end because RemoveAt moves the later fields down. Going forward with matches
    // at 1 and 2, removing 1 would bring the second match to position 1 and the loop would step
    // over it.
    for (int32_t i = fields_.Count() - 1; i >= 0; --i) {
        if (NameEquals(fields_.Data()[i], name)) RemoveAt(i);
    }
}

void PMessage::RemoveData(const char* name, uint32_t type, int32_t index) {
    // Removes one occurrence only. The later ones of that name and type then count one index
    // lower, so removing index 0 repeatedly takes them out in order.
    RemoveAt(FindIndex(name, type, index));
}
