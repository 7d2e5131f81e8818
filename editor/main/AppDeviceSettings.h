#pragma once
// The standalone program's device settings, keys of its "app" Context ("midiin",
// "hostapi", "audiodevice", "asio_channel_selection", "audiosamplerate", "millisecs").
// The application binds variables to them and writes those back when it quits, so a
// choice made in the settings panels goes into the bound variable where there is one;
// an owner without such a binding keeps the value in its Context's settings.

#include <cstdint>

#include "base/strings/PString.h"

class Context;
struct ObjectAttribute;

class AppDeviceSettings {
public:
    explicit AppDeviceSettings(Context* app) : app_(app) {}

    PString Text(const char* key) const;
    void SetText(const char* key, const PString& value);
    int32_t Int(const char* key) const;
    void SetInt(const char* key, int32_t value);

private:
    ObjectAttribute* Bound(const char* key, uint32_t type) const;

    Context* app_;
};
