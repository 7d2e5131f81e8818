/*
 * Implements a value that carries its type and either holds its data itself or is bound to a
 * variable elsewhere. Numbers live as raw 64-bit patterns: getters and setters pass through
 * ReadBits and WriteBits, which limit access to a bound variable to its width, and setters tell
 * subscribers after a change. Own strings and blocks are heap memory, released according to the
 * current type, so the type must not change before ReleaseValue has run. Flatten writes a tagged
 * record, and Unflatten reads it or an older layout, replacing the value without notifying anyone.
 */
#include "base/attributes/DataItem.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/chunks/PBuffer.h"

namespace {

// The types whose top bit is a sign and has to be spread when a narrow value is widened. Unsigned,
// float and pointer patterns are filled up with zeros instead.
bool IsSignedType(uint32_t type) {
    return type == DataItem::kByte || type == DataItem::kShort || type == DataItem::kLong ||
           type == DataItem::kLongLong;
}

// Moves the value's top bit to bit 63 and shifts back, which copies the sign downwards. For 0xFE
// with width 1 the shift is 56 and the result is -2. The width must be at least 1, since a shift
// by 64 is undefined.
uint64_t SignExtend(uint64_t bits, int32_t width) {
    if (width >= 8) return bits;
    int shift = 64 - 8 * width;
    return static_cast<uint64_t>(static_cast<int64_t>(bits << shift) >> shift);
}

// Takes the float's bit pattern, not its rounded value: 1.0f gives 0x3F800000.
uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A text counts as present only when its zero byte lies within the data.
bool ReadTerminatedText(PBuffer& src, PString& out) {
    // The check comes before the read so that the read cannot run past the data in search of a
    // zero byte. On failure the position stays where it was. A lone zero byte is a valid, empty
    // text.
    int32_t left = src.Remaining();
    if (left <= 0 || std::memchr(src.data + src.position, 0, static_cast<size_t>(left)) == nullptr)
        return false;
    src.ReadPString(out);
    return true;
}

}  // namespace

// The sign is spread over all 64 bits because ReadBits returns an unbound value whole, whatever
// width is asked for.
DataItem::DataItem(int8_t value) : type_(kByte) {
    value_.bits = static_cast<uint64_t>(static_cast<int64_t>(value));
}
// Shares kByte with int8_t, but the upper bits stay zero, so 200 is held as 200.
DataItem::DataItem(uint8_t value) : type_(kByte) {
    value_.bits = value;
}
DataItem::DataItem(int32_t value) : type_(kLong) {
    value_.bits = static_cast<uint64_t>(static_cast<int64_t>(value));
}
DataItem::DataItem(uint32_t value) : type_(kULong) {
    value_.bits = value;
}
DataItem::DataItem(int64_t value) : type_(kLongLong) {
    value_.bits = static_cast<uint64_t>(value);
}
DataItem::DataItem(uint64_t value) : type_(kULongLong) {
    value_.bits = value;
}
DataItem::DataItem(float value) : type_(kFloat) {
    value_.bits = FloatBits(value);
}
DataItem::DataItem(void* value) : type_(kPointer) {
    value_.pointer = value;
}
// An own string is a heap copy, marked by the type kString without the bound flag; ReleaseValue
// deletes only that form.
DataItem::DataItem(const PString& value) : type_(kString) {
    value_.pointer = new PString(value);
}

// The bound constructors keep just the address. The variable has to outlive the item and any copy
// of it, as copies point to the same variable.
DataItem::DataItem(int8_t* variable) : type_(kByte | kBound) {
    value_.pointer = variable;
}
DataItem::DataItem(uint8_t* variable) : type_(kByte | kBound) {
    value_.pointer = variable;
}
DataItem::DataItem(int32_t* variable) : type_(kLong | kBound) {
    value_.pointer = variable;
}
DataItem::DataItem(uint32_t* variable) : type_(kULong | kBound) {
    value_.pointer = variable;
}
DataItem::DataItem(int64_t* variable) : type_(kLongLong | kBound) {
    value_.pointer = variable;
}
DataItem::DataItem(uint64_t* variable) : type_(kULongLong | kBound) {
    value_.pointer = variable;
}
DataItem::DataItem(float* variable) : type_(kFloat | kBound) {
    value_.pointer = variable;
}
DataItem::DataItem(void** variable) : type_(kPointer | kBound) {
    value_.pointer = variable;
}
DataItem::DataItem(PString* variable) : type_(kString | kBound) {
    value_.pointer = variable;
}
DataItem::DataItem(char* buffer) : type_(kChars | kBound) {
    value_.pointer = buffer;
}

