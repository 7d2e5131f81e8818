#pragma once
// AudioDeviceManager: the standalone program's one owner of audio output. It lists the
// output APIs and their devices, opens one output at a time, and joins it to the render
// thread through the SampleFIFO (rendered frames) and the render semaphore (one unit per
// device callback, one block rendered per unit).
//
// A render thread that falls behind costs only the silence the device played meanwhile:
// each callback tells the FIFO what it asked for, and the frames it had to play as
// silence are left out of the blocks that arrive late (the render thread does not even
// render them, so a note those blocks start begins with its attack where it is heard).
// Such a silence never clicks: the FIFO holds back a few frames of the stream, which fade
// out when the stream stops, and the stream fades in after it; a block the over-full rule
// discards is joined to the next with a crossfade of the same length. So that a render
// that is only a little late costs nothing, the first callback of each block size asks
// for a cushion of blocks beyond its own, which the render thread then keeps ahead of the
// device. The render thread asks for real-time scheduling below the device threads' and
// logs once when the system refuses it.
//
// The idle output (JACK): while the render thread's last blocks were silence with nothing
// waiting, and the idle watch sees nothing new (no message, no edit), the callback drops
// the silent frames the FIFO holds and plays silence itself, and the render thread sleeps.
// The stream's position moves on with the device meanwhile. The first callback that the
// watch tells of something starts the stream again as a first callback does (the cushion
// asked for anew, this cycle still silence), its position moved back by what the FIFO
// held when the silence began, so that positions sound as long after their cycle as while
// the stream ran: a message stamped in an idle cycle keeps its place, and a note's attack
// starts where it is heard.
//
// One exists per process; the device layers reach its fill callbacks through a
// process-wide pointer.

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/SampleFIFO.h"
#include "base/strings/PString.h"

class CSoundOut;
class PSemaphore;
class PThread;
class WASAPIDeviceList;

// API codes.
constexpr int32_t kAudioApiNone = -1;
constexpr int32_t kAudioApiDisabled = -2;
constexpr int32_t kAudioApiASIO = -3;
constexpr int32_t kAudioApiMME = -4;
constexpr int32_t kAudioApiShared = -5;
constexpr int32_t kAudioApiExclusive = -6;

// Body of the render thread; its argument is the one given to StartRenderThread.
using RenderThreadEntry = int (*)(void* argument);
// Asked on the device thread in every idle cycle with the activity stamp of the last
// silent block and the position the next block would start at: true when the render
// thread is to render again. It must neither lock nor allocate.
using IdleWatchFunction = bool (*)(void* context, uint64_t quiet_activity, uint64_t next_position);

class AudioDeviceManager {
public:
    // The render loop's buffer holds this many frames; no block is ever larger.
    static constexpr int32_t kMaxBlockFrames = 12000;

    AudioDeviceManager();
    ~AudioDeviceManager();
    AudioDeviceManager(const AudioDeviceManager&) = delete;
    AudioDeviceManager& operator=(const AudioDeviceManager&) = delete;

    // The process's manager, or null.
    static AudioDeviceManager* Current();

    // Lists the low-latency drivers: the JACK server, while one runs.
    int InitASIO(void* window_handle);
    // Why the last InitASIO listed no JACK server although one answered (it refused the
    // client, also when asked again), in JACK's words; empty otherwise.
    PString JackRefusal() const { return jack_refused_ ? jack_probe_failure_ : PString(); }
    int GetApiCount() const;
    const char* GetApiName(int index) const;
    int GetDeviceCount(int api_index) const;
    const char* GetDeviceName(int api_index, int device_index) const;
    bool IsDeviceUsable(int api_index, int device_index) const;
    // 0 when the named output runs. On failure -1; when that leaves the first selection
    // of this manager without output, the first usable output of the list is opened
    // instead, else audio is disabled, so that something plays or audio is off.
    // The API names are "JACK", "SDL Audio", "ALSA Shared Mode", "ALSA Exclusive Mode",
    // "None" and "Audio Disabled"; the names stored by the Windows build ("ASIO",
    // "Windows MME", "WASAPI ...") select the same outputs. A JACK channel pair outside
    // 0..15 is refused.
    int SelectDevice(const PString& api_name, const PString& device_name, int rate, int latency_ms,
                     int asio_channel_pair, bool start_asio);
    // Why the output the last SelectDevice asked for did not open, in the words of the
    // failing call (an ALSA device's "snd_pcm_open: No such file or directory", say);
    // empty when it opened, or when the output gives no reason.
    const PString& SelectionFailure() const { return selection_failure_; }
    void GetCurrentSelection(PString& api_name, PString& device_name) const;
    // The device a selection of these names tries: the device name, or for an ALSA mode
    // with none given, the mode's first device (empty when the mode has none).
    PString TriedDeviceName(const PString& api_name, const PString& device_name) const;
    // Restarts the JACK output with these requests (nothing happens while another output
    // is selected); -1 when the server could not be reached again: then nothing is open.
    int ReconfigureASIO(int rate, int latency_ms);
    // Whether a failed SelectDevice of that API showed its own message box (the SDL and
    // ALSA outputs do); for the others the caller tells the user.
    static bool ShowsOwnFailure(const PString& api_name);
    int ShowASIOControlPanel();
    int Start();
    void Stop();

