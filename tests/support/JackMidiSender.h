#pragma once
// A JACK client of the tests with one MIDI output port ("midi_out") that sends messages
// at frames of the server's clock: each cycle writes those whose frame falls in it at
// their offset. A message whose frame had passed before it was queued goes out at the
// next cycle's start and is counted as late; Sent tells each message's real frame.
// Disturbances counts what can lose or repeat a message on its way: the server's xruns
// (a client that missed its cycle reads or leaves stale port buffers) and the cycles this
// client was not run for.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class JackMidiSender {
public:
    JackMidiSender() {
        jack_status_t status{};
        client_ = jack_client_open("vorl-midi-sender", JackNoStartServer, &status);
        if (client_ == nullptr) return;
        port_ =
            jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        // A client the server let go is unusable: connecting its port then crashed inside
        // the library.
        jack_on_shutdown(client_, Shutdown, this);
        if (port_ == nullptr || jack_set_process_callback(client_, Process, this) != 0 ||
            jack_set_xrun_callback(client_, XRun, this) != 0 || jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~JackMidiSender() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    JackMidiSender(const JackMidiSender&) = delete;
    JackMidiSender& operator=(const JackMidiSender&) = delete;

    bool IsOpen() const { return client_ != nullptr; }
    // The server let the client go (it shut down or turned the client out).
    bool Gone() const { return gone_.load(); }

    // Whether a port of that full name exists on the server.
    bool PortExists(const std::string& name) const {
        return client_ != nullptr && jack_port_by_name(client_, name.c_str()) != nullptr;
    }
    bool ConnectTo(const std::string& port) {
        if (client_ == nullptr || gone_.load()) return false;
        const int r = jack_connect(client_, jack_port_name(port_), port.c_str());
        return r == 0 || r == EEXIST;
    }
    // The server's clock now, in frames.
    uint32_t Now() const { return client_ != nullptr ? jack_frame_time(client_) : 0; }

    // Sends the three bytes of a packed short message at the frame.
    void SendAt(uint32_t frame, uint32_t word) {
        std::lock_guard<std::mutex> hold(lock_);
        pending_.push_back({frame, word});
    }
    int Late() const { return late_.load(); }
    int Disturbances() const { return xruns_.load() + missed_.load(); }
    // Cycles this client has run.
    uint64_t Cycles() const { return cycles_.load(); }
    // The frames the messages went out at, in the order sent.
    std::vector<uint32_t> Sent() {
        std::lock_guard<std::mutex> hold(lock_);
        return sent_;
    }
    // Takes the lock a cycle only tries, and a cycle that finds it taken sends its messages
    // late: ask while none is due.
    bool AllSent() {
        std::lock_guard<std::mutex> hold(lock_);
        return pending_.empty();
    }

private:
    struct Message {
        uint32_t frame;
        uint32_t word;
    };

    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackMidiSender*>(arg);
        void* buffer = jack_port_get_buffer(self->port_, frames);
        jack_midi_clear_buffer(buffer);
        const uint32_t start = jack_last_frame_time(self->client_);
        const uint32_t expected = self->next_.exchange(start + frames);
        if (expected != 0 && start != expected) self->missed_.fetch_add(1);
        self->cycles_.fetch_add(1);
        // The test's thread holds the lock only to queue; a cycle that finds it taken
        // sends next time.
        std::unique_lock<std::mutex> hold(self->lock_, std::try_to_lock);
        if (!hold.owns_lock()) return 0;
        std::vector<Message> kept;
        for (const Message& m : self->pending_) {
            const int32_t offset = static_cast<int32_t>(m.frame - start);
            if (offset >= static_cast<int32_t>(frames)) {
                kept.push_back(m);
                continue;
            }
            if (offset < 0) self->late_.fetch_add(1);
            self->sent_.push_back(offset < 0 ? start : m.frame);
            const std::array<jack_midi_data_t, 3> bytes = {
                static_cast<jack_midi_data_t>(m.word & 0xFF),
                static_cast<jack_midi_data_t>((m.word >> 8) & 0xFF),
                static_cast<jack_midi_data_t>((m.word >> 16) & 0xFF)};
            jack_midi_event_write(buffer, offset < 0 ? 0 : static_cast<jack_nframes_t>(offset),
                                  bytes.data(), bytes.size());
        }
        self->pending_.swap(kept);
        return 0;
    }

    static int XRun(void* arg) {
        static_cast<JackMidiSender*>(arg)->xruns_.fetch_add(1);
        return 0;
    }
    static void Shutdown(void* arg) { static_cast<JackMidiSender*>(arg)->gone_.store(true); }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::mutex lock_;
    std::vector<Message> pending_;
    std::vector<uint32_t> sent_;
    std::atomic<int> late_{0};
    std::atomic<int> xruns_{0};
    std::atomic<int> missed_{0};
    std::atomic<bool> gone_{false};
    std::atomic<uint64_t> cycles_{0};
    std::atomic<uint32_t> next_{0};  // the frame the next cycle starts at; 0 before the first
};
