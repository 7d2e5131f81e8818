#include "platform/SdlAudioOutput.h"

#include <SDL2/SDL.h>

#include "platform/SdlThreadState.h"

namespace platform {

namespace {

// SDL counts its subsystem starts; each start here is paired with one quit.
// The devices are listed and opened on the program's own threads, and SDL notes on each the
// errors of the drivers it tried.
bool StartAudio() {
    ReleaseSdlThreadStateAtExit();
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void StopAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 384000;
// SDL counts a buffer's frames in 16 bits.
constexpr int kMaxFrames = 32768;

}  // namespace

int CountSdlPlaybackDevices() {
    if (!StartAudio()) return 0;
    int count = SDL_GetNumAudioDevices(0);
    StopAudio();
    return count > 0 ? count : 0;
}

bool SdlPlaybackDeviceName(int index, std::string* name) {
    if (index < 0 || !StartAudio()) return false;
    const char* text =
        index < SDL_GetNumAudioDevices(0) ? SDL_GetAudioDeviceName(index, 0) : nullptr;
    if (text && name) *name = text;
    StopAudio();
    return text != nullptr;
}

SdlAudioOutput::~SdlAudioOutput() {
    Close();
}

int32_t SdlAudioOutput::Open(const char* name, int rate, int frames, SdlAudioPull pull,
                             void* context) {
    Close();
    error_.clear();
    if (!pull || rate < kMinRate || rate > kMaxRate || frames <= 0 || frames > kMaxFrames) {
        error_ = "unsupported stream format";
        return kSdlAudioBadFormat;
    }
    if (!StartAudio()) {
        error_ = SDL_GetError();
        return kSdlAudioFailed;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(frames);
    wanted.callback = pull;
    wanted.userdata = context;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts between this stream and the device.
    SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(name && *name ? name : nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        error_ = SDL_GetError();
        StopAudio();
        return kSdlAudioFailed;
    }
    device_ = device;
    return kSdlAudioOk;
}

void SdlAudioOutput::Start() {
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioOutput::Pause() {
    // Takes the device's lock, so a pull in progress ends first.
    if (device_) SDL_PauseAudioDevice(device_, 1);
}

void SdlAudioOutput::Close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    StopAudio();
}

}  // namespace platform
