/*
 * Finds, opens, switches and stops the audio output behind one manager object, over four kinds of
 * output: JACK through the host commands, ALSA shared and exclusive, and SDL. SelectDevice turns
 * an API name into a code, and the matching Select method stops the old device, opens the new one
 * and records rate, block size and open state in atomics that the device callbacks and the render
 * thread also use. The callbacks reach the object through a process-wide pointer, set in the
 * constructor and cleared in the destructor. If the first selection fails, the listed outputs are
 * tried in turn, and the output is disabled when none opens. JACK alone can be selected without
 * starting, so Start must follow in that case.
 */
#include "app/AudioDeviceManager.h"

#include <atomic>

#include "app/ASIOHost.h"
#include "app/CSoundOut.h"
#include "app/WASAPIDeviceList.h"
#include "app/WASAPIRenderer.h"
#include "base/threads/PSemaphore.h"
#include "base/threads/PThread.h"
#include "base/threads/SystemTime.h"
#include "platform/JackClient.h"
#include "platform/MessageBox.h"

namespace {

// The device layers call the fill callbacks without context; they find the manager here.
std::atomic<AudioDeviceManager*> gCurrentManager{nullptr};

// Stands in when a device reports no rate, and is also the upper bound for a remembered JACK
// buffer size in SelectJACK.
constexpr int32_t kDefaultRate = 48000;
// At the default rate this is 480 / 48000 = 10 ms. ReconfigureASIO also falls back to it when a
// computed size is out of bounds.
constexpr int32_t kDisabledBlockFrames = 480;
// Lets a device settle after it was opened and before it is stopped.
constexpr int64_t kSettleMicroseconds = 200000;

const char* const kErrorTitle = "ALSA Error";
const char* const kSDLErrorTitle = "SDL Audio Error";
constexpr int kSDLBuffers = 3;
// SelectJACK remembers a server size only within these two bounds, both included. ReconfigureASIO
// replaces a request outside them.
constexpr int kMinASIOBufferFrames = 24;
constexpr int kMaxASIOBufferFrames = 12000;
// A stored rate below this is not used to turn a latency into frames; ReconfigureASIO takes the
// default rate instead.
constexpr int kMinASIORate = 24000;

// The host takes pointers and functions through its integer argument.
int HostCommand(int command, intptr_t n = 0, void* p = nullptr) {
    return ASIOHostCommand(command, n, p);
}

// The selector travels in the pointer argument with n at 0, which makes this a query; a size
// passed in n with no pointer is a request to set it.
int HostBufferSize(int selector) {
    return HostCommand(kASIOBufferSize, 0,
                       reinterpret_cast<void*>(static_cast<intptr_t>(selector)));
}

// The rate stays 0 if the host writes nothing, and callers replace a result that is not positive
// with kDefaultRate. The cast drops any fraction.
int HostRate() {
    float rate = 0.0f;
    HostCommand(kASIOSampleRate, 0, &rate);
    return static_cast<int>(rate);
}

// Each pair takes two neighbouring bits: pair 0 gives mask 3 (channels 0 and 1), pair 2 gives 3 <<
// 4 = 48 (channels 4 and 5). The pair must already be range-checked, as SelectJACK does, because a
// shift past the word's width is undefined.
void SelectOutputPair(int pair) {
    const uintptr_t mask = uintptr_t{3} << (2 * pair);
    HostCommand(kASIOChannelMasks, 0, reinterpret_cast<void*>(mask));
}

// Statuses without a case of their own, including the kWASAPIFailed that SelectALSA uses when
// there is no renderer, get the general text.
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
    : sound_out_(std::make_unique<CSoundOut>(16)),
      wasapi_devices_(std::make_unique<WASAPIDeviceList>()),
      render_semaphore_(std::make_unique<PSemaphore>()),
      fifo_(128000, 256000, 8) {
    fifo_.SetJoinFade(kJoinFadeFrames);
    // Published last, when the FIFO and semaphore that the callbacks use exist. A manager built
    // later takes over the pointer.
    gCurrentManager.store(this);
}

// The stop flag goes up first so that the render loop ends at its next check. The devices are
// closed next, and the render thread is joined while the FIFO and semaphore it uses still exist.
AudioDeviceManager::~AudioDeviceManager() {
    render_stop_.store(true);
    Stop();
    if (open_.load() && api_code_.load() == kAudioApiASIO) {
        HostCommand(kASIOUnload);
        HostCommand(kASIOExit);
    }
    sound_out_->Close();
    // The device list may still hold a stream after a switch that left nothing open.
    wasapi_devices_->Stop();
    StopRenderThread();
    AudioDeviceManager* self = this;
    // Clears the pointer only if it still names this object, so a manager created later stays
    // current. A failed exchange writes the other pointer into self, hence the local copy.
    gCurrentManager.compare_exchange_strong(self, nullptr);
}

AudioDeviceManager* AudioDeviceManager::Current() {
    return gCurrentManager.load();
}

// Returns the number of drivers found. JACK counts as available only if there is at least one, and
// that decides whether ListApis offers it.
int AudioDeviceManager::InitASIO(void* window_handle) {
    window_handle_ = window_handle;
    asio_available_ = false;
    HostCommand(kASIOInit, reinterpret_cast<intptr_t>(&ASIOCallback), window_handle);
    asio_driver_count_ = HostCommand(kASIODriverCount);
    asio_available_ = asio_driver_count_ > 0;
    // Kept because a later SelectJACK that finds no server has no fresh error of its own to
    // report.
    ReadJackFailure(&jack_probe_failure_);
    jack_refused_ = !asio_available_ && HostCommand(kASIODriverFailure) == platform::kJackRefused;
    return asio_driver_count_;
}

void AudioDeviceManager::ReadJackFailure(PString* into) {
    // Zeroed, so the result is an empty string if the host has no text to write.
    char text[kASIOFailureLength] = {};
    HostCommand(kASIODriverFailure, 0, text);
    *into = text;
}

// JACK is listed only when available, so the indices shift: SDL is 3 with JACK and 2 without. An
// index is therefore valid only against the current list and must be turned into a code or name
// through it. The order is also the order in which SelectFallback tries the outputs.
int AudioDeviceManager::ListApis(ApiEntry (&apis)[4]) const {
    int n = 0;
    if (asio_available_) apis[n++] = {"JACK", kAudioApiASIO};
    apis[n++] = {"ALSA Shared Mode", kAudioApiShared};
    apis[n++] = {"ALSA Exclusive Mode", kAudioApiExclusive};
    apis[n++] = {"SDL Audio", kAudioApiMME};
    return n;
}

// Accepts each name that ListApis gives and "Audio Disabled" from GetCurrentSelection, so a
// reported selection can be passed back in. "Default API" and "N/A" match nothing and give 0.
int32_t AudioDeviceManager::ApiCodeForName(const PString& name) {
    if (name == "None" || name == "Audio Disabled") return kAudioApiDisabled;
    // Settings written by the Windows build name the same outputs.
    if (name == "JACK" || name == "ASIO") return kAudioApiASIO;
    if (name == "SDL Audio" || name == "Windows MME") return kAudioApiMME;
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
        case kAudioApiMME:
            return CSoundOut::GetDeviceCount();
        case kAudioApiShared:
        case kAudioApiExclusive:
            return wasapi_devices_->GetRenderDeviceCount(apis[api_index].code == kAudioApiShared);
        default:
            return 0;
    }
}

