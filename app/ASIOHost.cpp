/*
 * Runs a single JACK client for the program, steered by numbered commands that act on one shared
 * state. Init stores the fill callback and probes for a server; load then opens the client, reads
 * the server's ports, size and rate, and registers, activates and connects our ports. Cycles write
 * silence first and reach the fill callback only while the start command's flag is set; MIDI
 * events take their own path to a replaceable sink. Init and the channel masks have to come before
 * load, which checks its index against the probed list and builds the ports from the masks.
 */
#include "app/ASIOHost.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/JackClient.h"
#include "platform/MessageBox.h"

namespace {

// Channel selections are 32-bit masks with one bit per channel; a larger limit would shift 1u by
// its full width or more, which is undefined.
constexpr int kMaxDriverChannels = 32;
constexpr int kDefaultBufferFrames = 512;
const char* const kErrorTitle = "JACK Error";
const char* const kPanelTitle = "JACK Control Panel";
const char* const kClientName = "Vorl";

// The atomic fields are shared between the command thread and the server's callbacks. The fill
// pointer is plain although Cycle reads it, so it has to be in place before a load starts the
// cycles.
struct HostState {
    ASIOFillCallback fill = nullptr;
    void* window = nullptr;
    std::vector<std::string> drivers;
    int32_t driver_index = -1;
    bool loaded = false;
    std::atomic<bool> running{false};
    std::atomic<bool> server_gone{false};
    int32_t input_channels = 0;
    int32_t output_channels = 0;
    // Indexed by physical channel number. The lists may be longer than the channel counts, which
    // stop at kMaxDriverChannels.
    std::vector<std::string> playback_ports;
    std::vector<std::string> capture_ports;
    std::atomic<int32_t> buffer_size{0};
    int32_t minimum_size = 0;
    int32_t maximum_size = 0;
    int32_t granularity = 0;
    std::atomic<double> sample_rate{0.0};
    // Bit i selects physical channel i. CreateBuffers narrows the output mask and both counts in
    // place, and the narrowed values stay until the masks command sets them again.
    uint32_t input_mask = 0;
    uint32_t output_mask = 0;
    int32_t input_count = 0;
    int32_t output_count = 0;
    // Written by the start command and then by the cycles; a second start writes it while
    // they run.
    std::atomic<int32_t> position{0};
    // The MIDI sink: the context is stored before the function and cleared after it; the
    // cycles count themselves in while they call it.
    std::atomic<ASIOMidiCallback> midi_sink{nullptr};
    std::atomic<void*> midi_context{nullptr};
    std::atomic<int32_t> midi_calls{0};
    platform::JackClient client;
    // Why the last init listed no server, or the last load did not join it.
    int32_t failure_status = platform::kJackOk;
    std::string failure;
};

// Built at the first command. Its address stays the same for the life of the program, so it can
// serve as the callbacks' context.
HostState& Host() {
    static HostState state;
    return state;
}

// Cuts text that does not fit and always ends it with a zero: a 32-byte buffer takes at most 31
// bytes of a longer name.
void CopyText(char* to, size_t capacity, const std::string& from) {
    if (!to || capacity == 0) return;
    size_t n = std::min(from.size(), capacity - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

void Silence(float* const* outputs, int count, int frames) {
    for (int k = 0; k < count; ++k) std::fill(outputs[k], outputs[k] + frames, 0.0f);
}

// One server cycle, on its real-time thread.
void Cycle(void* context, float* const* inputs, int input_count, float* const* outputs,
           int output_count, int frames) {
    auto* host = static_cast<HostState*>(context);
    ASIOFillCallback fill = host->fill;
    // Port buffers hold what was there before: whatever the fill leaves out is silence.
    Silence(outputs, output_count, frames);
    // The acquire pairs with the release in the start command: a cycle that sees the flag set also
    // sees the position stored before it. Returning here leaves the silence in place and the
    // position unmoved.
    if (!host->running.load(std::memory_order_acquire) || !fill) return;
    // The fill gets its own pointer arrays, since its parameters are not const; entries past the
    // counts are null.
    float* in[kASIOMaxChannels] = {};
    float* out[kASIOMaxChannels] = {};
    const int ni = std::min(input_count, kASIOMaxChannels);
    const int no = std::min(output_count, kASIOMaxChannels);
    for (int k = 0; k < ni; ++k) in[k] = inputs[k];
    for (int k = 0; k < no; ++k) out[k] = outputs[k];
    fill(in, out, ni, no, frames, host->position.load(std::memory_order_relaxed));
    host->position.fetch_add(frames, std::memory_order_relaxed);
}

void MidiEvent(void* context, const uint8_t* bytes, size_t size, int frame) {
    auto* host = static_cast<HostState*>(context);
    // Counted before the sink is read: either SetMidiSink sees this call and waits, or this call
    // already sees the cleared sink. Reading the sink first would let its context go while the
    // call is under way.
    host->midi_calls.fetch_add(1);
    if (ASIOMidiCallback sink = host->midi_sink.load()) {
        sink(host->midi_context.load(), bytes, size, frame);
    }
    host->midi_calls.fetch_sub(1);
}

// Events that arrive during the change find no sink and are dropped. It must not be called from
// inside a sink, as it would wait for its own caller to return.
void SetMidiSink(HostState& h, ASIOMidiCallback sink, void* context) {
    h.midi_sink.store(nullptr);
    // A cycle may be inside the old sink: it finishes before its context goes.
    while (h.midi_calls.load() != 0) std::this_thread::yield();
    h.midi_context.store(context);
    h.midi_sink.store(sink);
}

void BufferSizeChanged(void* context, int frames) {
    static_cast<HostState*>(context)->buffer_size.store(frames);
}

void RateChanged(void* context, int rate) {
    static_cast<HostState*>(context)->sample_rate.store(rate);
}

// Leaves loaded set, so that the next Unload still closes the client on the command thread.
void ServerGone(void* context, int) {
    auto* host = static_cast<HostState*>(context);
    host->running.store(false);
    host->server_gone.store(true);
}

// The output mask reaches at most the last complete pair of physical outputs.
uint32_t LimitOutputMask(uint32_t mask, int outputs) {
    if (outputs < 2) return mask & ((1u << outputs) - 1u);
    // The comparison is numeric. With 4 outputs the last pair is 3 << 2 = 0xC, so a request for
    // channels 4 and 5 (0x30) falls back to channels 2 and 3.
    uint32_t last_pair = 3u << (2 * (outputs / 2 - 1));
    return mask > last_pair ? last_pair : mask;
}

// Ascending order matters: the place in the result is our port number, the value the physical
// channel. Mask 0xC with 4 channels gives 2, 3, so our port 0 joins physical port 2.
std::vector<int> SelectedChannels(uint32_t mask, int channels) {
    std::vector<int> selected;
    for (int i = 0; i < channels && i < kMaxDriverChannels; ++i) {
        if (mask & (1u << i)) selected.push_back(i);
    }
    return selected;
}

// May be called when nothing is loaded. The sizes, rate, masks and channel counts keep their last
// values, as does the MIDI sink.
void Unload(HostState& h) {
    h.running.store(false);
    if (h.loaded) h.client.Close();
    h.loaded = false;
    h.driver_index = -1;
    h.playback_ports.clear();
    h.capture_ports.clear();
}

// Our ports for the selected channels, joined to the physical ports of the same numbers.
int CreateBuffers(HostState& h) {
    h.output_mask = LimitOutputMask(h.output_mask, h.output_channels);
    std::vector<int> ins = SelectedChannels(h.input_mask, h.input_channels);
    std::vector<int> outs = SelectedChannels(h.output_mask, h.output_channels);
    h.input_count = std::min(h.input_count, h.input_channels);
    h.output_count = std::min(h.output_count, h.output_channels);
    // The counts come from the masks as requested, the lists from the channels that exist. Input
    // mask 0x30 on 4 inputs counts 2 but selects none, so the load fails rather than running with
    // fewer channels.
    if (static_cast<int>(ins.size()) != h.input_count ||
        static_cast<int>(outs.size()) != h.output_count || ins.size() > kASIOMaxChannels ||
        outs.size() > kASIOMaxChannels) {
        return -1;
    }
    if (h.client.RegisterPorts(h.input_count, h.output_count) != platform::kJackOk) return -1;
    if (h.client.RegisterMidiInput(kASIOMidiPortShortName) != platform::kJackOk) return -1;
    // JACK connects only the ports of an active client, so the connections follow this call. The
    // process callback can run from here on, but plays silence until start.
    if (h.client.Activate() != platform::kJackOk) return -1;
    for (size_t k = 0; k < ins.size(); ++k) {
        // A failed input connection is let pass, while a failed output connection below fails the
        // whole load.
        h.client.ConnectInput(h.capture_ports[static_cast<size_t>(ins[k])], static_cast<int>(k));
    }
    for (size_t k = 0; k < outs.size(); ++k) {
        if (h.client.ConnectOutput(static_cast<int>(k),
                                   h.playback_ports[static_cast<size_t>(outs[k])]) !=
            platform::kJackOk) {
            return -1;
        }
    }
    return 0;
}

int Load(HostState& h, intptr_t n) {
    // A load replaces the previous one even if it then fails, so a bad index also leaves the host
    // unloaded.
    Unload(h);
    h.driver_index = static_cast<int32_t>(n);
    if (n < 0 || n >= static_cast<intptr_t>(h.drivers.size())) return -1;
    platform::JackCallbacks callbacks;
    callbacks.process = Cycle;
    callbacks.buffer_size_changed = BufferSizeChanged;
    callbacks.rate_changed = RateChanged;
    callbacks.server_gone = ServerGone;
    callbacks.midi = MidiEvent;
    callbacks.context = &h;
    h.failure_status = h.client.Open(kClientName, callbacks);
    h.failure = h.client.OpenFailure();
    if (h.failure_status != platform::kJackOk) return -1;
    h.loaded = true;
    h.server_gone.store(false);
    h.playback_ports = h.client.PhysicalPorts(true);
    h.capture_ports = h.client.PhysicalPorts(false);
    h.output_channels =
        std::min<int32_t>(static_cast<int32_t>(h.playback_ports.size()), kMaxDriverChannels);
    h.input_channels =
        std::min<int32_t>(static_cast<int32_t>(h.capture_ports.size()), kMaxDriverChannels);
    // The server's size and rate replace whatever was asked for before.
    int32_t frames = h.client.BufferFrames();
    if (frames <= 0) frames = kDefaultBufferFrames;
    h.buffer_size.store(frames);
    // Minimum equal to maximum with granularity 0 offers the caller exactly one size, the
    // server's.
    h.minimum_size = frames;
    h.maximum_size = frames;
    h.granularity = 0;
    h.sample_rate.store(h.client.Rate());
    if (CreateBuffers(h) != 0) {
        platform::ShowMessageBox(kErrorTitle, "Failed to create buffers");
        // Closes the client together with whatever ports were registered before the failure. The
        // failure status stays kJackOk, since the server was joined.
        Unload(h);
        return -1;
    }
    return 0;
}

void CopyChannelName(const HostState& h, intptr_t n, void* p, bool input) {
    auto* name = static_cast<char*>(p);
    if (!name) return;
    if (!h.loaded) {
        name[0] = '\0';
        return;
    }
    const std::vector<std::string>& ports = input ? h.capture_ports : h.playback_ports;
    // A number out of range leaves the caller's buffer as it was; only an unloaded host writes an
    // empty name.
    if (n >= 0 && n < static_cast<intptr_t>(ports.size())) {
        CopyText(name, kASIOChannelNameLength, ports[static_cast<size_t>(n)]);
    }
}

}  // namespace

// The meaning of n and p depends on the command: either may carry a number, a mask or a pointer.
// Unknown commands answer 0.
int ASIOHostCommand(int command, intptr_t n, void* p) {
    HostState& h = Host();
    switch (command) {
        case kASIOInit:
            h.fill = reinterpret_cast<ASIOFillCallback>(n);
            h.window = p;
            // A server comes and goes with its user: it is looked for at every init.
            h.drivers.clear();
            h.failure_status = platform::ProbeJackServer(&h.failure);
            if (h.failure_status == platform::kJackOk) {
                h.drivers.push_back(platform::JackServerName());
            }
            return 0;
        case kASIOLoad:
            return Load(h, n);
        case kASIOUnload:
            Unload(h);
            return 0;
        case kASIOStart:
            // Starts one block early: with 512 frames the first fill gets position -512 and the
            // second 0. Stored before the flag, or a cycle in between would use the old position.
            h.position.store(-h.buffer_size.load());
            h.running.store(true, std::memory_order_release);
            return 0;
        case kASIOStop:
            // Does not wait: a cycle already past its check still finishes its fill after this
            // returns.
            h.running.store(false);
            return 0;
        case kASIOExit:
            h.drivers.clear();
            return 0;
        case kASIOControlPanel:
            if (!h.loaded) {
                platform::ShowMessageBox(kPanelTitle, "Driver is not active");
            } else {
                // The server's settings belong to whoever runs it.
                platform::ShowMessageBox(
                    kPanelTitle,
                    "The JACK server has no control panel here: its rate, buffer size and "
                    "connections are set with the server's own tools.");
            }
            return 0;
        case kASIODriverCount:
            return static_cast<int>(h.drivers.size());
        case kASIODriverName:
            if (n < 0 || n >= static_cast<intptr_t>(h.drivers.size())) {
                CopyText(static_cast<char*>(p), kASIODriverNameLength, "Out Of Range");
                return -1;
            }
            CopyText(static_cast<char*>(p), kASIODriverNameLength,
                     h.drivers[static_cast<size_t>(n)]);
            return 0;
        case kASIOBufferSize: {
            if (n != 0) {
                // Changes only the host's own record; the server is not asked, and the next load
                // overwrites it.
                h.buffer_size.store(static_cast<int32_t>(n));
                return 0;
            }
            switch (reinterpret_cast<intptr_t>(p)) {
                case kASIOSizeCurrent:
                    return h.buffer_size.load();
                case kASIOSizeMinimum:
                    return h.minimum_size;
                case kASIOSizeMaximum:
                    return h.maximum_size;
                case kASIOSizeGranularity:
                    return h.granularity;
                default:
                    return 0;
            }
        }
        case kASIOSampleRate:
            if (n == 0) {
                if (p) *static_cast<float*>(p) = static_cast<float>(h.sample_rate.load());
                return 0;
            }
            h.sample_rate.store(static_cast<double>(n));
            // The server's rate cannot be set by a client: with a server it stays in force.
            if (h.loaded) h.sample_rate.store(h.client.Rate());
            return 0;
        case kASIOChannelCounts:
            // The channel fields still hold the last load's numbers after an unload, so zeros are
            // written instead.
            if (!h.loaded) {
                if (n) *reinterpret_cast<int*>(n) = 0;
                if (p) *static_cast<int*>(p) = 0;
                return -1;
            }
            if (n) *reinterpret_cast<int*>(n) = h.input_channels;
            if (p) *static_cast<int*>(p) = h.output_channels;
            return 0;
        case kASIOOutputChannelName:
            CopyChannelName(h, n, p, false);
            return 0;
        case kASIOChannelMasks:
            h.input_mask = static_cast<uint32_t>(n);
            h.output_mask = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
            // One count per set bit, so mask 0x3 gives 2. The selection takes effect at the next
            // load, the only place where ports are made.
            h.input_count = std::popcount(h.input_mask);
            h.output_count = std::popcount(h.output_mask);
            return 0;
        case kASIOInputChannelName:
            CopyChannelName(h, n, p, true);
            return 0;
        case kASIOReset:
            h.sample_rate.store(0.0);
            h.buffer_size.store(0);
            return 0;
        case kASIOMidiSink:
            SetMidiSink(h, reinterpret_cast<ASIOMidiCallback>(n), p);
            return 0;
        case kASIOMidiPortName: {
            const std::string name = h.loaded ? h.client.MidiInputPortName() : std::string();
            CopyText(static_cast<char*>(p), kASIOPortNameLength, name);
            // The buffer has been written either way; -1 tells an empty name from a real one.
            return name.empty() ? -1 : 0;
        }
        case kASIODriverFailure:
            CopyText(static_cast<char*>(p), kASIOFailureLength, h.failure);
            return h.failure_status;
        default:
            return 0;
    }
}
