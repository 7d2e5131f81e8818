#pragma once
// MIDIDeviceManager: the process's MIDI input. Lists the input devices (the readable
// ports of the ALSA sequencer, then, while the output is JACK, the MIDI input port of the
// program's JACK client as "JACK MIDI"), opens the one named in the settings, normalises
// each short message and hands it to the input hook that the application installs.
//
// Words are packed short messages: status in bits 0-7, first data byte in bits 8-15,
// second data byte in bits 16-23.

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

namespace platform {
class MidiSequencerInput;
}
class JackMIDIInput;

struct MIDIDevice {
    int32_t id = -1;  // position in the device list
    PString name;
};

// time: the stream position the message is to sound at, 0 for as soon as possible (the
// ALSA sequencer's messages; the JACK port's keep their frame in the cycle).
using MIDIDeviceInputHook = void (*)(void* context, uint32_t word, uint64_t time);
// The JACK port's first half, on the server's real-time thread: queues the message for
// the sounds without a lock, an allocation or a wait; true when it queued something.
using MIDIDeviceSoundHook = bool (*)(void* context, uint32_t word, uint64_t time);

class MIDIDeviceManager {
public:
    // The process's object, made on the first call.
    static MIDIDeviceManager* Instance();
    // Stops the input; a later Instance call makes a new object.
    ~MIDIDeviceManager();
    MIDIDeviceManager(const MIDIDeviceManager&) = delete;
    MIDIDeviceManager& operator=(const MIDIDeviceManager&) = delete;

    // Empty or "None" closes the input. 0 on success or when nothing had to change; -1
    // when no device has that exact name or it cannot be opened.
    int OpenInput(const char* name);
    // Appends one MIDIDevice per input device and returns the list's new count.
    int ListInputs(TObjectList<MIDIDevice*>& list);

    // The context is stored before the function, and the function cleared before the
    // context, so the input thread never sees a function without its context. Clearing
    // returns once no call of the old hook runs, so its context may then be freed.
    void SetInputHook(MIDIDeviceInputHook function, void* context);
    // The JACK port's messages, with the input hook's context: `sound` on the server's
    // thread in the cycle that carries them, then `follow` on the port's own thread for
    // the rest (the hooks, the input state, the editors). A message `sound` did not queue
    // goes to the input hook there instead. Without them the port's messages all take
    // the input hook on the port's thread. Cleared with the input hook.
    void SetJackHooks(MIDIDeviceSoundHook sound, MIDIDeviceInputHook follow);
    void ClearInputHook();

    // Called by the input layer for each short message, on its thread.
    static void InputCallback(void* instance, uint32_t word);
    // The same for a message with the stream position it is to sound at.
    static void TimedInputCallback(void* instance, uint32_t word, uint64_t time);
    // The JACK port's two halves (see SetJackHooks).
    static bool JackSoundCallback(void* instance, uint32_t word, uint64_t time);
    static void JackFollowCallback(void* instance, uint32_t word, uint64_t time, bool sounded);

    int32_t GetInputDeviceId() const { return input_device_id_; }
    bool IsInputOpen() const { return input_open_; }

private:
    MIDIDeviceManager();
    void CloseInput();
    // Whether the JACK client has its MIDI port now (the output is JACK).
    static bool JackPortExists();
    int OpenJackInput(int32_t index);

    int32_t input_device_id_ = -1;
    std::unique_ptr<platform::MidiSequencerInput> input_;
    std::unique_ptr<JackMIDIInput> jack_;
    bool input_open_ = false;
    // A system message is dropped (false); a note on of velocity 0 becomes a note off.
    static bool Normalise(uint32_t* word);
    // Calls the hook, if one is installed, counted in hooks_running_.
    void CallHook(const std::atomic<MIDIDeviceInputHook>& hook, uint32_t word, uint64_t time);

    std::atomic<MIDIDeviceInputHook> input_hook_{nullptr};
    std::atomic<MIDIDeviceSoundHook> jack_sound_hook_{nullptr};
    std::atomic<MIDIDeviceInputHook> jack_follow_hook_{nullptr};
    std::atomic<void*> input_hook_context_{nullptr};
    std::atomic<int32_t> hooks_running_{0};
};
