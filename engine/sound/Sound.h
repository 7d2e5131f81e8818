#pragma once
// Sound: one playable instrument: a graph of processor queues, the voices that play it,
// its voicing settings and the mutex that keeps rendering, note handling and editing
// apart. Operations marked "locking" take the mutex themselves; the others expect it to
// be held, or the sound to be out of every other thread's reach. The settings change only
// through the locking setters, between two rendered sub-blocks, and are read without a
// lock from any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "base/curves/ShapeTable.h"
#include "base/strings/PString.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/NoteFrequencies.h"
#include "engine/model/VoiceContext.h"
#include "engine/render/ThreadTuner.h"
#include "engine/sound/SoundSettings.h"
#include "engine/sound/SoundVoice.h"
#include "engine/sound/SplitSubBlock.h"

class Adder;
class MIDIInputState;
class MIDIParameterRoster;
class PBuffer;
class PartialList;
class PartialProcessor;
class RenderWorkers;
class SoundChannel;
class SoundManager;
class Splitter;
class Tuning;
class VirtualControllerRoster;

class Sound {
public:
    static constexpr uint32_t kTag = FourCC("Pres");
    static constexpr int32_t kVersion = 6;
    static constexpr int32_t kDefaultVoiceCount = SoundSettings::kDefaultVoiceCount;
    // Stored voice counts beyond this are taken for corruption.
    static constexpr int32_t kMaxVoiceCount = 1024;
    static constexpr int32_t kPortamentoCurveSteps = 4096;
    // Voices rendered on several threads write into buffers of their own of this many
    // frames; a longer sub-block renders its voices one after another.
    static constexpr int32_t kParallelFrames = 1024;

    Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound();

    // Called on the reading thread once a preset's graph has been read aside and before it
    // is attached; tests hold a read there to show that nothing else waits for it.
    using ReadHook = void (*)(void* context);
    static void SetReadHook(ReadHook hook, void* context);

    // Locking operations.
    void Reset();
    void Flatten(PBuffer& buffer);
    // Chunk 'Pres' of versions 1 to 6: 0, or -1 on a wrong tag or version, a truncated
    // chunk or a failing queue; on -1 the sound keeps its graph and settings. The chunk is
    // read into a graph of its own that no other thread can reach, with its controllers
    // in a roster of its own; the mutex is held only to swap that graph in. The replaced
    // graph is deleted afterwards on the calling thread.
    int32_t Unflatten(PBuffer& buffer);
    void FlattenProcessorSpecific(PartialProcessor* processor, PBuffer& buffer);
    int32_t UnflattenProcessorSpecific(PartialProcessor* processor, PBuffer& buffer);
    // A processor's own data (a module preset) read as a 'Pres' load is: into a new
    // processor of its type that no other thread reaches, with its parameters'
    // controllers in a roster of its own, without any lock. The controllers then join the
    // sound's roster as the new parameters' own (under new ids where theirs are taken);
    // under the mutex for the swap alone, the new one takes the old one's place, links,
    // mute and window frame, and starts the sounding voices' notes. The old one is
    // released, its own controllers with it, after the mutex is let go. The new
    // processor, or null (nothing changed) when the data does not read or the type cannot
    // be made.
    PartialProcessor* LoadProcessorSpecific(PartialProcessor* processor, PBuffer& buffer);
    void AddQueue(ProcessorQueue* queue);
    // 1-based index among the processors of its type; unique when it is the only one.
    int32_t GetProcessorIndex(const PartialProcessor* processor, bool* unique);
    void ForEachProcessor(const std::function<void(PartialProcessor*)>& function);
    void SetVoiceCount(int32_t count);

