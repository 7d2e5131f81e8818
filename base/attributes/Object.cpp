/*
 * Keeps an object's attribute records and the memory some of them own. Each path, whether
 * adopting, registering, binding or storing a DataItem, ends in AddAttribute, which creates the
 * list on first use and appends a record whose kind decides what the record's destructor releases.
 * DataItems are found through FindDataItemIndex, which the set, find and remove methods share. The
 * binder constructors turn a variable's C++ type into a type code and store its default in the
 * record, leaving the variable itself untouched.
 */
#include "base/attributes/Object.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/attributes/AttributeNameHash.h"
#include "base/attributes/DataItem.h"
#include "base/geometry/PRect.h"
#include "base/strings/PString.h"

namespace {

// Names are stored cut to 31 characters and compared in that form.
void CutName(const char* name, char (&out)[ObjectAttribute::kNameCapacity]) {
    // A null name becomes the empty name. Copying at most 31 characters leaves the last zero in
    // place, so the result is terminated even when a 40-character name is cut.
    std::memset(out, 0, sizeof(out));
    if (name != nullptr) std::strncpy(out, name, sizeof(out) - 1);
}

}  // namespace

ObjectAttribute::~ObjectAttribute() {
    // value is untyped, so kind alone picks the matching release; a record with the wrong kind
    // would be freed as the wrong type. Bound and registered variables belong to others and are
    // left alone.
    switch (kind) {
        case kOwnedBlock:
            std::free(value);
            break;
        case kOwnedObject:
            delete static_cast<Object*>(value);
            break;
        case kOwnedDataItem:
        case kSavedDataItem:
            delete static_cast<DataItem*>(value);
            break;
        default:
            break;
    }
}

int32_t ObjectAttribute::ElementSize(uint32_t type) {
    switch (type) {
        case kInt8:
        case kUInt8:
            return 1;
        case kInt16:
            return 2;
        case kInt32:
        case kFloat:
            return 4;
        case kInt64:
        case kDouble:
            return 8;
        case kRect:
            return 16;
        default:
            return 0;
    }
}

bool ObjectAttribute::IsArray() const {
    int32_t element = ElementSize(type);
    // An int32 binding of 4 bytes is a single value, one of 8 bytes an array. Types without an
    // element size must be ruled out first, as any size would pass against 0. Doubles are excluded
    // and count as single values whatever their size.
    return element > 0 && type != kDouble && size >= 2 * element;
}

void ObjectAttribute::CopyOut(void* out, int32_t width) const {
    // With a 2-byte variable and a width of 4, only the first two bytes of out are written, so the
    // caller sets the rest beforehand.
    int32_t n = size < width ? size : width;
    if (n > 0 && value) std::memcpy(out, value, static_cast<size_t>(n));
}

void ObjectAttribute::CopyIn(const void* bytes, int32_t width) const {
    int32_t n = size < width ? size : width;
    if (n > 0 && value) std::memcpy(value, bytes, static_cast<size_t>(n));
}

PString ObjectAttribute::CharArrayText() const {
    const auto* text = static_cast<const char*>(value);
    if (!text || size <= 0) return PString();
    // The search is bounded by size, so an array filled to its end without a zero is not read past
    // it: 8 such bytes give 8 characters.
    const void* zero = std::memchr(text, 0, static_cast<size_t>(size));
    int length = zero ? static_cast<int>(static_cast<const char*>(zero) - text) : size;
    return PString(text, length);
}

void ObjectAttribute::SetCharArrayText(const char* text) const {
    auto* array = static_cast<char*>(value);
    if (!array || size <= 0) return;
    size_t length = text ? std::strlen(text) : 0;
    // An array of 8 takes 7 characters of a longer text and the zero at index 7. The check above
    // keeps size - 1 from turning into a huge unsigned number.
    if (length > static_cast<size_t>(size - 1)) length = static_cast<size_t>(size - 1);
    // memmove allows the text to overlap the array itself.
    if (length > 0) std::memmove(array, text, length);
    array[length] = 0;
}

// value must be the address of a char* variable, as it is written in every case. When malloc fails
// the variable becomes null, the same as for no text.
void ObjectAttribute::SetTextPointer(const char* text) const {
    char* copy = nullptr;
    if (text != nullptr) {
        size_t length = std::strlen(text);
        copy = static_cast<char*>(std::malloc(length + 1));
        if (copy) std::memcpy(copy, text, length + 1);
    }
    *static_cast<char**>(value) = copy;
}

void ObjectAttribute::SetDefaultBytes(const void* bytes, int32_t count) {
    // Clearing first leaves zeros behind a short default and drops what an earlier call stored.
    std::memset(defaultValue, 0, sizeof(defaultValue));
    if (bytes == nullptr || count <= 0) return;
    if (count > kDefaultCapacity) count = kDefaultCapacity;
    std::memcpy(defaultValue, bytes, static_cast<size_t>(count));
}

