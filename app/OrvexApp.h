#pragma once
// OrvexApp: the standalone program's application object and the root "app" of its
// settings tree. Its constructor is the program's start-up (engine, last state, MIDI
// input, audio output, render thread, MIDI hook) and its destructor the shutdown (last
// state written, devices stopped, engine freed). Both run on the application looper.
//
// The last state, "laststate" in the data folder's "Settings", is the engine's 'SMgr'
// chunk followed by the current preset's record, which is kept as read and written back.

#include <atomic>
#include <cstdint>

#include "base/attributes/Context.h"
#include "base/chunks/PBuffer.h"
#include "base/geometry/PRect.h"
#include "base/strings/PString.h"
#include "platform/AlsaLibrary.h"
#include "platform/JackClient.h"

class AudioDeviceManager;
class MIDIDeviceManager;
class PMessage;
class SoundManager;

class OrvexApp : public Context {
public:
    explicit OrvexApp(PMessage* settings);
    ~OrvexApp() override;

    // The settings of "app" and of its children into the settings message.
    virtual void SaveAppSettings(PMessage* settings);

    // Body of the "AudioRenderer" thread; its argument is the OrvexApp. 0 when the device
    // manager stops it.
    static int RenderThreadLoop(void* app);
    // The audio output's idle watch: true once the engine moved since its last silent
    // block or the test tone is on; else the engine's clock follows the idle output.
    static bool IdleWatch(void* app, uint64_t quietActivity, uint64_t nextPosition);
    // Installed as the MIDI input hook with the engine as context.
    static void MIDIInputHook(void* context, uint32_t word, uint64_t time);
    // The JACK port's halves of MIDIInputHook: the sounds' part on the server's thread,
    // the rest (the engine's hooks and input state, the editor) on the port's thread.
    static bool MIDISoundHook(void* context, uint32_t word, uint64_t time);
    static void MIDIFollowHook(void* context, uint32_t word, uint64_t time);

    SoundManager* Engine() const { return engine_; }
    AudioDeviceManager* Audio() const { return audio_; }
    const PString& StartupMessages() const { return startupMessages_; }
    // "hostapi" and "audiodevice" as written back after the output was opened.
    const PString& HostApi() const { return hostApi_; }
    const PString& AudioDevice() const { return audioDevice_; }
    const PString& MIDIInputName() const { return midiIn_; }
    // The preset record that followed the engine's chunk in the last state (empty when
    // there was none), and whether the start skipped the last state (Ctrl held).
    const PBuffer& LastPresetRecord() const { return presetRecord_; }
    bool StartedSafe() const { return startedSafe_; }
    // True when the engine's sound is the one the last state held, not the default sound.
    bool SoundFromLastState() const { return soundFromLastState_; }
    // The editor refused the preset record after the engine's chunk (there was none, or it
    // was damaged): the sound stays, but the last state is kept aside as damaged ones are,
    // and the user is told. Nothing without a sound from the last state.
    void KeepRefusedLastState();

    // A last state that cannot be written at destruction is reported by appending its
    // text to failures (which must outlive this object) instead of in a message of its
    // own, so that quitting names everything it could not save in one message.
    void CollectSaveFailures(PString* failures) { saveFailures_ = failures; }

    // "last_window_x/y/width/height": the main window's frame on the screen as it was at
    // the last quit (the left-top of its decoration and the size of its content, as the
    // window is made); the editor side stores it. A first start's frame.
    static constexpr PRect kFirstWindowFrame{50, 50, 1250, 850};
    PRect LastWindowFrame() const;
    void SetLastWindowFrame(PRect frame);
    // The frame as the settings hold it, for the window that opens before the application
    // has read them; kFirstWindowFrame's values where they hold none.
    static PRect StoredWindowFrame(const PMessage& settings);

