/*
 * Opens clients on a running JACK server, registers their ports and hands each server cycle to the
 * functions in JackCallbacks. The probe and JackClient::Open share OpenClient, which asks a
 * refusing server again and puts a failure into words. The library gets the address of the
 * JackClientState as its callback argument, so that state stays at one place on the heap. The
 * order is Open, the ports, Activate, then connections. The real-time thread reads the port lists
 * without a lock, so they are filled before activation, and Close clears them only once the client
 * is closed.
 */
#include "platform/JackClient.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/DebugOutput.h"

namespace platform {

namespace {

// Atomic because the library may report a line on one thread while another installs a sink.
std::atomic<JackMessageSink> gSink{nullptr};

// While an open runs on this thread, the library's last line: it names what failed.
thread_local bool tKeepLastLine = false;
// Kept per thread, so two threads opening clients at once don't swap their reasons.
thread_local std::string tLastLine;

// Takes error and info lines alike; a null text counts as an empty line.
void LibraryLine(const char* text) {
    if (tKeepLastLine) tLastLine = text ? text : "";
    std::string line = std::string("JACK ") + (text ? text : "");
    // Loaded once into a local: a sink reset to null between the test and the call can't be called
    // as null.
    if (JackMessageSink sink = gSink.load()) {
        sink(line.c_str());
        return;
    }
    line += "\n";
    OutputDebugText(line.c_str());
}

// The library prints to stderr by default, also when merely no server runs.
void RouteJackMessagesToDebugOutput() {
    // The library's handlers belong to the whole process. Both OpenClient and SetJackMessageSink
    // come here, and whichever is first installs them.
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(LibraryLine);
        jack_set_info_function(LibraryLine);
    });
}

// The status bits of a failed open as the library's header describes them.
std::string StatusWords(jack_status_t status) {
    static const struct {
        int bit;
        const char* words;
    } kBits[] = {
        {::JackFailure, "Overall operation failed"},
        {::JackInvalidOption, "The operation contained an invalid or unsupported option"},
        {::JackServerFailed, "Unable to connect to the JACK server"},
        {::JackServerError, "Communication error with the JACK server"},
        {::JackNoSuchClient, "Requested client does not exist"},
        {::JackLoadFailure, "Unable to load internal client"},
        {::JackInitFailure, "Unable to initialize client"},
        {::JackShmFailure, "Unable to access shared memory"},
        {::JackVersionError, "Client's protocol version does not match"},
        {::JackBackendError, "Backend error"},
        {::JackClientZombie, "Client zombified failure"},
    };
    std::string words;
    for (const auto& b : kBits) {
        if ((status & b.bit) == 0) continue;
        if (!words.empty()) words += "; ";
        words += b.words;
    }
    return words.empty() ? "no reason given" : words;
}

// Waits before asking a server that refused a client again: a second in all. A server
// refuses while it still takes down a client that just left (its notifications to that
// client fail), which lasts some milliseconds, longer on a loaded machine.
constexpr int kRefusalWaitsMs[] = {10, 20, 40, 80, 150, 300, 400};

// The client is non-null exactly when the status is kJackOk, and whoever receives it must close
// it.
struct OpenedClient {
    jack_client_t* client = nullptr;
    int32_t status = kJackFailed;
    std::string why;  // empty when open
};

// Blocks the calling thread through the waits, so it must not run on the real-time thread. It ends
// with an open client, at once when no server runs or the failure is lasting, or after the last
// wait.
OpenedClient OpenClient(const char* name) {
    RouteJackMessagesToDebugOutput();
    // Read once, so every attempt and the failure text name the same server.
    const std::string server = JackServerName();
    OpenedClient opened;
    for (size_t attempt = 0;; ++attempt) {
        jack_status_t status{};
        // Cleared before each attempt, or a line from an earlier one could be given as the reason
        // for this one.
        tLastLine.clear();
        tKeepLastLine = true;
        // JackNoStartServer keeps the library from launching a server; JackServerName makes it
        // read the server's name from the extra last argument.
        opened.client = jack_client_open(
            name, static_cast<jack_options_t>(::JackNoStartServer | ::JackServerName), &status,
            server.c_str());
        tKeepLastLine = false;
        if (opened.client) {
            opened.status = kJackOk;
            return opened;
        }
        std::string words = StatusWords(status);
        if (!tLastLine.empty()) words += " (" + tLastLine + ")";
        // No connection at all: no server runs under that name.
        if (status & ::JackServerFailed) {
            opened.status = kJackNoServer;
            opened.why = "no JACK server '" + server + "' runs: " + words;
            return opened;
        }
        // What asking again cannot mend.
        const bool lasting = (status & (::JackInvalidOption | ::JackVersionError)) != 0;
        // Seven waits allow eight attempts: attempt counts from 0, and at 7 no wait is left. This
        // return also keeps the index below within the array.
        if (lasting || attempt == std::size(kRefusalWaitsMs)) {
            opened.status = lasting ? kJackFailed : kJackRefused;
            opened.why = "the JACK server '" + server + "' refused client '" + name + "'";
            if (attempt > 0) opened.why += " " + std::to_string(attempt + 1) + " times in a second";
            opened.why += ": " + words;
            return opened;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRefusalWaitsMs[attempt]));
    }
}

