#pragma once
// DataItem: a small typed value that tells its subscribers when it changes. It holds its
// value itself or is bound to an outside variable that it reads and writes in place.
// Subscribers are told by a callable, a plain callback, or a message to a Context (posted
// to the context's looper when it has one, else handled on the changing thread).
// Persists as a 'Data' record. Not locked: one thread changes an item at a time.

#include <cstdint>
#include <functional>

#include "base/chunks/FourCC.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

class Context;
class DataItem;
class PBuffer;

using DataItemCallback = void (*)(DataItem* item, void* userData);
using DataItemCallable = std::function<void(DataItem*)>;

struct DataSubscription {
    DataItemCallable callable;
    DataItemCallback callback = nullptr;
    void* userData = nullptr;
    Context* target = nullptr;
    uint32_t what = 0;
};

class DataItem {
public:
    static constexpr uint32_t kTag = FourCC("Data");
    // Set in the type code of an item whose value lives outside it.
    static constexpr uint32_t kBound = 0x80000000u;
    // Status of a 'Data' record in the older layout (name before the value).
    static constexpr int32_t kOlderLayout = static_cast<int32_t>(0x80000006u);

    static constexpr uint32_t kAny = FourCC("ANYT");
    static constexpr uint32_t kPointer = FourCC("PNTR");
    static constexpr uint32_t kChars = FourCC("CHAR");
    static constexpr uint32_t kByte = FourCC("BYTE");
    static constexpr uint32_t kShort = FourCC("SHRT");
    static constexpr uint32_t kLong = FourCC("LONG");
    static constexpr uint32_t kULong = FourCC("ULNG");
    static constexpr uint32_t kLongLong = FourCC("LLNG");
    static constexpr uint32_t kULongLong = FourCC("ULLG");
    static constexpr uint32_t kFloat = FourCC("FLOT");
    static constexpr uint32_t kString = FourCC("PSTR");
    static constexpr uint32_t kBlock = FourCC("STRU");

    DataItem() = default;
    // Own values.
    explicit DataItem(int8_t value);
    explicit DataItem(uint8_t value);
    explicit DataItem(int32_t value);
    explicit DataItem(uint32_t value);
    explicit DataItem(int64_t value);
    explicit DataItem(uint64_t value);
    explicit DataItem(float value);
    explicit DataItem(void* value);
    explicit DataItem(const PString& value);
    // Bound to an outside variable, which must outlive the item.
    explicit DataItem(int8_t* variable);
    explicit DataItem(uint8_t* variable);
    explicit DataItem(int32_t* variable);
    explicit DataItem(uint32_t* variable);
    explicit DataItem(int64_t* variable);
    explicit DataItem(uint64_t* variable);
    explicit DataItem(float* variable);
    explicit DataItem(void** variable);
    explicit DataItem(PString* variable);
    explicit DataItem(char* buffer);
    // An owned copy of a memory block.
    DataItem(const void* data, int32_t size);

    // Copies have no subscribers; a copy of a bound item stays bound to the same variable.
    DataItem(const DataItem& other);
    // The source is left an empty 'LONG' 0 without subscribers.
    DataItem(DataItem&& other) noexcept;
    ~DataItem();
    DataItem& operator=(const DataItem& other);
    DataItem& operator=(DataItem&& other) noexcept;

    // Type code without the bound bit, and whether the value lives outside.
    uint32_t Type() const { return type_ & ~kBound; }
    uint32_t TypeCode() const { return type_; }
    bool IsBound() const { return (type_ & kBound) != 0; }
    uint32_t BlockSize() const { return size_; }

