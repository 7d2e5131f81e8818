// Typed access to a Context's own settings message, and the bound variables of an Object
// moved between it and the settings.

#include <cstdio>
#include <cstring>

#include "base/attributes/Context.h"
#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "base/geometry/PRect.h"
#include "base/messaging/PMessage.h"

// Gives a context its settings message on first use; the typed getters and setters go through it,
// so even a lookup creates the message. Number, rect and text getters also store a missing
// default, which makes reading a change of state, while messages and buffers are only looked up.
// The shared settings live in the parent's message instead. For an Object, WriteToContext walks
// the attributes and stores their variables through the setters, and ReadFromContext brings bound
// variables back through the getters under the same names, so the two switches over the attribute
// type have to stay in step.
PMessage* Context::EnsureSettings() {
    if (settings_ == nullptr) settings_ = new PMessage();
    return settings_;
}

namespace {

// Stores the value in place of every field of the name.
template <typename T, typename Add>
void StoreSetting(PMessage* settings, const char* name, const T& value, Add add) {
    // Removal comes first so that the new value ends up as the only field of the name, the one
    // GetOrStore reads at index 0.
    settings->RemoveName(name);
    (settings->*add)(name, value, -1);
}

// The stored value of the getter's type, or the default stored in place of every field
// of the name.
template <typename T, typename Find, typename Add>
T GetOrStore(PMessage* settings, const char* name, T defaultValue, Find find, Add add) {
    // The find call overwrites this copy only when it succeeds, which it reports with 0.
    T value = defaultValue;
    if ((settings->*find)(name, &value, 0) == 0) return value;
    // A field of the name held with another type counts as a miss too, and is replaced. Asking
    // GetInt32 with default 5 for a name stored as a float drops the float and leaves an int32 of
    // 5.
    StoreSetting(settings, name, defaultValue, add);
    return defaultValue;
}

}  // namespace

// The message's own setters copy a text or message that lives in the field they replace.
void Context::SetString(const char* name, const char* text) {
    EnsureSettings()->SetString(name, text);
}

// The narrow integers and rects are replaced through StoreSetting, while the other types rely on
// the message's own setters.
void Context::SetInt8(const char* name, int8_t value) {
    StoreSetting(EnsureSettings(), name, value, &PMessage::AddInt8);
}

void Context::SetUInt8(const char* name, uint8_t value) {
    StoreSetting(EnsureSettings(), name, value, &PMessage::AddUInt8);
}

void Context::SetInt16(const char* name, int16_t value) {
    StoreSetting(EnsureSettings(), name, value, &PMessage::AddInt16);
}

void Context::SetInt32(const char* name, int32_t value) {
    EnsureSettings()->SetInt32(name, value);
}

void Context::SetInt64(const char* name, int64_t value) {
    EnsureSettings()->SetInt64(name, value);
}

void Context::SetFloat(const char* name, float value) {
    EnsureSettings()->SetFloat(name, value);
}

// Stores one rect under exactly this name; a variable holding several rects is spread over
// numbered names by WriteVariable.
void Context::SetRect(const char* name, const PRect& value) {
    StoreSetting(EnsureSettings(), name, value, &PMessage::AddRect);
}

void Context::SetMessage(const char* name, const PMessage* value) {
    EnsureSettings()->SetMessage(name, value);
}

void Context::SetBuffer(const char* name, const PBuffer& buffer) {
    EnsureSettings()->SetBuffer(name, buffer);
}

// A miss with a null default returns null and stores nothing. Otherwise the default is stored
// first and then read back, so the caller gets the text kept in the settings and not its own
// argument. The result belongs to the settings, so copy it before the same name is set again.
const char* Context::GetString(const char* name, const char* defaultText) {
    PMessage* settings = EnsureSettings();
    const char* text = nullptr;
    if (settings->FindString(name, &text) == 0) return text;
    if (defaultText == nullptr) return nullptr;
    SetString(name, defaultText);
    return settings->GetString(name);
}

int8_t Context::GetInt8(const char* name, int8_t defaultValue) {
    return GetOrStore(EnsureSettings(), name, defaultValue, &PMessage::FindInt8,
                      &PMessage::AddInt8);
}