    // The entry runs on "AudioRenderer" with flush-to-zero and denormals-are-zero set.
    // A null argument passes the manager itself.
    int StartRenderThread(RenderThreadEntry entry, void* argument);
    void StopRenderThread();
    // One unit of the render semaphore: the position and frames of the block to render.
    // False once the render thread is to stop.
    bool WaitForBlock(uint64_t* position, int* frames);
    // For tests: the next block the render thread takes is held back this long before
    // WaitForBlock hands it over, as a busy machine would hold the thread.
    void DelayNextBlock(int64_t microseconds) { block_delay_us_.store(microseconds); }
    // For tests: the next block the render thread takes is held back until the device has
    // played `cycles` cycles of silence for want of it, and handed over right after the
    // last of them. The thread then has a cycle for the block that is due, as for any.
    void HoldNextBlockForCycles(int32_t cycles) { block_hold_cycles_.store(cycles); }
    // For the render thread, before it renders the block WaitForBlock handed over: leaves
    // out the frames at the block's front that the device already played silence for
    // (moving the position past them) and returns the frames still to render and write.
    int SkipLateFrames(uint64_t* position, int frames);
    // Where the next block the device asks for starts in the render thread's stream: the
    // frames of every block asked for so far and of every idle cycle. Any thread; the
    // device thread moves it.
    uint64_t GetNextRequestPosition() const { return next_request_position_.load(); }
    // On the JACK output's thread, in a cycle before its fill: where the block this
    // cycle's fill asks for starts in the render thread's stream (also when the cycle
    // wakes an idle output). That block plays in the next cycle, so a message of this
    // cycle stamped at this position plus its frame sounds one cycle after it came, at
    // its frame.
    uint64_t CycleBlockPosition() const;

    // Installs the idle watch (null: the output never idles). Clearing returns once no
    // call of the old watch runs, so that its context may then go.
    void SetIdleWatch(IdleWatchFunction watch, void* context);
    // For the render thread, after it wrote a block to the FIFO: whether the block was
    // silence with nothing left to play out or waiting, and the activity stamp it read
    // before rendering it.
    void NoteBlockWritten(int frames, bool silent, uint64_t activity);
    // Whether the callbacks play silence themselves now.
    bool IsIdle() const { return idle_.load(); }

    // Frames of the stream the FIFO holds back, and the length of every fade at a join:
    // the fade to zero before a silence, the fade in after it, and the crossfade over a
    // discarded block. Each frame held back adds a frame of latency from a note to its
    // sound (JACK's median from a note to its first sample went from 769 to 833 frames);
    // at 48 kHz, 64 frames (1.3 ms) make a fade's steepest step that of a 120 Hz sine at
    // the same level, where a cut steps by the whole level.
    static constexpr int32_t kJoinFadeFrames = 64;
    // 0 plays what the FIFO has at once, and cuts. Unless set, JACK's is at most half
    // its period, so that a note sounds within two periods of its cycle also at 64 frames.
    void SetJoinFade(int32_t frames);
    int32_t GetJoinFade() const { return fifo_.GetJoinFade(); }

