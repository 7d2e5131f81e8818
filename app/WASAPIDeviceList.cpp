/*
 * Enumeration turns the platform's shared and exclusive outputs into two lists of endpoint
 * records, numbered from one counter so that an id names one endpoint across both. Open finds a
 * name in the list of the chosen mode, builds a renderer from the endpoint's id, hands it format
 * and period, and starts it. The renderer copies its endpoint but keeps a pointer back to this
 * list and asks it for the fill callback at each period, so the list must outlive it.
 */
#include "app/WASAPIDeviceList.h"

#include <string>
#include <vector>

#include "app/WASAPIRenderer.h"
#include "platform/PcmOutput.h"

WASAPIDeviceList::WASAPIDeviceList() {
    Release();
    Enumerate();
}

WASAPIDeviceList::~WASAPIDeviceList() {
    Release();
}

// Only appends, so call Release before listing afresh. Ids are not reset: after 3 endpoints with
// ids 1 to 3, the next run starts at 4.
int WASAPIDeviceList::Enumerate() {
    std::vector<platform::PcmOutputDevice> shared;
    std::vector<platform::PcmOutputDevice> exclusive;
    platform::ListPcmOutputs(&shared, &exclusive);
    auto add = [this](TObjectList<device_info*>& list, const platform::PcmOutputDevice& d,
                      bool is_exclusive) {
        auto* info = new device_info;
        info->id = next_id_++;
        info->name = d.name.c_str();
        info->description = d.description.c_str();
        info->endpoint_id = d.name.c_str();
        info->exclusive = is_exclusive;
        list.AddItem(info);
    };
    for (const auto& d : shared) add(shared_devices_, d, false);
    for (const auto& d : exclusive) add(exclusive_devices_, d, true);
    status_ = 0;
    return 0;
}

void WASAPIDeviceList::Release() {
    Stop();
    shared_devices_.MakeEmpty();
    exclusive_devices_.MakeEmpty();
}

int WASAPIDeviceList::GetRenderDeviceCount(bool shared) const {
    return ListFor(shared).CountItems();
}

const char* WASAPIDeviceList::GetRenderDeviceName(int index, bool shared) const {
    const device_info* info = ListFor(shared).ItemAt(index);
    return info && info->id != -1 ? info->name.String() : nullptr;
}

int WASAPIDeviceList::FindDeviceByName(const char* name, bool shared, device_info& out) const {
    if (!name) return -1;
    for (const device_info* info : ListFor(shared)) {
        if (info->name == name) {
            out = *info;
            return 0;
        }
    }
    return -1;
}

int WASAPIDeviceList::FindDeviceById(int32_t id, device_info& out) const {
    for (const auto* list : {&shared_devices_, &exclusive_devices_}) {
        for (const device_info* info : *list) {
            if (info->id == id) {
                out = *info;
                return 0;
            }
        }
    }
    return -1;
}

int WASAPIDeviceList::Open(const char* name, int rate, int latency_ms, WASAPIFillCallback callback,
                           bool shared) {
    Stop();
    device_info endpoint;
    if (!name || !*name || FindDeviceByName(name, shared, endpoint) != 0) return -1;
    // Set before the renderer starts, because its output thread reads the callback in every fill.
    callback_ = callback;
    renderer_ = new WASAPIRenderer(endpoint.id, shared, this);

    stFormat format = renderer_->GetFormat();
    if (rate > 0) format.rate = rate;
    format.bits = 16;
    format.channels = 2;
    renderer_->SetFormat(format);
    if (latency_ms > 0) {
        // At 44100 Hz, 10 ms gives 441 frames. The product is taken in 64 bits so that a long
        // latency reaches the cap below without overflowing.
        int64_t frames = static_cast<int64_t>(latency_ms) * format.rate / 1000;
        renderer_->SetBufferFrames(frames > platform::kPcmMaxPeriodFrames
                                       ? platform::kPcmMaxPeriodFrames
                                       : static_cast<int>(frames));
    }
    // A renderer whose device did not open is left unstarted but kept, so its status and failure
    // text can still be read.
    if (renderer_->GetStatus() == 0 && !renderer_->IsRunning()) renderer_->Start();
    // The device may have granted another rate than asked: the stream runs at its rate.
    stream_format_ = renderer_->GetFormat();
    return renderer_->GetStatus();
}

void WASAPIDeviceList::Stop() {
    delete renderer_;
    renderer_ = nullptr;
}