// A name no client of this process had before: the server takes some time to forget a
// client that left (its socket and semaphore are named after it), and a new client of
// that name meanwhile can be refused, or let in with the old one's semaphore.
std::string ProbeName() {
    static std::atomic<uint32_t> probes{0};
    // The process id separates programs running side by side, the atomic counter the probes of
    // this one, also from several threads.
    return "vorl-probe-" + std::to_string(getpid()) + "-" + std::to_string(++probes);
}

}  // namespace

std::string JackServerName() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    // A variable set to nothing counts as not set.
    return name && *name ? name : "default";
}

JackMessageSink SetJackMessageSink(JackMessageSink sink) {
    // Done here too, so that lines reach the sink even if the library is used before the first
    // open.
    RouteJackMessagesToDebugOutput();
    // A line being delivered on another thread at this moment may still go to the previous sink.
    return gSink.exchange(sink);
}

int32_t ProbeJackServer(std::string* why) {
    OpenedClient opened = OpenClient(ProbeName().c_str());
    // Also written on success, which empties the caller's string.
    if (why) *why = opened.why;
    if (opened.client) jack_client_close(opened.client);
    return opened.status;
}

bool JackServerRuns() {
    // A server that answers but keeps refusing gives false too, after about a second.
    return ProbeJackServer() == kJackOk;
}

struct JackClientState {
    jack_client_t* client = nullptr;
    JackCallbacks callbacks;
    // Close leaves it alone, so the reason can still be read after a failed Open.
    std::string open_failure;
    std::vector<jack_port_t*> inputs;
    std::vector<jack_port_t*> outputs;
    jack_port_t* midi_input = nullptr;
    // Filled per cycle with the ports' buffers; sized before activation.
    float* input_buffers[kJackMaxPorts] = {};
    float* output_buffers[kJackMaxPorts] = {};
    // Set by Activate and cleared by Close or by Shutdown, which the library calls on a thread of
    // its own.
    std::atomic<bool> active{false};

    static int Process(jack_nframes_t frames, void* arg);
    void DeliverMidi(jack_nframes_t frames);
    static int BufferSize(jack_nframes_t frames, void* arg);
    static int SampleRate(jack_nframes_t rate, void* arg);
    static void Shutdown(void* arg);
};

// Fetches the buffers anew each cycle, since JACK may move them between cycles. It neither locks
// nor allocates, as a late return disturbs the server's audio; the callbacks it calls are bound by
// the same rule.
int JackClientState::Process(jack_nframes_t frames, void* arg) {
    auto* s = static_cast<JackClientState*>(arg);
    const int in = static_cast<int>(s->inputs.size());
    const int out = static_cast<int>(s->outputs.size());
    for (int k = 0; k < in; ++k) {
        s->input_buffers[k] = static_cast<float*>(jack_port_get_buffer(s->inputs[k], frames));
    }
    for (int k = 0; k < out; ++k) {
        s->output_buffers[k] = static_cast<float*>(jack_port_get_buffer(s->outputs[k], frames));
    }
    // The cycle's messages first: the process call then plays what they start.
    s->DeliverMidi(frames);
    if (s->callbacks.process) {
        s->callbacks.process(s->callbacks.context, s->input_buffers, in, s->output_buffers, out,
                             static_cast<int>(frames));
    } else {
        // JACK does not clear output buffers, so without a process function old samples would be
        // heard.
        for (int k = 0; k < out; ++k) {
            for (jack_nframes_t i = 0; i < frames; ++i) s->output_buffers[k][i] = 0.0f;
        }
    }
    // Any other value would make the library take the client out of the processing graph.
    return 0;
}

void JackClientState::DeliverMidi(jack_nframes_t frames) {
    if (!midi_input) return;
    void* buffer = jack_port_get_buffer(midi_input, frames);
    // Without a midi callback the cycle's events are dropped.
    if (!buffer || !callbacks.midi) return;
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        // One unreadable event is skipped and the rest are still delivered.
        if (jack_midi_event_get(&event, buffer, i) != 0) continue;
        callbacks.midi(callbacks.context, event.buffer, event.size, static_cast<int>(event.time));
    }
}

