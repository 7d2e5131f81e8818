// Bound variables copied from and to a plain PMessage.

#include <cstring>

#include "base/attributes/Object.h"
#include "base/chunks/PBuffer.h"
#include "base/geometry/PRect.h"
#include "base/messaging/PMessage.h"

namespace {

// Arrays of these types travel as 'PBUF' fields; 64-bit ones are not read from messages.
bool IsMessageArray(const ObjectAttribute& attribute) {
    // A 64-bit array fails this test and goes on to the switch in ReadFromMessage, whose default
    // case leaves it untouched.
    return attribute.IsArray() && attribute.type != ObjectAttribute::kInt64;
}

// The member pointer selects the typed lookup, so one body serves all the integer widths used
// below. A lookup result of 0 means the field was found. Otherwise the attribute's default is
// stored, so a variable does not keep an earlier value just because the message lacks its field.
template <typename T>
void ReadScalar(const PMessage& msg, const ObjectAttribute& attribute,
                int32_t (PMessage::*find)(const char*, T*, int32_t) const) {
    T value{};
    if ((msg.*find)(attribute.name, &value, 0) == 0) {
        attribute.CopyIn(&value, sizeof(T));
        return;
    }
    // The default is held as raw bytes in the variable's own representation, so exactly sizeof(T)
    // of them are taken and nothing is converted.
    std::memcpy(&value, attribute.defaultValue, sizeof(T));
    attribute.CopyIn(&value, sizeof(T));
    // Of the types this template is used with, int32_t is the one that is four bytes wide, so the
    // callback code is not compiled for the narrower ones.
    if constexpr (sizeof(T) == 4) {
        if (attribute.changeCallback) attribute.changeCallback(static_cast<int32_t>(value));
    }
}

}  // namespace

// Walks the attribute list and overwrites the bound variables whose type is handled. Scalars,
// rectangles and texts missing from the message go back to their defaults, while a missing array
// field leaves the array as it is.
void Object::ReadFromMessage(PMessage* msg) {
    if (msg == nullptr) return;
    for (int32_t i = 0; i < CountAttributes(); ++i) {
        ObjectAttribute& attribute = *AttributeAt(i);
        if (attribute.kind != ObjectAttribute::kBoundVariable || !attribute.value) continue;
        if (IsMessageArray(attribute)) {
            PBuffer stored;
            if (msg->FindBuffer(attribute.name, &stored) != 0) continue;
            // The position of the stored buffer counts its payload bytes, and the attribute's size
            // caps the copy. With 10 stored bytes and an array of 16, 10 are copied and the last 6
            // keep their contents; with 20 stored bytes, 16 are copied.
            int32_t n = stored.position < attribute.size ? stored.position : attribute.size;
            if (n > 0) std::memcpy(attribute.value, stored.data, static_cast<size_t>(n));
            continue;
        }
        switch (attribute.type) {
            case ObjectAttribute::kInt8:
                ReadScalar<int8_t>(*msg, attribute, &PMessage::FindInt8);
                break;
            case ObjectAttribute::kUInt8:
                ReadScalar<uint8_t>(*msg, attribute, &PMessage::FindUInt8);
                break;
            case ObjectAttribute::kInt16:
                ReadScalar<int16_t>(*msg, attribute, &PMessage::FindInt16);
                break;
            case ObjectAttribute::kInt32:
                ReadScalar<int32_t>(*msg, attribute, &PMessage::FindInt32);
                break;
            case ObjectAttribute::kFloat: {
                // Needs no starting value here, because the default is copied over it when the
                // lookup fails.
                float value;
                if (msg->FindFloat(attribute.name, &value) != 0)
                    std::memcpy(&value, attribute.defaultValue, sizeof(value));
                attribute.CopyIn(&value, sizeof(value));
                break;
            }
            case ObjectAttribute::kRect: {
                PRect value;
                if (msg->FindRect(attribute.name, &value) != 0)
                    std::memcpy(&value, attribute.defaultValue, sizeof(value));
                attribute.CopyIn(&value, sizeof(value));
                break;
            }
            case ObjectAttribute::kCharArray:
            case ObjectAttribute::kTextPointer:
            case ObjectAttribute::kString: {
                const char* text = nullptr;
                // From here on the three text types differ only in how they store the text; the
                // fallback to the default is shared.
                if (msg->FindString(attribute.name, &text) != 0) text = attribute.DefaultText();
                if (attribute.type == ObjectAttribute::kCharArray) {
                    attribute.SetCharArrayText(text);
                } else if (attribute.type == ObjectAttribute::kTextPointer) {
                    attribute.SetTextPointer(text);
                } else {
                    static_cast<PString*>(attribute.value)->SetTo(text);
                }
                break;
            }
            // Types without a case, such as nested objects and buffers, are not touched by
            // messages.
            default:
                break;
        }
    }
}

// The variables are only read here. Each number goes through a local of its exact type, so the
// size given to CopyOut matches the Add call that follows.
void Object::WriteToMessage(PMessage* msg) {
    if (msg == nullptr) return;
    for (int32_t i = 0; i < CountAttributes(); ++i) {
        const ObjectAttribute& attribute = *AttributeAt(i);
        if (attribute.kind != ObjectAttribute::kBoundVariable || !attribute.value) continue;
        // Old values under this name go first, so a message that is filled again does not carry
        // them beside the new one.
        msg->RemoveName(attribute.name);
        // Arrays contribute their first element.
        switch (attribute.type) {
            case ObjectAttribute::kInt8: {
                int8_t value = 0;
                attribute.CopyOut(&value, sizeof(value));
                msg->AddInt8(attribute.name, value);
                break;
            }
            case ObjectAttribute::kInt16: {
                int16_t value = 0;
                attribute.CopyOut(&value, sizeof(value));
                msg->AddInt16(attribute.name, value);
                break;
            }
            case ObjectAttribute::kInt32: {
                int32_t value = 0;
                attribute.CopyOut(&value, sizeof(value));
                msg->AddInt32(attribute.name, value);
                break;
            }
            case ObjectAttribute::kFloat: {
                float value = 0;
                attribute.CopyOut(&value, sizeof(value));
                msg->AddFloat(attribute.name, value);
                break;
            }
            case ObjectAttribute::kRect: {
                PRect value;
                attribute.CopyOut(&value, sizeof(value));
                msg->AddRect(attribute.name, value);
                break;
            }
            case ObjectAttribute::kCharArray:
                msg->AddPString(attribute.name, attribute.CharArrayText());
                break;
            case ObjectAttribute::kTextPointer:
                // The attribute's value is the address of a char pointer variable, so one
                // dereference gives the text itself.
                msg->AddString(attribute.name, *static_cast<char* const*>(attribute.value));
                break;
            case ObjectAttribute::kString:
                msg->AddPString(attribute.name, *static_cast<const PString*>(attribute.value));
                break;
            default:
                break;
        }
    }
}
