#pragma once
// SoundManager: the root of the engine. It owns the tuning, the channels (each with its
// Sound), the controller rosters and the MIDI input state; it takes MIDI as packed words,
// renders whole device blocks and persists everything as the chunk 'SMgr'.
//
// Threads:
// - The render thread (the audio device's, or the host's) calls RenderMono/RenderBlock. It
//   never allocates, never does I/O and never runs the destructor of a graph. It takes the
//   engine mutex for the block, then each Sound's mutex while that sound renders (and,
//   through automation values, the controller roster's mutex; parameter values are read
//   from published snapshots without a lock); it
//   waits only for other threads' bounded critical sections under those locks, never for
//   a parse or a graph's deletion. (Writing a chunk, Flatten, still holds the engine
//   mutex, or the sound's, while it writes.)
// - Render workers (engine/render/RenderWorkers) render the voices of a sub-block beside
//   the render thread while it holds the sound's mutex, and are joined before the sound
//   adds the voices' buffers in voice order. A worker takes no lock of its own and
//   allocates nothing; it writes only its voice's records, buffer and pass record, and
//   reads parameters as the render thread does (snapshots, the controller roster's
//   mutex for automation values). A graph with a processor that shares state across
//   voices renders on the render thread alone.
// - MIDI threads (device callback, host, preview worker) call HandleMIDIMessage: hooks,
//   MIDIInputState, the controllers' note hooks and the roster's controller event run on
//   the caller; the effect on the sounds goes through a lock-free event queue that the
//   render thread applies at the start of its next block, at that block's first frame.
//   A full queue drops the message and counts it; note-offs have room of their own and,
//   beyond that, an overflow set, so a note is never left hanging.
// - Window threads and workers call the direct note operations (NoteOn etc., under the
//   engine mutex), edit sounds under their mutex, and load presets ('Pres') and states
//   ('SMgr'). A load reads into a detached graph (a new Sound's queues or new channels,
//   with their controllers in a roster of their own) without any engine lock, registers
//   the new parameters, then swaps the graph in under the locks and deletes the replaced
//   one on its own thread after letting go of them.
//
// Locks, in the order they are taken: the engine mutex, a Sound's mutex, then the
// rosters' own locks (the parameter roster's list lock, a parameter's lock for editors,
// the controller roster's mutex). The hook lock is taken alone. Fields that editors and the render
// thread share without the mutex are atomic; so are volume and tempo, which every Sound
// reads through a pointer (the voices' tempo, the volume it saves) while states load.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"
#include "engine/control/MIDIEventQueue.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/StereoDelay.h"
#include "engine/tuning/Tuning.h"

class MIDIInputState;
class MIDIParameterRoster;
class PBuffer;
class PLooper;
class ProcessorQueue;
class RenderWorkers;
class Sound;
struct SplitSubBlock;
class VirtualControllerRoster;

// A MIDI input hook sees every packed word first: 0 lets it through, 1 consumes it (later
// hooks are still asked), 2 stops asking further hooks.
using MIDIInputHookFunction = int32_t (*)(void* context, uint32_t word);

struct MIDIInputHook {
    MIDIInputHookFunction function;
    void* context;
};

class SoundManager {
public:
    static constexpr uint32_t kTag = FourCC("SMgr");
    static constexpr int32_t kVersion = 2;
    // Channel numbers from here on are auxiliary: never stored, addressed only exactly.
    static constexpr uint8_t kFirstAuxiliaryChannel = SoundChannel::kFirstAuxiliaryChannel;
    static constexpr int32_t kDefaultSubBlockSize = 100;
    // Messages take effect at their frames, a sub-block rendering in parts between them;
    // a part that messages begin lasts at least this many frames (denser ones wait for its
    // end), so that dense automation costs few passes.
    static constexpr uint64_t kShortestPart = 32;
    static constexpr int32_t kPeakHoldCount = 4;
    static constexpr int32_t kMessageTextSize = 256;

    // renderThreads: the threads that render voices, the render thread counted; its
    // workers start here. 0 takes DefaultRenderThreads().
    explicit SoundManager(int32_t renderThreads = 0);
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    ~SoundManager();

    // Channels.
    void SetSampleRate(int32_t rate);
    // Sample position x 1,000,000 / sample rate (wrapping in 64 bits); 0 without a rate.
    uint64_t GetTimeMicroseconds() const;
    void SetNotificationLooper(PLooper* looper);
    PLooper* GetNotificationLooper() const { return notificationLooper.load(); }
    void RemoveAllChannels();
    // Takes ownership of the channel.
    void AddChannel(SoundChannel* channel);
    SoundChannel* FindChannel(uint8_t number);
    // Takes ownership of the sound; without a channel the sound is only prepared.
    void SetChannelSound(SoundChannel* channel, Sound* sound);
    int32_t CountActiveVoices();
    int32_t CountSoundingVoices();
    void CountPartials(int32_t* generator, int32_t* rendered);