    // Non-locking operations.
    PString GetProcessorLabel(const PartialProcessor* processor) const;
    int32_t GetProcessorIndexPrivate(const PartialProcessor* processor, bool* unique) const;
    template <typename Function>
    void ForEachProcessorPrivate(Function function) const;
    void AddQueuePrivate(ProcessorQueue* queue);
    void ClearPrivate();
    ProcessorQueue* FindQueueById(int32_t id) const;
    bool HasSource() const;
    int32_t CountActiveEnvelopes() const;
    bool HasActiveEnvelopes() const { return CountActiveEnvelopes() > 0; }
    void RegisterParameters(PartialProcessor* processor);
    void UnregisterParameters(PartialProcessor* processor);
    const PString& GetErrorMessage() const { return errorMessage; }
    void SetError(const char* message, PartialProcessor* processor);
    int32_t CountRenderedPartials() const;
    // Locking: the partials the sources of every queue hand on for the active voices, of
    // whatever kind the sources are.
    int32_t CountPartials();
    void SetVoiceCountPrivate(int32_t count);
    void RebuildPortamentoCurve();
    // Tells every processor the most partials a set can carry anywhere in the graph: the
    // most any processor makes, since none grows a set it gets. Called wherever voices are
    // sized or processors join, so that nothing kept per input set grows while rendering.
    void PrepareInputPartials();

    // ---- Settings ----
    // The setters lock; the getters read without a lock from any thread (each field whole,
    // GetSettings all of them as one value under the lock).
    SoundSettings GetSettings();
    // Takes every field; a changed voice count resizes the voices as SetVoiceCount does.
    void SetSettings(const SoundSettings& settings);
    int32_t GetVoiceCount() const { return settings_.voiceCount.load(std::memory_order_relaxed); }
    int32_t GetPlayMode() const { return settings_.playMode.load(std::memory_order_relaxed); }
    int32_t GetPitchBendRange() const {
        return settings_.pitchBendRange.load(std::memory_order_relaxed);
    }
    int32_t GetPortamento() const { return settings_.portamento.load(std::memory_order_relaxed); }
    int32_t GetPortamentoTime() const {
        return settings_.portamentoTime.load(std::memory_order_relaxed);
    }
    int32_t GetPortamentoShape() const {
        return settings_.portamentoShape.load(std::memory_order_relaxed);
    }
    float GetPortamentoCurve() const {
        return settings_.portamentoCurve.load(std::memory_order_relaxed);
    }
    float GetCentsPerOctave() const {
        return settings_.centsPerOctave.load(std::memory_order_relaxed);
    }
    void SetPitchBendRange(int32_t semitones);
    void SetPortamentoTime(int32_t milliseconds);
    void SetCentsPerOctave(float cents);
    void SetPlayMode(int32_t mode);
    void SetPortamento(int32_t on);
    void SetPortamentoShape(int32_t shape);
    void SetPortamentoCurve(float curve);
    // The volume the last loaded chunk carried.
    float GetPresetVolume() const { return presetVolume.load(std::memory_order_relaxed); }
    void SetPresetVolume(float value);
    // Portamento curve at x in 0..1 (the nearest table entry, or the straight line).
    float PortamentoCurveValue(float x) const;
    // ---- end of settings ----

    // Where the sound plays: set by its manager and channel (under the engine mutex or the
    // sound's), non-locking.
    void SetSampleRate(int32_t rate);
    int32_t GetSampleRate() const { return sampleRate; }
    float GetInverseSampleRate() const { return inverseSampleRate; }
    void SetTuning(Tuning* value) { tuning = value; }
    Tuning* GetTuning() const { return tuning; }
    // The manager's tempo and volume, which loads change while the sound plays and saves.
    void SetTempoPointer(const std::atomic<float>* value) { tempo = value; }
    const std::atomic<float>* GetTempoPointer() const { return tempo; }
    void SetVolumePointer(const std::atomic<float>* value) { volume = value; }
    const std::atomic<float>* GetVolumePointer() const { return volume; }
    void SetChannel(SoundChannel* value) { channel = value; }
    SoundChannel* GetChannel() const { return channel; }
    SoundManager* GetSoundManager() const;
    // The roster of the sound's controllers: the manager's, or for a sound being read
    // aside the one its controllers are read into.
    VirtualControllerRoster* GetVirtualControllerRoster() const;
    void SetDetachedControllers(VirtualControllerRoster* roster) { detachedControllers_ = roster; }
    MIDIParameterRoster* GetParameterRoster() const;

