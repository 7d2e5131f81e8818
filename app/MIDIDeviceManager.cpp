/*
 * Runs one MIDI source at a time, a sequencer port or the JACK port, and passes its messages to
 * installed hooks. Opening a different source first closes whatever is open. Messages arrive on
 * the sources' threads, go through Normalise and reach a hook loaded from an atomic, while
 * hooks_running_ counts the calls in progress so that ClearInputHook can wait for them. The device
 * id and the open flag are plain fields without a lock, unlike the hooks.
 */
#include "app/MIDIDeviceManager.h"

#include <mutex>
#include <thread>
#include <vector>

#include "app/ASIOHost.h"
#include "app/JackMIDIInput.h"
#include "platform/MidiSequencerInput.h"

namespace {

std::mutex gInstanceLock;
MIDIDeviceManager* gInstance = nullptr;

}  // namespace

MIDIDeviceManager* MIDIDeviceManager::Instance() {
    std::lock_guard<std::mutex> guard(gInstanceLock);
    if (!gInstance) gInstance = new MIDIDeviceManager();
    return gInstance;
}

MIDIDeviceManager::MIDIDeviceManager()
    : input_(std::make_unique<platform::MidiSequencerInput>()),
      jack_(std::make_unique<JackMIDIInput>()) {}

MIDIDeviceManager::~MIDIDeviceManager() {
    // Closed before the lock is taken: a callback without an instance takes the same lock, so
    // waiting for an input thread while holding it could deadlock.
    CloseInput();
    std::lock_guard<std::mutex> guard(gInstanceLock);
    if (gInstance == this) gInstance = nullptr;
}

void MIDIDeviceManager::CloseInput() {
    // Both sources are closed without asking which one is open; the JACK input's Stop returns at
    // once when it has no thread.
    input_->Close();
    jack_->Stop();
    input_device_id_ = -1;
    input_open_ = false;
}

int MIDIDeviceManager::ListInputs(TObjectList<MIDIDevice*>& list) {
    std::vector<platform::MidiInputPort> ports = platform::ListMidiInputPorts();
    for (size_t i = 0; i < ports.size(); ++i) {
        auto* device = new MIDIDevice;
        device->id = static_cast<int32_t>(i);
        device->name = ports[i].name.c_str();
        list.AddItem(device);
    }
    // After the sequencer's, so that a first start still plays from a keyboard there.
    if (JackPortExists()) {
        auto* device = new MIDIDevice;
        // Ids count from 0 whatever the list already held. With three sequencer ports they are 0
        // to 2 and the JACK port is 3, the same index OpenInput hands to OpenJackInput.
        device->id = static_cast<int32_t>(ports.size());
        device->name = JackMIDIInput::kName;
        list.AddItem(device);
    }
    return list.CountItems();
}

bool MIDIDeviceManager::JackPortExists() {
    char name[kASIOPortNameLength] = {};
    return ASIOHostCommand(kASIOMidiPortName, 0, name) == 0;
}

int MIDIDeviceManager::OpenJackInput(int32_t index) {
    if (jack_->IsRunning()) {
        // Only the index is renewed, since the number of sequencer ports may have changed; the
        // thread and its waiting messages are left alone.
        input_device_id_ = index;
        return 0;
    }
    CloseInput();
    // The previous input is already closed here, so a failed start leaves none open.
    if (jack_->Start(JackSoundCallback, JackFollowCallback, this) != 0) return -1;
    input_device_id_ = index;
    input_open_ = true;
    return 0;
}

int MIDIDeviceManager::OpenInput(const char* name) {
    PString wanted(name);
    if (wanted.IsEmpty() || wanted == "None") {
        CloseInput();
        return 0;
    }
    std::vector<platform::MidiInputPort> ports = platform::ListMidiInputPorts();
    // The port exists only while the output is JACK; chosen, it stays open across
    // changes of the output and delivers whenever the port is there again.
    if (wanted == JackMIDIInput::kName) {
        if (!jack_->IsRunning() && !JackPortExists()) return -1;
        return OpenJackInput(static_cast<int32_t>(ports.size()));
    }
    int index = -1;
    for (size_t i = 0; i < ports.size(); ++i) {
        // With equal names the first port in the list wins.
        if (wanted == ports[i].name.c_str()) {
            index = static_cast<int>(i);
            break;
        }
    }
    // An unknown name returns before CloseInput, so the current input keeps running.
    if (index < 0) return -1;
    const platform::MidiInputPort& port = ports[static_cast<size_t>(index)];
    if (input_open_ && !jack_->IsRunning()) {
        // The same port stays open; positions in the list move as devices come and go.
        if (input_->Port().client == port.client && input_->Port().port == port.port) return 0;
    }
    CloseInput();
    if (input_->Open(port, InputCallback, this) != 0 || input_->Start() != 0) {
        // Undoes an Open whose Start failed.
        CloseInput();
        return -1;
    }
    input_device_id_ = index;
    input_open_ = true;
    return 0;
}