uint8_t Context::GetUInt8(const char* name, uint8_t defaultValue) {
    return GetOrStore(EnsureSettings(), name, defaultValue, &PMessage::FindUInt8,
                      &PMessage::AddUInt8);
}

int16_t Context::GetInt16(const char* name, int16_t defaultValue) {
    return GetOrStore(EnsureSettings(), name, defaultValue, &PMessage::FindInt16,
                      &PMessage::AddInt16);
}

int32_t Context::GetInt32(const char* name, int32_t defaultValue) {
    return GetOrStore(EnsureSettings(), name, defaultValue, &PMessage::FindInt32,
                      &PMessage::AddInt32);
}

int64_t Context::GetInt64(const char* name, int64_t defaultValue) {
    return GetOrStore(EnsureSettings(), name, defaultValue, &PMessage::FindInt64,
                      &PMessage::AddInt64);
}

float Context::GetFloat(const char* name, float defaultValue) {
    return GetOrStore(EnsureSettings(), name, defaultValue, &PMessage::FindFloat,
                      &PMessage::AddFloat);
}

// The default is passed by reference but GetOrStore takes it by value, so a rect that is itself
// being replaced can still be used as the default.
PRect Context::GetRect(const char* name, const PRect& defaultValue) {
    return GetOrStore(EnsureSettings(), name, defaultValue, &PMessage::FindRect,
                      &PMessage::AddRect);
}

// The target is emptied before the lookup, so after a miss it holds nothing left over from an
// earlier use. No default is stored.
int32_t Context::GetMessage(const char* name, PMessage* out) {
    if (out == nullptr) return -1;
    out->MakeEmpty();
    return EnsureSettings()->FindMessage(name, out);
}

// Reads into a local buffer first, so on a miss the caller's buffer keeps its contents. Any
// failure is reported as -1.
int32_t Context::GetBuffer(const char* name, PBuffer& buf) {
    PBuffer stored;
    if (EnsureSettings()->FindBuffer(name, &stored) != 0) return -1;
    buf.MoveAssign(stored);
    return 0;
}

// Looks in the parent's settings under this context's name with a suffix: a context named "editor"
// uses the field "editor_shared". Siblings of the same name therefore share one field. It returns
// -1 without creating the parent's settings, and in those early cases the target is not touched.
int32_t Context::LoadSharedSettings(PMessage* out) {
    if (out == nullptr || parent_ == nullptr || parent_->settings_ == nullptr) return -1;
    PString sharedName = name_ + "_shared";
    return parent_->settings_->FindMessage(sharedName.String(), out);
}

// Counterpart of LoadSharedSettings and bound to the same suffix. The message is stored only if
// the parent already has settings; they are not created here.
void Context::StoreSharedSettings(const PMessage* msg) {
    if (msg == nullptr || parent_ == nullptr || parent_->settings_ == nullptr) return;
    PString sharedName = name_ + "_shared";
    parent_->settings_->SetMessage(sharedName.String(), msg);
}