// Although flagged as bound, a block is a private copy that the item frees itself, which is why
// ownership tests for blocks go by Type() alone. Null data with a positive size gives a zeroed
// block. With a size of zero or less, or when allocation fails, no block is attached.
DataItem::DataItem(const void* data, int32_t size) : type_(kBlock | kBound) {
    if (size <= 0) return;
    void* block = std::malloc(static_cast<size_t>(size));
    if (block == nullptr) return;
    if (data != nullptr) {
        std::memcpy(block, data, static_cast<size_t>(size));
    } else {
        std::memset(block, 0, static_cast<size_t>(size));
    }
    value_.pointer = block;
    size_ = static_cast<uint32_t>(size);
}

// Copies carry the value but not the subscriptions, so subscribers of the original hear nothing
// from the copy.
DataItem::DataItem(const DataItem& other) {
    CopyValueFrom(other);
}

DataItem::DataItem(DataItem&& other) noexcept {
    TakeFrom(other);
}

DataItem::~DataItem() {
    ReleaseSubscriptions();
    ReleaseValue();
}

// The self check is needed because releasing the value first would destroy the source. The item's
// own subscriptions are dropped, and nobody is notified of the new value.
DataItem& DataItem::operator=(const DataItem& other) {
    if (this == &other) return *this;
    ReleaseValue();
    ReleaseSubscriptions();
    CopyValueFrom(other);
    return *this;
}

DataItem& DataItem::operator=(DataItem&& other) noexcept {
    if (this == &other) return *this;
    ReleaseValue();
    ReleaseSubscriptions();
    TakeFrom(other);
    return *this;
}

// Expects the old value to be released already, since it overwrites the pointer. Own strings and
// blocks are duplicated; numbers and bound addresses are copied as they are. If memory for a block
// runs out, the copy is an empty block of size 0.
void DataItem::CopyValueFrom(const DataItem& other) {
    type_ = other.type_;
    size_ = 0;
    value_.bits = 0;
    if (type_ == kString) {
        const auto* text = static_cast<const PString*>(other.value_.pointer);
        value_.pointer = text ? new PString(*text) : new PString();
    } else if (Type() == kBlock) {
        if (other.size_ > 0 && other.value_.pointer != nullptr) {
            void* block = std::malloc(other.size_);
            if (block != nullptr) {
                std::memcpy(block, other.value_.pointer, other.size_);
                value_.pointer = block;
                size_ = other.size_;
            }
        }
    } else {
        value_.bits = other.value_.bits;
    }
}

// Moves the subscriptions along with the value, unlike a copy. The source is left as an unbound
// kLong of 0, so its destructor has nothing to release and it can be assigned again.
void DataItem::TakeFrom(DataItem& other) {
    type_ = other.type_;
    size_ = other.size_;
    value_.bits = other.value_.bits;
    subscriptions_ = other.subscriptions_;
    other.type_ = kLong;
    other.size_ = 0;
    other.value_.bits = 0;
    other.subscriptions_ = nullptr;
}

// Compares the full type for strings, so a bound PString is left to its owner, but the bare type
// for blocks, which are owned despite their flag. The type itself is not reset; callers set a new
// one or are being destroyed.
void DataItem::ReleaseValue() {
    if (type_ == kString) {
        delete static_cast<PString*>(value_.pointer);
    } else if (Type() == kBlock) {
        std::free(value_.pointer);
    }
    value_.bits = 0;
    size_ = 0;
}

void DataItem::ReleaseSubscriptions() {
    delete subscriptions_;
    subscriptions_ = nullptr;
}

// Width in bytes, with 0 meaning that the type has no numeric form. ReadBits and WriteBits rely on
// that 0 to keep away from bound texts and blocks.
int32_t DataItem::NumericWidth(uint32_t type) {
    switch (type) {
        case kByte:
            return 1;
        case kShort:
            return 2;
        case kLong:
        case kULong:
        case kFloat:
            return 4;
        case kLongLong:
        case kULongLong:
        case kPointer:
        case kAny:
            return 8;
        default:
            return 0;
    }
}

// A bound variable is read and written only within its own width, so a reader or setter
// of another width never touches memory beyond it.
uint64_t DataItem::ReadBits(int32_t width) const {
    if (!IsBound()) return value_.bits;
    int32_t variableWidth = NumericWidth(Type());
    if (variableWidth == 0 || BoundAddress() == nullptr) return 0;
    // Reading 4 bytes from a bound int8_t holding -1 copies one byte, 0xFF, and the sign extension
    // below turns it into -1 at full width.
    int32_t n = width < variableWidth ? width : variableWidth;
    uint64_t bits = 0;
    std::memcpy(&bits, BoundAddress(), static_cast<size_t>(n));
    return IsSignedType(Type()) ? SignExtend(bits, n) : bits;
}