// The JACK name lies in asio_driver_name_, which the next such query and FindASIODriver overwrite,
// so a caller that keeps the text must copy it.
const char* AudioDeviceManager::GetDeviceName(int api_index, int device_index) const {
    ApiEntry apis[4];
    int n = ListApis(apis);
    if (api_index < 0 || api_index >= n) return nullptr;
    int32_t code = apis[api_index].code;
    if (device_index < 0 || device_index >= GetDeviceCount(api_index)) return nullptr;
    if (code == kAudioApiASIO) {
        HostCommand(kASIODriverName, device_index, asio_driver_name_);
        return asio_driver_name_;
    }
    if (code == kAudioApiMME) return sound_out_->GetDeviceName(device_index);
    return wasapi_devices_->GetRenderDeviceName(device_index, code == kAudioApiShared);
}

bool AudioDeviceManager::IsDeviceUsable(int api_index, int device_index) const {
    return device_index >= 0 && device_index < GetDeviceCount(api_index);
}

// Leaves open_ and api_code_ as they were; callers clear open_ themselves before they open the
// next device. With nothing open it returns at once, without the settling delay.
void AudioDeviceManager::StopCurrentDevice() {
    if (!open_.load()) return;
    SleepMicroseconds(kSettleMicroseconds);
    Stop();
    if (api_code_.load() == kAudioApiASIO) HostCommand(kASIOUnload);
    // The next output starts with the stream running; no callback runs now.
    idle_.store(false);
    idle_frames_ = 0;
    // The new stream has to write its own run of silence before ReadyToIdle can let it go idle.
    silent_run_frames_.store(0);
}