    // Replaces the rendered output by the 440 Hz test tone while set.
    std::atomic<bool> testTone{false};

private:
    void WriteProcessorReport();
    // "render_threads" held to the machine's hardware threads, with a start-up message
    // when it asks for more: further threads only take turns on the same cores and make
    // rendering slower. The stored value is left as it is.
    int32_t RenderThreadsToStart();
    void LoadLastState();
    void SaveLastState();
    // Moves a last state that could not be used beside the one written at quit and
    // answers where it went; copies kept before move to numbered names, the oldest
    // beyond a few being dropped. Where it cannot be moved (empty answer), nothing is
    // written over it.
    PString KeepDamagedLastState(const PString& path);
    // Stored rates and block lengths that no output takes become the device's own (0),
    // with a start-up message.
    void DropUnusableAudioSettings();
    // MIDI input (AppMIDIInput.cpp).
    void OpenMIDIInput();
    PString FirstKeyboardInput();
    void InstallMIDIHook();
    void RemoveMIDIHook();
    void DeleteMIDIInput();
    void ReportMIDIInputs();
    // Audio output (AppAudioOutput.cpp).
    void OpenAudioOutput();
    int32_t AudioSampleRateInUse() const;
    void StartRenderThread();
    void StartAudioOutput();
    void StopAudioOutput();
    void DeleteAudioOutput();
    void ReportAudioOutput();
    // The ALSA and JACK libraries' own messages (AppLibraryMessages.cpp).
    void LogLibraryMessages();
    void RestoreLibraryMessages();
    void ReportLibraryMessages();

    SoundManager* engine_ = nullptr;
    AudioDeviceManager* audio_ = nullptr;
    MIDIDeviceManager* midi_ = nullptr;
    PString startupMessages_;
    // What the stored audio output tried and why it did not play; empty when it did.
    PString audioFailure_;
    platform::AlsaErrorSink previousAlsaSink_ = nullptr;
    platform::JackMessageSink previousJackSink_ = nullptr;
    // The preset record read after the 'SMgr' chunk of the last state.
    PBuffer presetRecord_;
    bool lastStateKept_ = false;  // the stored last state is left as it is at quit
    bool startedSafe_ = false;
    bool soundFromLastState_ = false;
    PString* saveFailures_ = nullptr;

    float lastWindowWidth_ = kFirstWindowFrame.Width();
    AttributeBinder lastWindowWidthBinder_{this, &lastWindowWidth_, sizeof(float),
                                           "last_window_width", kFirstWindowFrame.Width()};
    float lastWindowHeight_ = kFirstWindowFrame.Height();
    AttributeBinder lastWindowHeightBinder_{this, &lastWindowHeight_, sizeof(float),
                                            "last_window_height", kFirstWindowFrame.Height()};
    float lastWindowX_ = kFirstWindowFrame.left;
    AttributeBinder lastWindowXBinder_{this, &lastWindowX_, sizeof(float), "last_window_x",
                                       kFirstWindowFrame.left};
    float lastWindowY_ = kFirstWindowFrame.top;
    AttributeBinder lastWindowYBinder_{this, &lastWindowY_, sizeof(float), "last_window_y",
                                       kFirstWindowFrame.top};
    int8_t resetUiScheme_ = 1;
    AttributeBinder resetUiSchemeBinder_{this, &resetUiScheme_, sizeof(int8_t),
                                         "v1_5_reset_ui_scheme", static_cast<int8_t>(1)};
    PString midiIn_;
    AttributeBinder midiInBinder_{this, &midiIn_, sizeof(PString), "midiin", ""};
    PString hostApi_;
    AttributeBinder hostApiBinder_{this, &hostApi_, sizeof(PString), "hostapi", ""};
    PString audioDevice_;
    AttributeBinder audioDeviceBinder_{this, &audioDevice_, sizeof(PString), "audiodevice", ""};
    int32_t asioChannelSelection_ = 0;
    AttributeBinder asioChannelSelectionBinder_{this, &asioChannelSelection_, sizeof(int32_t),
                                                "asio_channel_selection", 0};
    int32_t previousASIOBufferSize_ = 0;
    AttributeBinder previousASIOBufferSizeBinder_{this, &previousASIOBufferSize_, sizeof(int32_t),
                                                  "previousASIObuffersize", 0};
    int32_t audioSampleRate_ = 0;
    AttributeBinder audioSampleRateBinder_{this, &audioSampleRate_, sizeof(int32_t),
                                           "audiosamplerate", 0};
    int32_t millisecs_ = 0;
    AttributeBinder millisecsBinder_{this, &millisecs_, sizeof(int32_t), "millisecs", 0};
    // Threads that render voices, the render thread counted; 0: the hardware threads.
    int32_t renderThreads_ = 0;
    AttributeBinder renderThreadsBinder_{this, &renderThreads_, sizeof(int32_t), "render_threads",
                                         0};
    PString storedRenderDriver_;
    AttributeBinder storedRenderDriverBinder_{this, &storedRenderDriver_, sizeof(PString),
                                              "stored_sdl_render_driver", ""};
};

// The process's application object while it exists, else null.
OrvexApp* CurrentOrvexApp();