namespace {

// Names one element of a rect variable, for example "bounds" with index 2 becomes "bounds_2". The
// result is cut to 63 characters, so the name has to leave room for the underscore and the index,
// or elements would end up sharing a field.
void ElementName(char (&out)[64], const char* name, int32_t index) {
    std::snprintf(out, sizeof(out), "%s_%d", name, index);
}

// The whole variable as bytes, for arrays kept as 'PBUF' fields.
PBuffer VariableBytes(const ObjectAttribute& attribute) {
    PBuffer bytes;
    if (attribute.size > 0) bytes.WriteBytes(attribute.value, attribute.size);
    return bytes;
}

// Copies no more than the shorter of the two lengths, with the stored buffer's position taken as
// its byte count. With 8 bytes stored for a 12-byte array, the first 8 bytes are replaced and the
// last 4 keep their values. A missing field leaves the whole array as it is; no default is
// applied.
void RestoreArray(Context* ctx, const ObjectAttribute& attribute) {
    PBuffer stored;
    if (ctx->GetBuffer(attribute.name, stored) != 0) return;
    int32_t n = stored.position < attribute.size ? stored.position : attribute.size;
    if (n > 0) std::memcpy(attribute.value, stored.data, static_cast<size_t>(n));
}

// Copies bytes rather than casting the pointer, so the default needs no particular alignment. It
// must be at least as large as the requested type, and the type must be plain data.
template <typename T>
T DefaultOf(const ObjectAttribute& attribute) {
    T value;
    std::memcpy(&value, attribute.defaultValue, sizeof(T));
    return value;
}

// Stores the variable's current value under the attribute's name, in the form that ReadVariable
// expects for the same type.
void WriteVariable(Context* ctx, const ObjectAttribute& attribute) {
    const char* name = attribute.name;
    bool array = attribute.IsArray();
    switch (attribute.type) {
        case ObjectAttribute::kInt8:
        case ObjectAttribute::kUInt8:
        case ObjectAttribute::kInt16:
        case ObjectAttribute::kInt32:
        case ObjectAttribute::kInt64: {
            if (array) {
                ctx->SetBuffer(name, VariableBytes(attribute));
                break;
            }
            // Only the element's own bytes are filled in and the rest stay zero; the casts below
            // then cut the value back to its width and sign. An int8 of -1 arrives as 255 and
            // becomes -1 again. This relies on the low byte coming first in memory.
            int64_t bits = 0;
            attribute.CopyOut(&bits, ObjectAttribute::ElementSize(attribute.type));
            if (attribute.type == ObjectAttribute::kInt8) {
                ctx->SetInt8(name, static_cast<int8_t>(bits));
            } else if (attribute.type == ObjectAttribute::kUInt8) {
                ctx->SetUInt8(name, static_cast<uint8_t>(bits));
            } else if (attribute.type == ObjectAttribute::kInt16) {
                ctx->SetInt16(name, static_cast<int16_t>(bits));
            } else if (attribute.type == ObjectAttribute::kInt32) {
                ctx->SetInt32(name, static_cast<int32_t>(bits));
            } else {
                ctx->SetInt64(name, bits);
            }
            break;
        }
        case ObjectAttribute::kFloat: {
            float value = 0;
            attribute.CopyOut(&value, sizeof(value));
            ctx->SetFloat(name, value);
            break;
        }
        case ObjectAttribute::kCharArray:
            ctx->SetString(name, attribute.CharArrayText().String());
            break;
        case ObjectAttribute::kTextPointer: {
            // A null pointer is stored as an empty text, so the field exists afterwards and a
            // later read finds it instead of falling back to the default.
            const char* text = *static_cast<char* const*>(attribute.value);
            ctx->SetString(name, text ? text : "");
            break;
        }
        case ObjectAttribute::kString:
            ctx->SetString(name, static_cast<const PString*>(attribute.value)->String());
            break;
        case ObjectAttribute::kRect: {
            const auto* rects = static_cast<const PRect*>(attribute.value);
            // A rect takes 16 bytes, so a variable of 48 bytes is stored as three fields ending in
            // _0, _1 and _2. A single rect also gets the suffix _0.
            for (int32_t j = 0; j < attribute.size / 16; ++j) {
                char elementName[64];
                ElementName(elementName, name, j);
                ctx->SetRect(elementName, rects[j]);
            }
            break;
        }
        case ObjectAttribute::kObject: {
            // A nested object is flattened into one buffer field and does not spread its own
            // attributes over these settings.
            PBuffer flattened;
            flattened.Reserve(1024, 0);
            static_cast<Object*>(attribute.value)->Flatten(flattened);
            ctx->SetBuffer(name, flattened);
            break;
        }
        default:
            break;
    }
}

// Fills the variable from the settings. A scalar or text that is missing takes the attribute's
// default, and the getter stores that default on the way, so a first read also populates the
// settings.
void ReadVariable(Context* ctx, ObjectAttribute& attribute) {
    const char* name = attribute.name;
    bool array = attribute.IsArray();
    switch (attribute.type) {
        case ObjectAttribute::kInt8:
        case ObjectAttribute::kUInt8:
        case ObjectAttribute::kInt16:
        case ObjectAttribute::kInt64: {
            if (array) {
                RestoreArray(ctx, attribute);
            } else if (attribute.type == ObjectAttribute::kInt8) {
                int8_t value = ctx->GetInt8(name, DefaultOf<int8_t>(attribute));
                attribute.CopyIn(&value, sizeof(value));
            } else if (attribute.type == ObjectAttribute::kUInt8) {
                uint8_t value = ctx->GetUInt8(name, DefaultOf<uint8_t>(attribute));
                attribute.CopyIn(&value, sizeof(value));
            } else if (attribute.type == ObjectAttribute::kInt16) {
                int16_t value = ctx->GetInt16(name, DefaultOf<int16_t>(attribute));
                attribute.CopyIn(&value, sizeof(value));
            } else {
                int64_t value = ctx->GetInt64(name, DefaultOf<int64_t>(attribute));
                attribute.CopyIn(&value, sizeof(value));
            }
            break;
        }
        // Kept apart from the other integers for the sake of the change callback.
        case ObjectAttribute::kInt32: {
            if (array) {
                RestoreArray(ctx, attribute);
            } else {
                int32_t value = ctx->GetInt32(name, DefaultOf<int32_t>(attribute));
                attribute.CopyIn(&value, sizeof(value));
            }
            // Runs after the variable has been filled, on every read, whether or not the value
            // differs from before. For an array it receives the first element.
            if (attribute.changeCallback) {
                int32_t first = 0;
                attribute.CopyOut(&first, sizeof(first));
                attribute.changeCallback(first);
            }
            break;
        }
        case ObjectAttribute::kFloat: {
            float value = ctx->GetFloat(name, DefaultOf<float>(attribute));
            attribute.CopyIn(&value, sizeof(value));
            break;
        }
        case ObjectAttribute::kCharArray:
            attribute.SetCharArrayText(ctx->GetString(name, attribute.DefaultText()));
            break;
        case ObjectAttribute::kTextPointer:
            attribute.SetTextPointer(ctx->GetString(name, attribute.DefaultText()));
            break;
        case ObjectAttribute::kString:
            static_cast<PString*>(attribute.value)
                ->SetTo(ctx->GetString(name, attribute.DefaultText()));
            break;
        case ObjectAttribute::kRect: {
            auto* rects = static_cast<PRect*>(attribute.value);
            // One default rect serves all elements; each missing element stores its own copy of it
            // under its numbered name.
            PRect defaultRect = DefaultOf<PRect>(attribute);
            for (int32_t j = 0; j < attribute.size / 16; ++j) {
                char elementName[64];
                ElementName(elementName, name, j);
                rects[j] = ctx->GetRect(elementName, defaultRect);
            }
            break;
        }
        case ObjectAttribute::kObject: {
            PBuffer stored;
            if (ctx->GetBuffer(name, stored) != 0) break;
            // The buffer comes back positioned behind its data, so it is rewound before the object
            // reads from it. When the field is missing, the object keeps its state.
            stored.position = 0;
            static_cast<Object*>(attribute.value)->Unflatten(stored);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Attributes without a value address are skipped. Data items marked as saved are stored as a
// flattened record in a buffer field, next to the bound variables.
void Object::WriteToContext(Context* ctx) {
    if (ctx == nullptr) return;
    for (int32_t i = 0; i < CountAttributes(); ++i) {
        ObjectAttribute& attribute = *AttributeAt(i);
        if (attribute.kind == ObjectAttribute::kBoundVariable && attribute.value) {
            WriteVariable(ctx, attribute);
        } else if (attribute.kind == ObjectAttribute::kSavedDataItem && attribute.value) {
            PBuffer record;
            static_cast<const DataItem*>(attribute.value)->Flatten(record);
            ctx->SetBuffer(attribute.name, record);
        }
    }
}

// Restores bound variables only; the records of saved data items are not read back here.
void Object::ReadFromContext(Context* ctx) {
    if (ctx == nullptr) return;
    for (int32_t i = 0; i < CountAttributes(); ++i) {
        ObjectAttribute& attribute = *AttributeAt(i);
        if (attribute.kind == ObjectAttribute::kBoundVariable && attribute.value)
            ReadVariable(ctx, attribute);
    }
}
