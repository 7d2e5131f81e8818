/*
 * Plays sound through ALSA by pulling one period at a time from a fill function. Open takes the
 * device, Configure settles rate, period and buffer with it, and Start prepares the stream and
 * launches the writer thread; each step needs the one before. The writer asks how much room the
 * device has, fills and writes a period when one fits, and otherwise sleeps in poll on the
 * device's descriptors and a wake pipe. The device handle and the settled sizes change only while
 * no writer runs, which is why Close stops the thread first.
 */
#include "platform/PcmOutput.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/AlsaLibrary.h"
#include "platform/Clock.h"
#include "platform/ClocklessPacer.h"
#include "platform/Thread.h"
#include "platform/WakePipe.h"

namespace platform {

namespace {

constexpr int kDefaultRate = 48000;
// The writer gives up when the device takes nothing for this long.
constexpr int kStallMilliseconds = 10000;

// A text shorter than the prefix simply compares unequal. The match is at the start only, so
// "plughw:0" does not count as "hw:".
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// A name without a colon, such as "pulse", is accepted; one with arguments must start with a
// listed prefix. So "plughw:0,0" passes, while "front:0" is left out of both lists.
bool IsSharedPcmName(const std::string& name) {
    if (name.empty() || name == "null" || IsExclusivePcmName(name)) return false;
    if (name.find(':') == std::string::npos) return true;
    for (const char* prefix :
         {"default:", "sysdefault:", "dmix:", "plughw:", "pulse:", "pipewire:"}) {
        if (StartsWith(name, prefix)) return true;
    }
    return false;
}

// ALSA allocates the hint text and leaves freeing it to the caller. A hint that is absent comes
// back as null and becomes an empty string.
std::string TakeHint(const void* hint, const char* id) {
    char* value = snd_device_name_get_hint(hint, id);
    std::string text = value ? value : "";
    free(value);
    return text;
}

// A null list means the caller does not want that kind. The first entry of a name wins, so
// "default" keeps the description given to it before the hints are read.
void AddUnique(std::vector<PcmOutputDevice>* list, const PcmOutputDevice& device) {
    if (!list) return;
    for (const PcmOutputDevice& d : *list) {
        if (d.name == device.name) return;
    }
    list->push_back(device);
}

}  // namespace

bool IsExclusivePcmName(const std::string& name) {
    return StartsWith(name, "hw:");
}

void ListPcmOutputs(std::vector<PcmOutputDevice>* shared, std::vector<PcmOutputDevice>* exclusive) {
    RouteAlsaErrorsToDebugOutput();
    if (shared) shared->clear();
    if (exclusive) exclusive->clear();
    // Added before the hints are queried, so the shared list has an entry even if the query fails.
    AddUnique(shared, {"default", "Default output"});
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return;
    for (void** h = hints; *h; ++h) {
        std::string io = TakeHint(*h, "IOID");
        // A device without an IOID hint works in both directions, so only an explicit other
        // direction is skipped.
        if (!io.empty() && io != "Output") continue;
        PcmOutputDevice device{TakeHint(*h, "NAME"), TakeHint(*h, "DESC")};
        size_t line_end = device.description.find('\n');
        if (line_end != std::string::npos) device.description.resize(line_end);
        if (IsExclusivePcmName(device.name)) {
            AddUnique(exclusive, device);
        } else if (IsSharedPcmName(device.name)) {
            AddUnique(shared, device);
        }
    }
    snd_device_name_free_hint(hints);
}

struct PcmOutputState {
    snd_pcm_t* pcm = nullptr;
    bool exclusive = false;
    bool configured = false;
    int rate = 0;
    int period = 0;
    int buffer = 0;
    std::vector<int16_t> samples;
    std::vector<pollfd> fds;  // the device's descriptors, then the wake pipe
    int wake[2] = {-1, -1};
    PcmFillFunction fill = nullptr;
    void* context = nullptr;
    // running is the request to go on, alive the report that the loop still does. After a device
    // failure alive is false while running stays true until Stop.
    std::atomic<bool> running{false};
    std::atomic<bool> alive{false};
    ThreadHandle thread;
    ClocklessPacer pacer;
    // Why the last Open, Configure or Start failed; empty after one that did not.
    std::string failure;

    // True for a call that did not fail; otherwise keeps the call's name and ALSA's words
    // for its error.
    bool Succeeded(const char* call, int result) {
        // Some calls return a count, so any result from 0 up is a success.
        if (result >= 0) return true;
        failure = std::string(call) + ": " + snd_strerror(result);
        return false;
    }