    // What the graph and the voices hold now; non-locking.
    const TObjectList<ProcessorQueue*>& GetQueues() const { return queues; }
    const TArray<SoundVoice>& GetVoices() const { return voices; }
    // One voice's record to change by hand, as the voice operations do; the index must be
    // below the voice count.
    SoundVoice& VoiceAt(int32_t voice) {
        needsRendering_.store(true, std::memory_order_release);
        return voices[voice];
    }
    const TArray<uint8_t>& GetHeldNotes() const { return heldNotes; }
    const GlideState& GetGlide() const { return glide; }
    int32_t GetNextQueueId() const { return nextQueueId; }
    bool UsesInternalEnvelope() const { return useInternalEnvelope; }
    const ProcessorQueue& GetInternalQueue() const { return internalQueue; }
    const ShapeTable& GetPortamentoCurveTable() const { return portamentoCurveTable; }

    std::mutex& Mutex() { return mutex; }

    // ---- Graph editing (SoundGraphEditing.cpp) ----
    // The operations the workspace and the preset generator change the graph with. The
    // public ones lock, so an edit falls between two rendered sub-blocks.
    // Moves every processor behind `processor` into a new queue and returns it (the queue
    // itself when the processor is its tail or not in it); readers of the old queue read
    // the new one.
    ProcessorQueue* BreakQueue(ProcessorQueue* queue, PartialProcessor* processor);
    ProcessorQueue* BreakQueuePrivate(ProcessorQueue* queue, PartialProcessor* processor);
    // Links a processor that is in no queue yet between `before` (upstream) and `after`
    // (downstream); either may be null. True when it was linked and the sound holds its
    // reference; false (downstream processor heads no queue) leaves it to the caller.
    bool InsertProcessorBetween(PartialProcessor* processor, PartialProcessor* before,
                                PartialProcessor* after);
    void Connect(PartialProcessor* destination, PartialProcessor* source);
    // Undoes Connect: every link between the source's queue and the destination's goes.
    void Disconnect(PartialProcessor* destination, PartialProcessor* source);
    // Takes the processor out of the graph, keeping its neighbours linked where a junction
    // or a queue's middle allows; the caller keeps the reference and releases it.
    void RemoveProcessor(PartialProcessor* processor);
    PartialProcessor* GetNextProcessor(PartialProcessor* processor);
    PartialProcessor* GetPreviousProcessor(PartialProcessor* processor);
    PartialProcessor* FindNextProcessor(PartialProcessor* processor) const;
    PartialProcessor* FindPreviousProcessor(PartialProcessor* processor) const;
    // True when `other` is met walking upstream from `processor` (itself included).
    bool IsUpstream(PartialProcessor* processor, PartialProcessor* other);
    // ---- end of graph editing ----

    // ---- Voices, notes and rendering (SoundVoices.cpp, SoundRendering.cpp) ----
    // Locking operations.
    void NoteOn(uint64_t time, uint8_t note, float velocity, int32_t channel);
    void NoteOff(uint64_t time, uint8_t note, float velocity, int32_t channel);
    void ControllerChange(uint64_t time, uint8_t controller, float value, int32_t channel);
    // The bend itself is read from the MIDI input state; value stands in without one.
    void PitchBend(uint64_t time, float value, int32_t channel);
    void StopAllVoices();
    void ReleaseAllNotes(uint64_t time);
    int32_t CountSoundingVoices();
    int32_t CountActiveVoices();
    // Adds every active voice's frames [time, time + frames) into buffer. With the
    // manager's render workers the voices render on several threads, each into its own
    // buffer, and are added in voice order: the same sum on every run.
    void Render(uint64_t time, int32_t frames, float* buffer);
    // The render loop of the manager holds the mutex over a sub-block whose messages it
    // applies at their frames, between the sub-block's parts; these are the operations
    // above for the holder of the mutex.
    void NoteOnLocked(uint64_t time, uint8_t note, float velocity, int32_t channel);
    void NoteOffLocked(uint64_t time, uint8_t note, float velocity, int32_t channel);
    void ControllerChangeLocked(uint64_t time, uint8_t controller, float value, int32_t channel);
    void PitchBendLocked(uint64_t time, float value, int32_t channel);
    void ReleaseAllNotesLocked(uint64_t time);
    // The first `now` frames of the sub-block [time, time + frames): every voice's ramps
    // run to the sub-block's end, as Render's do, so what renders here is what Render
    // renders there.
    void RenderPartLocked(uint64_t time, int32_t frames, int32_t now, float* buffer);
    // The same sub-block on from `at` for `now` frames, after messages applied at `at`:
    // the voices they reached take new targets for the sub-block's end from where their
    // ramps stand, a voice they started starts here, and the others go on along their
    // ramps. Nothing before `at` changes because of them.
    void ContinueRenderLocked(uint64_t at, uint64_t end, int32_t now, float* buffer);
    // Whether a message of the source (a controller below 128, kSourceChannelAftertouch or
    // kSourcePitchBend) changes what the voices render: something of the graph reads it.
    // One that nothing reads needs no part of a sub-block of its own.
    bool ReadsSourceLocked(int32_t source) { return ReadsSource(source); }
    // The first frame in (after, before) at which a voice's first note is due to start,
    // or `before` when none is.
    uint64_t NextVoiceStartLocked(uint64_t after, uint64_t before) const;
    // Whether the sub-block [time, end) can render through all its parts in one batch of
    // the manager's workers (RenderSplitLocked): the voices render in parallel, no glide
    // moves, and the buffers hold the sub-block.
    bool CanRenderSplitLocked(uint64_t time, uint64_t end);
    // The planned sub-block, every part of it: each voice renders its parts one after
    // another on one thread, its part's messages applied to it before each, and reads the
    // input state of its part; the samples are those that RenderPartLocked and
    // ContinueRenderLocked give part by part.
    void RenderSplitLocked(SplitSubBlock& split, float* buffer);
    // Whether Render has anything to add: false once a rendered sub-block left no voice
    // active and no glide moving, true again from the start of a voice. Read without the
    // lock; a sound that needs none costs its channel no lock and no pass per block.
    bool NeedsRendering() const { return needsRendering_.load(std::memory_order_acquire); }
    // True when every processor lets its voices render at the same time.
    bool CanRenderVoicesInParallel() const;
    // The active voices as a mono 16-bit WAV file at the sound's rate: 0, or -1 when the
    // file cannot be written.
    int32_t RenderToFile(int32_t frames, const char* path);