    // Prepared sounds: each replaces every channel by one channel 0 with a 32-voice sound
    // of one queue.
    Sound* CreateDefaultSound();
    Sound* CreateBasicSound();
    Sound* CreateTestSound(int32_t startType, int32_t harmonics);
    // Microseconds taken to render the blocks of a one-note test sound.
    int64_t MeasureRenderTime(int32_t partials, int32_t rate, int32_t frames, int32_t blocks);

    // Chunk 'SMgr'. Unflatten: 0, or -1 on a wrong tag or version, a truncated or corrupt
    // chunk or a failing member chunk; on -1 the manager is as it was.
    void Flatten(PBuffer& buffer);
    int32_t Unflatten(PBuffer& buffer);

    // MIDI. Times are sample positions of the manager's clock; 0 means the current one.
    // HandleMIDIMessage runs the hooks, the input state, the controllers' note hooks and
    // the roster's controller event on the calling thread and queues the message's effect
    // on the sounds for the start of the next rendered block. It takes neither the engine
    // nor a sound's mutex, so it never waits for a block or a load; a message that finds
    // the queue full is counted and dropped (a note-off never is: see QueueMIDIEvent).
    // A time later than the next block's first frame is where the message sounds: the
    // block that holds it applies it at that frame, and a block before it keeps it back.
    int32_t HandleMIDIMessage(uint32_t word, uint64_t time = 0);
    // The two halves of HandleMIDIMessage for an input whose messages must reach the
    // sounds from a real-time thread. QueueMIDIMessage only queues the message's effect on
    // the sounds (no hook, no lock, no allocation, no log): true when it queued one.
    // FollowMIDIMessage then does the rest on a thread that may lock and allocate (the
    // hooks, the input state, the controllers' note hooks, the parameters' controllers);
    // a hook that consumes the message no longer keeps it from the sounds.
    bool QueueMIDIMessage(uint32_t word, uint64_t time);
    int32_t FollowMIDIMessage(uint32_t word, uint64_t time);
    // Applies the queued messages now, at the current sample position. Rendering does
    // this at the start of every block; callers that inspect voices without rendering
    // call it themselves.
    void ApplyQueuedEvents();
    // Messages refused since the manager was made because the queue was full.
    uint64_t CountDroppedMIDIEvents() const { return droppedMIDIEvents_.load(); }
    // Note-offs and channel releases that found the queue full and took the overflow way.
    uint64_t CountOverflowReleases() const { return overflowReleases_.load(); }
    // Counts the rounds in which messages reach the sounds (each block, each call that
    // applies them outside one): a sound gathers what its graph reads once per round.
    uint64_t MessageRound() const { return messageRound_.load(std::memory_order_relaxed); }
    // Pending messages the render thread looked at beyond the first of the list, since
    // the manager was made (under the engine mutex; for tests).
    uint64_t CountPendingEntriesExamined() const { return pendingEntriesExamined_; }
    // The parts after messages that sub-blocks were cut into, since the manager was made
    // (under the engine mutex; for tests): a message that reaches no voice cuts none.
    uint64_t CountPartsAfterMessages() const { return partsAfterMessages_; }
    void NoteOn(uint64_t time, uint8_t channel, uint8_t note, float velocity);
    void NoteOff(uint64_t time, uint8_t channel, uint8_t note, float velocity);
    void ControllerChange(uint64_t time, uint8_t channel, uint8_t controller, float value);
    void PitchBend(uint64_t time, uint8_t channel, float bend);
    void ReleaseAllNotes(uint8_t channel);
    void AddMIDIInputHook(MIDIInputHookFunction function, void* context);
    void RemoveMIDIInputHook(MIDIInputHookFunction function, void* context);
    int32_t CountMIDIInputHooks();

