#pragma once
// The low-latency host: one JACK client behind the command entry point that the device
// manager and the audio settings call. The driver list is the JACK server (one entry
// while it runs, none otherwise); the channels are the server's physical ports; buffer
// size and rate are the server's. Each server cycle hands our output ports' float
// buffers to the fill callback; the selected channels are connected to the physical
// ports of the same numbers.
//
// Commands run on the caller's thread, one at a time; the cycles run on the server's
// real-time thread and touch only the running flag, the position and the ports.

#include <cstddef>
#include <cstdint>

// (inputs, outputs, input count, output count, frames, position) -> 0.
using ASIOFillCallback = int (*)(float** inputs, float** outputs, int input_count, int output_count,
                                 int frames, int position);
// One event of the MIDI input port, on the server's real-time thread right before the
// cycle's fill: its bytes (valid for the call only) and its frame in the cycle.
using ASIOMidiCallback = void (*)(void* context, const uint8_t* bytes, size_t size, int frame);

enum ASIOHostCommandCode : int {
    kASIOInit = 0,  // n: fill callback, p: window handle; lists the drivers
    kASIOLoad = 1,  // n: driver index; joins the server and starts cycles
    kASIOUnload = 2,
    kASIOStart = 3,  // cycles reach the fill callback
    kASIOStop = 4,   // cycles play silence
    kASIOExit = 5,   // forgets the driver list
    kASIOControlPanel = 6,
    kASIODriverCount = 7,
    kASIODriverName = 8,          // n: index, p: char[128]
    kASIOBufferSize = 9,          // n > 0 sets; n = 0 reads the selector p (kASIOSize...)
    kASIOSampleRate = 10,         // n > 0 sets; n = 0 writes the rate as float to p
    kASIOChannelCounts = 13,      // n: int* inputs, p: int* outputs
    kASIOOutputChannelName = 14,  // n: channel, p: char[32]
    kASIOChannelMasks = 15,       // n: input mask, p: output mask (as an integer)
    kASIOInputChannelName = 16,
    kASIOReset = 17,
    // n: ASIOMidiCallback or 0, p: its context. The sink outlives loads and unloads; once
    // a change returns, no call of the previous sink runs.
    kASIOMidiSink = 18,
    kASIOMidiPortName = 19,  // p: char[kASIOPortNameLength]; -1 while no port exists
    // p: char[kASIOFailureLength]: why the last init listed no server, or the last load
    // failed, in JACK's words (empty when neither happened). Returns the JACK status of
    // that failure: kJackNoServer when no server answered, kJackRefused when one answered
    // and refused the client; 0 without a failure.
    kASIODriverFailure = 20,
};

// Selectors of kASIOBufferSize reads.
enum ASIOBufferSizeSelector : int {
    kASIOSizeCurrent = 0,
    kASIOSizeMinimum = 1,
    kASIOSizeMaximum = 2,
    kASIOSizeGranularity = 3,
};

// Channels one direction processes at most.
constexpr int kASIOMaxChannels = 8;
// Length of a driver name buffer.
constexpr int kASIODriverNameLength = 128;
constexpr int kASIOChannelNameLength = 32;
constexpr int kASIOPortNameLength = 320;
constexpr int kASIOFailureLength = 512;
// The MIDI input port every load registers beside the audio outputs.
constexpr const char* kASIOMidiPortShortName = "midi_in";

int ASIOHostCommand(int command, intptr_t n, void* p);