// Stops no device, so whatever was open must be stopped first. Rate and block size are left at
// usable values, not 0.
void AudioDeviceManager::Disable() {
    sample_rate_.store(kDefaultRate);
    block_size_.store(kDisabledBlockFrames);
    open_.store(false);
    api_code_.store(kAudioApiDisabled);
}

// Returns 0 when the requested output opened or was disabled, else -1. A fallback that succeeds
// does not change the -1: the caller learns that its own choice failed and can read from
// GetCurrentSelection what is in use.
int AudioDeviceManager::SelectDevice(const PString& api_name, const PString& device_name, int rate,
                                     int latency_ms, int asio_channel_pair, bool start_asio) {
    // Read before any attempt, because a failed ALSA or JACK attempt already stores its own API
    // code.
    const bool first_selection = api_code_.load() == kAudioApiNone && !open_.load();
    int result = -1;
    failure_ = "";
    selection_failure_ = "";
    switch (ApiCodeForName(api_name)) {
        case kAudioApiDisabled:
            StopCurrentDevice();
            Disable();
            return 0;
        case kAudioApiASIO:
            result = SelectJACK(device_name, rate, latency_ms, asio_channel_pair, start_asio);
            break;
        case kAudioApiMME:
            result = SelectSDL(device_name, rate, latency_ms, true);
            break;
        case kAudioApiShared:
            result = SelectALSA(device_name, rate, latency_ms, true, true);
            break;
        case kAudioApiExclusive:
            result = SelectALSA(device_name, rate, latency_ms, false, true);
            break;
        default:
            // Unknown names: nothing changes.
            break;
    }
    // The fallback's own failures are not what the caller asked about.
    selection_failure_ = result != 0 ? failure_ : PString();
    // An unknown name gets here as well, with result still -1, so as a first selection it also
    // ends in the fallback. Later failures leave the output closed or unchanged and try nothing
    // else.
    if (result != 0 && first_selection && !open_.load()) SelectFallback(rate, latency_ms);
    return result;
}

// Both ALSA modes share this path. Unlike SelectJACK, it stops the current output before it knows
// whether the new one exists, so a failure leaves nothing open.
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
        failure_ = renderer ? renderer->Failure().c_str() : "no such device";
        if (show_errors) platform::ShowMessageBox(kErrorTitle, StatusText(status));
        // A device that did not start is not an open output.
        wasapi_devices_->Stop();
        // The code of the failed mode is kept, so GetCurrentSelection names that mode while open_
        // stays false.
        api_code_.store(code);
        sample_rate_.store(kDefaultRate);
        block_size_.store(0);
        return -1;
    }
    const int32_t stream_rate = wasapi_devices_->GetStreamFormat().rate;
    sample_rate_.store(stream_rate > 0 ? stream_rate : kDefaultRate);
    // The size the device really got, not one computed from latency_ms. SetBlockSizeFor limits it
    // to kMaxBlockFrames.
    SetBlockSizeFor(renderer->GetBufferSize());
    wasapi_device_name_ = name;
    api_code_.store(code);
    open_.store(true);
    SleepMicroseconds(kSettleMicroseconds);
    return 0;
}

