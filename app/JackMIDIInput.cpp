#include "app/JackMIDIInput.h"

#include "app/ASIOHost.h"
#include "app/AudioDeviceManager.h"
#include "base/threads/PThread.h"
#include "platform/Futex.h"

namespace {

// What sounds does not wait for this thread, but the render thread may wait for a lock
// that it holds (the controllers' note hooks take the controller roster's): real-time
// where the system grants it, as the render thread is, so that no busy thread of normal
// priority keeps it from letting go.
constexpr int32_t kFollowPriority = 120;

// Data bytes a channel message of this status carries.
size_t DataBytes(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

}  // namespace

JackMIDIInput::JackMIDIInput() : ring_(std::make_unique<Entry[]>(kCapacity)) {}

JackMIDIInput::~JackMIDIInput() {
    Stop();
}

uint32_t JackMIDIInput::PackEvent(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size == 0) return 0;
    const uint8_t status = bytes[0];
    // JACK events are whole messages with their status; system messages (and system
    // exclusive) carry nothing the engine plays.
    if (status < 0x80 || status >= 0xF0) return 0;
    const size_t data = DataBytes(status);
    if (size < 1 + data) return 0;
    uint32_t word = status;
    for (size_t i = 1; i <= data; ++i) {
        if (bytes[i] >= 0x80) return 0;
        word |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return word;
}

void JackMIDIInput::Receive(void* input, const uint8_t* bytes, size_t size, int frame) {
    auto* self = static_cast<JackMIDIInput*>(input);
    const uint32_t word = PackEvent(bytes, size);
    if (self == nullptr || word == 0) return;
    // The block this cycle's fill asks for starts there: it is rendered after this call.
    AudioDeviceManager* audio = AudioDeviceManager::Current();
    const uint64_t start = audio != nullptr ? audio->CycleBlockPosition() : 0;
    const uint64_t time = start + static_cast<uint64_t>(frame < 0 ? 0 : frame);
    const bool sounded = self->sound_ != nullptr && self->sound_(self->context_, word, time);
    const uint32_t at = self->write_.load(std::memory_order_relaxed);
    if (at - self->read_.load(std::memory_order_acquire) >= kCapacity) {
        self->dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    self->ring_[at & (kCapacity - 1)] = Entry{word, sounded, time};
    self->write_.store(at + 1, std::memory_order_release);
    self->signal_.fetch_add(1, std::memory_order_release);
    platform::FutexWakeAll(&self->signal_);
}

int32_t JackMIDIInput::Start(MIDITimedSoundFunction sound, MIDITimedFollowFunction follow,
                             void* context) {
    if (thread_ != nullptr) return 0;
    sound_ = sound;
    follow_ = follow;
    context_ = context;
    stop_.store(false);
    read_.store(write_.load());
    thread_ = std::make_unique<PThread>("JackMIDIIn", ThreadMain, kFollowPriority, this);
    if (thread_->Resume() != 0) {
        thread_.reset();
        return -1;
    }
    ASIOHostCommand(kASIOMidiSink, reinterpret_cast<intptr_t>(&Receive), this);
    return 0;
}

void JackMIDIInput::Stop() {
    if (thread_ == nullptr) return;
    // Once the sink is cleared no cycle pushes any more.
    ASIOHostCommand(kASIOMidiSink, 0, nullptr);
    stop_.store(true);
    signal_.fetch_add(1);
    platform::FutexWakeAll(&signal_);
    thread_->WaitForExit();
    thread_.reset();
}

uint32_t JackMIDIInput::ThreadMain(void* input) {
    static_cast<JackMIDIInput*>(input)->Follow();
    return 0;
}

void JackMIDIInput::Follow() {
    for (;;) {
        const uint32_t seen = signal_.load(std::memory_order_acquire);
        if (stop_.load()) return;
        uint32_t at = read_.load(std::memory_order_relaxed);
        while (at != write_.load(std::memory_order_acquire)) {
            const Entry entry = ring_[at & (kCapacity - 1)];
            read_.store(++at, std::memory_order_release);
            if (follow_ != nullptr) follow_(context_, entry.word, entry.time, entry.sounded);
            if (stop_.load()) return;
        }
        platform::FutexWait(&signal_, seen);
    }
}
