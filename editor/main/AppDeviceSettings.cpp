/*
 * Reads and writes settings by key through one lookup: getters and setters alike first ask Bound
 * for a variable of the matching type, and turn to the Context's stored value when there is none.
 * Nothing is cached here, so each call looks the key up afresh. With a null Context, reads give an
 * empty string or 0 and writes do nothing.
 */
#include "editor/main/AppDeviceSettings.h"

#include <cstring>

#include "base/attributes/Context.h"

// The type has to match as well as the name, because callers cast value to PString or int32_t
// without a further check. A key bound under another type counts as unbound.
ObjectAttribute* AppDeviceSettings::Bound(const char* key, uint32_t type) const {
    if (app_ == nullptr) return nullptr;
    for (int32_t i = 0; i < app_->CountAttributes(); ++i) {
        ObjectAttribute* attribute = app_->AttributeAt(i);
        if (attribute->kind == ObjectAttribute::kBoundVariable && attribute->type == type &&
            attribute->value != nullptr && std::strcmp(attribute->name, key) == 0) {
            return attribute;
        }
    }
    return nullptr;
}

PString AppDeviceSettings::Text(const char* key) const {
    if (ObjectAttribute* bound = Bound(key, ObjectAttribute::kString))
        return *static_cast<const PString*>(bound->value);
    if (app_ == nullptr) return PString();
    const char* text = app_->GetString(key, nullptr);
    return PString(text != nullptr ? text : "");
}

void AppDeviceSettings::SetText(const char* key, const PString& value) {
    if (ObjectAttribute* bound = Bound(key, ObjectAttribute::kString)) {
        *static_cast<PString*>(bound->value) = value;
    } else if (app_ != nullptr) {
        app_->SetString(key, value.String());
    }
}

int32_t AppDeviceSettings::Int(const char* key) const {
    if (ObjectAttribute* bound = Bound(key, ObjectAttribute::kInt32))
        return *static_cast<const int32_t*>(bound->value);
    return app_ != nullptr ? app_->GetInt32(key, 0) : 0;
}

void AppDeviceSettings::SetInt(const char* key, int32_t value) {
    if (ObjectAttribute* bound = Bound(key, ObjectAttribute::kInt32)) {
        *static_cast<int32_t*>(bound->value) = value;
    } else if (app_ != nullptr) {
        app_->SetInt32(key, value);
    }
}