    // Rendering. position: frames of the caller's output stream before this block.
    // RenderMono fills out[0..n); RenderBlock fills out[0..2n) with interleaved stereo and
    // answers true when the block is silence and nothing is left to play (no voice, the
    // delay line played out, no message kept back for a later block).
    void RenderMono(uint64_t position, int32_t n, float* out);
    bool RenderBlock(uint64_t position, int32_t n, float* out);
    // Counts everything that may make a silent engine sound: MIDI messages, the direct
    // note operations, sounds and states put in. An output that stops rendering while the
    // engine is silent renders again once it moves.
    uint64_t CountActivity() const { return activity_.load(std::memory_order_acquire); }
    // For an output that plays silence without rendering: the clock moves on to where
    // its next block will start, so that messages handed in meanwhile count from there.
    // Lock-free; any thread.
    void ContinueClockAt(uint64_t position);
    // For the render thread, before the block that follows frames it never rendered
    // (the output played silence for them): the messages stamped in [from, to) take
    // effect from `to` on instead, in their order and at their distances from the first of
    // them, so that a note that began and ended there still sounds for its length.
    void MoveMessagesPastSkippedFrames(uint64_t from, uint64_t to);
    // The environment's VORL_RENDER_THREADS when it holds a positive number (tests and
    // measurements), else the machine's hardware threads.
    static int32_t DefaultRenderThreads();
    // How many of the started threads render from the next sub-block on, from any
    // thread: 1 renders every voice on the render thread, 0 all that were started.
    void SetRenderThreads(int32_t threads);
    int32_t GetRenderThreads() const;
    RenderWorkers* GetRenderWorkers() const { return renderWorkers_.get(); }

    // Level display: the peak holds (left, right, left, right) and the clip flag; only the
    // owner lowers or clears them.
    float GetPeakHold(int32_t index) const;
    void ResetPeakHolds();
    // Lowers a hold from the value the caller saw (and drew) to seen x factor, unless the
    // renderer raised it meanwhile: then the fresh peak stays and the answer is false (as
    // for an index out of range). A hold that would become subnormal becomes 0, so that
    // repeated decays reach silence. Never blocks; any thread.
    bool DecayPeakHold(int32_t index, float seen, float factor);
    // Raises the holds to the magnitudes of sound that went out besides the rendered
    // blocks (the output stages of hosts, a test tone put over the output), so that the
    // level displays follow all that is heard; clip sets the clip flag. Lock-free, no
    // allocation: for the audio thread. frames: n interleaved stereo frames; a magnitude
    // above 1 is clipping.
    void RaisePeakHolds(float left, float right, bool clip);
    void RaisePeakHolds(const float* frames, int32_t n);
    bool HasClipped() const { return clipped.load(std::memory_order_relaxed); }
    void ClearClipFlag() { clipped.store(false, std::memory_order_relaxed); }

    // A message for the editor (a graph error met while rendering). Setting it copies the
    // text into fixed storage and never blocks; a message that arrives while another one
    // waits is dropped. Take hands the waiting one over and clears it.
    void SetMessageText(const char* text);
    bool TakeMessageText(PString* text);

    float GetVolume() const;
    void SetVolume(float value);
    float GetTempo() const;
    void SetTempo(float value);

    std::mutex& Mutex() { return mutex; }
    MIDIParameterRoster* GetParameterRoster() const { return parameterRoster_; }
    VirtualControllerRoster* GetVirtualControllerRoster() const { return controllerRoster_; }
    MIDIInputState* GetMIDIInputState() const { return inputState_; }