int JackClientState::BufferSize(jack_nframes_t frames, void* arg) {
    auto* s = static_cast<JackClientState*>(arg);
    if (s->callbacks.buffer_size_changed) {
        s->callbacks.buffer_size_changed(s->callbacks.context, static_cast<int>(frames));
    }
    return 0;
}

int JackClientState::SampleRate(jack_nframes_t rate, void* arg) {
    auto* s = static_cast<JackClientState*>(arg);
    if (s->callbacks.rate_changed)
        s->callbacks.rate_changed(s->callbacks.context, static_cast<int>(rate));
    return 0;
}

void JackClientState::Shutdown(void* arg) {
    auto* s = static_cast<JackClientState*>(arg);
    // Makes a later Close skip the deactivation, as no server is left to answer it. The handle
    // stays, so IsOpen is still true until Close frees it.
    s->active.store(false);
    if (s->callbacks.server_gone) s->callbacks.server_gone(s->callbacks.context, 0);
}

JackClient::JackClient() : state_(std::make_unique<JackClientState>()) {}

JackClient::~JackClient() {
    Close();
}

// Can be called again on the same object: the earlier client, its ports and its callbacks are gone
// before the new one opens.
int32_t JackClient::Open(const char* client_name, const JackCallbacks& callbacks) {
    Close();
    JackClientState& s = *state_;
    OpenedClient opened = OpenClient(client_name && *client_name ? client_name : "vorl");
    s.open_failure = opened.why;
    if (!opened.client) return opened.status;
    jack_client_t* client = opened.client;
    s.client = client;
    // Stored before the library learns the functions below, so none of them can run with empty
    // callbacks.
    s.callbacks = callbacks;
    // JACK takes callbacks only from an inactive client, so they are set here and not after
    // Activate.
    if (jack_set_process_callback(client, JackClientState::Process, &s) != 0 ||
        jack_set_buffer_size_callback(client, JackClientState::BufferSize, &s) != 0 ||
        jack_set_sample_rate_callback(client, JackClientState::SampleRate, &s) != 0) {
        Close();
        // Written after Close because opened.why, stored above, is empty when the open itself
        // succeeded.
        s.open_failure = "the JACK library did not take the client's callbacks";
        return kJackFailed;
    }
    jack_on_shutdown(client, JackClientState::Shutdown, &s);
    return kJackOk;
}

// All or nothing: if one port fails, those already registered are taken back and the call may be
// repeated. Zero ports of a direction are allowed.
int32_t JackClient::RegisterPorts(int inputs, int outputs) {
    JackClientState& s = *state_;
    if (!s.client || s.active.load() || !s.inputs.empty() || !s.outputs.empty()) return kJackFailed;
    // The limit protects the fixed buffer arrays that Process fills without a check.
    if (inputs < 0 || outputs < 0 || inputs > kJackMaxPorts || outputs > kJackMaxPorts) {
        return kJackTooManyPorts;
    }
    // Adds a port to the list only once it is registered, so after a failure the lists hold
    // exactly what must be unregistered.
    auto add = [&s](std::vector<jack_port_t*>& ports, const char* prefix, int count,
                    unsigned long flags) {
        for (int k = 0; k < count; ++k) {
            std::string name = prefix + std::to_string(k + 1);
            jack_port_t* port =
                jack_port_register(s.client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);
            if (!port) return false;
            ports.push_back(port);
        }
        return true;
    };
    if (!add(s.inputs, "in_", inputs, JackPortIsInput) ||
        !add(s.outputs, "out_", outputs, JackPortIsOutput)) {
        for (jack_port_t* p : s.inputs) jack_port_unregister(s.client, p);
        for (jack_port_t* p : s.outputs) jack_port_unregister(s.client, p);
        s.inputs.clear();
        s.outputs.clear();
        return kJackFailed;
    }
    return kJackOk;
}