void DataItem::WriteBits(uint64_t bits, int32_t width) {
    if (!IsBound()) {
        value_.bits = bits;
        return;
    }
    int32_t variableWidth = NumericWidth(Type());
    if (variableWidth == 0 || BoundAddress() == nullptr) return;
    // A narrower variable takes only the low bytes: 300 written to a bound byte leaves 44.
    int32_t n = width < variableWidth ? width : variableWidth;
    std::memcpy(BoundAddress(), &bits, static_cast<size_t>(n));
}

bool DataItem::AcceptsNumbers() const {
    uint32_t type = Type();
    return type != kString && type != kBlock && type != kChars;
}

// Reinterprets the bits without converting. An item holding the integer 1065353216 reads as 1.0,
// so the reader has to match the way the value was set.
float DataItem::AsFloat() const {
    auto bits = static_cast<uint32_t>(ReadBits(4));
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

double DataItem::AsDouble() const {
    uint64_t bits = ReadBits(8);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// An own and a bound string are both reached through a PString pointer, while kChars points
// straight at the characters. The text is not a copy. Other types, and a missing string, give
// null.
const char* DataItem::AsCString() const {
    if (Type() == kString) {
        const auto* text = static_cast<const PString*>(value_.pointer);
        return text ? text->String() : nullptr;
    }
    if (Type() == kChars) return static_cast<const char*>(value_.pointer);
    return nullptr;
}

PString DataItem::AsPString() const {
    const char* text = AsCString();
    return text ? PString(text) : PString();
}

// Only a bound pointer is followed to the variable's content. For other bound types the result is
// the variable's address, and for an own string or block it is the heap object itself.
void* DataItem::AsPointer() const {
    if (type_ == (kPointer | kBound)) {
        auto* variable = static_cast<void**>(BoundAddress());
        return variable ? *variable : nullptr;
    }
    return value_.pointer;
}

// The target is replaced only if there is data to hand out; otherwise it keeps its old contents.
void DataItem::GetBlock(PBuffer& out) const {
    if (Type() != kBlock || size_ == 0 || value_.pointer == nullptr) return;
    out = PBuffer();
    out.WriteBytes(value_.pointer, static_cast<int32_t>(size_));
}

// Setting the value it already has is ignored, so subscribers are not called. The number is
// widened with its sign because an unbound item stores all 64 bits.
void DataItem::SetInt32(int32_t value) {
    if (!AcceptsNumbers() || AsInt32() == value) return;
    WriteBits(static_cast<uint64_t>(static_cast<int64_t>(value)), 4);
    NotifySubscribers();
}

void DataItem::SetUInt64(uint64_t value) {
    if (!AcceptsNumbers() || AsUInt64() == value) return;
    WriteBits(value, 8);
    NotifySubscribers();
}

// Only a real change counts. NaN compares unequal to everything, so a NaN current value
// is tested for separately; otherwise an item once holding NaN could never be set again.
void DataItem::SetFloat(float value) {
    if (!AcceptsNumbers() || std::isnan(value)) return;
    float current = AsFloat();
    // The two comparisons together test for equality, so putting -0.0 in place of 0.0 does not
    // count as a change.
    if (!std::isnan(current) && !(value < current || value > current)) return;
    WriteBits(FloatBits(value), 4);
    NotifySubscribers();
}

// Applies the same rules as SetFloat to eight bytes. The item's type stays as it was.
void DataItem::SetDouble(double value) {
    if (!AcceptsNumbers() || std::isnan(value)) return;
    double current = AsDouble();
    if (!std::isnan(current) && !(value < current || value > current)) return;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteBits(bits, 8);
    NotifySubscribers();
}

// Limited to pointer items. If the bound address is null there is nowhere to store the value, and
// the method returns without notifying.
void DataItem::SetPointer(void* value) {
    if (Type() != kPointer || AsPointer() == value) return;
    if (IsBound()) {
        auto* variable = static_cast<void**>(BoundAddress());
        if (variable == nullptr) return;
        *variable = value;
    } else {
        value_.pointer = value;
    }
    NotifySubscribers();
}

// Works on own and bound strings, not on kChars. An own string that is absent is created here; an
// absent bound one is left alone. Unlike the number setters it notifies even when the text is the
// same.
void DataItem::SetText(const char* text) {
    if (Type() != kString) return;
    auto* string = static_cast<PString*>(value_.pointer);
    if (string == nullptr) {
        if (IsBound()) return;
        string = new PString();
        value_.pointer = string;
    }
    string->SetTo(text);
    NotifySubscribers();
}

// The list is created with the first subscription, so an item without subscribers holds only a
// null pointer. Neither Unsubscribe overload takes a callable, so such a record normally stays as
// long as the list does.
void DataItem::Subscribe(DataItemCallable callable) {
    if (!subscriptions_) subscriptions_ = new TObjectList<DataSubscription*>();
    auto* record = new DataSubscription;
    record->callable = std::move(callable);
    subscriptions_->AddItem(record);
}

void DataItem::Subscribe(DataItemCallback callback, void* userData) {
    if (!subscriptions_) subscriptions_ = new TObjectList<DataSubscription*>();
    auto* record = new DataSubscription;
    record->callback = callback;
    record->userData = userData;
    subscriptions_->AddItem(record);
}

void DataItem::Subscribe(Context* target, uint32_t what) {
    if (!subscriptions_) subscriptions_ = new TObjectList<DataSubscription*>();
    auto* record = new DataSubscription;
    record->target = target;
    record->what = what;
    subscriptions_->AddItem(record);
}

// Both the callback and its user data have to match. One record goes per call, so a pair
// subscribed twice needs two calls.
void DataItem::Unsubscribe(DataItemCallback callback, void* userData) {
    if (!subscriptions_) return;
    int32_t index = subscriptions_->FindIndexIf([&](DataSubscription* record) {
        return record->callback == callback && record->userData == userData;
    });
    if (index >= 0) subscriptions_->RemoveItemAt(index);
}

void DataItem::Unsubscribe(Context* target, uint32_t what) {
    if (!subscriptions_) return;
    int32_t index = subscriptions_->FindIndexIf(
        [&](DataSubscription* record) { return record->target == target && record->what == what; });
    if (index >= 0) subscriptions_->RemoveItemAt(index);
}

// Writes the bare type, so a bound item is saved with its variable's present value and comes back
// unbound. Floats go out as their bit pattern. Pointer, block and kChars items write the tag and
// type alone, and Unflatten rejects such a record.
void DataItem::Flatten(PBuffer& dest) const {
    dest.WriteUInt32(kTag).WriteUInt32(Type());
    switch (Type()) {
        case kByte:
            dest.WriteInt8(AsInt8());
            break;
        case kShort:
            dest.WriteInt16(AsInt16());
            break;
        case kLong:
        case kULong:
        case kFloat:
            dest.WriteUInt32(AsUInt32());
            break;
        case kLongLong:
        case kULongLong:
            dest.WriteUInt64(AsUInt64());
            break;
        case kString:
            dest.WriteCString(AsCString());
            break;
        default:
            break;
    }
}

int32_t DataItem::Unflatten(PBuffer& src) {
    PString ignored;
    return Unflatten(src, ignored);
}

// The first word tells the layouts apart: kTag means that the type follows, anything else is
// itself the type and is followed by a name text, which goes to legacyName. Success is 0 for the
// tagged form and kOlderLayout for the other. On -1 the item is unchanged, but the source position
// may have advanced and legacyName may be set.
int32_t DataItem::Unflatten(PBuffer& src, PString& legacyName) {
    if (src.Remaining() < 4) return -1;
    uint32_t first = 0;
    src.ReadUInt32(first);
    uint32_t type = first;
    int32_t status = 0;
    if (first == kTag) {
        if (src.Remaining() < 4) return -1;
        src.ReadUInt32(type);
    } else {
        if (!ReadTerminatedText(src, legacyName)) return -1;
        status = kOlderLayout;
    }

    uint64_t bits = 0;
    PString* text = nullptr;
    int32_t width = NumericWidth(type);
    switch (type) {
        case kAny:
            break;
        case kByte:
        case kShort:
        case kLong:
        case kULong:
        case kFloat:
        case kLongLong:
        case kULongLong:
            if (src.Remaining() < width) return -1;
            std::memcpy(&bits, src.data + src.position, static_cast<size_t>(width));
            src.position += width;
            // A short read as 0xFFFE becomes -2 over all 64 bits. kLongLong already fills them and
            // needs no extension.
            if (type == kByte || type == kShort || type == kLong) bits = SignExtend(bits, width);
            break;
        case kString: {
            PString read;
            if (!ReadTerminatedText(src, read)) return -1;
            text = new PString(std::move(read));
            break;
        }
        // A type with the bound flag set also lands here, so a record can never supply an address.
        default:
            return -1;
    }
    // Reached only once the whole record has been read. The old value must go before the type is
    // replaced, because the old type decides whether a string, a block or nothing is freed.
    ReleaseValue();
    type_ = type;
    if (text != nullptr) {
        value_.pointer = text;
    } else {
        value_.bits = bits;
    }
    return status;
}