    // Non-locking operations.
    void StartVoice(int32_t voice, uint64_t time, uint8_t note, float velocity, int32_t channel);
    void RestartVoice(int32_t voice);
    void ResetVoiceProcessors(int32_t voice);
    void NoteOnProcessors(int32_t voice, uint64_t time, uint8_t note, float velocity,
                          int32_t legato);
    void NoteOffProcessors(int32_t voice, uint64_t time, uint8_t note, float velocity);
    // One voice's share of a controller or a bend, the values read from `input`; `reaches`:
    // the graph reads the source, so the voice takes new targets.
    void ControllerVoice(int32_t voice, uint64_t time, uint8_t controller, float value,
                         int32_t channel, const MIDIInputState* input, bool reaches);
    void PitchBendVoice(int32_t voice, uint64_t time, float value, int32_t channel,
                        const MIDIInputState* input, bool reaches);
    void ControllerProcessors(int32_t voice, uint64_t time, int32_t controller, float value,
                              const MIDIInputState* input, bool reaches);
    void PitchBendProcessors(int32_t voice, uint64_t time, float bend, const MIDIInputState* input,
                             bool reaches);
    int32_t FindVoiceByNote(uint8_t note) const;
    int32_t FindHeldVoiceByNote(uint8_t note) const;
    int32_t FindFirstActiveVoice() const;
    int32_t FindFreeVoice() const;
    // Counts one finished envelope (all of them when forced); true when the voice ended.
    bool EnvelopeFinished(int32_t voice, bool force, PartialProcessor* processor);
    bool IsVoiceStopped(int32_t voice) const;
    int32_t GetVoiceChannel(int32_t voice) const;
    void StartGlide(uint64_t time, bool first);
    // The glide's frequency at a time; Get also moves the glide there, At only reads it.
    float GetGlideFrequency(uint64_t time);
    float GlideFrequencyAt(uint64_t time) const;
    bool IsGlideActive() const { return glide.active; }
    bool IsGliding() const { return glide.active && glide.currentNote != glide.targetNote; }
    // A glide the voices follow: one under way in a monophonic play mode.
    bool IsMonoGliding() const;
    float GetGlideTargetNote() const { return glide.targetNote; }
    float GetNoteFrequency(int32_t note) const;
    float GetFractionalNoteFrequency(float note) const;
    NoteFrequencies GetNoteFrequencies() const { return {tuning, GetCentsPerOctave()}; }
    // What the processors get for a voice at a sample time: the voice's note and channel,
    // the MIDI state and controller values, the sound's settings and the glide at that
    // time. Note events move the glide to their time; a render pass only reads it, and
    // Render moves it to the end of the block once every voice has rendered, so that the
    // voices of a block share nothing they write.
    // `input`: the MIDI state to read, when not the manager's as it is now.
    VoiceContext MakeVoiceContext(int32_t voice, uint64_t time, bool moveGlide = true,
                                  const MIDIInputState* input = nullptr);
    void RenderVoice(int32_t voice, uint64_t time, int32_t frames, float* buffer);
    // The first `now` frames of it; the ramps run to the end of the `frames`.
    void RenderVoicePart(int32_t voice, uint64_t time, int32_t frames, int32_t now, float* buffer);
    MIDIInputState* GetMIDIInputState() const;
    // Sizes the held-note stack and gives the internal envelope its fixed settings (a 10 ms
    // fade in and out at full level).
    void SetUpVoiceHandling();
    // ---- end of voices, notes and rendering ----

private:
    struct StoredSettings;