    void Run();
    bool WritePeriod();
    // Waits for room or a wake-up; false on a stall or a poll failure.
    bool WaitForRoom();
    // A device without a clock of its own (a null or file sink) takes everything at
    // once: periods then go out in real time, no further ahead than a device's buffer.
    // False when a Stop woke the wait.
    bool PaceIfClockless();
    // snd_pcm_recover deals with underruns, suspends and interrupted calls, and hands back other
    // errors as they are, which ends the writer. The 1 keeps it from printing messages.
    bool Recover(int error) { return snd_pcm_recover(pcm, error, 1) >= 0; }
};

// Each pass recovers from an error, writes one period, or waits for room. Filling only when a
// whole period fits keeps the fill function from running before the device can take its result.
void PcmOutputState::Run() {
    while (running.load()) {
        snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm);
        if (avail < 0) {
            if (!Recover(static_cast<int>(avail))) break;
            continue;
        }
        if (avail >= period) {
            if (!PaceIfClockless()) break;
            // A wake-up during pacing also returns true, so running is checked again before the
            // fill function is called.
            if (!running.load()) break;
            fill(context, samples.data(), period);
            if (!WritePeriod()) break;
            continue;
        }
        if (!WaitForRoom()) break;
    }
    // Reached however the loop ends, so IsRunning also reports a writer that gave up by itself.
    alive.store(false);
}

// The device may take only part of a period. With 480 frames of which 300 were taken, the next
// write starts at sample 600, two per frame, and offers 180. When running is cleared midway the
// rest is dropped and true returned; Run's own check then ends the loop.
bool PcmOutputState::WritePeriod() {
    int done = 0;
    while (done < period && running.load()) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + 2 * done,
                                             static_cast<snd_pcm_uframes_t>(period - done));
        if (n == -EAGAIN) {
            if (!WaitForRoom()) return false;
        } else if (n < 0) {
            if (!Recover(static_cast<int>(n))) return false;
        } else {
            done += static_cast<int>(n);
            pacer.Wrote(n, SystemMicroseconds());
        }
    }
    return true;
}

// Waits on the wake pipe alone, since the device claims to have room. After a timeout or a signal
// the pacer is asked again, so only the remaining time is waited.
bool PcmOutputState::PaceIfClockless() {
    for (;;) {
        int64_t wait = pacer.WaitBefore(SystemMicroseconds());
        if (wait <= 0) return true;
        pollfd wake_fd{wake[0], POLLIN, 0};
        // The wait is in microseconds: 1250000 becomes 1 second and 250000000 nanoseconds.
        timespec timeout{static_cast<time_t>(wait / 1000000),
                         static_cast<long>(wait % 1000000) * 1000};
        int r = ppoll(&wake_fd, 1, &timeout, nullptr);
        if (r > 0) return true;  // Stop: the loop sees running cleared
        if (r < 0 && errno != EINTR) return false;
    }
}

bool PcmOutputState::WaitForRoom() {
    int count = static_cast<int>(fds.size()) - 1;
    snd_pcm_poll_descriptors(pcm, fds.data(), static_cast<unsigned>(count));
    fds[count] = pollfd{wake[0], POLLIN, 0};
    int r = poll(fds.data(), fds.size(), kStallMilliseconds);
    if (r == 0) return false;
    // A signal is no failure: the callers loop and try the device again.
    if (r < 0) return errno == EINTR;
    if (fds[count].revents & POLLIN) return true;  // Stop: the loop sees running cleared
    pacer.OutputWaited();
    unsigned short revents = 0;
    // Plugin devices may poll on a descriptor such as a timer's, and this call lets them interpret
    // and clear it; the resulting flags are not needed here.
    snd_pcm_poll_descriptors_revents(pcm, fds.data(), static_cast<unsigned>(count), &revents);
    // Errors show up again in the next avail query, which recovers from them.
    return true;
}

PcmOutput::PcmOutput() : state_(std::make_unique<PcmOutputState>()) {}

PcmOutput::~PcmOutput() {
    Close();
}

