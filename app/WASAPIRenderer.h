#pragma once
// WASAPIRenderer: one endpoint held open, and the output thread that asks the device
// list's fill callback for one period of 16-bit stereo frames at a time.

#include <atomic>
#include <cstdint>
#include <string>

#include "app/WASAPIDeviceList.h"
#include "platform/PcmOutput.h"

// Renderer status.
constexpr int32_t kWASAPIOk = 0;
constexpr int32_t kWASAPIFailed = -1;
constexpr int32_t kWASAPIExclusiveNotAllowed = -10;
constexpr int32_t kWASAPIDeviceInUse = -11;
constexpr int32_t kWASAPIBufferNotAligned = -12;
constexpr int32_t kWASAPIBufferError = -13;
constexpr int32_t kWASAPIBufferTooLarge = -14;
constexpr int32_t kWASAPIBufferSizeError = -15;

class WASAPIRenderer {
public:
    // Takes the endpoint; a busy one gives kWASAPIDeviceInUse, a missing one kWASAPIFailed.
    WASAPIRenderer(int32_t endpoint_id, bool shared, WASAPIDeviceList* list);
    ~WASAPIRenderer();
    WASAPIRenderer(const WASAPIRenderer&) = delete;
    WASAPIRenderer& operator=(const WASAPIRenderer&) = delete;

    const char* GetDeviceName() const { return endpoint_.name.String(); }
    const char* GetEndpointId() const { return endpoint_.endpoint_id.String(); }
    stFormat GetFormat() const { return {endpoint_.rate, endpoint_.channels, endpoint_.bits}; }
    stFormat GetCurrentFormat() const { return GetFormat(); }
    // Only 16-bit stereo is played; other formats answer -1 and the current one stays.
    int SetFormat(const stFormat& format);
    // Frames per fill call asked of an exclusive stream; 0 means the default period.
    void SetBufferFrames(int frames);
    // Frames per fill call of the running stream; 0 when not started.
    int GetBufferSize() const { return buffer_frames_; }
    void SetVolume(float volume) { volume_ = volume; }
    float GetVolume() const { return volume_; }

    // Configures the stream and starts the output thread; the status tells the outcome.
    int32_t Start();
    // Ends the output thread; the endpoint stays held.
    void Stop();

    int32_t GetStatus() const { return status_; }
    // Why the endpoint did not open or start, in the words of the failing call; empty
    // while nothing failed.
    const std::string& Failure() const { return failure_; }
    bool IsRunning() const { return running_.load(); }
    bool IsShared() const { return shared_; }

private:
    static void Fill(void* context, int16_t* samples, int frames);

    WASAPIDeviceList* list_;
    bool shared_;
    int32_t status_ = kWASAPIFailed;
    std::string failure_;
    int32_t buffer_frames_ = 0;
    device_info endpoint_;
    float volume_ = 1.0f;
    std::atomic<bool> running_{false};
    platform::PcmOutput output_;
};
