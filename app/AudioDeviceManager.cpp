#include "app/AudioDeviceManager.h"

#include <atomic>

#include "app/WASAPIDeviceList.h"
#include "app/WASAPIRenderer.h"
#include "base/threads/PSemaphore.h"
#include "base/threads/PThread.h"
#include "base/threads/SystemTime.h"
#include "platform/MessageBox.h"

namespace {

// The device layers call the fill callbacks without context; they find the manager here.
std::atomic<AudioDeviceManager*> gCurrentManager{nullptr};

constexpr int32_t kDefaultRate = 48000;
constexpr int32_t kDisabledBlockFrames = 480;
// Lets a device settle after it was opened and before it is stopped.
constexpr int64_t kSettleMicroseconds = 200000;

const char* const kErrorTitle = "ALSA Error";

const char* StatusText(int32_t status) {
    switch (status) {
        case kWASAPIDeviceInUse:
            return "Exclusive mode not allowed. Device is already in use.\n";
        case kWASAPIBufferNotAligned:
            return "Audio buffer size is not aligned.\n";
        case kWASAPIBufferError:
            return "ALSA buffer error.\n";
        case kWASAPIBufferTooLarge:
            return "ALSA buffer too large error.\n";
        case kWASAPIBufferSizeError:
            return "ALSA buffer size error.\n";
        default:
            return "ALSA device initialization failed.\n";
    }
}

}  // namespace

AudioDeviceManager::AudioDeviceManager()
    : wasapi_devices_(std::make_unique<WASAPIDeviceList>()),
      render_semaphore_(std::make_unique<PSemaphore>()),
      fifo_(128000, 256000, 8) {
    gCurrentManager.store(this);
}

AudioDeviceManager::~AudioDeviceManager() {
    render_stop_.store(true);
    Stop();
    // The device list may still hold a stream after a switch that left nothing open.
    wasapi_devices_->Stop();
    StopRenderThread();
    AudioDeviceManager* self = this;
    gCurrentManager.compare_exchange_strong(self, nullptr);
}

AudioDeviceManager* AudioDeviceManager::Current() {
    return gCurrentManager.load();
}

int AudioDeviceManager::InitASIO(void* window_handle) {
    window_handle_ = window_handle;
    asio_available_ = false;
    asio_driver_count_ = 0;
    return asio_driver_count_;
}

int AudioDeviceManager::ListApis(ApiEntry (&apis)[4]) const {
    int n = 0;
    if (asio_available_) apis[n++] = {"ASIO", kAudioApiASIO};
    apis[n++] = {"ALSA Shared Mode", kAudioApiShared};
    apis[n++] = {"ALSA Exclusive Mode", kAudioApiExclusive};
    return n;
}

int32_t AudioDeviceManager::ApiCodeForName(const PString& name) {
    if (name == "None" || name == "Audio Disabled") return kAudioApiDisabled;
    if (name == "ASIO") return kAudioApiASIO;
    if (name == "Windows MME") return kAudioApiMME;
    // Settings written by the Windows build name the same two modes.
    if (name == "ALSA Shared Mode" || name == "WASAPI Shared Mode") return kAudioApiShared;
    if (name == "ALSA Exclusive Mode" || name == "WASAPI Exclusive Mode") {
        return kAudioApiExclusive;
    }
    return 0;
}

int AudioDeviceManager::GetApiCount() const {
    ApiEntry apis[4];
    return ListApis(apis);
}

const char* AudioDeviceManager::GetApiName(int index) const {
    ApiEntry apis[4];
    int n = ListApis(apis);
    return index >= 0 && index < n ? apis[index].name : nullptr;
}

int AudioDeviceManager::GetDeviceCount(int api_index) const {
    ApiEntry apis[4];
    int n = ListApis(apis);
    if (api_index < 0 || api_index >= n) return 0;
    switch (apis[api_index].code) {
        case kAudioApiASIO:
            return asio_driver_count_;
        case kAudioApiShared:
        case kAudioApiExclusive:
            return wasapi_devices_->GetRenderDeviceCount(apis[api_index].code == kAudioApiShared);
        default:
            return 0;
    }
}

const char* AudioDeviceManager::GetDeviceName(int api_index, int device_index) const {
    ApiEntry apis[4];
    int n = ListApis(apis);
    if (api_index < 0 || api_index >= n) return nullptr;
    int32_t code = apis[api_index].code;
    if (code != kAudioApiShared && code != kAudioApiExclusive) return nullptr;
    return wasapi_devices_->GetRenderDeviceName(device_index, code == kAudioApiShared);
}

bool AudioDeviceManager::IsDeviceUsable(int api_index, int device_index) const {
    return device_index >= 0 && device_index < GetDeviceCount(api_index);
}

void AudioDeviceManager::StopCurrentDevice() {
    if (!open_.load()) return;
    SleepMicroseconds(kSettleMicroseconds);
    Stop();
}

void AudioDeviceManager::Disable() {
    sample_rate_.store(kDefaultRate);
    block_size_.store(kDisabledBlockFrames);
    open_.store(false);
    api_code_.store(kAudioApiDisabled);
}