int32_t PcmOutput::Open(const char* name, bool exclusive) {
    Close();
    state_->failure.clear();
    if (!name || !*name) {
        state_->failure = "no device name";
        return kPcmOutputFailed;
    }
    RouteAlsaErrorsToDebugOutput();
    // Non-blocking mode makes a busy device answer at once, and makes snd_pcm_writei return
    // -EAGAIN when full, which WritePeriod turns into a wait that Stop can interrupt.
    int r = snd_pcm_open(&state_->pcm, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (!state_->Succeeded("snd_pcm_open", r)) {
        state_->pcm = nullptr;
        return r == -EBUSY ? kPcmOutputInUse : kPcmOutputFailed;
    }
    state_->exclusive = exclusive;
    return kPcmOutputOk;
}

// Refused while a thread exists, because the writer is using the sample buffer and sizes replaced
// here. configured is cleared first, so a failed attempt also keeps Start from running on old
// settings.
int32_t PcmOutput::Configure(int rate, int period_frames, int periods) {
    PcmOutputState& s = *state_;
    if (!s.pcm) return kPcmOutputNotOpen;
    if (s.thread) return kPcmOutputFailed;
    s.configured = false;
    s.failure.clear();

    snd_pcm_hw_params_t* hw = nullptr;
    if (!s.Succeeded("snd_pcm_hw_params_malloc", snd_pcm_hw_params_malloc(&hw)))
        return kPcmOutputFailed;
    // With rate 0 and period_frames 0 this asks for 48000 and 480 frames; periods of 1 is raised
    // to 2, giving a buffer of 960.
    unsigned int r = static_cast<unsigned int>(rate > 0 ? rate : kDefaultRate);
    snd_pcm_uframes_t period = static_cast<snd_pcm_uframes_t>(std::clamp(
        period_frames > 0 ? period_frames : static_cast<int>(r / 100), 16, kPcmMaxPeriodFrames));
    snd_pcm_uframes_t buffer = period * static_cast<snd_pcm_uframes_t>(std::max(periods, 2));
    // Each call narrows what the next may choose, and the chain stops at the first failure, so
    // failure names that call. Resampling is off for an exclusive device, so the rate found is one
    // the hardware runs at; r receives it.
    bool ok = s.Succeeded("snd_pcm_hw_params_any", snd_pcm_hw_params_any(s.pcm, hw)) &&
              s.Succeeded("snd_pcm_hw_params_set_rate_resample",
                          snd_pcm_hw_params_set_rate_resample(s.pcm, hw, s.exclusive ? 0 : 1)) &&
              s.Succeeded("snd_pcm_hw_params_set_access",
                          snd_pcm_hw_params_set_access(s.pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) &&
              s.Succeeded("snd_pcm_hw_params_set_format (16-bit)",
                          snd_pcm_hw_params_set_format(s.pcm, hw, SND_PCM_FORMAT_S16)) &&
              s.Succeeded("snd_pcm_hw_params_set_channels (stereo)",
                          snd_pcm_hw_params_set_channels(s.pcm, hw, 2)) &&
              s.Succeeded("snd_pcm_hw_params_set_rate_near",
                          snd_pcm_hw_params_set_rate_near(s.pcm, hw, &r, nullptr));
    if (ok) {
        // The upper limit goes in before the nearest period is chosen, so the choice cannot exceed
        // it.
        snd_pcm_uframes_t most = kPcmMaxPeriodFrames;
        ok = s.Succeeded("snd_pcm_hw_params_set_period_size_max",
                         snd_pcm_hw_params_set_period_size_max(s.pcm, hw, &most, nullptr)) &&
             s.Succeeded("snd_pcm_hw_params_set_period_size_near",
                         snd_pcm_hw_params_set_period_size_near(s.pcm, hw, &period, nullptr));
    }
    if (ok) {
        // The buffer is a wish: a device may keep its own, which only changes the latency.
        snd_pcm_hw_params_set_buffer_size_near(s.pcm, hw, &buffer);
        // Once the parameters are installed, the values are read back, since the device may have
        // settled on others than those asked for.
        ok = s.Succeeded("snd_pcm_hw_params", snd_pcm_hw_params(s.pcm, hw)) &&
             s.Succeeded("snd_pcm_hw_params_get_rate",
                         snd_pcm_hw_params_get_rate(hw, &r, nullptr)) &&
             s.Succeeded("snd_pcm_hw_params_get_period_size",
                         snd_pcm_hw_params_get_period_size(hw, &period, nullptr)) &&
             s.Succeeded("snd_pcm_hw_params_get_buffer_size",
                         snd_pcm_hw_params_get_buffer_size(hw, &buffer));
    }
    snd_pcm_hw_params_free(hw);
    // A period of 0 must not get past this point, because the start threshold below divides by it.
    if (ok && (period == 0 || period > static_cast<snd_pcm_uframes_t>(kPcmMaxPeriodFrames) ||
               buffer < period)) {
        s.failure = "the device's period of " + std::to_string(period) + " frames in a buffer of " +
                    std::to_string(buffer) + " cannot be used";
        ok = false;
    }
    if (!ok) return kPcmOutputNoFormat;

    snd_pcm_sw_params_t* sw = nullptr;
    if (!s.Succeeded("snd_pcm_sw_params_malloc", snd_pcm_sw_params_malloc(&sw)))
        return kPcmOutputFailed;
    // Whole periods are written, so the stream starts once they fill the buffer.
    snd_pcm_uframes_t start = buffer / period * period;
    // With a buffer of 1024 and a period of 480 the threshold is 960. At 1024 the stream would
    // never start: after two periods only 64 frames are free and the writer waits for 480. Setting
    // avail_min to a period lets poll wake when a whole one fits.
    ok = s.Succeeded("snd_pcm_sw_params_current", snd_pcm_sw_params_current(s.pcm, sw)) &&
         s.Succeeded("snd_pcm_sw_params_set_start_threshold",
                     snd_pcm_sw_params_set_start_threshold(s.pcm, sw, start)) &&
         s.Succeeded("snd_pcm_sw_params_set_avail_min",
                     snd_pcm_sw_params_set_avail_min(s.pcm, sw, period)) &&
         s.Succeeded("snd_pcm_sw_params", snd_pcm_sw_params(s.pcm, sw));
    snd_pcm_sw_params_free(sw);
    if (!ok) return kPcmOutputFailed;

    s.rate = static_cast<int>(r);
    s.period = static_cast<int>(period);
    s.buffer = static_cast<int>(buffer);
    s.samples.assign(static_cast<size_t>(s.period) * 2, 0);
    s.configured = true;
    return kPcmOutputOk;
}

// Start is also refused after a writer has ended on its own, as long as its thread handle is kept;
// Stop comes first.
int32_t PcmOutput::Start(PcmFillFunction fill, void* context) {
    PcmOutputState& s = *state_;
    if (!s.pcm || !s.configured) return kPcmOutputNotOpen;
    if (!fill || s.thread) return kPcmOutputFailed;
    s.failure.clear();
    int count = snd_pcm_poll_descriptors_count(s.pcm);
    // Preparing makes the stream usable again after the drop in Stop, so a restart needs no new
    // Configure.
    if (!s.Succeeded("snd_pcm_poll_descriptors_count", count) ||
        !s.Succeeded("snd_pcm_prepare", snd_pcm_prepare(s.pcm)))
        return kPcmOutputFailed;
    if (!OpenWakePipe(s.wake)) {
        s.failure = std::string("pipe: ") + std::strerror(errno);
        return kPcmOutputFailed;
    }
    s.fds.assign(static_cast<size_t>(count) + 1, pollfd{});
    s.fill = fill;
    s.context = context;
    s.pacer.Start(s.rate, s.buffer);
    // Both flags are set before the thread exists. Later, Run could find running false and leave,
    // or its own clearing of alive could be overwritten.
    s.running.store(true);
    s.alive.store(true);
    s.thread = Thread::CreateSuspended(
        [&s]() -> uint32_t {
            s.Run();
            return 0;
        },
        "AudioOutput");
    if (!s.thread) {
        s.failure = "the output thread could not be started";
        s.running.store(false);
        s.alive.store(false);
        Stop();
        return kPcmOutputFailed;
    }
    // Real-time scheduling would let a device that never blocks (a null sink) take a
    // whole core; a raised share is enough for a writer that sleeps between periods.
    s.thread->SetPriority(kThreadPriorityHighest);
    s.thread->Resume();
    return kPcmOutputOk;
}

// The writer must be gone before the stream is dropped, as it uses the same handle. Dropping
// discards the queued frames instead of playing them out.
void PcmOutput::Stop() {
    PcmOutputState& s = *state_;
    StopPollingThread(s.running, s.wake, s.thread);
    s.alive.store(false);
    if (s.pcm) snd_pcm_drop(s.pcm);
}

// Rate, period, buffer and the failure text keep their last values after closing.
void PcmOutput::Close() {
    Stop();
    if (state_->pcm) snd_pcm_close(state_->pcm);
    state_->pcm = nullptr;
    state_->configured = false;
}

bool PcmOutput::IsOpen() const {
    return state_->pcm != nullptr;
}

const std::string& PcmOutput::Failure() const {
    return state_->failure;
}

bool PcmOutput::IsRunning() const {
    return state_->alive.load();
}

// This is the rate the device agreed to, which can differ from the one requested; 0 before the
// first successful Configure.
int PcmOutput::Rate() const {
    return state_->rate;
}

int PcmOutput::PeriodFrames() const {
    return state_->period;
}

int PcmOutput::BufferFrames() const {
    return state_->buffer;
}

}  // namespace platform