    std::mutex mutex;
    TArray<SoundVoice> voices;
    TObjectList<ProcessorQueue*> queues;
    TArray<uint8_t> heldNotes;
    PString errorMessage;
    PartialProcessor* errorProcessor = nullptr;
    SoundChannel* channel = nullptr;
    int32_t sampleRate = 0;
    float inverseSampleRate = 1.0f;
    const std::atomic<float>* tempo = nullptr;
    Tuning* tuning = nullptr;
    const std::atomic<float>* volume = nullptr;
    SoundSettingsStore settings_;
    std::atomic<float> presetVolume{1.0f};
    int32_t nextQueueId = 1;
    bool useInternalEnvelope = false;
    // The envelope a sound without one of its own plays its notes with; null while the
    // envelope type cannot be created.
    PartialProcessor* internalEnvelope = nullptr;
    ProcessorQueue internalQueue;
    GlideState glide;
    std::atomic<bool> needsRendering_{true};
    // The portamento curve; its table storage is made once, so rebuilding never allocates.
    ShapeTable portamentoCurveTable;

    void ResizeVoices(int32_t count);
    // Stores the settings and what follows from them (the voices, the portamento curve),
    // with the mutex held.
    void ApplySettingsPrivate(const SoundSettings& settings);
    // The glide moved to a time, the glide itself unchanged.
    GlideState GlideStateAt(uint64_t time) const;
    int32_t ReadControllerChunk(PBuffer& buffer);
    // Reads the controllers and queues that follow the settings into this sound, which
    // no other thread reaches yet.
    int32_t ReadGraph(PBuffer& buffer, const StoredSettings& stored);
    // Takes over the graph and controllers read aside (registering the parameters, then
    // swapping under the mutex); `graph` is left with the replaced queues.
    void AttachGraph(Sound& graph, VirtualControllerRoster& controllers,
                     const StoredSettings& stored);
    void ApplyStoredSettings(const StoredSettings& stored);
    // A module preset's processor reads its data as a graph read aside does: named by a
    // scratch queue of a scratch sound whose roster is `controllers`, so that its
    // parameters' controllers are read there. 0, or -1 when the data does not read.
    static int32_t ReadProcessorAside(PartialProcessor* processor, PBuffer& buffer,
                                      VirtualControllerRoster& controllers);
    // Moves the controllers read aside into the sound's roster, pointing the processor's
    // assignments at the ids they get there.
    void AdoptControllers(PartialProcessor* processor, VirtualControllerRoster& controllers);

    VirtualControllerRoster* detachedControllers_ = nullptr;

    // What the graph's processors read (MIDISourceSet), gathered once per round of
    // messages of the manager (a block, mostly) at its first controller or bend: a
    // message that nothing reads reaches the processors but leaves the voices' ramps alone.
    bool ReadsSource(int32_t source);
    MIDISourceSet readSources_;
    uint64_t readSourcesRound_ = 0;
    bool readSourcesKnown_ = false;