    Tuning tuning;
    TObjectList<SoundChannel*> channels;
    std::mutex mutex;
    std::atomic<float> volume{0.5f};
    std::atomic<float> gain{1.0f};
    std::atomic<float> stereoDelayAmount{0.5f};
    StereoDelay stereoDelay;
    std::atomic<float> tempo{120.0f};
    std::atomic<int32_t> currentChannelIndex{0};
    std::atomic<int32_t> sampleRate{0};
    std::atomic<int32_t> subBlockSize{kDefaultSubBlockSize};
    std::atomic<uint64_t> samplePosition{0};
    std::atomic<bool> renderingEnabled{true};
    // Holds the audio thread off the sounds while above 0 (RenderingPause), whatever
    // renderingEnabled says: each of several pausing jobs (a measurement, a generation)
    // ends only its own pause.
    std::atomic<int32_t> renderingPauses{0};
    std::atomic<float> peakHolds[kPeakHoldCount];
    std::atomic<bool> clipped{false};
    std::atomic<PLooper*> notificationLooper{nullptr};

private:
    void AddChannelLocked(SoundChannel* channel);
    void GiveSoundSettings(Sound* sound);
    // Replaces the channels by one channel 0 with a fresh 32-voice sound of one empty
    // queue; the queue is returned for the caller to fill before it is added.
    Sound* PrepareSound(ProcessorQueue** queue);
    void FinishPreparedSound(Sound* sound, ProcessorQueue* queue);
    // The release of the voices of every channel addressed by the channel byte, at `time`
    // (0: the current block's first frame).
    void ReleaseChannelsLocked(uint8_t channel, uint64_t time = 0);
    // The effects on the sounds, with the engine mutex held.
    void NoteOnLocked(uint64_t time, uint8_t channel, uint8_t note, float velocity);
    void NoteOffLocked(uint64_t time, uint8_t channel, uint8_t note, float velocity);
    void ControllerChangeLocked(uint64_t time, uint8_t channel, uint8_t controller, float value);
    void PitchBendLocked(uint64_t time, uint8_t channel, float bend);
    void ApplyEventLocked(const MIDIEvent& event, uint64_t time);
    // queue: whether the sounds' part is queued too (HandleMIDIMessage) or was already.
    int32_t DispatchMIDIMessage(uint32_t word, uint64_t time, bool queue);
    // mayLog: whether a dropped message may be logged (not from a real-time thread).
    void QueueMIDIEvent(const MIDIEvent& event, bool mayLog);
    // The frame a message timed at time waits for: its own, or the next block's when it
    // lies more than a second beyond that. Lock-free.
    uint64_t LatestFrameFor(uint64_t time) const;
    // Counts at the end of the operation that holds it, once its effect is in place: a
    // block rendered before that, found silent, must not be taken for the last word.
    struct ActivityAfter {
        SoundManager& manager;
        ~ActivityAfter() { manager.activity_.fetch_add(1, std::memory_order_acq_rel); }
    };
    // Where a message handed in now starts sounding: the next block's first frame, in
    // microseconds of the manager's clock (0 without a rate or before the first block).
    uint64_t NextBlockMicroseconds() const;
    // A sample position of the manager's clock in microseconds; 0 without a rate.
    uint64_t MicrosecondsAt(uint64_t position) const;
    // Takes what the queue holds into the pending list, in the order it came, as far as
    // the list has room; what finds it full stays queued (or held aside) for later.
    void TakeQueuedEventsLocked();
    // Applies the pending events, in the order they came, from the first on while their
    // time is at most `limit`: each at its own time, but never before `floor`. One that is
    // not yet due holds back all that came after it. True when it applied any.
    bool ApplyDueEventsLocked(uint64_t floor, uint64_t limit);
    // The note-offs and channel releases that found the queue full, at `time`; a note-off
    // whose note-on is still pending waits for a later block.
    void ApplyOverflowReleasesLocked(uint64_t time);
    // The time of the first pending event, UINT64_MAX when none.
    uint64_t NextPendingTimeLocked() const;
    // Whether a note-on of the channel and key waits in the pending list: a count kept as
    // events enter and leave it, so that no message costs a walk through the list.
    bool PendsNoteOnLocked(uint8_t channel, uint8_t note) const;
    // Where the part that starts at `from` ends: at the next pending message, but for
    // controller automation (controllers, pressure, bends) that messages began no sooner
    // than kShortestPart frames on. A note-on or note-off, or a channel's release, ends
    // the part at its own frame: notes are never moved later. The walk covers only the
    // messages that the part's end then applies.
    uint64_t NextPartEndLocked(uint64_t from, uint64_t end, bool messages);
    // The same as if the first `skip` pending messages had been applied already.
    uint64_t NextPartEndAfterLocked(int32_t skip, uint64_t from, uint64_t end, bool messages);
    uint64_t PendingTimeLocked(int32_t skip) const;
    // Whether a message due before `end` changes what a voice renders there: a note, a
    // channel's release, or a controller, the pressure or a bend that a sounding sound
    // reads. The others take effect at their frames once the sub-block has rendered whole:
    // nothing that renders reads them, so no part of their own is needed. The walk covers
    // only messages that the sub-block then applies, and stops at the first that cuts it.
    bool PendingCutsLocked(uint64_t end);
    bool ReachesVoicesLocked(const MIDIEvent& event);
    // Whether a sounding sound reads the source (Sound::ReadsSourceLocked).
    bool SoundsReadLocked(int32_t source);
    // A sub-block that messages fall into, in parts between their frames, each applied at
    // its own; the sounds stay locked over it.
    // `begun`: messages took effect at its first frame.
    void RenderPartsLocked(uint64_t time, uint64_t end, bool begun, float* out);
    // The same sub-block, whose first part ends at `at`, in one batch of the workers when
    // only one sound sounds, it may render so (Sound::CanRenderSplitLocked) and the messages
    // inside are bends and controllers few enough for the plan (SoundManagerSplit.cpp).
    // False, with nothing changed, when it cannot.
    bool RenderSplitLocked(uint64_t time, uint64_t end, uint64_t at, float* out);
    // The one sound that needs rendering, on one channel; null when none or more.
    Sound* SplitSoundLocked() const;
    // The parts and messages of the sub-block into split_, each as the loop of
    // RenderPartsLocked would find it; false when a message or the count does not fit.
    bool PlanSplitLocked(const Sound& sound, uint64_t time, uint64_t end, uint64_t at);
    // Takes the planned messages from the pending list and keeps their values in the
    // input state, as applying them would, with a copy of the state after each.
    void TakeSplitMessagesLocked();
    // Whether the channel at this index is the first with its sound (none is locked twice).
    bool IsFirstChannelOfSoundLocked(int32_t index) const;
    // RenderMono's work; false when no channel had anything to render (the block is the
    // silence it was cleared to).
    bool RenderChannels(uint64_t position, int32_t n, float* out);
    void ApplyOutputStage(float* out, int32_t n);
    // The output stage of a silent block: the block cleared, the holds as silence leaves
    // them.
    void ApplySilentOutputStage(float* out, int32_t n);

