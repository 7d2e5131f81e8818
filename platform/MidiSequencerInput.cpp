/*
 * Turns ALSA sequencer events into packed words handed to a callback. Open creates a sequencer
 * client with one port of its own and subscribes that port to the chosen source; Start adds a wake
 * pipe and a thread that sleeps in poll on the sequencer's descriptors and that pipe. An event
 * read there passes through ToMidiEvent and PackMidiEvent, and the callback receives the resulting
 * words one by one on the same thread. Open has to succeed before Start can, and Close ends the
 * thread before it gives up the sequencer the thread reads from.
 */
#include "platform/MidiSequencerInput.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/AlsaLibrary.h"
#include "platform/MidiEventPacking.h"
#include "platform/Thread.h"
#include "platform/WakePipe.h"

namespace platform {

namespace {

// Opened non-blocking, so that Run can read until nothing is left and leave the waiting to poll.
// The caller owns the handle and must close it; null means the sequencer could not be opened.
snd_seq_t* OpenSequencer() {
    RouteAlsaErrorsToDebugOutput();
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) return nullptr;
    snd_seq_set_client_name(seq, "Vorl");
    return seq;
}

// ev.data is a union, so ev.type decides which of the two views below holds meaningful values;
// binding both references reads nothing yet.
MidiEvent ToMidiEvent(const snd_seq_event_t& ev) {
    MidiEvent e;
    const snd_seq_ev_note_t& note = ev.data.note;
    const snd_seq_ev_ctrl_t& control = ev.data.control;
    auto set_note = [&](MidiEventKind kind) {
        e.kind = kind;
        e.channel = note.channel;
        e.note = note.note;
        e.velocity = note.velocity;
    };
    auto set_control = [&](MidiEventKind kind) {
        e.kind = kind;
        e.channel = control.channel;
        e.param = control.param;
        e.value = control.value;
    };
    switch (ev.type) {
        case SND_SEQ_EVENT_NOTEON:
            set_note(MidiEventKind::kNoteOn);
            break;
        case SND_SEQ_EVENT_NOTEOFF:
            set_note(MidiEventKind::kNoteOff);
            break;
        case SND_SEQ_EVENT_KEYPRESS:
            set_note(MidiEventKind::kKeyPressure);
            break;
        case SND_SEQ_EVENT_CONTROLLER:
            set_control(MidiEventKind::kController);
            break;
        case SND_SEQ_EVENT_PGMCHANGE:
            set_control(MidiEventKind::kProgramChange);
            break;
        case SND_SEQ_EVENT_CHANPRESS:
            set_control(MidiEventKind::kChannelPressure);
            break;
        case SND_SEQ_EVENT_PITCHBEND:
            set_control(MidiEventKind::kPitchBend);
            break;
        case SND_SEQ_EVENT_CONTROL14:
            set_control(MidiEventKind::kController14);
            break;
        case SND_SEQ_EVENT_REGPARAM:
            set_control(MidiEventKind::kRegisteredParameter);
            break;
        case SND_SEQ_EVENT_NONREGPARAM:
            set_control(MidiEventKind::kNonRegisteredParameter);
            break;
        case SND_SEQ_EVENT_QFRAME:
            set_control(MidiEventKind::kQuarterFrame);
            break;
        case SND_SEQ_EVENT_SONGPOS:
            set_control(MidiEventKind::kSongPosition);
            break;
        case SND_SEQ_EVENT_SONGSEL:
            set_control(MidiEventKind::kSongSelect);
            break;
        case SND_SEQ_EVENT_TUNE_REQUEST:
            e.kind = MidiEventKind::kTuneRequest;
            break;
        case SND_SEQ_EVENT_CLOCK:
            e.kind = MidiEventKind::kClock;
            break;
        case SND_SEQ_EVENT_START:
            e.kind = MidiEventKind::kStart;
            break;
        case SND_SEQ_EVENT_CONTINUE:
            e.kind = MidiEventKind::kContinue;
            break;
        case SND_SEQ_EVENT_STOP:
            e.kind = MidiEventKind::kStop;
            break;
        case SND_SEQ_EVENT_SENSING:
            e.kind = MidiEventKind::kActiveSensing;
            break;
        case SND_SEQ_EVENT_RESET:
            e.kind = MidiEventKind::kReset;
            break;
        // The kind stays kOther, which packs to no words, so Dispatch passes nothing on.
        default:
            break;
    }
    return e;
}

}  // namespace

// Uses a short-lived client of its own; any failure to set it up gives an empty list.
std::vector<MidiInputPort> ListMidiInputPorts() {
    std::vector<MidiInputPort> ports;
    snd_seq_t* seq = OpenSequencer();
    if (!seq) return ports;
    const int own = snd_seq_client_id(seq);
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    // The second allocation is tried only after the first succeeded, so client is the only one
    // that can need freeing here.
    if (snd_seq_client_info_malloc(&client) < 0 || snd_seq_port_info_malloc(&port) < 0) {
        if (client) snd_seq_client_info_free(client);
        snd_seq_close(seq);
        return ports;
    }
    // Both bits are required: one lets the port be read, the other lets another client subscribe
    // to it, which is how Open connects.
    constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    // -1 places the search before the first client; the port search below restarts the same way
    // for each client.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        int id = snd_seq_client_info_get_client(client);
        if (id == own || id == SND_SEQ_CLIENT_SYSTEM) continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            unsigned caps = snd_seq_port_info_get_capability(port);
            if ((caps & kReadable) != kReadable || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
            const char* name = snd_seq_port_info_get_name(port);
            // The name is copied into a string, because the next query overwrites the port info it
            // points into.
            ports.push_back({name ? name : "", id, snd_seq_port_info_get_port(port)});
        }
    }
    snd_seq_port_info_free(port);
    snd_seq_client_info_free(client);
    snd_seq_close(seq);
    return ports;
}

