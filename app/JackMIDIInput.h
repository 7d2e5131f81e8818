#pragma once
// JackMIDIInput: the MIDI input port of the program's JACK client ("midi_in", beside the
// audio outputs) as a MIDI input. The server's real-time thread hands each event of a
// cycle here with its frame in the cycle; it is packed into a short message, stamped with
// the stream position it is to sound at and put into a ring allocated once. A thread of
// its own ("JackMIDIIn") takes the messages out and delivers them, so that the hooks, the
// input state and learning run where they may lock and allocate, and the real-time thread
// never allocates, locks or waits.
//
// The time: an event at frame f of a cycle sounds at frame f of the first block the
// device asks for after that cycle. The delivering thread then has a whole cycle to hand
// the message to the engine before that block is rendered, every event keeps its place
// in its cycle, and the latency from the port to the sound is one constant.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class PThread;

// time: the stream position to sound at (0: as soon as possible).
using MIDITimedWordFunction = void (*)(void* context, uint32_t word, uint64_t time);

class JackMIDIInput {
public:
    // The name the port goes by among the MIDI inputs.
    static constexpr const char* kName = "JACK MIDI";
    // Messages one ring holds; a flood beyond them is dropped and counted.
    static constexpr uint32_t kCapacity = 1024;  // a power of two

    JackMIDIInput();
    ~JackMIDIInput();  // stops
    JackMIDIInput(const JackMIDIInput&) = delete;
    JackMIDIInput& operator=(const JackMIDIInput&) = delete;

    // Attaches to the JACK host's MIDI port (while the JACK output runs it has one) and
    // starts the delivering thread. 0, or -1 when the thread could not be started.
    int32_t Start(MIDITimedWordFunction deliver, void* context);
    // No message is delivered once it returns; those still in the ring are dropped.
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
        uint64_t time;
    };
    static uint32_t ThreadMain(void* input);
    void Deliver();

    std::unique_ptr<Entry[]> ring_;
    // Written by the server's thread alone, read by the delivering thread alone.
    alignas(64) std::atomic<uint32_t> write_{0};
    alignas(64) std::atomic<uint32_t> read_{0};
    // Changed at every push and at the stop; the delivering thread sleeps on it.
    std::atomic<uint32_t> signal_{0};
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> dropped_{0};
    MIDITimedWordFunction deliver_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<PThread> thread_;
};
