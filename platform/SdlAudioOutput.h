#pragma once
// SDL's audio output: the playback devices of SDL's audio driver (the desktop's sound
// server, ALSA, or a test driver such as "disk") and one open device that pulls 16-bit
// interleaved stereo from a function on SDL's audio thread. SDL converts the stream to
// whatever the device plays, so every rate and size asked for is the one the puller sees.

#include <cstdint>
#include <string>

namespace platform {

// Playback devices of the current SDL audio driver; 0 when SDL audio cannot start.
int CountSdlPlaybackDevices();
// False when there is no such device.
bool SdlPlaybackDeviceName(int index, std::string* name);

enum SdlAudioStatus : int32_t {
    kSdlAudioOk = 0,
    kSdlAudioFailed = -1,     // SDL audio did not start or refused the device
    kSdlAudioBadFormat = -2,  // rate or size outside what is offered
};

// Fills `length` bytes (whole frames of 4 bytes) at `bytes`; runs on SDL's audio thread.
using SdlAudioPull = void (*)(void* context, uint8_t* bytes, int length);

class SdlAudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput();  // closes
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Null or empty name: the driver's default output. The device starts paused.
    int32_t Open(const char* name, int rate, int frames, SdlAudioPull pull, void* context);
    // Pulls begin.
    void Start();
    // Pulls end; when it returns no pull is running or will run until Start.
    void Pause();
    void Close();

    bool IsOpen() const { return device_ != 0; }
    // SDL's reason for the last failure.
    const std::string& Error() const { return error_; }

private:
    uint32_t device_ = 0;
    std::string error_;
};

}  // namespace platform