    // Frames the render thread keeps rendered ahead of the device beyond the block the
    // device plays next. A block that comes late by less than the cushion costs nothing;
    // each frame of cushion adds a frame of latency from a note to its sound. At 48 kHz,
    // 256 frames a cycle and every core busy, two cycles cut the frames lost a minute
    // 4 to 20 times from what no cushion lost in the same hour (with real-time scheduling
    // 0 to 7,000 against 3,000 to 26,000; without, 3,600 to 28,000 against 73,000 to
    // 390,000), at three cycles' latency where a FIFO filled up to the over-full rule's
    // level had four; one cycle lost 1.2 to 7 times as many as two, and three did no better.
    // ALSA's 480-frame periods round it to one period: on the same loaded machine that cut
    // the frames lost a minute from 60,000 to 66,000 to 1,800 to 39,000 (four runs; JACK
    // with two cycles lost 4,400 to 11,000) for 480 frames of latency; two periods lost
    // 10,000 to 34,000. SDL's 2,560-frame buffers take one buffer (53 ms), which played
    // every frame where none lost 8,000 to 16,000 a minute.
    static constexpr int32_t kRenderCushionFrames = 512;
    static constexpr int32_t kMaxCushionBlocks = 8;
    // JACK renders one block ahead and no more: each cycle plays the block asked for in
    // the cycle before, so a message of the port sounds one cycle after the cycle that
    // carried it, at every period (a cushion in frames would be several cycles at short
    // periods: eight at 64 frames). The render thread has one cycle for each block; it
    // runs with real-time scheduling where the system grants it, as the server does.
    static constexpr int32_t kJackCushionBlocks = 0;
    // The cushion asked for in whole blocks: for JACK kJackCushionBlocks, for the others
    // kRenderCushionFrames; once set, the frames set for every output: the nearest
    // count, at least one for a cushion above 0 and at most kMaxCushionBlocks. The
    // over-full rule's levels are raised by the cushion given, so it never discards the
    // cushion. A new size applies from the next callback when it grows, else from the
    // next change of block size.
    void SetRenderCushion(int32_t frames) { cushion_frames_.store(frames); }
    // Frames of cushion the open output was given (0 before its first callback).
    int32_t GetCushionFrames() const { return cushion_given_.load(); }

    static int ASIOCallback(float** inputs, float** outputs, int input_count, int output_count,
                            int frames, int position);
    static void InterleavedCallback(int16_t* buffer, int frames);

    bool IsOpen() const { return open_.load(); }
    int32_t GetApiCode() const { return api_code_.load(); }
    int32_t GetSampleRate() const { return sample_rate_.load(); }
    int32_t GetBlockSize() const { return block_size_.load(); }
    void SetMuted(bool muted) { muted_.store(muted); }
    bool IsMuted() const { return muted_.load(); }
    int32_t GetPreviousASIOBufferSize() const { return previous_asio_buffer_size_; }
    void SetPreviousASIOBufferSize(int32_t frames) { previous_asio_buffer_size_ = frames; }
    SampleFIFO& GetFIFO() { return fifo_; }
    WASAPIDeviceList& GetWASAPIDevices() { return *wasapi_devices_; }
    CSoundOut& GetSoundOut() { return *sound_out_; }

    // Channel pairs a JACK selection accepts: 0 (outputs 1 and 2) to 15 (31 and 32).
    static constexpr int kMaxChannelPairs = 16;

private:
    struct ApiEntry {
        const char* name;
        int32_t code;
    };
    // The APIs offered now, in list order; returns their count.
    int ListApis(ApiEntry (&apis)[4]) const;
    static int32_t ApiCodeForName(const PString& name);

    void StopCurrentDevice();
    int SelectALSA(const PString& device_name, int rate, int latency_ms, bool shared,
                   bool show_errors);
    int SelectJACK(const PString& device_name, int rate, int latency_ms, int channel_pair,
                   bool start);
    int SelectSDL(const PString& device_name, int rate, int latency_ms, bool show_errors);
    // The driver of that name, the first for an empty name; -1 when none matches.
    int FindASIODriver(const PString& device_name);
    void SelectFallback(int rate, int latency_ms);
    void Disable();
    // The JACK host's account of its last failure.
    static void ReadJackFailure(PString* into);

