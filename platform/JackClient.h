#pragma once
// A client of a running JACK server: its own audio ports, the server's physical ports it
// connects them to, and the process function that runs on the server's real-time thread
// with the ports' buffers. Rate and buffer size are the server's; a client cannot set
// them. The client never starts a server of its own.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The server a client reaches: JACK_DEFAULT_SERVER when set, else "default".
std::string JackServerName();

enum JackStatus : int32_t {
    kJackOk = 0,
    kJackFailed = -1,
    kJackNoServer = -2,
    kJackTooManyPorts = -3,
    // The server answers but let no client in, also when asked again for a while.
    kJackRefused = -4,
};

// Whether the server runs: a client is opened and closed again. kJackNoServer when no
// server answers; kJackRefused when one answers but refuses the client (as it may while
// it takes down a client that just left), asked again for up to a second. Each probe
// opens a name of its own, never one a client it closed before may still hold. `why`,
// when given, receives the reason for anything but kJackOk in JACK's words.
int32_t ProbeJackServer(std::string* why = nullptr);

// True when the probe finds the server.
bool JackServerRuns();

// Receives one line of the JACK library's own messages, without a line feed, on whichever
// thread used the library.
using JackMessageSink = void (*)(const char* line);

// Installs the sink for the library's lines; null restores the debug output. Returns the
// previous sink. The program sends them to its log file: when no server runs the library
// reports several lines at every probe.
JackMessageSink SetJackMessageSink(JackMessageSink sink);

// Most ports of one direction a client registers.
constexpr int kJackMaxPorts = 32;

// Runs once per server cycle on its real-time thread; the buffers hold `frames` samples.
using JackProcessFunction = void (*)(void* context, float* const* inputs, int input_count,
                                     float* const* outputs, int output_count, int frames);
// The server's buffer size or rate changed, or the server went away (value 0).
using JackNoticeFunction = void (*)(void* context, int value);
// One event of the MIDI input port, before the cycle's process call on the same thread:
// its bytes and its frame in the cycle. The bytes last only for the call.
using JackMidiFunction = void (*)(void* context, const uint8_t* bytes, size_t size, int frame);

struct JackCallbacks {
    JackProcessFunction process = nullptr;
    JackNoticeFunction buffer_size_changed = nullptr;
    JackNoticeFunction rate_changed = nullptr;
    JackNoticeFunction server_gone = nullptr;
    JackMidiFunction midi = nullptr;
    void* context = nullptr;
};

struct JackClientState;

class JackClient {
public:
    JackClient();
    ~JackClient();  // closes
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // Connects to the server under the given client name (the server may add a suffix).
    // A server that answers but refuses the client is asked again for up to a second
    // (kJackRefused after that); kJackNoServer when none answers.
    int32_t Open(const char* client_name, const JackCallbacks& callbacks);
    // Why the last Open failed, in JACK's words; empty after one that succeeded.
    const std::string& OpenFailure() const;
    // Registers "in_1".."in_<inputs>" and "out_1".."out_<outputs>" once, before Activate.
    int32_t RegisterPorts(int inputs, int outputs);
    // Registers one MIDI input port of that name, before Activate; its events reach the
    // midi callback.
    int32_t RegisterMidiInput(const char* name);
    // From now on the process function runs every cycle.
    int32_t Activate();
    // Connects our output port k to the named port of the server (a physical playback
    // port), or the named port to our input port k.
    int32_t ConnectOutput(int k, const std::string& port);
    int32_t ConnectInput(const std::string& port, int k);
    // No process call runs after it returns; the ports are freed with the client.
    void Close();

    bool IsOpen() const;
    int Rate() const;
    int BufferFrames() const;
    // The server's frame count at the start of the running cycle; from the process
    // function only.
    uint32_t CycleStartFrame() const;
    std::string ClientName() const;
    // Full names ("client:port") of our ports.
    std::string OutputPortName(int k) const;
    // Full name of the MIDI input port, empty without one.
    std::string MidiInputPortName() const;
    // Physical ports of the server: those that play (our outputs go there) or capture.
    std::vector<std::string> PhysicalPorts(bool playback) const;
    // Full names of the ports the named port is connected to.
    std::vector<std::string> PortConnections(const std::string& port) const;
    // Asks the server to run every client at another buffer size from the next cycle on.
    int32_t RequestBufferFrames(int frames);

private:
    std::unique_ptr<JackClientState> state_;
};

}  // namespace platform
