#pragma once
// JackMIDIInput: the MIDI input port of the program's JACK client ("midi_in", beside the
// audio outputs) as a MIDI input. The server's real-time thread hands each event of a
// cycle here before the cycle's fill, with its frame in the cycle. It is packed into a
// short message and stamped with the stream position it is to sound at: the start of the
// block that this cycle's fill asks the render thread for, plus its frame. On the same
// thread the sound function queues it for the sounds (no lock, no allocation, no wait),
// so it is in the engine before the block it sounds in is rendered: every event of the
// port in the cycle that carried it, in order, at its frame, one cycle after it came.
//
// Then the message goes into a ring allocated once, and a thread of its own
// ("JackMIDIIn", real-time where the system grants it) hands it to the follow function:
// the hooks, the input state, learning and the editors, which may lock and allocate.
// What is heard does not wait for that thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class PThread;

// time: the stream position to sound at (0: as soon as possible). On the server's thread:
// true when the message was queued for the sounds.
using MIDITimedSoundFunction = bool (*)(void* context, uint32_t word, uint64_t time);
// The same message afterwards, on the input's thread; sounded: what the sound function
// answered.
using MIDITimedFollowFunction = void (*)(void* context, uint32_t word, uint64_t time, bool sounded);

class JackMIDIInput {
public:
    // The name the port goes by among the MIDI inputs.
    static constexpr const char* kName = "JACK MIDI";
    // Messages the ring holds for the following thread; beyond them a message still
    // sounds, but is not followed, and is counted.
    static constexpr uint32_t kCapacity = 1024;  // a power of two

    JackMIDIInput();
    ~JackMIDIInput();  // stops
    JackMIDIInput(const JackMIDIInput&) = delete;
    JackMIDIInput& operator=(const JackMIDIInput&) = delete;

    // Attaches to the JACK host's MIDI port (while the JACK output runs it has one) and
    // starts the following thread. 0, or -1 when the thread could not be started.
    int32_t Start(MIDITimedSoundFunction sound, MIDITimedFollowFunction follow, void* context);
    // No message reaches either function once it returns; those still in the ring are
    // not followed.
    void Stop();
    bool IsRunning() const { return thread_ != nullptr; }
    uint64_t CountDropped() const { return dropped_.load(); }

    // One event of the port, on the server's thread (the host's MIDI sink).
    static void Receive(void* input, const uint8_t* bytes, size_t size, int frame);
    // The short message of a JACK event: status in bits 0-7, data in 8-15 and 16-23; 0 for
    // system messages and for events that are no complete channel message.
    static uint32_t PackEvent(const uint8_t* bytes, size_t size);

private:
    struct Entry {
        uint32_t word;
        bool sounded;
        uint64_t time;
    };
    static uint32_t ThreadMain(void* input);
    void Follow();

    std::unique_ptr<Entry[]> ring_;
    // Written by the server's thread alone, read by the following thread alone.
    alignas(64) std::atomic<uint32_t> write_{0};
    alignas(64) std::atomic<uint32_t> read_{0};
    // Changed at every push and at the stop; the following thread sleeps on it.
    std::atomic<uint32_t> signal_{0};
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> dropped_{0};
    MIDITimedSoundFunction sound_ = nullptr;
    MIDITimedFollowFunction follow_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<PThread> thread_;
};