    void SetBlockSizeFor(int frames);
    // Units released per callback: one per block of render size in the callback.
    int UnitsFor(int frames) const;
    // The over-full rule; true when one block is to be discarded.
    bool ShouldDiscard(int fill_frames, int frames, int lower_blocks);
    // Asks the render thread for the blocks of one callback of `frames` frames, and
    // discards one block, crossfaded, when the over-full rule says so.
    void RequestBlocks(int frames, int lower_blocks);
    // Blocks of cushion at the current block size.
    int CushionBlocks() const;
    // One JACK cycle of the idle output: true when it played silence itself (the caller
    // then asks for no block and reads nothing). `wake` is set for the cycle that starts
    // the stream again, which asks for its blocks but still plays silence.
    bool IdleCycle(int frames, bool* wake);
    bool ReadyToIdle();
    uint64_t IdleRewind() const;
    void WakeFromIdle();

    static uint32_t RenderThreadMain(void* manager);

    std::atomic<bool> open_{false};
    std::atomic<bool> muted_{false};
    std::atomic<int32_t> api_code_{kAudioApiNone};
    bool asio_available_ = false;
    std::atomic<bool> asio_stopping_{false};
    int32_t asio_driver_count_ = 0;
    void* window_handle_ = nullptr;
    int32_t asio_driver_index_ = 0;
    int32_t previous_asio_buffer_size_ = 0;
    int32_t asio_rate_ = 0;
    // The channel pair the JACK output plays on, kept when a reconfiguration restarts it.
    int32_t asio_channel_pair_ = 0;
    // Written by name queries too, which are const.
    mutable char asio_driver_name_[260] = {};
    std::unique_ptr<CSoundOut> sound_out_;
    PString mme_device_name_;
    std::unique_ptr<WASAPIDeviceList> wasapi_devices_;
    PString wasapi_device_name_;
    // Why the last InitASIO listed no server, and whether one answered and refused.
    PString jack_probe_failure_;
    bool jack_refused_ = false;
    // Why the last output tried did not open; SelectDevice keeps the one asked for.
    PString failure_;
    PString selection_failure_;
    std::unique_ptr<PSemaphore> render_semaphore_;
    std::atomic<int32_t> sample_rate_{48000};
    std::atomic<int32_t> block_size_{480};
    uint64_t render_position_ = 0;
    std::atomic<uint64_t> next_request_position_{0};
    // The idle output: the watch (context stored before the function, cleared after it)
    // and the calls of it running; the silent frames at the FIFO's tail and the activity
    // stamp before the last of them; frames the render thread's position skips when it
    // renders again; the device thread's own state.
    std::atomic<IdleWatchFunction> idle_watch_{nullptr};
    std::atomic<void*> idle_context_{nullptr};
    std::atomic<int32_t> idle_calls_{0};
    std::atomic<int64_t> silent_run_frames_{0};
    std::atomic<uint64_t> quiet_activity_{0};
    std::atomic<uint64_t> idle_skip_frames_{0};
    std::atomic<bool> idle_{false};
    uint64_t idle_frames_ = 0;
    uint64_t idle_rewind_ = 0;
    SampleFIFO fifo_;
    int32_t drop_counter_ = 0;
    std::atomic<bool> render_stop_{false};
    std::atomic<bool> join_fade_set_{false};
    // Frames of the JACK output's last cycle (0 before the first one of an opened output).
    std::atomic<int32_t> last_cycle_frames_{0};
    // Units StopRenderThread released only to wake the thread; WaitForBlock renders none.
    std::atomic<int32_t> wake_units_{0};
    std::atomic<int64_t> block_delay_us_{0};
    std::atomic<int32_t> block_hold_cycles_{0};
    // Below 0: each output's own (kJackCushionBlocks, kRenderCushionFrames).
    std::atomic<int32_t> cushion_frames_{-1};
    // Units released as cushion since the block size was set, and their frames. The
    // callback counts them; opening a device resets them while a callback may run.
    std::atomic<int32_t> cushion_units_{0};
    std::atomic<int32_t> cushion_given_{0};
    std::unique_ptr<PThread> render_thread_;
    RenderThreadEntry render_entry_ = nullptr;
    void* render_argument_ = nullptr;
};