    // ---- Rendering (SoundRendering.cpp) ----
    // What went wrong in a voice's passes, reported by the sound once the voice is done.
    enum class PassFault : uint8_t { kNone, kSourceNotFound, kNotAnAdder, kNotASplitter };
    struct PassRecord {
        PassFault fault = PassFault::kNone;
        PartialProcessor* faulty = nullptr;
        // An Adder whose inputs never all arrived; reported once the voice has rendered
        // what it could to the end of the block.
        Adder* stalled = nullptr;
        bool ran = false;       // at least one pass went through the graph
        bool finished = false;  // the passes reached the end of the block
    };
    // One voice's passes through the graph and what they found; it lives in the call, so
    // that rendering a voice writes nothing another voice reads.
    struct VoicePass;
    struct ParallelBatch;
    // The active voices each into its own buffer, then added in voice order: on the
    // manager's workers when there are several and the graph allows it, else here. The
    // first part of a sub-block, or (`continued`) a part after messages. False (nothing
    // done) when the sub-block is longer than the buffers.
    bool RenderVoices(uint64_t time, int32_t frames, int32_t now, float* buffer, bool continued);
    // One voice's part of a sub-block after messages applied at `at`: a new voice starts,
    // one they reached takes new targets in a re-target pass, the others go on along their
    // ramps; `now` frames into the buffer.
    void ContinueVoicePasses(VoicePass& pass, uint64_t at, uint64_t end, int32_t now,
                             float* buffer);
    // Job `index` of the sub-block's plan: its run of voices.
    static void RenderVoiceJob(void* batch, int32_t index);
    // The `count` voices in parallelVoices_, of `total` estimated work (voiceCosts_), as
    // jobs `job(batch, index)` on as many of the workers as `tuner` chooses, which then
    // learns what they took.
    void RunVoiceJobs(RenderWorkers& workers, ThreadTuner& tuner, int32_t count, int64_t total,
                      void (*job)(void*, int32_t), void* batch);
    void RenderVoicePasses(VoicePass& pass, uint64_t time, int32_t frames, int32_t now,
                           float* buffer);
    // After a rendered part: the glide moves on, and whether the sound needs rendering.
    void FinishRenderedPart(uint64_t end);
    void RenderPartials(VoicePass& pass, uint64_t end, uint64_t frames, PassKind kind);
    PartialList* RunQueue(VoicePass& pass, ProcessorQueue* queue, int32_t start, PartialList* list,
                          ProcessorQueue** last);
    // Serves the pending junctions of one voice; false when a pending Adder can never
    // collect all of its inputs.
    bool RunJunctions(VoicePass& pass, PartialList*& list);
    // After the voice: the fault its passes found, or none.
    void ReportVoiceFault(const PassRecord& pass);
    // Ramps the voice's sets to their targets over `frames` and renders the first `now`.
    void RenderSets(int32_t voice, int32_t frames, int32_t now, float* buffer, bool startNew);
    // Sized with the voices, off the render path: a buffer of kParallelFrames per voice,
    // the voices of a parallel sub-block in order with their estimated costs and where
    // each job of them starts (one more entry), and what each voice's passes found.
    TArray<float> voiceBuffers_;
    TArray<int32_t> parallelVoices_;
    TArray<int64_t> voiceCosts_;
    TArray<int32_t> jobStarts_;
    TArray<PassRecord> passRecords_;
    // How many threads the parallel sub-blocks use, from what the last ones took; the
    // parts after messages (ContinueRenderLocked) apart.
    ThreadTuner threadTuner_;
    ThreadTuner partTuner_;
    // A split sub-block (RenderSplitLocked): each voice's pass records part by part
    // (SplitSubBlock::kMaxParts a voice), the frames it rendered from the sub-block's start
    // and the parts it rendered, and the tuner of these batches, whose work per unit differs
    // from a whole sub-block's.
    struct SplitBatch;
    static void RenderSplitJob(void* batch, int32_t index);
    void RenderSplitVoice(int32_t voice, const SplitSubBlock& split);
    void ApplySplitMessage(int32_t voice, const SplitMessage& message);
    TArray<PassRecord> splitRecords_;
    TArray<int32_t> splitFrames_;
    TArray<int32_t> splitParts_;
    ThreadTuner splitTuner_;
    // ---- end of rendering ----
};

template <typename Function>
void Sound::ForEachProcessorPrivate(Function function) const {
    for (ProcessorQueue* queue : queues) {
        for (PartialProcessor* processor : queue->processors) function(processor);
    }
}
