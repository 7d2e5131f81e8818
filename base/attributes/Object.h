#pragma once
// Object: root of the persistent classes. It keeps a list of named, typed attributes:
// member variables bound by name (saved into and restored from a Context's settings or a
// PMessage, and flattened into a PBuffer), DataItems it owns by name, and a few things it
// merely owns. A class binds a member by declaring an AttributeBinder member next to it.
// Attributes are registered during construction and used by the owning thread; no lock.

#include <cstdint>
#include <functional>

#include "base/chunks/FourCC.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

class Context;
class DataItem;
class Object;
class PBuffer;
class PMessage;
class PRect;

using AttributeChangeCallback = std::function<void(int32_t)>;

struct ObjectAttribute {
    // Kinds.
    static constexpr int32_t kOwnedBlock = 0;
    static constexpr int32_t kOwnedObject = 1;
    static constexpr int32_t kBoundVariable = 2;
    static constexpr int32_t kRegistered = 4;
    static constexpr int32_t kRegisteredWithCallable = 5;
    static constexpr int32_t kOwnedDataItem = 6;
    static constexpr int32_t kSavedDataItem = 7;

    // Type codes of variables.
    static constexpr uint32_t kInt8 = FourCC("BYTE");
    static constexpr uint32_t kUInt8 = FourCC("UBYT");
    static constexpr uint32_t kInt16 = FourCC("SHRT");
    static constexpr uint32_t kInt32 = FourCC("LONG");
    static constexpr uint32_t kInt64 = FourCC("LLNG");
    static constexpr uint32_t kFloat = FourCC("FLOT");
    static constexpr uint32_t kDouble = FourCC("DBLE");
    static constexpr uint32_t kTextPointer = FourCC("CSTR");
    static constexpr uint32_t kCharArray = FourCC("CARR");
    static constexpr uint32_t kString = FourCC("PSTR");
    static constexpr uint32_t kRect = FourCC("RECT");
    static constexpr uint32_t kObject = FourCC("OBJC");
    static constexpr uint32_t kBuffer = FourCC("PBUF");
    // The object type as registered with a callable (kind 5).
    static constexpr uint32_t kObjectWithCallable = kObject | 0x80000000u;

    static constexpr int32_t kNameCapacity = 32;
    static constexpr int32_t kDefaultCapacity = 128;

    ObjectAttribute() = default;
    ObjectAttribute(const ObjectAttribute&) = delete;
    ObjectAttribute& operator=(const ObjectAttribute&) = delete;
    // Frees what the attribute owns (kinds 0, 1, 6, 7).
    ~ObjectAttribute();

    bool IsDataItem() const { return kind == kOwnedDataItem || kind == kSavedDataItem; }
    // Element size of a numeric or rectangle type; 0 for the others.
    static int32_t ElementSize(uint32_t type);
    // Bound numbers and rectangles of at least two elements are arrays.
    bool IsArray() const;
    // Copy the first width bytes of the variable out or in, never more than its size.
    void CopyOut(void* out, int32_t width) const;
    void CopyIn(const void* bytes, int32_t width) const;
    // The text of a 'CARR' array up to its zero or its size.
    PString CharArrayText() const;
    // Copies at most size - 1 characters and a zero into a 'CARR' array.
    void SetCharArrayText(const char* text) const;
    // Points a 'CSTR' variable at a malloc'ed copy of the text, which the variable's owner
    // frees; null for no text. The pointer it held is left to its owner.
    void SetTextPointer(const char* text) const;
    void SetDefaultBytes(const void* bytes, int32_t count);
    void SetDefaultText(const char* text);
    const char* DefaultText() const { return reinterpret_cast<const char*>(defaultValue); }

    int32_t kind = kBoundVariable;
    uint32_t type = 0;
    void* value = nullptr;
    int32_t size = 0;
    int32_t nameHash = 0;
    char name[kNameCapacity] = {};
    alignas(8) unsigned char defaultValue[kDefaultCapacity] = {};
    std::function<void()> callable;
    AttributeChangeCallback changeCallback;
};

