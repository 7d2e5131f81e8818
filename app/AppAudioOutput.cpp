// The application's audio output: opening the output stored in the settings, the render
// thread, and stopping both at shutdown.

#include <string>

#include "app/AudioDeviceManager.h"
#include "app/OrvexApp.h"
#include "base/files/DebugLog.h"
#include "base/messaging/PApplication.h"
#include "platform/Folders.h"
#include "platform/KeyboardState.h"

namespace {

// The start-up message for an output that did not play; it names the device tried.
PString CouldNotSet(const PString& api, const PString& device) {
    if (device.IsEmpty()) {
        return PString::Format("Could not set '%s' audio device: none found\n", api.String());
    }
    return PString::Format("Could not set '%s' audio device '%s'\n", api.String(), device.String());
}

// What an output and the engine can run at; stored values outside leave the choice to the
// device (0).
constexpr int32_t kMinSampleRate = 8000;
constexpr int32_t kMaxSampleRate = 384000;
constexpr int32_t kMaxLatencyMilliseconds = 1000;

}  // namespace

void OrvexApp::DropUnusableAudioSettings() {
    if (audioSampleRate_ != 0 &&
        (audioSampleRate_ < kMinSampleRate || audioSampleRate_ > kMaxSampleRate)) {
        startupMessages_ += PString::Format(
            "Stored sample rate %d Hz cannot be used, the device's own rate is used\n",
            audioSampleRate_);
        audioSampleRate_ = 0;
    }
    if (millisecs_ != 0 && (millisecs_ < 1 || millisecs_ > kMaxLatencyMilliseconds)) {
        startupMessages_ += PString::Format(
            "Stored block length %d ms cannot be used, the device's own block size is used\n",
            millisecs_);
        millisecs_ = 0;
    }
}

void OrvexApp::OpenAudioOutput() {
    audio_ = new AudioDeviceManager();
    audio_->InitASIO(nullptr);
    audio_->SetPreviousASIOBufferSize(previousASIOBufferSize_);
    // Stand in for the audio settings panel, which this build has not got.
    std::string api = platform::GetEnvironment("VORL_AUDIO_API");
    if (!api.empty()) {
        hostApi_ = api.c_str();
        audioDevice_ = platform::GetEnvironment("VORL_AUDIO_DEVICE").c_str();
    }

    if (hostApi_.IsEmpty()) {
        const char* first = audio_->GetApiName(0);
        hostApi_ = first != nullptr ? first : "";
    }
    if ((platform::GetModifierKeys() & platform::kModifierAlt) != 0) {
        hostApi_ = "None";
        startupMessages_ += "Alt key pressed, audio engine was not started\n";
    }

    DropUnusableAudioSettings();
    int result = audio_->SelectDevice(hostApi_, audioDevice_, audioSampleRate_, millisecs_,
                                      asioChannelSelection_, false);
    const bool disabledOnRequest = result == 0 && audio_->GetApiCode() == kAudioApiDisabled;
    // An output that is not open has failed, whatever the selection answered.
    if (result != 0 || (!audio_->IsOpen() && !disabledOnRequest)) {
        const PString tried = audio_->TriedDeviceName(hostApi_, audioDevice_);
        const PString& why = audio_->SelectionFailure();
        if (tried.IsEmpty())
            audioFailure_ = PString::Format("%s has no device", hostApi_.String());
        else if (why.IsEmpty())
            audioFailure_ =
                PString::Format("%s '%s' did not open", hostApi_.String(), tried.String());
        else
            // In the words of the call that failed.
            audioFailure_ = PString::Format("%s '%s' did not open (%s)", hostApi_.String(),
                                            tried.String(), why.String());
        startupMessages_ += CouldNotSet(hostApi_, tried);
    }
    // Written back only for an output in use or audio turned off on purpose: after a
    // failed open the stored choice stays, so the next start tries it again.
    if (audio_->IsOpen() || disabledOnRequest) {
        audio_->GetCurrentSelection(hostApi_, audioDevice_);
    }
}

int32_t OrvexApp::AudioSampleRateInUse() const {
    return audio_->GetSampleRate();
}

void OrvexApp::StartRenderThread() {
    audio_->StartRenderThread(&OrvexApp::RenderThreadLoop, this);
    // While nothing sounds the output plays silence itself and the render thread sleeps.
    audio_->SetIdleWatch(&OrvexApp::IdleWatch, this);
}

void OrvexApp::StartAudioOutput() {
    const bool wasOpen = audio_->IsOpen();
    if (audio_->Start() != 0 && wasOpen) {
        audioFailure_ =
            PString::Format("%s '%s' did not start", hostApi_.String(), audioDevice_.String());
        startupMessages_ += CouldNotSet(hostApi_, audioDevice_);
    }
}

void OrvexApp::StopAudioOutput() {
    if (audio_ == nullptr) return;
    // The watch reads the engine, which goes before the output.
    audio_->SetIdleWatch(nullptr, nullptr);
    audio_->Stop();
    audio_->StopRenderThread();
}

void OrvexApp::DeleteAudioOutput() {
    delete audio_;
    audio_ = nullptr;
}

void OrvexApp::ReportAudioOutput() {
    PString api, device;
    audio_->GetCurrentSelection(api, device);
    // A JACK server that runs but let no client in is not listed: the line says why its
    // user hears another output (once: a failure of JACK asked for says it already).
    const PString refusal = audio_->JackRefusal();
    const bool told =
        std::string(audioFailure_.String()).find(refusal.String()) != std::string::npos;
    const PString jack = refusal.IsEmpty() || told
                             ? PString()
                             : PString::Format("; JACK not used: %s", refusal.String());
    if (!audio_->IsOpen()) {
        // Without a failure the output is off on purpose, and stays off while the settings
        // say so: the line says where, as no settings panel can change it yet.
        if (audioFailure_.IsEmpty()) {
            PApplication* app = PApplication::Current();
            PString settings = app != nullptr ? app->DefaultSettingsFilePath() : "the settings";
            DebugLog(0, nullptr, 0, "Audio output: off (%s is stored in %s)%s", api.String(),
                     settings.String(), jack.String());
        } else {
            DebugLog(0, nullptr, 0, "Audio output: none; %s%s", audioFailure_.String(),
                     jack.String());
        }
        return;
    }
    DebugLog(0, nullptr, 0, "Audio output: %s '%s', %d Hz, %d frames per block%s%s%s", api.String(),
             device.String(), audio_->GetSampleRate(), audio_->GetBlockSize(),
             audioFailure_.IsEmpty() ? "" : "; ", audioFailure_.String(), jack.String());
}