// Keeps at most 127 characters, so the last byte stays zero and DefaultText can return the array
// as a C string.
void ObjectAttribute::SetDefaultText(const char* text) {
    std::memset(defaultValue, 0, sizeof(defaultValue));
    if (text != nullptr)
        std::strncpy(reinterpret_cast<char*>(defaultValue), text, kDefaultCapacity - 1);
}

// The members of a derived class are already destroyed here. Records bound to them still hold
// their addresses, so destroying a bound record must not touch its variable.
Object::~Object() {
    delete attributes_;
    attributes_ = nullptr;
}

// Does not look for an existing record of that name; callers that want one entry per name search
// first. The returned record lets them add a default or a callable.
ObjectAttribute* Object::AddAttribute(int32_t kind, uint32_t type, void* value, int32_t size,
                                      const char* name) {
    if (!attributes_) attributes_ = new TObjectList<ObjectAttribute*>();
    auto* attribute = new ObjectAttribute;
    attribute->kind = kind;
    attribute->type = type;
    attribute->value = value;
    attribute->size = size;
    CutName(name, attribute->name);
    // Hashed from the cut name, so the hash agrees with the name as stored.
    attribute->nameHash = AttributeNameHash(attribute->name);
    attributes_->AddItem(attribute);
    return attribute;
}

void Object::AdoptBlock(void* block) {
    AddAttribute(ObjectAttribute::kOwnedBlock, 0, block, 0, nullptr);
}

void Object::AdoptObject(Object* object) {
    AddAttribute(ObjectAttribute::kOwnedObject, 0, object, 0, nullptr);
}

void Object::RegisterVariable(uint32_t type, void* variable, int32_t size, const char* name) {
    AddAttribute(ObjectAttribute::kRegistered, type, variable, size, name);
}

void Object::RegisterVariable(uint32_t type, void* variable, int32_t size, const char* name,
                              std::function<void()> callable) {
    ObjectAttribute* attribute =
        AddAttribute(ObjectAttribute::kRegisteredWithCallable, type, variable, size, name);
    attribute->callable = std::move(callable);
}

// Only DataItem records are considered, so a bound variable of the same name is passed over. A
// null name matches the first DataItem, while an empty string matches just one stored with an
// empty name.
int32_t Object::FindDataItemIndex(const char* name) const {
    if (!attributes_) return -1;
    char wanted[ObjectAttribute::kNameCapacity];
    CutName(name, wanted);
    for (int32_t i = 0; i < attributes_->CountItems(); ++i) {
        ObjectAttribute* attribute = attributes_->ItemAt(i);
        if (!attribute->IsDataItem()) continue;
        if (name == nullptr || std::strcmp(attribute->name, wanted) == 0) return i;
    }
    return -1;
}

// Takes ownership of the item. When one is found it is replaced in place: the record keeps its
// name and kind, so saveToSettings counts only for a new record. Pointers to the replaced item
// become invalid.
void Object::SetDataItem(DataItem* item, const char* name, bool saveToSettings) {
    int32_t index = FindDataItemIndex(name);
    if (index >= 0) {
        ObjectAttribute* attribute = attributes_->ItemAt(index);
        // Setting the same item again must not delete it, since the record goes on holding it.
        if (attribute->value != item) delete static_cast<DataItem*>(attribute->value);
        attribute->value = item;
        return;
    }
    AddAttribute(saveToSettings ? ObjectAttribute::kSavedDataItem : ObjectAttribute::kOwnedDataItem,
                 0, item, 0, name);
}

// The item stays owned by this object; the pointer ends with its replacement.
DataItem* Object::FindDataItem(const char* name) const {
    int32_t index = FindDataItemIndex(name);
    return index >= 0 ? static_cast<DataItem*>(attributes_->ItemAt(index)->value) : nullptr;
}

namespace {

// The value and the settings flag matter only when nothing is found; an existing item comes back
// with its current value and type. T selects the DataItem constructor that holds its own value
// rather than one bound to a variable.
template <typename T>
DataItem* FindOrAdd(Object* owner, const char* name, const T& value, bool saveToSettings) {
    if (DataItem* found = owner->FindDataItem(name)) return found;
    auto* item = new DataItem(value);
    owner->SetDataItem(item, name, saveToSettings);
    return item;
}

}  // namespace

DataItem* Object::FindOrAddDataItem(const char* name, int32_t value, bool saveToSettings) {
    return FindOrAdd(this, name, value, saveToSettings);
}

DataItem* Object::FindOrAddDataItem(const char* name, float value, bool saveToSettings) {
    return FindOrAdd(this, name, value, saveToSettings);
}

DataItem* Object::FindOrAddDataItem(const char* name, const PString& value, bool saveToSettings) {
    return FindOrAdd(this, name, value, saveToSettings);
}

void Object::RemoveDataItem(const char* name) {
    int32_t index = FindDataItemIndex(name);
    // Removes one record at most, the first match; with a null name that is the first DataItem of
    // whatever name.
    if (index >= 0) attributes_->RemoveItemAt(index);
}

