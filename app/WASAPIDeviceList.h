#pragma once
// WASAPIDeviceList: the system's output endpoints, listed once, and at most one renderer
// playing on one of them. Realised over ALSA: the shared-mode endpoints are the devices a
// desktop shares ("default" and the plugin devices), the exclusive-mode endpoints are
// the hardware devices ("hw:"). Endpoints are known and opened by their device names.

#include <cstdint>

#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

class WASAPIRenderer;

// One endpoint.
struct device_info {
    int32_t id = 0;        // 1, 2, 3 ... in order of enumeration
    PString name;          // the device name that opens it
    PString description;   // what the system says about it; may be empty
    int32_t rate = 48000;  // preferred stream format
    int16_t channels = 2;
    int16_t bits = 16;
    bool exclusive = false;               // a hardware device, for exclusive mode
    int32_t requested_buffer_frames = 0;  // renderer's copy only; 0 = the default period
    PString endpoint_id;
};

struct stFormat {
    int32_t rate = 0;
    int32_t channels = 0;
    int32_t bits = 0;
};

// Fills `frames` interleaved 16-bit stereo frames.
using WASAPIFillCallback = void (*)(int16_t* buffer, int frames);

class WASAPIDeviceList {
public:
    WASAPIDeviceList();
    ~WASAPIDeviceList();
    WASAPIDeviceList(const WASAPIDeviceList&) = delete;
    WASAPIDeviceList& operator=(const WASAPIDeviceList&) = delete;

    int Enumerate();
    // Stops the renderer and forgets every endpoint.
    void Release();

    int GetRenderDeviceCount(bool shared) const;
    // Null out of range. The text lives as long as the list's enumeration.
    const char* GetRenderDeviceName(int index, bool shared) const;
    // 0 and a copy of the endpoint of that exact name for the mode, or -1.
    int FindDeviceByName(const char* name, bool shared, device_info& out) const;
    int FindDeviceById(int32_t id, device_info& out) const;

    // -1 when no endpoint of the mode has the name (no renderer exists then), else the
    // new renderer's status. rate <= 0 keeps the endpoint's rate; latency applies to
    // exclusive mode only.
    int Open(const char* name, int rate, int latency_ms, WASAPIFillCallback callback, bool shared);
    // Stops and destroys the renderer, if any.
    void Stop();

    WASAPIRenderer* GetRenderer() const { return renderer_; }
    WASAPIFillCallback GetFillCallback() const { return callback_; }
    // The format the last Open settled on; the rate is the device's actual one.
    const stFormat& GetStreamFormat() const { return stream_format_; }
    int32_t GetStatus() const { return status_; }

private:
    const TObjectList<device_info*>& ListFor(bool shared) const {
        return shared ? shared_devices_ : exclusive_devices_;
    }

    TObjectList<device_info*> shared_devices_;
    TObjectList<device_info*> exclusive_devices_;
    int32_t next_id_ = 1;
    WASAPIFillCallback callback_ = nullptr;
    WASAPIRenderer* renderer_ = nullptr;
    stFormat stream_format_;
    int32_t status_ = 0;
};