int32_t JackClient::RegisterMidiInput(const char* name) {
    JackClientState& s = *state_;
    // One MIDI input per client; after a failed registration midi_input is still null and another
    // try is possible.
    if (!s.client || s.active.load() || s.midi_input || !name || !*name) return kJackFailed;
    s.midi_input = jack_port_register(s.client, name, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    return s.midi_input ? kJackOk : kJackFailed;
}

int32_t JackClient::Activate() {
    JackClientState& s = *state_;
    if (!s.client) return kJackFailed;
    if (s.active.load()) return kJackOk;
    // Process may run before this call returns, so ports and callbacks must be complete by now.
    if (jack_activate(s.client) != 0) return kJackFailed;
    s.active.store(true);
    return kJackOk;
}

int32_t JackClient::ConnectOutput(int k, const std::string& port) {
    JackClientState& s = *state_;
    if (!s.client || k < 0 || k >= static_cast<int>(s.outputs.size())) return kJackFailed;
    // jack_connect takes the source first. The port's full name is asked from the library, since
    // the server may have changed the client's name.
    int r = jack_connect(s.client, jack_port_name(s.outputs[k]), port.c_str());
    // EEXIST means that the two ports were connected already, which is what the caller wanted.
    return r == 0 || r == EEXIST ? kJackOk : kJackFailed;
}

int32_t JackClient::ConnectInput(const std::string& port, int k) {
    JackClientState& s = *state_;
    if (!s.client || k < 0 || k >= static_cast<int>(s.inputs.size())) return kJackFailed;
    // Here the named port is the source, so the arguments are the other way round than in
    // ConnectOutput.
    int r = jack_connect(s.client, port.c_str(), jack_port_name(s.inputs[k]));
    return r == 0 || r == EEXIST ? kJackOk : kJackFailed;
}

void JackClient::Close() {
    JackClientState& s = *state_;
    if (!s.client) return;
    // Deactivation waits for a running cycle; no process call follows.
    if (s.active.exchange(false)) jack_deactivate(s.client);
    // Frees the ports as well, which leaves the stored pointers invalid; they are cleared next.
    jack_client_close(s.client);
    s.client = nullptr;
    s.inputs.clear();
    s.outputs.clear();
    s.midi_input = nullptr;
    s.callbacks = JackCallbacks{};
}

const std::string& JackClient::OpenFailure() const {
    return state_->open_failure;
}

bool JackClient::IsOpen() const {
    return state_->client != nullptr;
}

int JackClient::Rate() const {
    return state_->client ? static_cast<int>(jack_get_sample_rate(state_->client)) : 0;
}

int JackClient::BufferFrames() const {
    return state_->client ? static_cast<int>(jack_get_buffer_size(state_->client)) : 0;
}

uint32_t JackClient::CycleStartFrame() const {
    // The count wraps at 2^32, at 48000 frames a second after about 24.9 hours, so compare two
    // values by their unsigned difference.
    return state_->client ? jack_last_frame_time(state_->client) : 0;
}

std::string JackClient::ClientName() const {
    return state_->client ? jack_get_client_name(state_->client) : "";
}

std::string JackClient::OutputPortName(int k) const {
    const JackClientState& s = *state_;
    if (k < 0 || k >= static_cast<int>(s.outputs.size())) return "";
    return jack_port_name(s.outputs[k]);
}

std::string JackClient::MidiInputPortName() const {
    const JackClientState& s = *state_;
    return s.midi_input ? jack_port_name(s.midi_input) : "";
}

std::vector<std::string> JackClient::PhysicalPorts(bool playback) const {
    std::vector<std::string> names;
    if (!state_->client) return names;
    // The server's playback ports take input from clients.
    unsigned long flags = JackPortIsPhysical | (playback ? JackPortIsInput : JackPortIsOutput);
    // The null pattern matches every name; the type keeps MIDI ports out.
    const char** ports = jack_get_ports(state_->client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    if (!ports) return names;
    for (const char** p = ports; *p; ++p) names.emplace_back(*p);
    // The array belongs to the caller and must go back through jack_free; the names were copied
    // before.
    jack_free(ports);
    return names;
}

std::vector<std::string> JackClient::PortConnections(const std::string& port) const {
    std::vector<std::string> names;
    if (!state_->client) return names;
    jack_port_t* p = jack_port_by_name(state_->client, port.c_str());
    if (!p) return names;
    // Works for ports of other clients too, unlike jack_port_get_connections, which needs a port
    // of our own.
    const char** ports = jack_port_get_all_connections(state_->client, p);
    if (!ports) return names;
    for (const char** q = ports; *q; ++q) names.emplace_back(*q);
    jack_free(ports);
    return names;
}

int32_t JackClient::RequestBufferFrames(int frames) {
    if (!state_->client || frames <= 0) return kJackFailed;
    // Success means that the request was taken; the size in force arrives through
    // buffer_size_changed.
    return jack_set_buffer_size(state_->client, static_cast<jack_nframes_t>(frames)) == 0
               ? kJackOk
               : kJackFailed;
}

}  // namespace platform