namespace {

// Stores the address only, so the variable must live as long as the owner uses the record. The
// owner's Object base has to be constructed before this runs.
ObjectAttribute* Bind(Object* owner, uint32_t type, void* variable, int32_t size,
                      const char* name) {
    return owner->AddAttribute(ObjectAttribute::kBoundVariable, type, variable, size, name);
}

template <typename T>
void BindScalar(Object* owner, uint32_t type, T* variable, int32_t size, const char* name,
                T defaultValue) {
    // Copies the bytes of one element, even for an array: an int32 default of 5 fills the first 4
    // default bytes and leaves the others zero.
    Bind(owner, type, variable, size, name)->SetDefaultBytes(&defaultValue, sizeof(T));
}

}  // namespace

AttributeBinder::AttributeBinder(Object* owner, int8_t* variable, int32_t size, const char* name,
                                 int8_t defaultValue) {
    BindScalar(owner, ObjectAttribute::kInt8, variable, size, name, defaultValue);
}

AttributeBinder::AttributeBinder(Object* owner, uint8_t* variable, int32_t size, const char* name,
                                 uint8_t defaultValue) {
    BindScalar(owner, ObjectAttribute::kUInt8, variable, size, name, defaultValue);
}

AttributeBinder::AttributeBinder(Object* owner, int16_t* variable, int32_t size, const char* name,
                                 int16_t defaultValue) {
    BindScalar(owner, ObjectAttribute::kInt16, variable, size, name, defaultValue);
}

AttributeBinder::AttributeBinder(Object* owner, int32_t* variable, int32_t size, const char* name,
                                 int32_t defaultValue) {
    BindScalar(owner, ObjectAttribute::kInt32, variable, size, name, defaultValue);
}

AttributeBinder::AttributeBinder(Object* owner, uint32_t* variable, int32_t size, const char* name,
                                 uint32_t defaultValue) {
    // Shares the signed type code, so the record does not tell the two apart; the bytes are the
    // same width.
    BindScalar(owner, ObjectAttribute::kInt32, variable, size, name, defaultValue);
}

AttributeBinder::AttributeBinder(Object* owner, int32_t* variable, int32_t size, const char* name,
                                 int32_t defaultValue, AttributeChangeCallback onChange) {
    // Uses Bind directly because the callback must go into the returned record. Binding does not
    // call it.
    ObjectAttribute* attribute = Bind(owner, ObjectAttribute::kInt32, variable, size, name);
    attribute->SetDefaultBytes(&defaultValue, sizeof(defaultValue));
    attribute->changeCallback = std::move(onChange);
}

AttributeBinder::AttributeBinder(Object* owner, int64_t* variable, int32_t size, const char* name,
                                 int64_t defaultValue) {
    BindScalar(owner, ObjectAttribute::kInt64, variable, size, name, defaultValue);
}

AttributeBinder::AttributeBinder(Object* owner, float* variable, int32_t size, const char* name,
                                 float defaultValue) {
    BindScalar(owner, ObjectAttribute::kFloat, variable, size, name, defaultValue);
}

AttributeBinder::AttributeBinder(Object* owner, double* variable, int32_t size, const char* name,
                                 double defaultValue) {
    BindScalar(owner, ObjectAttribute::kDouble, variable, size, name, defaultValue);
}

AttributeBinder::AttributeBinder(Object* owner, char** variable, int32_t size, const char* name,
                                 const char* defaultText) {
    // The record keeps its own copy of the default text, cut to 127 characters; the char* is not
    // set here.
    Bind(owner, ObjectAttribute::kTextPointer, variable, size, name)->SetDefaultText(defaultText);
}

AttributeBinder::AttributeBinder(Object* owner, PRect* variable, int32_t size, const char* name,
                                 const PRect& defaultValue) {
    Bind(owner, ObjectAttribute::kRect, variable, size, name)
        ->SetDefaultBytes(&defaultValue, sizeof(PRect));
}

AttributeBinder::AttributeBinder(Object* owner, char* variable, int32_t size, const char* name,
                                 const char* defaultText) {
    // size is the capacity of the array and later bounds both reading its text and writing it, so
    // it must not exceed the real array.
    Bind(owner, ObjectAttribute::kCharArray, variable, size, name)->SetDefaultText(defaultText);
}

AttributeBinder::AttributeBinder(Object* owner, PString* variable, int32_t size, const char* name,
                                 const char* defaultText) {
    Bind(owner, ObjectAttribute::kString, variable, size, name)->SetDefaultText(defaultText);
}

AttributeBinder::AttributeBinder(Object* owner, Object* object, const char* name) {
    // Bound rather than adopted, so destroying the owner does not delete the object. Size 0 also
    // keeps the byte copies from touching it.
    Bind(owner, ObjectAttribute::kObject, object, 0, name);
}

AttributeBinder::AttributeBinder(Object* owner, PBuffer* buffer, const char* name) {
    Bind(owner, ObjectAttribute::kBuffer, buffer, 0, name);
}