    // Readers: through the bound variable or from the own value. They do not check the type.
    int8_t AsInt8() const { return static_cast<int8_t>(ReadBits(1)); }
    uint8_t AsUInt8() const { return static_cast<uint8_t>(ReadBits(1)); }
    void GetInt8(int8_t& out) const { out = AsInt8(); }
    void GetInt8(uint8_t& out) const { out = AsUInt8(); }
    int16_t AsInt16() const { return static_cast<int16_t>(ReadBits(2)); }
    uint16_t AsUInt16() const { return static_cast<uint16_t>(ReadBits(2)); }
    void GetInt16(int16_t& out) const { out = AsInt16(); }
    void GetInt16(uint16_t& out) const { out = AsUInt16(); }
    int32_t AsInt32() const { return static_cast<int32_t>(ReadBits(4)); }
    uint32_t AsUInt32() const { return static_cast<uint32_t>(ReadBits(4)); }
    void GetInt32(int32_t& out) const { out = AsInt32(); }
    void GetUInt32(uint32_t& out) const { out = AsUInt32(); }
    int64_t AsInt64() const { return static_cast<int64_t>(ReadBits(8)); }
    uint64_t AsUInt64() const { return ReadBits(8); }
    void GetUInt64(uint64_t& out) const { out = AsUInt64(); }
    void GetUInt64(int64_t& out) const { out = AsInt64(); }
    float AsFloat() const;
    void GetFloat(float& out) const { out = AsFloat(); }
    double AsDouble() const;
    // The text of a 'PSTR' item (own or bound) or the buffer of a 'CHAR' item, else null.
    const char* AsCString() const;
    void GetCString(const char*& out) const { out = AsCString(); }
    PString AsPString() const;
    void GetPString(PString& out) const { out = AsPString(); }
    // A bound 'PNTR' item: the pointer in the variable; any other item: the value word.
    void* AsPointer() const;
    void GetPointer(void*& out) const { out = AsPointer(); }
    // An owned block of size above 0 replaces the buffer's contents; else nothing changes.
    void GetBlock(PBuffer& out) const;

    // Setters store and notify only when the value differs from the current one.
    void SetInt32(int32_t value);
    void SetInt32(uint32_t value) { SetInt32(static_cast<int32_t>(value)); }
    void SetUInt64(uint64_t value);
    void SetInt64(int64_t value) { SetUInt64(static_cast<uint64_t>(value)); }
    // A NaN value never changes the item; an item holding NaN takes any other value.
    void SetFloat(float value);
    void SetDouble(double value);
    // 'PNTR' items only.
    void SetPointer(void* value);
    // 'PSTR' items only; always assigns and notifies.
    void SetText(const char* text);
    void SetText(const PString& text) { SetText(text.String()); }

    DataItem& operator=(int32_t value) {
        SetInt32(value);
        return *this;
    }
    DataItem& operator=(uint32_t value) {
        SetInt32(value);
        return *this;
    }
    DataItem& operator=(int64_t value) {
        SetInt64(value);
        return *this;
    }
    DataItem& operator=(uint64_t value) {
        SetUInt64(value);
        return *this;
    }
    DataItem& operator=(float value) {
        SetFloat(value);
        return *this;
    }
    DataItem& operator=(double value) {
        SetDouble(value);
        return *this;
    }
    DataItem& operator=(void* value) {
        SetPointer(value);
        return *this;
    }
    DataItem& operator=(const char* text) {
        SetText(text);
        return *this;
    }
    DataItem& operator=(const PString& text) {
        SetText(text);
        return *this;
    }

    void Subscribe(DataItemCallable callable);
    void Subscribe(DataItemCallback callback, void* userData);
    // The target gets a message of that what code with the pointer field "dataitem".
    void Subscribe(Context* target, uint32_t what);
    void Unsubscribe(DataItemCallback callback, void* userData);
    void Unsubscribe(Context* target, uint32_t what);
    int32_t CountSubscriptions() const { return subscriptions_ ? subscriptions_->CountItems() : 0; }
    void NotifySubscribers();

    // 'Data' record: tag, type code without the bound bit, the value.
    void Flatten(PBuffer& dest) const;
    // Reads a 'Data' record into this item, which then owns its value: 0; kOlderLayout for
    // a record of the older layout (its name goes to legacyName); -1 for a type that cannot
    // be read or a record cut short (the item is then unchanged).
    int32_t Unflatten(PBuffer& src);
    int32_t Unflatten(PBuffer& src, PString& legacyName);

private:
    // Width in bytes of a numeric type's variable; 0 for texts and blocks.
    static int32_t NumericWidth(uint32_t type);

    void* BoundAddress() const { return value_.pointer; }
    uint64_t ReadBits(int32_t width) const;
    // Writes with the setter's width; a narrower bound variable receives the low bytes.
    void WriteBits(uint64_t bits, int32_t width);
    // Whether a numeric setter may write: an owned text or block, or a bound text, would
    // be overwritten.
    bool AcceptsNumbers() const;
    void ReleaseValue();
    void ReleaseSubscriptions();
    void CopyValueFrom(const DataItem& other);
    void TakeFrom(DataItem& other);

    uint32_t type_ = kAny;
    uint32_t size_ = 0;
    TObjectList<DataSubscription*>* subscriptions_ = nullptr;
    union Value {
        uint64_t bits;
        void* pointer;
    } value_{0};
};