    std::unique_ptr<RenderWorkers> renderWorkers_;
    MIDIParameterRoster* parameterRoster_ = nullptr;
    VirtualControllerRoster* controllerRoster_ = nullptr;
    MIDIInputState* inputState_ = nullptr;
    // The plan of a sub-block rendered in one batch and the input states its messages
    // leave, the first as it was before them; made here, since rendering never allocates.
    std::unique_ptr<SplitSubBlock> split_;
    std::unique_ptr<MIDIInputState[]> splitInputs_;

    // Hook registration and dispatch share this lock: a hook removed by one thread is
    // never called afterwards by another. Recursive, so a hook may unregister itself.
    std::recursive_mutex hookMutex_;
    TArray<MIDIInputHook> hooks_;

    MIDIEventQueue midiEvents_;
    std::atomic<uint64_t> activity_{0};
    std::atomic<uint64_t> messageRound_{0};
    // Timed events taken from the queue before their frame, in the order they came: a ring
    // under the engine mutex (the count is read without it once a block is done). It holds
    // what the queue holds several times over, so that the densest cycle's messages wait
    // here for their frames; should even that not do, the rest wait in the queue, never
    // applied before what came first.
    static constexpr int32_t kPendingCapacity = 2 * static_cast<int32_t>(MIDIEventQueue::kCapacity);
    std::unique_ptr<MIDIEvent[]> pending_;
    int32_t pendingFirst_ = 0;
    std::atomic<int32_t> pendingCount_{0};
    // The note-ons in the pending list per channel x 128 + key.
    static constexpr int32_t kPendingKeys = 16 * 128;
    uint16_t pendingNoteOns_[kPendingKeys] = {};
    // Pending entries the render thread looked at beyond the first: the work a flood of
    // messages costs, which the tests hold to a bound.
    uint64_t pendingEntriesExamined_ = 0;
    uint64_t partsAfterMessages_ = 0;
    // Set while the render loop holds every sound's mutex (RenderPartsLocked): the
    // messages it applies then reach the sounds through their locked entries.
    bool soundsLocked_ = false;
    // The one taken from the queue that found the list full.
    MIDIEvent stalled_{};
    bool hasStalled_ = false;
    // The frame after the last rendered block: where queued messages will take effect.
    std::atomic<uint64_t> nextBlockPosition_{0};
    std::atomic<uint64_t> droppedMIDIEvents_{0};
    std::atomic<uint64_t> overflowReleases_{0};
    // A note-off that finds even the reserved room taken sets its bit here (channel x 128
    // + note); a channel mode message its channel's bit. Applied after the queue, so no
    // note is left hanging.
    static constexpr int32_t kOverflowWords = 16 * 128 / 64;
    std::atomic<uint64_t> overflowNoteOffs_[kOverflowWords] = {};
    std::atomic<uint32_t> overflowChannelReleases_{0};

    // 0 free, 1 being written, 2 waiting for the editor.
    std::atomic<int32_t> messageState_{0};
    char messageText_[kMessageTextSize] = {};
};

// A pause of the engine's rendering for as long as it lives.
class RenderingPause {
public:
    explicit RenderingPause(SoundManager* engine) : engine_(engine) {
        if (engine_ != nullptr) engine_->renderingPauses.fetch_add(1);
    }
    ~RenderingPause() {
        if (engine_ != nullptr) engine_->renderingPauses.fetch_sub(1);
    }
    RenderingPause(const RenderingPause&) = delete;
    RenderingPause& operator=(const RenderingPause&) = delete;

private:
    SoundManager* engine_;
};