void MIDIDeviceManager::SetInputHook(MIDIDeviceInputHook function, void* context) {
    input_hook_context_.store(context);
    input_hook_.store(function);
}

void MIDIDeviceManager::SetJackHooks(MIDIDeviceSoundHook sound, MIDIDeviceInputHook follow) {
    // The follow hook goes in first: once the sound hook accepts a message, JackFollowCallback
    // hands it to the follow hook alone, and it would be lost there if that were still null.
    // ClearInputHook removes them in the opposite order for the same reason.
    jack_follow_hook_.store(follow);
    jack_sound_hook_.store(sound);
}

// Must not be called from inside a hook, because that call is itself counted and the wait would
// never end.
void MIDIDeviceManager::ClearInputHook() {
    jack_sound_hook_.store(nullptr);
    jack_follow_hook_.store(nullptr);
    input_hook_.store(nullptr);
    // A message already on its way may still be using the old hook and its context.
    while (hooks_running_.load() != 0) std::this_thread::yield();
    input_hook_context_.store(nullptr);
}

void MIDIDeviceManager::InputCallback(void* instance, uint32_t word) {
    TimedInputCallback(instance, word, 0);
}

bool MIDIDeviceManager::Normalise(uint32_t* word) {
    const uint32_t status = *word & 0xFF;
    if (status >= 0xF0) return false;  // system messages, clock and active sensing included
    // A note on with velocity 0 is a note off on the same channel.
    if ((status & 0xF0) == 0x90 && ((*word >> 16) & 0xFF) == 0) *word = (*word & ~0xF0u) | 0x80u;
    return true;
}

void MIDIDeviceManager::CallHook(const std::atomic<MIDIDeviceInputHook>& hook, uint32_t word,
                                 uint64_t time) {
    // Counted before the hook is loaded: a call that ClearInputHook does not see in the count can
    // then only load the cleared hook.
    hooks_running_.fetch_add(1);
    if (MIDIDeviceInputHook function = hook.load()) {
        function(input_hook_context_.load(), word, time);
    }
    hooks_running_.fetch_sub(1);
}

void MIDIDeviceManager::TimedInputCallback(void* instance, uint32_t word, uint64_t time) {
    if (!Normalise(&word)) return;
    auto* self = static_cast<MIDIDeviceManager*>(instance);
    if (!self) {
        // The lock covers only the reading of the pointer and is released before the hook runs.
        std::lock_guard<std::mutex> guard(gInstanceLock);
        self = gInstance;
    }
    if (self) self->CallHook(self->input_hook_, word, time);
}

bool MIDIDeviceManager::JackSoundCallback(void* instance, uint32_t word, uint64_t time) {
    auto* self = static_cast<MIDIDeviceManager*>(instance);
    if (!self || !Normalise(&word)) return false;
    // Counted here in the same order as in CallHook, which cannot be used because it takes another
    // hook type and returns no answer.
    self->hooks_running_.fetch_add(1);
    bool sounded = false;
    if (MIDIDeviceSoundHook sound = self->jack_sound_hook_.load()) {
        sounded = sound(self->input_hook_context_.load(), word, time);
    }
    self->hooks_running_.fetch_sub(1);
    return sounded;
}

void MIDIDeviceManager::JackFollowCallback(void* instance, uint32_t word, uint64_t time,
                                           bool sounded) {
    auto* self = static_cast<MIDIDeviceManager*>(instance);
    // Normalised a second time because JackSoundCallback changed only its own copy of the word;
    // the ring holds the word as it was packed.
    if (!self || !Normalise(&word)) return;
    self->CallHook(sounded ? self->jack_follow_hook_ : self->input_hook_, word, time);
}