class Object {
public:
    Object() = default;
    // Attributes point at this object's members; a copy would share and double-free them.
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Base record: the owned DataItems, then the bound variables keyed by name hash.
    virtual void Flatten(PBuffer& dest);
    // 0, or -1 on a failing DataItem record, variable records for an object without
    // attributes, an unknown record that cannot be skipped, or a record cut short.
    virtual int32_t Unflatten(PBuffer& src);

    // Appends a record (name cut to 31 characters) and returns it.
    ObjectAttribute* AddAttribute(int32_t kind, uint32_t type, void* value, int32_t size,
                                  const char* name);
    // Kind 0: a block from malloc, freed with the object.
    void AdoptBlock(void* block);
    // Kind 1: deleted with the object.
    void AdoptObject(Object* object);
    // Kinds 4 and 5: kept, never read by Object.
    void RegisterVariable(uint32_t type, void* variable, int32_t size, const char* name);
    void RegisterVariable(uint32_t type, void* variable, int32_t size, const char* name,
                          std::function<void()> callable);

    // Owned DataItems (kind 6, or 7 when also saved into the settings). A null name means
    // any DataItem attribute.
    void SetDataItem(DataItem* item, const char* name, bool saveToSettings);
    DataItem* FindDataItem(const char* name) const;
    DataItem* FindOrAddDataItem(const char* name, int32_t value, bool saveToSettings);
    DataItem* FindOrAddDataItem(const char* name, float value, bool saveToSettings);
    DataItem* FindOrAddDataItem(const char* name, const PString& value, bool saveToSettings);
    void RemoveDataItem(const char* name);

    // Bound variables against a plain message: missing values become the defaults.
    void ReadFromMessage(PMessage* msg);
    void WriteToMessage(PMessage* msg);
    // Bound variables against a Context's settings.
    void ReadFromContext(Context* ctx);
    void WriteToContext(Context* ctx);

    int32_t CountAttributes() const { return attributes_ ? attributes_->CountItems() : 0; }
    ObjectAttribute* AttributeAt(int32_t index) const {
        return attributes_ ? attributes_->ItemAt(index) : nullptr;
    }

private:
    int32_t FindDataItemIndex(const char* name) const;

    TObjectList<ObjectAttribute*>* attributes_ = nullptr;
};

// Declared as a member next to the variable it binds; its constructor registers the
// variable with the owner (kind 2) under the name and default, and does nothing else. The
// variable keeps its value until the owner reads its settings. A size of at least two
// elements binds an array.
class AttributeBinder {
public:
    AttributeBinder(Object* owner, int8_t* variable, int32_t size, const char* name,
                    int8_t defaultValue);
    AttributeBinder(Object* owner, uint8_t* variable, int32_t size, const char* name,
                    uint8_t defaultValue);
    AttributeBinder(Object* owner, int16_t* variable, int32_t size, const char* name,
                    int16_t defaultValue);
    AttributeBinder(Object* owner, int32_t* variable, int32_t size, const char* name,
                    int32_t defaultValue);
    AttributeBinder(Object* owner, uint32_t* variable, int32_t size, const char* name,
                    uint32_t defaultValue);
    // onChange is called with the value whenever the variable is restored.
    AttributeBinder(Object* owner, int32_t* variable, int32_t size, const char* name,
                    int32_t defaultValue, AttributeChangeCallback onChange);
    AttributeBinder(Object* owner, int64_t* variable, int32_t size, const char* name,
                    int64_t defaultValue);
    AttributeBinder(Object* owner, float* variable, int32_t size, const char* name,
                    float defaultValue);
    AttributeBinder(Object* owner, double* variable, int32_t size, const char* name,
                    double defaultValue);
    // A heap text pointer: restoring stores a new malloc'ed copy that the owner frees.
    AttributeBinder(Object* owner, char** variable, int32_t size, const char* name,
                    const char* defaultText);
    AttributeBinder(Object* owner, PRect* variable, int32_t size, const char* name,
                    const PRect& defaultValue);
    // A character array of the given size.
    AttributeBinder(Object* owner, char* variable, int32_t size, const char* name,
                    const char* defaultText);
    AttributeBinder(Object* owner, PString* variable, int32_t size, const char* name,
                    const char* defaultText);
    // Saved through the object's own Flatten and Unflatten.
    AttributeBinder(Object* owner, Object* object, const char* name);
    AttributeBinder(Object* owner, PBuffer* buffer, const char* name);
};