// The event thread uses seq, fds, deliver and context without a lock, so they may change only
// while no thread runs. Open and Close stop it first, and Start leaves them alone when a thread
// exists.
struct MidiSequencerInputState {
    snd_seq_t* seq = nullptr;
    int own_port = -1;
    MidiInputPort port;
    MidiWordFunction deliver = nullptr;
    void* context = nullptr;
    std::vector<pollfd> fds;  // the sequencer's descriptors, then the wake pipe
    int wake[2] = {-1, -1};
    std::atomic<bool> running{false};
    ThreadHandle thread;

    void Run();
    void Dispatch(const snd_seq_event_t& ev) {
        uint32_t words[kMaxPackedWordsPerEvent];
        int n = PackMidiEvent(ToMidiEvent(ev), words);
        for (int i = 0; i < n; ++i) deliver(context, words[i]);
    }
};

void MidiSequencerInputState::Run() {
    // The last slot of fds belongs to the wake pipe; the sequencer fills only those before it.
    const int count = static_cast<int>(fds.size()) - 1;
    while (running.load()) {
        snd_seq_poll_descriptors(seq, fds.data(), static_cast<unsigned>(count), POLLIN);
        // The poll below has no timeout, so without the wake pipe a quiet source would keep the
        // thread from noticing a stop.
        fds[count] = pollfd{wake[0], POLLIN, 0};
        int r = poll(fds.data(), fds.size(), -1);
        if (r < 0 && errno != EINTR) break;
        // Drains everything before polling again: one read can bring several events into ALSA's
        // own buffer, where poll does not see them. Checking running for each event lets a stop
        // end even a steady stream.
        while (running.load()) {
            snd_seq_event_t* ev = nullptr;
            int got = snd_seq_event_input(seq, &ev);
            if (got == -ENOSPC) continue;  // overrun: what was lost is lost, go on
            if (got < 0 || !ev) break;
            Dispatch(*ev);
        }
    }
}

MidiSequencerInput::MidiSequencerInput() : state_(std::make_unique<MidiSequencerInputState>()) {}

MidiSequencerInput::~MidiSequencerInput() {
    Close();
}

// The previous connection is closed first, so it is gone even when this call then fails.
int32_t MidiSequencerInput::Open(const MidiInputPort& port, MidiWordFunction deliver,
                                 void* context) {
    Close();
    MidiSequencerInputState& s = *state_;
    if (!deliver || port.client < 0 || port.port < 0) return -1;
    s.seq = OpenSequencer();
    if (!s.seq) return -1;
    // The port is marked writable because the source writes its events into it.
    s.own_port = snd_seq_create_simple_port(
        s.seq, "MIDI In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // Closing the client also removes the port it created, so a failed connection needs no
    // separate clean-up.
    if (s.own_port < 0 || snd_seq_connect_from(s.seq, s.own_port, port.client, port.port) < 0) {
        snd_seq_close(s.seq);
        s.seq = nullptr;
        s.own_port = -1;
        return -1;
    }
    s.port = port;
    s.deliver = deliver;
    s.context = context;
    return 0;
}

// Starting again while a thread exists changes nothing and returns 0.
int32_t MidiSequencerInput::Start() {
    MidiSequencerInputState& s = *state_;
    if (!s.seq) return -1;
    if (s.thread) return 0;
    int count = snd_seq_poll_descriptors_count(s.seq, POLLIN);
    if (count < 0) return -1;
    if (!OpenWakePipe(s.wake)) return -1;
    s.fds.assign(static_cast<size_t>(count) + 1, pollfd{});
    // Set before the thread exists, or Run could find it false and return at once.
    s.running.store(true);
    s.thread = Thread::CreateSuspended(
        [&s]() -> uint32_t {
            s.Run();
            return 0;
        },
        "MIDIInput");
    if (!s.thread) {
        Stop();
        return -1;
    }
    s.thread->SetPriority(kThreadPriorityHighest);
    // The thread was created suspended, so its priority is already in place when it first runs.
    s.thread->Resume();
    return 0;
}

// The sequencer and its subscription stay open, so Start can follow without another Open.
void MidiSequencerInput::Stop() {
    MidiSequencerInputState& s = *state_;
    StopPollingThread(s.running, s.wake, s.thread);
}

// The order matters: the thread must be gone before its sequencer closes, and the disconnect needs
// the port numbers that are reset afterwards.
void MidiSequencerInput::Close() {
    Stop();
    MidiSequencerInputState& s = *state_;
    if (s.seq) {
        snd_seq_disconnect_from(s.seq, s.own_port, s.port.client, s.port.port);
        snd_seq_close(s.seq);
    }
    s.seq = nullptr;
    s.own_port = -1;
    s.port = MidiInputPort{};
    s.deliver = nullptr;
    s.context = nullptr;
}

bool MidiSequencerInput::IsOpen() const {
    return state_->seq != nullptr;
}

const MidiInputPort& MidiSequencerInput::Port() const {
    return state_->port;
}

}  // namespace platform
