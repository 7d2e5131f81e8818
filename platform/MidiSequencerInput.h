#pragma once
// MIDI input over the ALSA sequencer: lists the ports that can be read, connects to one
// and delivers its events as packed short messages from an event thread of its own.
// Where the sequencer cannot be opened (no /dev/snd/seq) nothing is listed and opening
// fails quietly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct MidiInputPort {
    std::string name;  // the port's name
    int client = -1;
    int port = -1;
};

// Readable ports of other programs and devices, in client and port order.
std::vector<MidiInputPort> ListMidiInputPorts();

// Called on the event thread, once per short message.
using MidiWordFunction = void (*)(void* context, uint32_t word);

struct MidiSequencerInputState;

class MidiSequencerInput {
public:
    MidiSequencerInput();
    ~MidiSequencerInput();  // closes
    MidiSequencerInput(const MidiSequencerInput&) = delete;
    MidiSequencerInput& operator=(const MidiSequencerInput&) = delete;

    // Connects to the port; words flow after Start. 0, or -1 when it cannot be reached.
    int32_t Open(const MidiInputPort& port, MidiWordFunction deliver, void* context);
    int32_t Start();
    // No word is delivered once it returns.
    void Stop();
    void Close();

    bool IsOpen() const;
    // The port given to the last successful Open.
    const MidiInputPort& Port() const;

private:
    std::unique_ptr<MidiSequencerInputState> state_;
};

}  // namespace platform