int AudioDeviceManager::SelectDevice(const PString& api_name, const PString& device_name, int rate,
                                     int latency_ms, int /*asio_channel_pair*/,
                                     bool /*start_asio*/) {
    const bool first_selection = api_code_.load() == kAudioApiNone && !open_.load();
    int result = -1;
    switch (ApiCodeForName(api_name)) {
        case kAudioApiDisabled:
            StopCurrentDevice();
            Disable();
            return 0;
        case kAudioApiShared:
            result = SelectALSA(device_name, rate, latency_ms, true, true);
            break;
        case kAudioApiExclusive:
            result = SelectALSA(device_name, rate, latency_ms, false, true);
            break;
        default:
            // ASIO without drivers, outputs this build does not have, unknown names:
            // nothing changes.
            break;
    }
    if (result != 0 && first_selection && !open_.load()) SelectFallback(rate, latency_ms);
    return result;
}

int AudioDeviceManager::SelectALSA(const PString& device_name, int rate, int latency_ms,
                                   bool shared, bool show_errors) {
    StopCurrentDevice();
    open_.store(false);
    const int32_t code = shared ? kAudioApiShared : kAudioApiExclusive;
    // An empty name means the mode's first device, as it does for the other outputs.
    PString name = device_name;
    if (name.IsEmpty()) name = wasapi_devices_->GetRenderDeviceName(0, shared);
    wasapi_devices_->Open(name.String(), rate, latency_ms, InterleavedCallback, shared);
    WASAPIRenderer* renderer = wasapi_devices_->GetRenderer();
    const int32_t status = renderer ? renderer->GetStatus() : kWASAPIFailed;
    if (status != kWASAPIOk) {
        if (show_errors) platform::ShowMessageBox(kErrorTitle, StatusText(status));
        // A device that did not start is not an open output.
        wasapi_devices_->Stop();
        api_code_.store(code);
        sample_rate_.store(kDefaultRate);
        block_size_.store(0);
        return -1;
    }
    const int32_t stream_rate = wasapi_devices_->GetStreamFormat().rate;
    sample_rate_.store(stream_rate > 0 ? stream_rate : kDefaultRate);
    SetBlockSizeFor(renderer->GetBufferSize());
    wasapi_device_name_ = name;
    api_code_.store(code);
    open_.store(true);
    SleepMicroseconds(kSettleMicroseconds);
    return 0;
}

void AudioDeviceManager::SelectFallback(int rate, int latency_ms) {
    ApiEntry apis[4];
    int n = ListApis(apis);
    for (int i = 0; i < n; ++i) {
        if (apis[i].code != kAudioApiShared && apis[i].code != kAudioApiExclusive) continue;
        bool shared = apis[i].code == kAudioApiShared;
        const char* first = wasapi_devices_->GetRenderDeviceName(0, shared);
        if (first && SelectALSA(PString(first), rate, latency_ms, shared, false) == 0) return;
    }
    Disable();
}

void AudioDeviceManager::GetCurrentSelection(PString& api_name, PString& device_name) const {
    switch (api_code_.load()) {
        case kAudioApiNone:
            api_name = "Default API";
            device_name = "Default Device";
            break;
        case kAudioApiDisabled:
            api_name = "Audio Disabled";
            device_name = "Audio Disabled";
            break;
        case kAudioApiASIO:
            api_name = "ASIO";
            device_name = asio_driver_name_;
            break;
        case kAudioApiMME:
            api_name = "Windows MME";
            device_name = mme_device_name_;
            break;
        case kAudioApiShared:
            api_name = "ALSA Shared Mode";
            device_name = wasapi_device_name_;
            break;
        case kAudioApiExclusive:
            api_name = "ALSA Exclusive Mode";
            device_name = wasapi_device_name_;
            break;
        default:
            api_name = "N/A";
            device_name = "N/A";
            break;
    }
}

PString AudioDeviceManager::TriedDeviceName(const PString& api_name,
                                            const PString& device_name) const {
    const int32_t code = ApiCodeForName(api_name);
    if (!device_name.IsEmpty() || (code != kAudioApiShared && code != kAudioApiExclusive)) {
        return device_name;
    }
    const char* first = wasapi_devices_->GetRenderDeviceName(0, code == kAudioApiShared);
    return first != nullptr ? PString(first) : PString();
}

void AudioDeviceManager::ReconfigureASIO(int /*rate*/, int /*latency_ms*/) {
    // Only an open ASIO output is reconfigured, and no ASIO driver is found yet.
}

int AudioDeviceManager::ShowASIOControlPanel() {
    return 0;
}

int AudioDeviceManager::Start() {
    if (!open_.load()) return -1;
    if (api_code_.load() == kAudioApiASIO) asio_stopping_.store(false);
    return 0;
}

void AudioDeviceManager::Stop() {
    if (!open_.load()) return;
    switch (api_code_.load()) {
        case kAudioApiShared:
        case kAudioApiExclusive:
            wasapi_devices_->Stop();
            break;
        case kAudioApiASIO:
            asio_stopping_.store(true);
            break;
        default:
            break;
    }
}