// The first output that opens wins, with no message boxes for those that do not. JACK is opened on
// its first channel pair but not started.
void AudioDeviceManager::SelectFallback(int rate, int latency_ms) {
    ApiEntry apis[4];
    int n = ListApis(apis);
    for (int i = 0; i < n; ++i) {
        if (apis[i].code == kAudioApiASIO) {
            if (SelectJACK(PString(), rate, latency_ms, 0, false) == 0) return;
            continue;
        }
        if (apis[i].code == kAudioApiMME) {
            if (SelectSDL(PString(), rate, latency_ms, false) == 0) return;
            continue;
        }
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
            api_name = "JACK";
            device_name = asio_driver_name_;
            break;
        case kAudioApiMME:
            api_name = "SDL Audio";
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

// Follows SelectALSA's rule for an empty name, so a message can name the device that was really
// tried. For other outputs an empty name stays empty.
PString AudioDeviceManager::TriedDeviceName(const PString& api_name,
                                            const PString& device_name) const {
    const int32_t code = ApiCodeForName(api_name);
    if (!device_name.IsEmpty() || (code != kAudioApiShared && code != kAudioApiExclusive)) {
        return device_name;
    }
    const char* first = wasapi_devices_->GetRenderDeviceName(0, code == kAudioApiShared);
    return first != nullptr ? PString(first) : PString();
}

// True for the outputs whose Select method shows a message box itself. A JACK failure only fills
// the failure text, so the caller has to show it.
bool AudioDeviceManager::ShowsOwnFailure(const PString& api_name) {
    const int32_t code = ApiCodeForName(api_name);
    return code == kAudioApiMME || code == kAudioApiShared || code == kAudioApiExclusive;
}

// Restarts the host to apply a new rate or buffer size; a value of 0 or less leaves that setting
// alone. With another output selected it does nothing and returns 0.
int AudioDeviceManager::ReconfigureASIO(int rate, int latency_ms) {
    if (api_code_.load() != kAudioApiASIO) return 0;
    // Raised before the host stops, so that a cycle still arriving returns from ASIOCallback
    // without touching the FIFO.
    asio_stopping_.store(true);
    HostCommand(kASIOStop);
    HostCommand(kASIOUnload);
    HostCommand(kASIOExit);
    HostCommand(kASIOInit, reinterpret_cast<intptr_t>(&ASIOCallback), window_handle_);
    // Selected again because the host was shut down and initialised anew just before.
    SelectOutputPair(asio_channel_pair_);
    if (rate > 0) {
        HostCommand(kASIOSampleRate, rate);
        asio_rate_ = rate;
    }
    if (latency_ms > 0) {
        if (asio_rate_ < kMinASIORate) asio_rate_ = kDefaultRate;
        // For example, 48000 * 10 / 1000 = 480 frames for 10 ms. With a granularity of 64 the
        // rounding below makes it 448, and a minimum of 512 would then raise it to 512.
        int frames = asio_rate_ * latency_ms / 1000;
        const int granularity = HostBufferSize(kASIOSizeGranularity);
        const int minimum = HostBufferSize(kASIOSizeMinimum);
        const int maximum = HostBufferSize(kASIOSizeMaximum);
        if (granularity > 0) frames = frames / granularity * granularity;
        if (minimum > 0 && frames < minimum) frames = minimum;
        if (maximum > 0 && frames > maximum) frames = maximum;
        // Catches results the host's own limits let through, such as 0 frames when it reports no
        // minimum.
        if (frames < kMinASIOBufferFrames || frames > kMaxASIOBufferFrames)
            frames = kDisabledBlockFrames;
        HostCommand(kASIOBufferSize, frames);
    }
    // The server may be gone since: then nothing is open.
    if (HostCommand(kASIOLoad, asio_driver_index_) != 0) {
        open_.store(false);
        block_size_.store(0);
        return -1;
    }
    const int server_rate = HostRate();
    sample_rate_.store(server_rate > 0 ? server_rate : kDefaultRate);
    // The server's rate replaces the requested one, so the next latency is converted at the rate
    // that really runs.
    asio_rate_ = sample_rate_.load();
    // The server's size, whatever was asked: it is the size of every cycle.
    previous_asio_buffer_size_ = HostBufferSize(kASIOSizeCurrent);
    SetBlockSizeFor(previous_asio_buffer_size_);
    // Lowered before the start, since ASIOCallback leaves the outputs unfilled while the flag is
    // up.
    asio_stopping_.store(false);
    HostCommand(kASIOStart);
    return 0;
}

int AudioDeviceManager::ShowASIOControlPanel() {
    if (asio_available_ && open_.load() && api_code_.load() == kAudioApiASIO) {
        HostCommand(kASIOControlPanel);
    }
    return 0;
}

// Returns the driver's index, or -1. An empty name takes the first driver whose name can be read.
// The match stays in asio_driver_name_, which GetCurrentSelection reports as the device.
int AudioDeviceManager::FindASIODriver(const PString& device_name) {
    if (!asio_available_) return -1;
    for (int i = 0; i < asio_driver_count_; ++i) {
        if (HostCommand(kASIODriverName, i, asio_driver_name_) != 0) continue;
        if (device_name.IsEmpty() || device_name == asio_driver_name_) return i;
    }
    return -1;
}

int AudioDeviceManager::SelectJACK(const PString& device_name, int rate, int latency_ms,
                                   int channel_pair, bool start) {
    // A pair past the 32 channels a mask holds names no channel.
    if (channel_pair < 0 || channel_pair >= kMaxChannelPairs) return -1;
    // Looked up before anything is stopped, so a wrong pair or an unknown name leaves the current
    // output playing.
    const int driver = FindASIODriver(device_name);
    if (driver < 0) {
        // No server listed: the probe said why.
        if (!asio_available_) failure_ = jack_probe_failure_;
        return -1;
    }
    StopCurrentDevice();
    open_.store(false);
    SelectOutputPair(channel_pair);
    asio_channel_pair_ = channel_pair;
    asio_driver_index_ = driver;
    if (rate > 0) HostCommand(kASIOSampleRate, rate);
    // latency_ms only decides whether a size is requested at all; the size itself is the one
    // remembered from an earlier load. Converting milliseconds to frames is left to
    // ReconfigureASIO.
    if (latency_ms > 0 && previous_asio_buffer_size_ >= 1 &&
        previous_asio_buffer_size_ < kDefaultRate) {
        HostCommand(kASIOBufferSize, previous_asio_buffer_size_);
    }
    // Stored before SetBlockSizeFor below, which shortens the join fade to at most half a block
    // only when the code is JACK's. With 64-frame cycles the fade is then 32 frames at most.
    api_code_.store(kAudioApiASIO);
    // A server that went away since it was listed: nothing is open, and the caller says so.
    if (HostCommand(kASIOLoad, driver) != 0) {
        ReadJackFailure(&failure_);
        sample_rate_.store(kDefaultRate);
        block_size_.store(0);
        return -1;
    }
    const int server_rate = HostRate();
    sample_rate_.store(server_rate > 0 ? server_rate : kDefaultRate);
    asio_rate_ = sample_rate_.load();
    // No cycle has reached the fill yet: the first is no change of the server's size.
    last_cycle_frames_.store(0);
    // The block is the server's cycle, whatever its size.
    const int frames = HostBufferSize(kASIOSizeCurrent);
    SetBlockSizeFor(frames);
    // A size outside the bounds is still used for this stream but not remembered as a request for
    // the next one.
    if (frames >= kMinASIOBufferFrames && frames <= kMaxASIOBufferFrames) {
        previous_asio_buffer_size_ = frames;
    }
    // Without start the client is loaded and counts as open, but runs no cycles until Start is
    // called.
    if (start) {
        asio_stopping_.store(false);
        HostCommand(kASIOStart);
    }
    open_.store(true);
    SleepMicroseconds(kSettleMicroseconds);
    return 0;
}

// Asks for the device by name, rate and latency, then reads back what was really opened, since any
// of these may differ from the request.
int AudioDeviceManager::SelectSDL(const PString& device_name, int rate, int latency_ms,
                                  bool show_errors) {
    StopCurrentDevice();
    open_.store(false);
    if (sound_out_->Open(device_name.String(), rate, latency_ms, InterleavedCallback,
                         kSDLBuffers) != 0) {
        if (show_errors) {
            platform::ShowMessageBox(
                kSDLErrorTitle,
                PString::Format("Failed to initialize '%s'", device_name.String()).String());
        }
        // No device answered, so the requested rate is the best value to report; the block size of
        // 0 marks that there is no stream.
        sample_rate_.store(rate > 0 ? rate : kDefaultRate);
        block_size_.store(0);
        mme_device_name_ = device_name;
        return -1;
    }
    sample_rate_.store(sound_out_->GetOpenedRate());
    SetBlockSizeFor(sound_out_->GetFramesPerBuffer());
    mme_device_name_ = sound_out_->GetOpenedDeviceName();
    api_code_.store(kAudioApiMME);
    open_.store(true);
    SleepMicroseconds(kSettleMicroseconds);
    return 0;
}

// Only JACK needs this step; for the other outputs it just reports whether one is open. Returns -1
// when nothing is open.
int AudioDeviceManager::Start() {
    if (!open_.load()) return -1;
    if (api_code_.load() == kAudioApiASIO) {
        asio_stopping_.store(false);
        HostCommand(kASIOStart);
    }
    return 0;
}

// Does not clear open_, so a stopped JACK client, which stays loaded, can be started again with
// Start. The ALSA and SDL streams are closed here and have to be selected anew.
void AudioDeviceManager::Stop() {
    if (!open_.load()) return;
    switch (api_code_.load()) {
        case kAudioApiShared:
        case kAudioApiExclusive:
            wasapi_devices_->Stop();
            break;
        case kAudioApiMME:
            sound_out_->Reset();
            sound_out_->Close();
            break;
        case kAudioApiASIO:
            asio_stopping_.store(true);
            HostCommand(kASIOStop);
            break;
        default:
            break;
    }
}
